/*
 * Holds a picture with its transparency settings and reports changes through OnChange. Copying and
 * plain assignment carry pixels and settings but leave each object's own OnChange alone and
 * silent, while Assign copies and then fires it. SetPixel also stays silent, so a picture can be
 * drawn pixel by pixel without a notification for each one.
 */
#include "desktop/bitmap.hpp"

#include <algorithm>

namespace dsk {

TBitmap::TBitmap(int width, int height) : m_pixels(width, height, 4)
{
}

TBitmap::TBitmap(const TBitmap& other)
    : m_pixels(other.m_pixels), m_transparent(other.m_transparent), m_mode(other.m_mode),
      m_transparentColor(other.m_transparentColor)
{
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        m_pixels = other.m_pixels;
        m_transparent = other.m_transparent;
        m_mode = other.m_mode;
        m_transparentColor = other.m_transparentColor;
    }
    return *this;
}

void TBitmap::SetSize(int width, int height)
{
    m_pixels = plat::PixelBuffer(width, height, 4);
    Changed();
}

void TBitmap::Assign(const TBitmap& other)
{
    *this = other;
    Changed();
}

void TBitmap::SetPixel(int x, int y, plat::TColor colour)
{
    plat::Canvas c(m_pixels.View());
    c.SetPixel(x, y, colour);
}

void TBitmap::SetTransparent(bool v)
{
    if (v == m_transparent)
        return;
    m_transparent = v;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode m)
{
    if (m == m_mode)
        return;
    m_mode = m;
    Changed();
}

std::uint32_t TBitmap::TransparentColor() const
{
    // The bottom-left pixel decides in automatic mode; an empty bitmap has none, so it falls back
    // to the stored colour.
    if (m_mode == tmAuto && !Empty())
        return Pixel(0, Height() - 1);
    return plat::ColorToRGB(m_transparentColor);
}

void TBitmap::SetTransparentColor(plat::TColor colour)
{
    m_transparentColor = colour;
    // Naming a colour switches automatic mode off, otherwise the corner pixel would still win.
    m_mode = tmFixed;
    Changed();
}

void TBitmap::Changed()
{
    if (OnChange)
        OnChange(this);
}

TMonoMask MaskOfColor(const TBitmap& bitmap, std::uint32_t rgb, const plat::PixRect& rect)
{
    TMonoMask m;
    m.Width = std::max(0, rect.Width());
    m.Height = std::max(0, rect.Height());
    m.Bits.assign(static_cast<std::size_t>(m.Width) * static_cast<std::size_t>(m.Height), false);
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x) {
            const int sx = rect.left + x, sy = rect.top + y;
            // Positions outside the bitmap stay unset, so the mask keeps the rectangle's size even
            // when that reaches over the edge.
            if (sx >= 0 && sy >= 0 && sx < bitmap.Width() && sy < bitmap.Height() && bitmap.Pixel(sx, sy) == rgb)
                m.Bits[static_cast<std::size_t>(y) * m.Width + x] = true;
        }
    return m;
}

} // namespace dsk
