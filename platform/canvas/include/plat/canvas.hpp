#pragma once
// GDI-like drawing on pixel buffers of our own, without SDL: 32-bit blue, green, red,
// alpha and 24-bit blue, green, red rows reached through a top-row pointer and a signed
// row step (so pictures whose rows lie bottom-up are drawn on in place). Fills, frames,
// copies with nearest stretching, colour-keyed copies, clipping, the system colours,
// text through FreeType with a glyph cache, and PNG files.
//
// Texts are Windows-1252 bytes. Fonts are TrueType files found by name through a
// substitution table: Arial and "MS Sans Serif" -> Liberation Sans, "Tandrel" -> DejaVu
// Sans Condensed, any other name -> DejaVu Sans; bold and italic pick the family's files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A COLORREF (0x00BBGGRR) or, with the top bit, a system colour by index.
using TColor = std::uint32_t;
enum : TColor {
    clBlack = 0x000000,
    clWhite = 0xFFFFFF,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clBlue = 0xFF0000,
    clWindow = 0x80000005,
    clWindowFrame = 0x80000006,
    clWindowText = 0x80000008,
    clHighlight = 0x8000000D,
    clBtnFace = 0x8000000F,
    clBtnShadow = 0x80000010,
    clGrayText = 0x80000011,
    clBtnText = 0x80000012,
    clBtnHighlight = 0x80000014,
    cl3DDkShadow = 0x80000015,
    cl3DLight = 0x80000016,
    clInfoText = 0x80000017,
    clInfoBk = 0x80000018,
};
// The red-green-blue value of a colour (system colours from the classic scheme).
std::uint32_t ColorToRGB(TColor color);

struct PixRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixRect&) const = default;
};
PixRect Intersect(const PixRect& a, const PixRect& b);
PixRect Offset(const PixRect& r, int dx, int dy);

// Pixels owned elsewhere: `top` is the top row, `step` the bytes to the next row down.
struct PixelView {
    std::uint8_t* top = nullptr;
    std::ptrdiff_t step = 0;
    int width = 0, height = 0;
    int bytesPerPixel = 4; // 3 or 4
    std::uint8_t* Row(int y) const { return top + step * y; }
    std::uint8_t* At(int x, int y) const { return Row(y) + x * bytesPerPixel; }
    // 0x00RRGGBB-free form: the pixel as a COLORREF (alpha dropped).
    std::uint32_t ColorAt(int x, int y) const;
};

// A buffer of pixels with rows from the top.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, int bytesPerPixel = 4);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelView View();
    // The pixel as a COLORREF (alpha dropped).
    std::uint32_t ColorAt(int x, int y) const;
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    int m_width = 0, m_height = 0, m_bpp = 4;
    std::vector<std::uint8_t> m_bytes;
};

enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum TFontQuality { fqDefault = 0, fqNonAntialiased = 3, fqAntialiased = 4 };

struct FontSpec {
    std::string name = "MS Sans Serif";
    int height = 11; // pixels of the character size
    unsigned style = 0;
    TFontQuality quality = fqDefault;
    TColor color = clWindowText;
};
// The TrueType file a font name and style stand for.
std::string FontFile(const std::string& name, unsigned style);
// Every font the substitution gives is TrueType; false only when its file is missing.
bool IsTrueTypeFont(const FontSpec& font);
// Empties the glyph cache (benchmarks compare drawing with and without it).
void ClearGlyphCache();
std::size_t GlyphCacheSize();

// DrawText's format flags.
enum : unsigned {
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_RTLREADING = 0x20000,
};

class Canvas {
public:
    explicit Canvas(PixelView view);
    const PixelView& View() const { return m_view; }
    // Points the canvas at other pixels; the clip becomes the whole view.
    void SetView(PixelView view);
    // Counts the calls that drew or may have drawn (every drawing call but a DT_CALCRECT
    // text), so an owner keeping a copy of the pixels knows when to take them back.
    std::uint64_t DrawCount() const { return m_drawCount; }

    TColor BrushColor = clWhite;
    bool BrushClear = false;
    // A pattern brush: while set (and the brush is not clear) fills tile this picture
    // from the canvas origin instead of using BrushColor. Not owned.
    const PixelBuffer* BrushPattern = nullptr;
    TColor PenColor = clBlack;
    FontSpec Font;

    // Drawing stays inside the clip rectangle (and the buffer).
    void SetClip(const PixRect& r);
    void ResetClip();
    const PixRect& Clip() const { return m_clip; }

    void SetPixel(int x, int y, TColor color);
    std::uint32_t GetPixel(int x, int y) const;
    // With the brush (nothing when it is clear); 32-bit pixels get alpha 255.
    void FillRect(const PixRect& r);
    // A one-pixel frame with the brush.
    void FrameRect(const PixRect& r);
    // A frame with the pen, filled with the brush.
    void Rectangle(const PixRect& r);
    // A one-pixel line with the pen from the current position to x, y, the end point
    // excluded; the end point becomes the current position.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // The dotted focus frame: every other pixel of the outline inverted, so a second call
    // takes it away.
    void DrawFocusRect(const PixRect& r);
    // Copies srcRect of src into dest, stretched to it with the nearest pixel; a 24-bit
    // source gives alpha 255 on a 32-bit target.
    void CopyRect(const PixRect& dest, const PixelView& src, const PixRect& srcRect);
    // Draws src at x, y skipping pixels of the key colour (red, green, blue compared);
    // the automatic key is the source's bottom-left pixel.
    void DrawKeyed(int x, int y, const PixelView& src, std::uint32_t keyColor);
    void DrawKeyedAuto(int x, int y, const PixelView& src);

    // Windows' DrawText: lines, word breaks, placement, "&" prefixes; with DT_CALCRECT
    // only the rectangle is set (right and bottom). Returns the text's height.
    int DrawText(std::string_view text, PixRect& r, unsigned flags);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);

private:
    PixelView m_view;
    PixRect m_clip;
    int m_penX = 0, m_penY = 0;
    std::uint64_t m_drawCount = 0;
};

// A bevelled frame from five colours (for a button: face, highlight, shadow, 3D light,
// 3D dark shadow) by style 0 to 6. Each style names five of the colours e0..e4: a frame
// in e0, the right and bottom edges in by one; a frame in e1, the left and top in by one;
// e2, right and bottom in; e3, left and top in; the rest filled with e4. The styles:
enum TBevelFrameStyle {
    bfSunken = 0,         // dark shadow and highlight outside, shadow and light inside
    bfShadowFrame = 1,    // a shadow ring around the face
    bfShadowFrameLit = 2, // a shadow ring, a highlight inner top-left
    bfSunkenDark = 3,     // sunken with a dark shadow face
    bfRaised = 4,         // highlight and dark shadow outside, light and shadow inside
    bfThinRaised = 5,     // highlight and shadow, one ring
    bfThinSunken = 6,     // dark shadow and highlight, one ring
};
void DrawBevelFrame(Canvas& canvas, PixRect rect, const TColor (&colours)[5], int style);

// The system's check-box and radio-button marks: a sunken square (or circle) with a white
// inside, 13 pixels, centred in the rectangle; checked: a tick (or a dot).
enum TFrameControl { dfcCheckBox, dfcRadioButton };
void DrawFrameControl(Canvas& canvas, const PixRect& rect, TFrameControl kind, bool checked);

// Writes the pixels as an 8-bit RGB (24-bit view) or RGBA (32-bit view) PNG; false on
// any failure.
bool SavePng(const PixelView& view, const std::string& path);
// Reads a PNG into a 32-bit buffer; false when it cannot.
bool LoadPng(const std::string& path, PixelBuffer& out);

} // namespace plat
