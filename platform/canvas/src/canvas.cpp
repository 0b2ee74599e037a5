/*
 * Draws into pixels owned by others and converts between such pixels and PNG files. Fills, lines
 * and single pixels resolve their colour with ColorToRGB and store it through put, while the
 * copying calls move bytes directly. The canvas writes only inside m_clip, which SetClip,
 * ResetClip and SetView keep within the view, so loops cut to it need no further check of the
 * target. Frames are built from FillRect and so follow the current brush.
 */
#include "plat/canvas.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

// The colour has blue in bits 16 to 23 and red in the low byte, while memory starts with blue:
// 0x0000FF is stored as 0, 0, 255.
void put(std::uint8_t* p, int bpp, std::uint32_t rgb)
{
    p[0] = static_cast<std::uint8_t>(rgb >> 16);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb);
    if (bpp == 4)
        p[3] = 255;
}

} // namespace

std::uint32_t ColorToRGB(TColor color)
{
    if ((color & 0x80000000u) == 0)
        return color & 0xFFFFFFu;
    // The classic scheme, by system colour index.
    static const std::array<std::uint32_t, 25> scheme = {
        0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
        0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF};
    // The low byte is the system colour's index: 0x8000000F reads entry 15, 0xC0C0C0. An index
    // past the table gives black.
    const std::uint32_t index = color & 0xFFu;
    return index < scheme.size() ? scheme[index] : 0;
}

PixRect Intersect(const PixRect& a, const PixRect& b)
{
    PixRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give crossed edges; they become all zeros, so loops over
    // the result do not run.
    if (r.Empty())
        return {};
    return r;
}

PixRect Offset(const PixRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

std::uint32_t PixelView::ColorAt(int x, int y) const
{
    // There is no range check here: the caller keeps x and y inside the view.
    const std::uint8_t* p = At(x, y);
    return p[2] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[0]) << 16);
}

// The byte count uses the members already clamped, so m_bytes must stay declared after them. A
// negative size counts as 0, and any depth other than 3 becomes 4.
PixelBuffer::PixelBuffer(int width, int height, int bytesPerPixel)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_bpp(bytesPerPixel == 3 ? 3 : 4),
      m_bytes(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * static_cast<std::size_t>(m_bpp),
              0)
{
}

PixelView PixelBuffer::View()
{
    // The view borrows the buffer's memory, so it must not be used after the buffer is destroyed
    // or given other contents.
    return {m_bytes.data(), static_cast<std::ptrdiff_t>(m_width) * m_bpp, m_width, m_height, m_bpp};
}

std::uint32_t PixelBuffer::ColorAt(int x, int y) const
{
    const std::uint8_t* p = m_bytes.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                                              static_cast<std::size_t>(x)) *
                                                 static_cast<std::size_t>(m_bpp);
    return p[2] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[0]) << 16);
}

Canvas::Canvas(PixelView view) : m_view(view)
{
    ResetClip();
}

void Canvas::SetView(PixelView view)
{
    m_view = view;
    ResetClip();
}

void Canvas::SetClip(const PixRect& r)
{
    // The new clip replaces the old one instead of narrowing it, so nested clips must be
    // intersected by the caller.
    m_clip = Intersect(r, {0, 0, m_view.width, m_view.height});
}

void Canvas::ResetClip()
{
    m_clip = {0, 0, m_view.width, m_view.height};
}

void Canvas::SetPixel(int x, int y, TColor color)
{
    ++m_drawCount;
    if (x >= m_clip.left && x < m_clip.right && y >= m_clip.top && y < m_clip.bottom)
        put(m_view.At(x, y), m_view.bytesPerPixel, ColorToRGB(color));
}

std::uint32_t Canvas::GetPixel(int x, int y) const
{
    // Tested against the view, not the clip, so clipped pixels can still be read. The result for
    // outside cannot be mistaken for a pixel, whose top byte is 0.
    if (x < 0 || y < 0 || x >= m_view.width || y >= m_view.height)
        return 0xFFFFFFFFu;
    return m_view.ColorAt(x, y);
}

void Canvas::FillRect(const PixRect& r)
{
    ++m_drawCount;
    if (BrushClear)
        return;
    const PixRect c = Intersect(r, m_clip);
    if (BrushPattern && BrushPattern->Width() > 0 && BrushPattern->Height() > 0) {
        const int pw = BrushPattern->Width(), ph = BrushPattern->Height();
        // Tiles are anchored at the canvas origin, so neighbouring fills join without a seam: with
        // a width of 8, x = 10 takes column 2. Clipped coordinates are never negative, which the
        // remainder relies on.
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                put(m_view.At(x, y), m_view.bytesPerPixel, BrushPattern->ColorAt(x % pw, y % ph));
        return;
    }
    const std::uint32_t rgb = ColorToRGB(BrushColor);
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            put(m_view.At(x, y), m_view.bytesPerPixel, rgb);
}

void Canvas::MoveTo(int x, int y)
{
    m_penX = x;
    m_penY = y;
}

void Canvas::LineTo(int x, int y)
{
    ++m_drawCount;
    // Bresenham from the current position; the end point is not drawn.
    int cx = m_penX, cy = m_penY;
    // dy is kept negative so that one error term serves both directions. From 0,0 to 3,1 the error
    // starts at 2 and the pixels drawn are 0,0, then 1,0, then 2,1.
    const int dx = std::abs(x - cx), dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
    int err = dx + dy;
    const std::uint32_t rgb = ColorToRGB(PenColor);
    while (cx != x || cy != y) {
        // Clipping is per pixel while the stepping goes on, so the visible part of a line is the
        // same whatever the clip.
        if (cx >= m_clip.left && cx < m_clip.right && cy >= m_clip.top && cy < m_clip.bottom)
            put(m_view.At(cx, cy), m_view.bytesPerPixel, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
    MoveTo(x, y);
}

void Canvas::DrawFocusRect(const PixRect& r)
{
    ++m_drawCount;
    if (r.Empty())
        return;
    // Alpha is left alone; inverting the three colour bytes twice restores them.
    const auto invert = [&](int x, int y) {
        if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom)
            return;
        std::uint8_t* p = m_view.At(x, y);
        p[0] = static_cast<std::uint8_t>(~p[0]);
        p[1] = static_cast<std::uint8_t>(~p[1]);
        p[2] = static_cast<std::uint8_t>(~p[2]);
    };
    // Every other pixel in a checkerboard from the top-left corner; each outline pixel
    // once.
    const auto dot = [&](int x, int y) {
        // The parity counts from the rectangle's corner, not the clip's, so a repeated call hits
        // the same pixels even under another clip.
        if (((x - r.left + y - r.top) & 1) == 0)
            invert(x, y);
    };
    // The rows take the corners and the columns below skip them. The height and width tests stop a
    // one-pixel-thin frame from inverting a pixel twice, which would erase it.
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.Height() > 1)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.Width() > 1)
            dot(r.right - 1, y);
    }
}

void Canvas::FrameRect(const PixRect& r)
{
    if (BrushClear || r.Empty())
        return;
    // The corners are filled twice, which changes nothing because a fill overwrites.
    FillRect({r.left, r.top, r.right, r.top + 1});
    FillRect({r.left, r.bottom - 1, r.right, r.bottom});
    FillRect({r.left, r.top, r.left + 1, r.bottom});
    FillRect({r.right - 1, r.top, r.right, r.bottom});
}

void Canvas::Rectangle(const PixRect& r)
{
    const TColor brush = BrushColor;
    const bool clear = BrushClear;
    // The inside uses the caller's brush before the fields are borrowed for the frame; it is empty
    // when a side is 2 pixels or less.
    FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    BrushColor = PenColor;
    // A clear brush leaves the inside untouched, but the frame must still be drawn.
    BrushClear = false;
    FrameRect(r);
    BrushColor = brush;
    BrushClear = clear;
}

void Canvas::CopyRect(const PixRect& dest, const PixelView& src, const PixRect& srcRect)
{
    ++m_drawCount;
    if (dest.Empty() || srcRect.Empty())
        return;
    const PixRect c = Intersect(dest, m_clip);
    const int sw = srcRect.Width(), sh = srcRect.Height(), dw = dest.Width(), dh = dest.Height();
    for (int y = c.top; y < c.bottom; ++y) {
        // Measured from the unclipped dest, so clipping does not shift the picture. Rounding down,
        // 2 source rows over 5 target rows give 0, 0, 0, 1, 1. The product is 64-bit because it
        // can exceed an int.
        const int sy = srcRect.top + static_cast<int>(static_cast<std::int64_t>(y - dest.top) * sh / dh);
        // Where srcRect reaches outside the source, the target keeps its old pixels.
        if (sy < 0 || sy >= src.height)
            continue;
        for (int x = c.left; x < c.right; ++x) {
            const int sx = srcRect.left + static_cast<int>(static_cast<std::int64_t>(x - dest.left) * sw / dw);
            if (sx < 0 || sx >= src.width)
                continue;
            const std::uint8_t* s = src.At(sx, sy);
            std::uint8_t* d = m_view.At(x, y);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (m_view.bytesPerPixel == 4)
                d[3] = src.bytesPerPixel == 4 ? s[3] : 255;
        }
    }
}

void Canvas::DrawKeyed(int x, int y, const PixelView& src, std::uint32_t keyColor)
{
    ++m_drawCount;
    // The loops run over target coordinates; subtracting x and y stays inside src because the area
    // is cut to the placed picture.
    const PixRect c = Intersect({x, y, x + src.width, y + src.height}, m_clip);
    // ColorAt returns a zero top byte, so the key's must be cleared for the comparison to match.
    const std::uint32_t key = keyColor & 0xFFFFFFu;
    for (int dy = c.top; dy < c.bottom; ++dy)
        for (int dx = c.left; dx < c.right; ++dx) {
            if (src.ColorAt(dx - x, dy - y) == key)
                continue;
            const std::uint8_t* s = src.At(dx - x, dy - y);
            std::uint8_t* d = m_view.At(dx, dy);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (m_view.bytesPerPixel == 4)
                d[3] = src.bytesPerPixel == 4 ? s[3] : 255;
        }
}

void Canvas::DrawKeyedAuto(int x, int y, const PixelView& src)
{
    // An empty picture has no corner pixel to take the key from.
    if (src.width > 0 && src.height > 0)
        DrawKeyed(x, y, src, src.ColorAt(0, src.height - 1));
}

bool SavePng(const PixelView& view, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // Made before setjmp, so an error jump does not skip over its construction. Four bytes per
    // pixel are enough for both depths.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(0, view.width)) * 4);
    // libpng reports errors by jumping back here with a nonzero value, which leads to the else
    // branch and the shared cleanup.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        const int bpp = view.bytesPerPixel;
        png_set_IHDR(png, info, static_cast<png_uint_32>(view.width), static_cast<png_uint_32>(view.height), 8,
                     bpp == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < view.height; ++y) {
            const std::uint8_t* s = view.Row(y);
            for (int x = 0; x < view.width; ++x) {
                std::uint8_t* d = row.data() + x * bpp;
                // PNG wants red first, so blue and red change places in the copied row and the
                // source stays unchanged.
                d[0] = s[x * bpp + 2];
                d[1] = s[x * bpp + 1];
                d[2] = s[x * bpp];
                if (bpp == 4)
                    d[3] = s[x * bpp + 3];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // Closing comes first in the expression so that it happens after a failure too; its result
    // counts because buffered bytes may only be written then.
    return std::fclose(f) == 0 && ok;
}

bool LoadPng(const std::string& path, PixelBuffer& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Chosen between the two read steps, this makes libpng convert any PNG to the 8-bit blue,
    // green, red, alpha layout of the buffer.
    image.format = PNG_FORMAT_BGRA;
    PixelBuffer buffer(static_cast<int>(image.width), static_cast<int>(image.height), 4);
    PixelView v = buffer.View();
    if (!png_image_finish_read(&image, nullptr, v.top, static_cast<png_int_32>(v.step), nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The target is replaced only after a complete read, so a failed load leaves the caller's
    // picture as it was.
    out = std::move(buffer);
    return true;
}

} // namespace plat
