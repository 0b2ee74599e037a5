// canvas_bench: a 40-character anti-aliased text drawn 2,000 times with the glyph cache
// against the same drawing with the cache emptied before each text. Prints both times and
// the ratio; exits 1 when the cached drawing is not at least 5 times faster.
#include <chrono>
#include <cstdio>

#include "plat/canvas.hpp"

namespace {

constexpr int kTexts = 2000;
constexpr const char* kText = "The quick brown fox jumps over the lazy d"; // 40 characters

double run(bool emptyCache)
{
    plat::PixelBuffer buffer(400, 40, 4);
    plat::Canvas canvas(buffer.View());
    canvas.Font = {"Arial", 16, plat::fsBold, plat::fqAntialiased, plat::clBlack};
    plat::PixRect r{0, 0, 400, 40};
    canvas.DrawText(kText, r, plat::DT_SINGLELINE); // faces opened before timing
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTexts; ++i) {
        if (emptyCache)
            plat::ClearGlyphCache();
        canvas.DrawText(kText, r, plat::DT_SINGLELINE);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const double uncached = run(true);
    const double cached = run(false);
    const double ratio = uncached / cached;
    std::printf("%d texts of 40 characters: cached %.3f s, cache emptied each time %.3f s, ratio %.1f (goal >= 5)\n",
                kTexts, cached, uncached, ratio);
    return ratio >= 5.0 ? 0 : 1;
}
