/*
 * Turns a strip of button pictures into per-state images and draws them with a caption. A state's
 * image is built on first use by StateImage, stored in a list shared by glyphs of the same picture
 * size, and remembered by slot number. Changes to the bitmap or the picture count pass through
 * SourceChanged, which drops the slots before telling the owner, so the next paint builds new
 * ones. Painting runs Layout, then PaintStateImage, then PaintText.
 */
#include "desktop/buttonglyph.hpp"

#include <algorithm>

namespace dsk {
namespace {

TGlyphCache* g_glyphCache = nullptr;

// Makes the cache when it is gone. StateImage relies on this as well as the constructor, because a
// glyph's destructor may delete an empty cache while other glyphs without images still live.
TGlyphCache& glyphCache()
{
    if (!g_glyphCache)
        g_glyphCache = new TGlyphCache;
    return *g_glyphCache;
}

constexpr std::uint32_t kGlyphWhite = 0xFFFFFF;
constexpr std::uint32_t kGlyphGrey = 0x808080;

} // namespace

TGlyphCache* ButtonGlyphCache()
{
    return g_glyphCache;
}

// ---------------------------------------------------------------------------------------
// Image lists

TGlyphList::TGlyphList(int width, int height) : m_width(width), m_height(height)
{
}

int TGlyphList::ClaimIndex()
{
    // Reusing free slots keeps the numbers held by other glyphs valid, since no slot is ever moved
    // or removed from the list.
    const auto free = std::find(m_used.begin(), m_used.end(), false);
    if (free != m_used.end()) {
        *free = true;
        return static_cast<int>(free - m_used.begin());
    }
    m_images.emplace_back(m_width, m_height, 4);
    m_used.push_back(true);
    return static_cast<int>(m_used.size()) - 1;
}

int TGlyphList::AddImage(const plat::PixelBuffer& picture, std::uint32_t maskRGB)
{
    const int index = ClaimIndex();
    plat::PixelBuffer& image = m_images[static_cast<std::size_t>(index)];
    // A fresh buffer replaces whatever a released image left in the slot.
    image = plat::PixelBuffer(m_width, m_height, 4);
    plat::PixelView v = image.View();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const bool inside = x < picture.Width() && y < picture.Height();
            // Where the picture is smaller than the list's size, the rest takes the mask colour
            // and so becomes transparent.
            const std::uint32_t rgb = inside ? picture.ColorAt(x, y) : maskRGB;
            std::uint8_t* p = v.At(x, y);
            // Colours hold red in the low byte and the buffer stores blue first: 0x0000FF, red,
            // becomes the bytes 0, 0, 255. The fourth byte is the alpha that Draw tests.
            p[0] = static_cast<std::uint8_t>(rgb >> 16);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb);
            p[3] = rgb == maskRGB ? 0 : 255;
        }
    ++m_count;
    return index;
}

void TGlyphList::ReleaseImage(int index)
{
    // A slot already free is ignored, so a second release cannot lower the count again and make
    // ReleaseList free a list still in use.
    if (index < 0 || index >= static_cast<int>(m_used.size()) || !m_used[static_cast<std::size_t>(index)])
        return;
    m_used[static_cast<std::size_t>(index)] = false;
    --m_count;
}

void TGlyphList::Draw(plat::Canvas& canvas, int index, int x, int y, bool transparent, plat::TColor face) const
{
    if (index < 0 || index >= static_cast<int>(m_images.size()))
        return;
    const plat::PixelBuffer& image = m_images[static_cast<std::size_t>(index)];
    const plat::PixelView v = const_cast<plat::PixelBuffer&>(image).View();
    for (int py = 0; py < m_height; ++py)
        for (int px = 0; px < m_width; ++px) {
            if (v.At(px, py)[3] == 0) {
                if (!transparent)
                    canvas.SetPixel(x + px, y + py, face);
                continue;
            }
            canvas.SetPixel(x + px, y + py, image.ColorAt(px, py));
        }
}

// ---------------------------------------------------------------------------------------
// The cache

TGlyphList* TGlyphCache::ListForSize(int width, int height)
{
    // Glyphs keep plain pointers to the lists. These stay valid when the vector grows, because it
    // moves the owning pointers and not the lists themselves.
    for (auto it = m_lists.rbegin(); it != m_lists.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height)
            return it->get();
    m_lists.push_back(std::make_unique<TGlyphList>(width, height));
    return m_lists.back().get();
}

void TGlyphCache::ReleaseList(TGlyphList* list)
{
    // The last glyph to give back its images frees the list; for the others the count is still
    // above zero and the call does nothing.
    if (!list || list->Count() != 0)
        return;
    m_lists.erase(std::remove_if(m_lists.begin(), m_lists.end(), [&](const auto& l) { return l.get() == list; }),
                  m_lists.end());
}

// ---------------------------------------------------------------------------------------
// Layout

TGlyphLayout LayoutGlyph(const plat::PixRect& client, int offsetX, int offsetY, int glyphWidth, int glyphHeight,
                         const plat::PixRect& measuredText, TQuorButtonLayout layout, int margin, int spacing)
{
    const int cw = client.Width(), ch = client.Height();
    const int gw = glyphWidth, gh = glyphHeight;
    const int tw = measuredText.Width(), th = measuredText.Height();
    TGlyphLayout out;
    int textX = 0, textY = 0;
    const bool across = layout == blGlyphLeft || layout == blGlyphRight;
    if (across) {
        // Across the other axis glyph and text are centred separately, an odd remainder going
        // before them: height 25 and glyph 16 give (9 + 1) / 2 = 5.
        out.GlyphY = (ch - gh + 1) / 2;
        textY = (ch - th + 1) / 2;
    } else {
        out.GlyphX = (cw - gw + 1) / 2;
        textX = (cw - tw + 1) / 2;
    }
    // With one part missing there is nothing to keep apart. This also replaces a spacing of -1, so
    // a lone glyph or caption is centred by the margin rule below instead of being placed at a
    // third.
    if (tw == 0 || gw == 0)
        spacing = 0;
    const int extent = across ? cw : ch;
    const int glyphSize = across ? gw : gh;
    const int textSize = across ? tw : th;
    // The value -1 asks for automatic placement. Take a width of 100, glyph 16 and text 40. With
    // both at -1, each gap is (100 - 56) / 3 = 14, and the text starts at 14 + 16 + 14 = 44. With
    // spacing 4, the margin is (100 - 60 + 1) / 2 = 20, centring the pair. With margin 10, the
    // spacing is (100 - 26 - 40) / 2 = 17, centring the text in the room left.
    if (margin == -1 && spacing == -1) {
        margin = (extent - (glyphSize + textSize)) / 3;
        spacing = margin;
    } else if (margin == -1) {
        margin = (extent - (glyphSize + spacing + textSize) + 1) / 2;
    } else if (spacing == -1) {
        spacing = ((extent - (margin + glyphSize)) - textSize) / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        out.GlyphX = margin;
        textX = margin + gw + spacing;
        break;
    case blGlyphRight:
        // Right and bottom layouts measure the margin from the far edge, then step back from the
        // glyph to the text.
        out.GlyphX = cw - margin - gw;
        textX = out.GlyphX - spacing - tw;
        break;
    case blGlyphTop:
        out.GlyphY = margin;
        textY = margin + gh + spacing;
        break;
    case blGlyphBottom:
        out.GlyphY = ch - margin - gh;
        textY = out.GlyphY - spacing - th;
        break;
    }
    // Up to here positions count from the client corner; now its origin and the caller's offset
    // are added.
    out.GlyphX += client.left + offsetX;
    out.GlyphY += client.top + offsetY;
    out.TextBounds = plat::Offset(measuredText, textX + client.left + offsetX, textY + client.top + offsetY);
    return out;
}

// ---------------------------------------------------------------------------------------
// The glyph object

TButtonGlyph::TButtonGlyph()
{
    // The callback captures this object's address, which stays correct because the class can be
    // neither copied nor assigned.
    m_source.OnChange = [this](TBitmap*) { SourceChanged(); };
    glyphCache();
}

TButtonGlyph::~TButtonGlyph()
{
    m_source.OnChange = nullptr;
    ReleaseImages();
    // Other glyphs' images keep their lists, and with them the cache, alive. It goes when the last
    // list has gone.
    if (g_glyphCache && g_glyphCache->IsEmpty()) {
        delete g_glyphCache;
        g_glyphCache = nullptr;
    }
}

// Gives the slots back before the list, since ReleaseList frees only a list without images.
// Forgetting the list pointer matters too: the list may be gone, and the next picture may have
// another size.
void TButtonGlyph::ReleaseImages()
{
    for (int& index : m_indexes) {
        if (index != -1 && m_list)
            m_list->ReleaseImage(index);
        index = -1;
    }
    if (m_list && g_glyphCache)
        g_glyphCache->ReleaseList(m_list);
    m_list = nullptr;
}

void TButtonGlyph::SourceChanged()
{
    m_transparentColor = m_source.TransparentColor();
    ReleaseImages();
    if (OnChange)
        OnChange();
}

void TButtonGlyph::SetGlyph(const TBitmap& bitmap)
{
    // Assign below fires the source's change callback, so SourceChanged runs once here and again
    // if the number of pictures changes.
    ReleaseImages();
    m_source.Assign(bitmap);
    if (bitmap.Height() > 0) {
        m_transparentColor = bitmap.TransparentColor();
        // A 64 by 16 bitmap sets four pictures. One of 80 by 16 would be five, over the limit, and
        // counts as one. At 40 by 16 the division leaves a remainder and the earlier number stays.
        if (bitmap.Width() % bitmap.Height() == 0) {
            const int n = bitmap.Width() / bitmap.Height();
            SetNumGlyphs(n > 4 ? 1 : n);
        }
    }
}

void TButtonGlyph::SetNumGlyphs(int n)
{
    n = std::min(n, 4);
    if (n == m_numGlyphs || n <= 0)
        return;
    ReleaseImages();
    m_numGlyphs = n;
    SourceChanged();
}

int TButtonGlyph::StateImage(TQuorButtonState state)
{
    // Without a third picture, down becomes up before the cache is looked at, so both share one
    // slot and the down entry stays at -1.
    if (state == bstDown && m_numGlyphs < 3)
        state = bstUp;
    if (m_indexes[state] != -1)
        return m_indexes[state];
    if (m_source.Width() == 0 && m_source.Height() == 0)
        return -1;
    // Columns left over by the division belong to no picture: a width of 33 with two pictures
    // gives 16 each.
    const int w = m_source.Width() / m_numGlyphs, h = m_source.Height();
    if (w <= 0 || h <= 0)
        return -1;
    if (!m_list)
        m_list = glyphCache().ListForSize(w, h);
    plat::PixelBuffer picture(w, h, 4);
    plat::Canvas pc(picture.View());
    pc.BrushColor = plat::clBtnFace;
    pc.FillRect({0, 0, w, h});
    // A state beyond the strip shows the first picture. Held with two pictures still gets a slot
    // of its own, though it looks like up. With width 16, down in a strip of three or more reads
    // columns 32 to 47.
    const int number = state < m_numGlyphs ? state : bstUp;
    const plat::PixRect from{number * w, 0, (number + 1) * w, h};
    plat::PixelView sourceView = m_source.Pixels().View();
    int index = -1;
    if (state != bstDisabled) {
        pc.CopyRect({0, 0, w, h}, sourceView, from);
        // In automatic mode the mask comes from the corner of this state's picture, so pictures in
        // one strip may have different backgrounds.
        const std::uint32_t mask =
            m_source.TransparentMode() == tmFixed ? plat::ColorToRGB(m_transparentColor) : picture.ColorAt(0, h - 1);
        index = m_list->AddImage(picture, mask);
    } else {
        if (m_numGlyphs > 1) {
            // The bitmap's own disabled picture, its white and grey in the button colours.
            pc.CopyRect({0, 0, w, h}, sourceView, from);
            // The masks are read from the source, not from the copy being recoloured. The system
            // colours are fixed into the image here, which is why it must be released when they
            // change.
            const TMonoMask white = MaskOfColor(m_source, kGlyphWhite, from);
            const TMonoMask grey = MaskOfColor(m_source, kGlyphGrey, from);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (white.At(x, y))
                        pc.SetPixel(x, y, plat::clBtnHighlight);
                    else if (grey.At(x, y))
                        pc.SetPixel(x, y, plat::clBtnShadow);
                }
        } else {
            // The black pixels embossed on the face.
            const TMonoMask black = MaskOfColor(m_source, 0x000000, from);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (black.At(x, y)) {
                        pc.SetPixel(x + 1, y + 1, plat::clBtnHighlight);
                    }
            // Shadow comes in a second pass so that it covers highlights falling on black pixels.
            // Black at (3,3) and (4,4) puts highlights at (4,4) and (5,5); the shadow then takes
            // back (4,4), leaving one highlight at (5,5).
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (black.At(x, y))
                        pc.SetPixel(x, y, plat::clBtnShadow);
        }
        // Masked by the colour around the picture: the bitmap's fixed transparent colour,
        // else (one picture) the face it was drawn on, else the corner pixel.
        std::uint32_t mask = picture.ColorAt(0, h - 1);
        // The corner would not do for a single picture: if it was black in the source, it now
        // holds the shadow colour.
        if (m_numGlyphs == 1)
            mask = plat::ColorToRGB(plat::clBtnFace);
        else if (m_source.TransparentMode() == tmFixed)
            mask = plat::ColorToRGB(m_transparentColor);
        index = m_list->AddImage(picture, mask);
    }
    m_indexes[state] = index;
    return index;
}

void TButtonGlyph::PaintStateImage(plat::Canvas& canvas, int x, int y, TQuorButtonState state, bool transparent)
{
    if (m_source.Width() == 0 || m_source.Height() == 0)
        return;
    const int index = StateImage(state);
    if (index < 0 || !m_list)
        return;
    // The held state ignores the caller's choice and leaves its masked pixels unpainted, so
    // whatever the button drew behind it shows through.
    m_list->Draw(canvas, index, x, y, transparent || state == bstExclusive, plat::clBtnFace);
}

void TButtonGlyph::PaintText(plat::Canvas& canvas, const std::string& caption, plat::PixRect bounds,
                             TQuorButtonState state)
{
    if (state == bstDisabled) {
        // The highlight copy goes first, one pixel down and right, so the shadow text lies over it
        // and looks engraved.
        plat::PixRect moved = plat::Offset(bounds, 1, 1);
        canvas.Font.color = plat::clBtnHighlight;
        canvas.DrawText(caption, moved, 0);
        canvas.Font.color = plat::clBtnShadow;
        canvas.DrawText(caption, bounds, 0);
        return;
    }
    canvas.DrawText(caption, bounds, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
}

TGlyphLayout TButtonGlyph::Layout(plat::Canvas& canvas, const plat::PixRect& client, int offsetX, int offsetY,
                                  const std::string& caption, TQuorButtonLayout layout, int margin, int spacing,
                                  bool showCaption)
{
    int gw = 0, gh = 0;
    if (!m_source.Empty()) {
        gw = m_source.Width() / m_numGlyphs;
        gh = m_source.Height();
    }
    plat::PixRect text{0, 0, 0, 0};
    if (showCaption && !caption.empty()) {
        // Measuring draws nothing; it replaces the rectangle with the text's size. A hidden or
        // empty caption keeps zero width, which LayoutGlyph takes as no text.
        text = {0, 0, client.Width(), 0};
        canvas.DrawText(caption, text, plat::DT_CALCRECT);
    }
    return LayoutGlyph(client, offsetX, offsetY, gw, gh, text, layout, margin, spacing);
}

plat::PixRect TButtonGlyph::PaintGlyphAndText(plat::Canvas& canvas, const plat::PixRect& client, int offsetX,
                                              int offsetY, const std::string& caption, TQuorButtonLayout layout,
                                              int margin, int spacing, TQuorButtonState state, bool transparent,
                                              bool showCaption)
{
    // Both parts use one layout result, so glyph and caption move together when the caller passes
    // an offset.
    const TGlyphLayout l = Layout(canvas, client, offsetX, offsetY, caption, layout, margin, spacing, showCaption);
    PaintStateImage(canvas, l.GlyphX, l.GlyphY, state, transparent);
    if (showCaption)
        PaintText(canvas, caption, l.TextBounds, state);
    return l.TextBounds;
}

} // namespace dsk
