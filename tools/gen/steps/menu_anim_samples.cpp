// Sample animations in Menu/Samples/Anim for tests and fuzz seeds: an 8-bit paletted and a
// 32-bit AVI (the second with a silent audio stream and no index), each frame with its own
// pattern, 32x18 at 10 frames a second (small, so the fuzz target runs fast on them); QADs
// of a 300- and a 301-pixel strip of four frames, of three Targa frames and of three
// bitmap frames with a loop; and an animation stream of three frames.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "menu/animfile.hpp"
#include "menu/avifile.hpp"
#include "menu/picfiles.hpp"
#include "plat/bytes.hpp"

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

// A 24-bit picture of `slots` equal columns, slot i a solid colour of its own with a
// darker first row; rows from the top as the bitmap writer wants them from the bottom.
std::vector<std::uint8_t> slot_bmp(int w, int h, int slots)
{
    menu::picfiles::BmpFields f;
    f.width = w, f.height = h, f.bitCount = 24;
    const auto pitch = static_cast<std::size_t>(menu::picfiles::bmp_pitch(w, 24));
    f.data.assign(pitch * static_cast<std::size_t>(h), 0);
    const int slot = w / slots;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = std::min(x / slot, slots - 1);
            std::uint8_t* p =
                f.data.data() + static_cast<std::size_t>(h - 1 - y) * pitch + static_cast<std::size_t>(x) * 3;
            p[0] = static_cast<std::uint8_t>(40 + i * 60);
            p[1] = static_cast<std::uint8_t>(200 - i * 40);
            p[2] = static_cast<std::uint8_t>(y == 0 ? 10 : 90 + i * 30);
        }
    return menu::picfiles::bmp_file(f);
}

// A 16x16 24-bit bitmap of one colour per frame.
std::vector<std::uint8_t> frame_bmp(int index)
{
    menu::picfiles::BmpFields f;
    f.width = 16, f.height = 16, f.bitCount = 24;
    for (int i = 0; i < 16 * 16; ++i)
        f.data.insert(f.data.end(), {20, static_cast<std::uint8_t>(60 + index * 80), 120});
    return menu::picfiles::bmp_file(f);
}

// A 16x16 32-bit Targa filled with one colour per frame (alpha 200).
std::vector<std::uint8_t> frame_tga(int index)
{
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16 * 16; ++i)
        px.insert(px.end(),
                  {static_cast<std::uint8_t>(index * 70), 50, static_cast<std::uint8_t>(250 - index * 70), 200});
    return menu::picfiles::targa_file(16, 16, 32, px, true, false);
}

std::vector<std::uint8_t> anim_stream()
{
    plat::ByteWriter w;
    menu::animfile::write_record(w, {3, 10, 16, 16, true, 2, 1, 1});
    for (int i = 0; i < 3; ++i)
        w.bytes(slot_bmp(16 * (i + 1), 16, i + 1));
    return w.data();
}

} // namespace

RUZI_GEN_STEP(menu_anim_samples)
{
    ctx.write_bytes(kAnim + "paletted8.avi", avi_file(video(8)));
    ctx.write_bytes(kAnim + "true32.avi", avi_file(video(32)));
    ctx.write_bytes(kAnim + "strip300.bmp", slot_bmp(300, 50, 4));
    ctx.write_bytes(kAnim + "strip301.bmp", slot_bmp(301, 50, 4));
    for (const char* w : {"300", "301"})
        ctx.write_text(kAnim + "strip" + w + ".qad",
                       std::string("[Properties]\r\nFrameCount=4\r\nFramesPerSecond=10\r\n"
                                   "FrameWidth=75\r\nFrameHeight=50\r\n[Frames]\r\n0=strip") +
                           w + ".bmp\r\n");
    std::string targas = "[Properties]\r\nAnimationType=0\r\nFrameCount=3\r\nFramesPerSecond=5\r\nFrameWidth=16\r\n"
                         "FrameHeight=16\r\n[Frames]\r\n";
    std::string bitmaps = "[Properties]\r\nAnimationType=2\r\nFrameCount=3\r\nFramesPerSecond=5\r\nFrameWidth=16\r\n"
                          "FrameHeight=16\r\nHasLoop=1\r\nLoopCount=2\r\nLoopStartIndex=1\r\nLoopEndIndex=1\r\n"
                          "[Frames]\r\n";
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        ctx.write_bytes(kAnim + "frame" + n + ".tga", frame_tga(i));
        ctx.write_bytes(kAnim + "frame" + n + ".bmp", frame_bmp(i));
        targas += n + "=frame" + n + ".tga\r\n";
        bitmaps += n + "=frame" + n + ".bmp\r\n";
    }
    ctx.write_text(kAnim + "targas.qad", targas);
    ctx.write_text(kAnim + "bitmaps.qad", bitmaps);
    ctx.write_bytes(kAnim + "three.anm", anim_stream());
}
