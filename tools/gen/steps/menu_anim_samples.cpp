// Sample videos in Menu/Samples/Anim for tests and fuzz seeds: an 8-bit paletted and a
// 32-bit AVI (the second with a silent audio stream and no index), each frame with its own
// pattern, 32x18 at 10 frames a second (small, so the fuzz target runs fast on them).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "menu/avifile.hpp"

namespace {

using menu::avifile::avi_file;
using menu::avifile::avi_pitch;
using menu::avifile::AviWriteFields;

const std::string kAnim = std::string(gen::kMenuDir) + "/Samples/Anim/";

// Stored rows (from the bottom): diagonal bands that move with the frame number.
std::vector<std::uint8_t> frame(int w, int h, int bits, int index)
{
    const std::size_t pitch = avi_pitch(w, bits);
    std::vector<std::uint8_t> rows(pitch * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = ((x + y + index * 8) / 8) % 16;
            std::uint8_t* p = rows.data() + static_cast<std::size_t>(y) * pitch;
            if (bits == 8) {
                p[x] = static_cast<std::uint8_t>(band);
            } else {
                std::uint8_t* q = p + static_cast<std::size_t>(x) * 4;
                q[0] = static_cast<std::uint8_t>(band * 16);
                q[1] = static_cast<std::uint8_t>(y * 2);
                q[2] = static_cast<std::uint8_t>(index * 20);
                q[3] = 255;
            }
        }
    return rows;
}

AviWriteFields video(int bits)
{
    AviWriteFields f;
    f.width = 32, f.height = 18, f.bitCount = bits, f.scale = 1, f.rate = 10;
    if (bits == 8)
        for (int i = 0; i < 16; ++i)
            f.colors.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16), 128});
    else
        f.audio = true, f.index = false;
    for (int i = 0; i < 6; ++i)
        f.frames.push_back(frame(32, 18, bits, i));
    return f;
}

} // namespace

RUZI_GEN_STEP(menu_anim_samples)
{
    ctx.write_bytes(kAnim + "paletted8.avi", avi_file(video(8)));
    ctx.write_bytes(kAnim + "true32.avi", avi_file(video(32)));
}
