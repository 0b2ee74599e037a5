/*
 * Paints sunken and raised borders and the check and radio marks out of one-pixel frames, filled
 * strips and single pixels. Both entry points first put a BrushGuard on the stack and then change
 * the canvas's brush freely, since the guard puts the caller's brush back on return. The bevels
 * come from overlapping frames, so the order of the passes decides which colour a corner keeps.
 */
#include <algorithm>

#include "plat/canvas.hpp"

namespace plat {
namespace {

// One row per style, each entry an index into the caller's five colours: four frame passes in
// drawing order, then the face.
constexpr int kStyles[7][5] = {{1, 4, 3, 2, 0}, {2, 2, 0, 0, 0}, {2, 2, 0, 1, 0}, {1, 4, 3, 2, 4},
                               {4, 1, 2, 3, 0}, {2, 1, 0, 0, 0}, {1, 4, 0, 0, 0}};

// Keeps the brush of the caller.
struct BrushGuard {
    explicit BrushGuard(Canvas& c) : canvas(c), clear(c.BrushClear), colour(c.BrushColor), pattern(c.BrushPattern) {}
    ~BrushGuard()
    {
        canvas.BrushClear = clear;
        canvas.BrushColor = colour;
        canvas.BrushPattern = pattern;
    }
    BrushGuard(const BrushGuard&) = delete;
    BrushGuard& operator=(const BrushGuard&) = delete;
    Canvas& canvas;
    bool clear;
    TColor colour;
    const PixelBuffer* pattern;
};

// Leaves the brush changed, so a caller needs a BrushGuard alive around it.
void frame(Canvas& c, const PixRect& r, TColor colour)
{
    if (r.Empty())
        return;
    c.BrushClear = false;
    c.BrushPattern = nullptr;
    c.BrushColor = colour;
    c.FrameRect(r);
}

} // namespace

void DrawBevelFrame(Canvas& canvas, PixRect r, const TColor (&colours)[5], int style)
{
    // A style out of range takes the nearest row: -1 draws as 0, 9 as 6.
    const int* e = kStyles[std::clamp(style, 0, 6)];
    const BrushGuard keep(canvas);
    // For {1, 1, 11, 11} this outline runs along 1 and 10; the next one ends at 9, so column 10
    // and row 10 keep e[0] with both their far corners. The inner pair repeats this one pixel
    // further in, and the face fills 3 to 8.
    frame(canvas, r, colours[e[0]]);
    --r.right, --r.bottom;
    frame(canvas, r, colours[e[1]]);
    ++r.left, ++r.top;
    frame(canvas, r, colours[e[2]]);
    --r.right, --r.bottom;
    frame(canvas, r, colours[e[3]]);
    ++r.left, ++r.top;
    if (!r.Empty()) {
        canvas.BrushClear = false;
        canvas.BrushPattern = nullptr;
        canvas.BrushColor = colours[e[4]];
        canvas.FillRect(r);
    }
}

void DrawFrameControl(Canvas& canvas, const PixRect& rect, TFrameControl kind, bool checked)
{
    constexpr int size = 13;
    const BrushGuard keep(canvas);
    canvas.BrushClear = false;
    canvas.BrushPattern = nullptr;
    const int x0 = rect.left + (rect.Width() - size) / 2;
    const int y0 = rect.top + (rect.Height() - size) / 2;
    if (kind == dfcCheckBox) {
        const TColor colours[5] = {clWindow, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight};
        // A sunken edge: shadow and dark shadow on the top and left, light and highlight
        // on the bottom and right, the inside white.
        PixRect r{x0, y0, x0 + size, y0 + size};
        frame(canvas, r, colours[2]);
        // The strips stop one pixel short, so the top right and bottom left corners stay in the
        // highlight.
        canvas.BrushColor = colours[1];
        canvas.FillRect({r.left, r.top, r.right - 1, r.top + 1});
        canvas.FillRect({r.left, r.top, r.left + 1, r.bottom - 1});
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        frame(canvas, r, colours[4]);
        canvas.BrushColor = colours[3];
        canvas.FillRect({r.left, r.top, r.right - 1, r.top + 1});
        canvas.FillRect({r.left, r.top, r.left + 1, r.bottom - 1});
        canvas.BrushColor = clWindow;
        canvas.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        if (checked) {
            // The tick: a short stroke down to the right, then a long one up, 3 pixels high.
            for (int i = 0; i < 7; ++i) {
                const int x = x0 + 3 + i;
                // For i from 0 to 6 the stroke starts 5, 6, 7, 6, 5, 4 and 3 rows below y0.
                const int y = i < 3 ? y0 + 5 + i : y0 + 7 - (i - 2);
                for (int d = 0; d < 3; ++d)
                    canvas.SetPixel(x, y + d, clWindowText);
            }
        }
        return;
    }
    // The radio mark: a ring of the edge colours around a white disc.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - c, dy = y - c;
            const double d2 = dx * dx + dy * dy;
            if (d2 > 6.5 * 6.5)
                continue;
            TColor colour = clWindow;
            if (d2 > 5.0 * 5.0)
                colour = dx + dy < 0 ? clBtnShadow : clBtnHighlight;
            else if (d2 > 4.0 * 4.0)
                colour = dx + dy < 0 ? cl3DDkShadow : cl3DLight;
            else if (checked && d2 <= 2.0 * 2.0)
                colour = clWindowText;
            canvas.SetPixel(x0 + x, y0 + y, colour);
        }
}

} // namespace plat
