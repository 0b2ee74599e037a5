// The menu's sample movies, Menu/Movies/*.avi as [Movies] of menu.ini names them
// (gen/menusounds.hpp): uncompressed 24-bit, 160x90, 10 frames a second, 15 frames. Frame
// f of movie m is filled with red 40 + m * 30, green f * 16 and blue 200, and has a white
// bar 8 pixels wide at x = f * 10, so each frame and each movie shows its own pattern.
// The series-end backgrounds of the movie screen ("win_", "2nd_", "3rd_", "loo_" with
// "stc", "atv" and "spc", and "2nd_adv", "3rd_adv", "loo_adv") are 800x600 run-length
// Targas in Menu/Bitmaps, each its own colour with a lighter band across the middle.
#include <cstdint>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menusounds.hpp"
#include "menu/avifile.hpp"
#include "menu/picfiles.hpp"

namespace {

constexpr int kMovieWidth = 160, kMovieHeight = 90, kMovieFrames = 15;

std::vector<std::uint8_t> movie(int m)
{
    menu::avifile::AviWriteFields f;
    f.width = kMovieWidth, f.height = kMovieHeight, f.bitCount = 24, f.scale = 1, f.rate = 10;
    const std::size_t pitch = menu::avifile::avi_pitch(kMovieWidth, 24);
    for (int i = 0; i < kMovieFrames; ++i) {
        std::vector<std::uint8_t> rows(pitch * kMovieHeight);
        for (int y = 0; y < kMovieHeight; ++y)
            for (int x = 0; x < kMovieWidth; ++x) {
                std::uint8_t* p = rows.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 3;
                const bool bar = x >= i * 10 && x < i * 10 + 8;
                p[0] = bar ? 255 : 200;
                p[1] = bar ? 255 : static_cast<std::uint8_t>(i * 16);
                p[2] = bar ? 255 : static_cast<std::uint8_t>(40 + m * 30);
            }
        f.frames.push_back(std::move(rows));
    }
    return menu::avifile::avi_file(f);
}

std::vector<std::uint8_t> series_end(int index)
{
    std::vector<std::uint8_t> px;
    px.reserve(800 * 600 * 3);
    for (int y = 0; y < 600; ++y) {
        const int light = y >= 280 && y < 320 ? 60 : 0;
        for (int x = 0; x < 800; ++x)
            px.insert(px.end(),
                      {static_cast<std::uint8_t>(30 + index * 12 + light), static_cast<std::uint8_t>(90 + light),
                       static_cast<std::uint8_t>(200 - index * 10 + light)});
    }
    return menu::picfiles::targa_file(800, 600, 24, px, true, true);
}

} // namespace

RUZI_GEN_STEP(menu_movies)
{
    std::vector<std::string> backgrounds;
    for (const char* kind : {"stc", "atv", "spc"})
        for (const char* rank : {"win_", "2nd_", "3rd_", "loo_"})
            backgrounds.push_back(std::string(rank) + kind);
    for (const char* name : {"2nd_adv", "3rd_adv", "loo_adv"})
        backgrounds.push_back(name);
    for (std::size_t i = 0; i < backgrounds.size(); ++i)
        ctx.write_bytes(std::string(gen::kMenuDir) + "/Bitmaps/" + backgrounds[i] + ".tga",
                        series_end(static_cast<int>(i)));
    int m = 0;
    for (const auto& [key, file] : gen::menusounds::movies()) {
        std::string rel = file;
        for (char& c : rel)
            if (c == '\\')
                c = '/';
        ctx.write_bytes(std::string(gen::kMenuDir) + "/" + rel, movie(m++));
    }
}
