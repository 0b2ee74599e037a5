/*
 * Draws one picture onto another from the top left corner, and tells whether a single pixel of a
 * picture is see-through. Both walk the memory from the top row and move by RowStep, so it doesn't
 * matter here in which order a picture stores its rows. See-through pixels come from an alpha byte
 * or from a key colour that the picture carries, and one helper does the key comparison for both.
 */
#include "menu/gdiutils.hpp"

namespace menu {
namespace {

// The colour holds red in its low byte while a pixel stores blue first, so 0x0000FF matches the
// bytes 0, 0, 255. A fourth byte is not compared.
bool same_colour(const std::uint8_t* p, std::uint32_t colour)
{
    return p[2] == (colour & 0xFFu) && p[1] == ((colour >> 8) & 0xFFu) && p[0] == ((colour >> 16) & 0xFFu);
}

} // namespace

bool DrawDIB(TDIB& destination, const TDIB& source, bool translucent, int factor)
{
    dsk::Assert(destination.Width() >= source.Width() && destination.Height() >= source.Height(),
                "DrawDIB: the source is larger than the destination");
    if (source.BitCount() < 24 || destination.BitCount() < 32)
        return false;
    if (source.Empty())
        return true;
    const int f = factor < 0 ? 0 : factor > 255 ? 255 : factor;
    const bool src32 = source.BitCount() == 32;
    const int step = src32 ? 4 : 3;
    const bool keyed = source.Transparent();
    const std::uint32_t key = keyed ? source.TransparentColor() : 0;
    const int w = source.Width();
    const std::uint8_t* s = source.TopRow();
    // The destination's first row, taken once so that shared data is copied once.
    std::uint8_t* d = destination.ScanLine(0);
    for (int y = 0; y < source.Height(); ++y, s += source.RowStep(), d += destination.RowStep()) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* sp = s + x * step;
            std::uint8_t* dp = d + x * 4;
            // Alpha blending comes before the key test, so a 32 bit source drawn translucently
            // ignores its key colour.
            if (translucent && src32) {
                const int a = sp[3];
                if (f == 255) {
                    for (int c = 0; c < 3; ++c)
                        dp[c] = static_cast<std::uint8_t>(dp[c] + (((sp[c] - dp[c]) * a) >> 8));
                } else {
                    // The pixel's alpha is scaled by the factor first: alpha 128 and factor 128
                    // give b = 64, and 200 over 100 becomes (64 * 200 + 192 * 100) >> 8 = 125.
                    const int b = (a * f) >> 8;
                    for (int c = 0; c < 3; ++c)
                        dp[c] = static_cast<std::uint8_t>((b * sp[c] + (256 - b) * dp[c]) >> 8);
                }
                continue;
            }
            if (keyed && same_colour(sp, key))
                continue;
            if (translucent) {
                for (int c = 0; c < 3; ++c)
                    dp[c] = static_cast<std::uint8_t>(dp[c] + (((sp[c] - dp[c]) * f) >> 8));
            } else if (src32) {
                // An opaque copy carries the source's alpha along; a 24 bit source has none and
                // gets 255 below.
                for (int c = 0; c < 4; ++c)
                    dp[c] = sp[c];
            } else {
                dp[0] = sp[0];
                dp[1] = sp[1];
                dp[2] = sp[2];
                dp[3] = 255;
            }
        }
    }
    return true;
}

bool IsTransparentPixel(const TDIB& picture, int x, int y, bool useAlpha)
{
    if (picture.BitCount() < 24 || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
        return false;
    const std::uint8_t* p = picture.TopRow() + picture.RowStep() * y + x * (picture.BitCount() / 8);
    const bool keyed = picture.Transparent() && same_colour(p, picture.TransparentColor());
    if (picture.BitCount() == 32 && useAlpha)
        return p[3] == 0 || keyed;
    return keyed;
}

} // namespace menu
