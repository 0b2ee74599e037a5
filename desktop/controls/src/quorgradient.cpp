/*
 * Draws a two-colour gradient with a border and a caption, working from an off-screen buffer that
 * is kept between paints. A setter that changes a value drops the buffer and invalidates; the next
 * Paint computes the band colours, then draws the border and the bands into a new buffer and
 * copies it to the target. The caption is drawn over the copy on each paint. The band count
 * formula stands both in BandColors and in PaintBands, which index the same table, so a change to
 * one has to be made in the other.
 */
#include "desktop/quorgradient.hpp"

#include <algorithm>
#include <cmath>

namespace dsk {
namespace {

bool horizontalFill(TFillDirection d)
{
    return d == fdLeftToRight || d == fdRightToLeft;
}

// Rounds to the nearest integer, ties to the even one.
int roundEven(double v)
{
    // std::nearbyint follows the current rounding mode; in the default mode 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

TQuorCustomGradient::TQuorCustomGradient(TComponent* owner) : TCustomControl(owner)
{
}

TQuorCustomGradient::~TQuorCustomGradient()
{
    DiscardBuffer();
}

// Also called for a new border width or direction, because both are drawn into the buffer and show
// only after a rebuild.
void TQuorCustomGradient::ColorChanged()
{
    DiscardBuffer();
    Invalidate();
}

void TQuorCustomGradient::SetFromColor(plat::TColor c)
{
    if (c != m_fromColor) {
        m_fromColor = c;
        ColorChanged();
    }
}

void TQuorCustomGradient::SetBorderColor(plat::TColor c)
{
    if (c != m_borderColor) {
        m_borderColor = c;
        ColorChanged();
    }
}

void TQuorCustomGradient::SetBorderWidth(int w)
{
    // Clamped before the comparison, so -3 on a border of 0 is no change and causes no repaint.
    w = std::max(w, 0);
    if (w != m_borderWidth) {
        m_borderWidth = w;
        ColorChanged();
    }
}

void TQuorCustomGradient::SetDirection(TFillDirection d)
{
    if (d != m_direction) {
        m_direction = d;
        ColorChanged();
    }
}

void TQuorCustomGradient::DiscardBuffer()
{
    m_bands.clear();
    m_buffer.reset();
}

const std::vector<std::uint32_t>& TQuorCustomGradient::BandColors()
{
    // An empty table means not computed yet; DiscardBuffer brings it back to that state.
    if (!m_bands.empty())
        return m_bands;
    const int w = std::max(ClientWidth() - 2 * m_borderWidth, 0);
    const int h = std::max(ClientHeight() - 2 * m_borderWidth, 0);
    // For the two reverse directions the end colours swap, which lets PaintBands fill from the
    // left or the top in all four cases.
    const bool forward = m_direction == fdLeftToRight || m_direction == fdTopToBottom;
    const std::uint32_t s = plat::ColorToRGB(forward ? m_fromColor : Color());
    const std::uint32_t e = plat::ColorToRGB(forward ? Color() : m_fromColor);
    const int n = std::min(64, horizontalFill(m_direction) ? w : h);
    if (n > 1) {
        for (int i = 0; i <= n - 2; ++i) {
            std::uint32_t entry = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int from = static_cast<int>((s >> shift) & 0xFF);
                const int to = static_cast<int>((e >> shift) & 0xFF);
                // Dividing by n - 1 makes the first entry equal to s. From 255 to 0 in 64 bands
                // the step is about -4.05, so entry 1 is 251.
                const double d = static_cast<double>(to - from) / (n - 1);
                const int v = std::clamp(from + roundEven(i * d), 0, 255);
                entry |= static_cast<std::uint32_t>(v) << shift;
            }
            m_bands.push_back(entry);
        }
    }
    if (n > 0)
        m_bands.push_back(e);
    return m_bands;
}

void TQuorCustomGradient::Paint(plat::Canvas& canvas)
{
    // A new size or Color() is noticed here by comparison with what the buffer was built for,
    // without a call to ColorChanged.
    if (m_buffer &&
        (m_buffer->Width() != ClientWidth() || m_buffer->Height() != ClientHeight() || m_builtColor != Color()))
        DiscardBuffer();
    if (!m_buffer) {
        m_buffer = std::make_unique<plat::PixelBuffer>(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1), 4);
        m_builtColor = Color();
        ++m_buildCount;
        // BandColors returns a filled table as it is, so one computed earlier for another size or
        // colour has to go first.
        m_bands.clear();
        BandColors();
        plat::Canvas c(m_buffer->View());
        c.BrushClear = false;
        PaintBorder(c);
        int w = 0, h = 0;
        GetFillSize(w, h);
        PaintBands(c, w, h);
    }
    ShowBuffer(canvas);
    PaintGradientCaption(canvas);
}

void TQuorCustomGradient::PaintBorder(plat::Canvas& canvas)
{
    const int b = m_borderWidth;
    if (b == 0)
        return;
    const int bw = m_buffer->Width(), bh = m_buffer->Height();
    canvas.BrushColor = plat::ColorToRGB(m_borderColor);
    canvas.FillRect({0, 0, bw, b});
    canvas.FillRect({0, 0, b, bh});
    canvas.FillRect({0, bh - b, bw, bh});
    canvas.FillRect({bw - b, 0, bw, bh});
}

void TQuorCustomGradient::GetFillSize(int& width, int& height)
{
    // Borders thicker than half the control leave 0, not a negative size: 10 pixels less two
    // borders of 6 gives 0.
    width = std::max(m_buffer->Width() - 2 * m_borderWidth, 0);
    height = std::max(m_buffer->Height() - 2 * m_borderWidth, 0);
}

void TQuorCustomGradient::PaintBands(plat::Canvas& canvas, int width, int height)
{
    const int b = m_borderWidth;
    const bool horizontal = horizontalFill(m_direction);
    const int n = std::min(64, horizontal ? width : height);
    int x = b, y = b;
    int bandWidth = width, bandHeight = height;
    for (int i = 1; i <= n - 1; ++i) {
        // Each band ends at the rounded multiple of the exact width, so rounding errors don't add
        // up. For 100 pixels in 64 bands the widths start 2, 1, 2.
        if (horizontal)
            bandWidth = roundEven(static_cast<double>(width) / n * i - x + b);
        else
            bandHeight = roundEven(static_cast<double>(height) / n * i - y + b);
        canvas.BrushColor = m_bands[static_cast<std::size_t>(i - 1)];
        canvas.FillRect({x, y, x + bandWidth, y + bandHeight});
        if (horizontal)
            x += bandWidth;
        else
            y += bandHeight;
    }
    // The last band runs to the edge of the fill area and takes up whatever rounding left over.
    if (n > 0) {
        canvas.BrushColor = m_bands[static_cast<std::size_t>(n - 1)];
        canvas.FillRect({x, y, width + b, height + b});
    }
}

void TQuorCustomGradient::ShowBuffer(plat::Canvas& canvas)
{
    const plat::PixRect r{0, 0, ClientWidth(), ClientHeight()};
    canvas.CopyRect(r, m_buffer->View(), r);
}

void TQuorCustomGradient::PaintGradientCaption(plat::Canvas& canvas)
{
    const std::string caption = Caption();
    if (caption.empty())
        return;
    const int b = m_borderWidth;
    canvas.BrushClear = true;
    canvas.Font = Font();
    plat::PixRect r{b, b, b + ClientWidth() - b, b + ClientHeight() - b};
    const unsigned align = Alignment == taLeftJustify    ? plat::DT_LEFT
                           : Alignment == taRightJustify ? plat::DT_RIGHT
                                                         : plat::DT_CENTER;
    canvas.DrawText(caption, r, align | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_EXPANDTABS);
}

TQuorGradient::TQuorGradient(TComponent* owner) : TQuorCustomGradient(owner)
{
    SetBounds(Left(), Top(), 65, 65);
    SetFromColor(plat::clRed);
    SetColor(plat::clBtnFace);
    SetBorderColor(plat::clBtnShadow);
    SetBorderWidth(1);
}

} // namespace dsk
