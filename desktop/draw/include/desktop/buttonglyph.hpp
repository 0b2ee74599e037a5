#pragma once
// The glyph of a glyph button: a bitmap of up to four pictures side by side (up,
// disabled, down, held), one cached image per state, the layout of glyph and caption
// inside the button and their drawing. The images of every glyph whose pictures have one
// size share one image list, found through the process-wide cache.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/bitmap.hpp"

namespace dsk {

enum TQuorButtonState { bstUp = 0, bstDisabled = 1, bstDown = 2, bstExclusive = 3 };
enum TQuorButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Images of one size; a released slot is reused by the next image.
class TGlyphList {
public:
    TGlyphList(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The first free slot (a new one appended when all are used), marked used.
    int ClaimIndex();
    // Stores the picture with the pixels of the mask colour made transparent; returns
    // its slot.
    int AddImage(const plat::PixelBuffer& picture, std::uint32_t maskRGB);
    void ReleaseImage(int index);
    // Images stored now and slots the list holds.
    int Count() const { return m_count; }
    int Capacity() const { return static_cast<int>(m_images.size()); }
    // Draws the image: its masked pixels left alone (transparent) or in the face colour.
    void Draw(plat::Canvas& canvas, int index, int x, int y, bool transparent, plat::TColor face) const;

private:
    int m_width, m_height;
    std::vector<plat::PixelBuffer> m_images; // alpha 0 where masked
    std::vector<bool> m_used;
    int m_count = 0;
};

class TGlyphCache {
public:
    // The list for the size, made when there is none.
    TGlyphList* ListForSize(int width, int height);
    // Frees the list when it holds no image.
    void ReleaseList(TGlyphList* list);
    bool IsEmpty() const { return m_lists.empty(); }
    int ListCount() const { return static_cast<int>(m_lists.size()); }

private:
    std::vector<std::unique_ptr<TGlyphList>> m_lists;
};

// The process-wide cache: made with the first glyph object, freed with the last one once
// it holds no list; null in between.
TGlyphCache* ButtonGlyphCache();

// Where glyph and text go inside a client rectangle (pure arithmetic; the text size is
// measured by the caller).
struct TGlyphLayout {
    int GlyphX = 0, GlyphY = 0;
    plat::PixRect TextBounds;
};
TGlyphLayout LayoutGlyph(const plat::PixRect& client, int offsetX, int offsetY, int glyphWidth, int glyphHeight,
                         const plat::PixRect& measuredText, TQuorButtonLayout layout, int margin, int spacing);

class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    const TBitmap& Glyph() const { return m_source; }
    // Copies the bitmap; a whole number of square pictures up to four sets their number.
    void SetGlyph(const TBitmap& bitmap);
    // Takes the picture as the bitmap, keeping the number of pictures (an action's
    // image); the cached images go.
    void ReceivePicture(const TBitmap& picture) { m_source.Assign(picture); }
    int NumGlyphs() const { return m_numGlyphs; }
    // 0 is ignored.
    void SetNumGlyphs(int n);
    // Forgets every cached image (the system colours changed, or the bitmap).
    void ReleaseImages();

    // The slot of the state's image, built on first need; -1 without a picture.
    int StateImage(TQuorButtonState state);
    // The slot a state holds now (-1 when not built).
    int CachedIndex(TQuorButtonState state) const { return m_indexes[state]; }
    TGlyphList* List() const { return m_list; }
    void PaintStateImage(plat::Canvas& canvas, int x, int y, TQuorButtonState state, bool transparent);
    void PaintText(plat::Canvas& canvas, const std::string& caption, plat::PixRect bounds, TQuorButtonState state);
    TGlyphLayout Layout(plat::Canvas& canvas, const plat::PixRect& client, int offsetX, int offsetY,
                        const std::string& caption, TQuorButtonLayout layout, int margin, int spacing,
                        bool showCaption);
    // Lays out, draws the state's image and (when shown) the caption; returns the text
    // bounds.
    plat::PixRect PaintGlyphAndText(plat::Canvas& canvas, const plat::PixRect& client, int offsetX, int offsetY,
                                    const std::string& caption, TQuorButtonLayout layout, int margin, int spacing,
                                    TQuorButtonState state, bool transparent, bool showCaption);

    // Fired when the bitmap or the number of pictures changed.
    std::function<void()> OnChange;

private:
    void SourceChanged();
    TBitmap m_source;
    TGlyphList* m_list = nullptr;
    int m_indexes[4] = {-1, -1, -1, -1};
    plat::TColor m_transparentColor = 0x008080;
    int m_numGlyphs = 1;
};

} // namespace dsk
