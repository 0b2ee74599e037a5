#pragma once
// The menu's picture: a device-independent bitmap of 1, 4, 8, 16, 24 or 32 bits whose rows
// the controls read and write directly. Rows lie bottom-up in memory: the top row is at
// the highest address and the step from one row to the next one down is minus the
// pitch. Pictures share their image after Assign until one of them is changed.
//
// The Windows bitmap format is read field by field; nothing from a file is trusted: run-
// length codes and moves that leave the picture, pixel data shorter than the header says
// and a header asking for more than 64 MiB of pixels are "DIB is invalid".
//
// The canvas (Canvas(), made on first use) draws on the picture at every bit count:
// - 24 and 32 bits: straight on the picture's own pixels. While the canvas exists the
//   picture never shares its image: asking for the canvas, and every new image the
//   picture takes, gives it its own copy first, and a picture assigned from this one gets
//   a copy instead of sharing.
// - 1, 4, 8 and 16 bits: on a 32-bit working surface loaded with the picture's colours.
//   What was drawn goes back into the picture's own format (the nearest colour-table
//   entry, the first of equals, for 1 to 8 bits; 5-5-5 or 5-6-5 packing for 16) before
//   every access to the pixels: ScanLine, TopRow, Bits, Pixels, PixelColor,
//   TransparentColor, Draw, saving, the clipboard, Assign to another picture and
//   UpdatePalette. Only pixels the canvas changed are written, so rows written through
//   ScanLine in between are kept; the surface then holds the colours the picture
//   really has. Writing back first gives the picture its own copy of shared or run-
//   length coded data (copy on write), so pictures sharing the image never see the
//   drawing. The surface is loaded again when the picture takes a new image and when
//   Canvas() is asked for after rows were handed out (ask again before drawing what
//   reads the picture back, such as blended text, over rows written directly).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "menu/graphic.hpp"
#include "menu/picfiles.hpp"
#include "menu/picstream.hpp"
#include "plat/canvas.hpp"

namespace menu {

// A picture file that cannot be read ("DIB is invalid").
class EInvalidGraphic : public dsk::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EInvalidGraphic"; }
};
// An operation a picture cannot do (bad bit count, pixel format, row index).
class EInvalidGraphicOperation : public dsk::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EInvalidGraphicOperation"; }
};
// A value that does not fit its field ("Range check error").
class ERangeError : public dsk::Exception {
public:
    ERangeError() : Exception("Range check error") {}
    const char* ClassName() const override { return "ERangeError"; }
};

// The colour layout of a 16- or 32-bit picture: masks, bit counts, the right shifts
// that bring a channel to 8 bits and the left shifts that bring it back.
struct TDIBPixelFormat {
    std::int32_t RBitMask = 0, GBitMask = 0, BBitMask = 0;
    std::int32_t RBitCount = 0, GBitCount = 0, BBitCount = 0;
    std::int32_t RShift = 0, GShift = 0, BShift = 0;
    std::int32_t RShift2 = 0, GShift2 = 0, BShift2 = 0;
    bool operator==(const TDIBPixelFormat&) const = default;
};
TDIBPixelFormat MakeDIBPixelFormat(int r, int g, int b);
// Counts each mask's run of set bits from its lowest set bit.
TDIBPixelFormat MakeDIBPixelFormatFromMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b);

// One colour-table entry as the bitmap format stores it.
struct TRGBQuad {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};
using TColorTable = std::array<TRGBQuad, 256>;

// A palette handle: 0 is none.
using HPALETTE = std::uintptr_t;

// Shares palettes between pictures with equal colour tables.
class TPaletteManager {
public:
    static TPaletteManager& Instance();
    HPALETTE CreatePalette(const TRGBQuad* colors, int count);
    // Releases one reference and zeroes the variable; 0 is ignored.
    void DeletePalette(HPALETTE& palette);
    // The entries of a live palette (empty for an unknown handle).
    std::vector<TRGBQuad> Entries(HPALETTE palette) const;
    int ReferenceCount(HPALETTE palette) const;

private:
    struct Item {
        std::uint32_t checksum = 0;
        std::vector<TRGBQuad> colors;
        int references = 0;
        HPALETTE handle = 0;
    };
    std::vector<std::unique_ptr<Item>> m_items;
    HPALETTE m_next = 1;
};

// The image data of one picture or of several that share it.
struct TDIBSharedImage {
    TDIBSharedImage();
    ~TDIBSharedImage();
    TDIBSharedImage(const TDIBSharedImage&) = delete;
    TDIBSharedImage& operator=(const TDIBSharedImage&) = delete;

    int bitCount = 8;
    int width = 0, height = 0;
    int pitch = 0;
    std::size_t size = 0;
    picfiles::PixelBytes pixels; // bottom row first
    TColorTable colorTable{};
    int paletteCount = 256;
    TDIBPixelFormat pixelFormat;
    // Still run-length coded as read (compression 1: 8 bits, 2: 4 bits): `rle` keeps the
    // codes (written back on save) and `pixels` holds what they decode to.
    bool compressed = false;
    int compression = 0;
    std::vector<std::uint8_t> rle;
    HPALETTE palette = 0;
    bool paletteChanged = true;

    // The header block: the 40-byte info header, the masks (16 and 32 bits) and the
    // colour table (8 bits or fewer).
    std::vector<std::uint8_t> HeaderBlock() const;
};

class TDIB : public TGraphic {
public:
    enum TTransparentMode { tmAuto, tmFixed };

    TDIB();
    ~TDIB() override;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;
    const char* ClassName() const override { return "TDIB"; }

    // Empty pictures answer true.
    bool Empty() const final { return m_image->size == 0; }
    int Width() const final { return m_image->width; }
    int Height() const final { return m_image->height; }
    int BitCount() const { return m_image->bitCount; }
    int Pitch() const { return m_image->pitch; }
    std::size_t Size() const { return m_image->size; }
    const TDIBPixelFormat& NowPixelFormat() const { return m_image->pixelFormat; }
    // The pixel format SetSize uses (8-8-8 by default).
    TDIBPixelFormat PixelFormat = MakeDIBPixelFormat(8, 8, 8);

    void SetSize(int width, int height, int bitCount);
    void SetWidth(int width);
    void SetHeight(int height);
    // Back to the shared empty image; fires OnChange.
    void Clear();

    // The address of row y counted from the top, after giving the picture its own copy;
    // y outside 0..height-1 is "Index of the scanning line exceeded the range. (%d)".
    std::uint8_t* ScanLine(int y);
    // The top row without copying; the next row down is RowStep() bytes away. Drawing
    // still on the canvas's surface goes into the picture first (see above).
    const std::uint8_t* TopRow() const;
    std::ptrdiff_t RowStep() const { return -static_cast<std::ptrdiff_t>(m_image->pitch); }
    // The start of the pixel memory (the bottom row), after giving the picture its own copy.
    std::uint8_t* Bits();
    // The raw pixel at x, y (0 outside): palette index, 16-bit value, red + green x 256 +
    // blue x 65536 for 24 bits, the 32-bit value for 32 bits.
    std::uint32_t Pixels(int x, int y) const;
    // The pixel at x, y as a colour 0x00BBGGRR (via the colour table or the pixel format).
    std::uint32_t PixelColor(int x, int y) const;

    bool Transparent() const final { return m_transparent; }
    void SetTransparent(bool t);
    // Fixed: the stored colour; automatic: the colour of the bottom-left pixel. 0x00BBGGRR.
    std::uint32_t TransparentColor() const;
    void SetTransparentColor(std::uint32_t color);
    TTransparentMode TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TTransparentMode mode);

    // The picture's own colour table; UpdatePalette applies it to the image.
    TColorTable ColorTable{};
    void UpdatePalette();
    int PaletteCount() const { return m_image->paletteCount; }
    // 0 for pictures without palette entries; else the shared palette of the colour table.
    HPALETTE GetPalette();
    // Takes the palette's entries as the colour table and deletes the handle.
    void SetPalette(HPALETTE palette);

    // Draws the picture stretched to the rectangle (nearest pixel), any bit count; a
    // Transparent picture leaves the pixels of its transparent colour out. Empty: nothing.
    void Draw(plat::Canvas& canvas, const plat::PixRect& rect) const final;

    // The picture's canvas, made on first use (see above); an empty picture has none (an
    // assertion). It stays the same object for the picture's life.
    plat::Canvas& Canvas();
    bool HasCanvas() const { return m_canvas != nullptr; }

    // Null empties the picture; another TDIB is shared (with its transparency, colour
    // and mode); any other graphic gives a 24-bit picture of its size, zeroed, with the
    // graphic drawn on it at 0, 0 and its transparency taken over. Assigning the picture
    // to itself changes nothing. Each case fires OnChange.
    void Assign(const TGraphic* source);
    bool SharesImageWith(const TDIB& other) const { return m_image == other.m_image; }

    // A bitmap file: file header, then ReadData. A stream that gives no bytes leaves the
    // picture unchanged. The stream stands after what was used.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;
    // The bitmap without its file header (also the clipboard format).
    void ReadData(TStream& stream);
    // The picture of a bitmap the bounded reader decoded (its pixels are taken over, not
    // copied); one the reader refused raises its error as ReadData does.
    void LoadDecoded(picfiles::DecodedBmp&& bmp);
    void WriteData(TStream& stream) const;
    void LoadFromFile(const std::string& name);
    void SaveToFile(const std::string& name) const;

    static constexpr int CF_DIB = 8;
    // The clipboard's bytes: WriteData's.
    std::vector<std::uint8_t> SaveToClipboardFormat(int& format) const;
    void LoadFromClipboardFormat(int format, std::span<const std::uint8_t> bytes);

    // Fired on every change of image or transparency.
    std::function<void(TDIB*)> OnChange;

protected:
    void Changed();
    // As SetSize, for a reader that writes every byte of each row's pixels next: the
    // pixels are not zeroed first, only each row's padding after its pixels is.
    void SetSizeForOverwrite(int width, int height, int bitCount);
    // Gives the picture an image of its own, decoded.
    void Unshare();
    void SetImage(std::shared_ptr<TDIBSharedImage> image);
    std::shared_ptr<TDIBSharedImage> m_image;

private:
    struct CanvasState;
    // The image without notification; SetImage fires OnChange after it.
    void TakeImage(std::shared_ptr<TDIBSharedImage> image);
    // Pixel access without bringing the canvas's drawing in first.
    const std::uint8_t* RawTopRow() const;
    std::uint32_t RawPixel(int x, int y) const;
    std::uint32_t RawColor(int x, int y) const;
    // Loads the canvas's surface with the picture's colours.
    void LoadSurface();
    // Points the canvas at the current image (or loads the surface from it).
    void AttachCanvas();
    // Writes what the canvas drew on the surface into the picture (see above). Const
    // because every reader calls it: it only brings the pixels up to date.
    void FlushCanvas() const;
    // Marks rows as handed out (the surface reloads at the next Canvas()).
    void RowsHandedOut();
    std::unique_ptr<CanvasState> m_canvas;
    // Reads the bitmap from bytes; returns how many it used.
    std::size_t ReadDataBytes(std::span<const std::uint8_t> bytes);
    bool m_transparent = false;
    std::uint32_t m_transparentColor = 0;
    TTransparentMode m_transparentMode = tmAuto;
};

// What a new image's pixels hold: zeroes; bytes the caller writes every one of next
// (their rows' padding zeroed); nothing yet, the caller giving the whole buffer.
enum class TDIBFill { Zeroed, Overwritten, Given };
// A new image of that size, bit count, colour table and pixel format, its pixels as `fill`
// says; "Bitcount in invalid (%d)" and "PixelFormat in invalid" for what the format cannot
// hold.
std::shared_ptr<TDIBSharedImage> NewDIBImage(int width, int height, int bitCount, const TColorTable& colors,
                                             const TDIBPixelFormat& format, TDIBFill fill = TDIBFill::Zeroed);

} // namespace menu
