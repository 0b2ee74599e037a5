#pragma once
// A picture of 32-bit pixels with the transparency rules the button drawing relies on:
// a transparent bitmap hides the pixels of its transparent colour, which is either fixed
// or (automatic mode) its bottom-left pixel.
#include <cstdint>
#include <functional>
#include <vector>

#include "plat/canvas.hpp"

namespace dsk {

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    // Copies pixels and transparency, not the change event.
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    int Width() const { return m_pixels.Width(); }
    int Height() const { return m_pixels.Height(); }
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // New size, every pixel black; fires OnChange.
    void SetSize(int width, int height);
    // Copies pixels and transparency from the other bitmap; fires OnChange.
    void Assign(const TBitmap& other);

    std::uint32_t Pixel(int x, int y) const { return m_pixels.ColorAt(x, y); }
    void SetPixel(int x, int y, plat::TColor colour);
    plat::PixelBuffer& Pixels() { return m_pixels; }
    const plat::PixelBuffer& Pixels() const { return m_pixels; }
    // A canvas over the pixels; call Changed after drawing.
    plat::Canvas Canvas() { return plat::Canvas(m_pixels.View()); }

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    TTransparentMode TransparentMode() const { return m_mode; }
    void SetTransparentMode(TTransparentMode m);
    // Fixed: the stored colour; automatic: the bottom-left pixel (the stored colour while
    // the bitmap is empty).
    std::uint32_t TransparentColor() const;
    // Stores the colour and makes the mode fixed.
    void SetTransparentColor(plat::TColor colour);

    std::function<void(TBitmap* sender)> OnChange;
    void Changed();

private:
    plat::PixelBuffer m_pixels;
    bool m_transparent = false;
    TTransparentMode m_mode = tmAuto;
    plat::TColor m_transparentColor = 0x008080;
};

// A one-bit picture: a set bit per pixel.
struct TMonoMask {
    int Width = 0, Height = 0;
    std::vector<bool> Bits;
    bool At(int x, int y) const { return Bits[static_cast<std::size_t>(y) * Width + x]; }
};
// The mask of the pixels of one colour in the rectangle of the bitmap.
TMonoMask MaskOfColor(const TBitmap& bitmap, std::uint32_t rgb, const plat::PixRect& rect);

} // namespace dsk
