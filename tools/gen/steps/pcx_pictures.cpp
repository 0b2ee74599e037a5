// PCX pictures in their own resource container, Game/PICTURES.IMG/.IND/.CHK: the
// stage palettes the game names ("e00_pal.pcx" for its 8-bit modes, "e02_pl16.pcx" for
// its 16-bit modes) and a test card of an odd width with padded lines. Their palettes
// hold several black entries and a non-black entry 254, as a painter's palette would, so
// the reader's transparency rules have something to do.
#include <cstdint>
#include <vector>

#include "gen/gen.hpp"
#include "respack/respack.hpp"
#include "vezaroz/picfile.hpp"

namespace {

// A smooth palette: greys, then red, green and blue ramps, then mixed colours; entries
// 0, 16 and 128 are black and entry 254 is magenta.
std::vector<std::uint8_t> stage_palette(int variant)
{
    std::vector<std::uint8_t> pal(picfile::kPcxPaletteSize);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t r, g, b;
        if (i < 64) {
            r = g = b = static_cast<std::uint8_t>(i * 4);
        } else if (i < 128) {
            r = static_cast<std::uint8_t>((i - 64) * 4);
            g = static_cast<std::uint8_t>(variant * 20);
            b = 0;
        } else if (i < 192) {
            r = 0;
            g = static_cast<std::uint8_t>((i - 128) * 4);
            b = static_cast<std::uint8_t>(variant * 20);
        } else {
            r = static_cast<std::uint8_t>((i * 37 + variant * 11) & 255);
            g = static_cast<std::uint8_t>((i * 59) & 255);
            b = static_cast<std::uint8_t>((i - 192) * 4);
        }
        pal[static_cast<std::size_t>(3 * i)] = r;
        pal[static_cast<std::size_t>(3 * i + 1)] = g;
        pal[static_cast<std::size_t>(3 * i + 2)] = b;
    }
    for (int i : {0, 16, 128}) {
        pal[static_cast<std::size_t>(3 * i)] = 0;
        pal[static_cast<std::size_t>(3 * i + 1)] = 0;
        pal[static_cast<std::size_t>(3 * i + 2)] = 0;
    }
    pal[3 * 254] = 255;
    pal[3 * 254 + 1] = 0;
    pal[3 * 254 + 2] = 255;
    return pal;
}

// A palette picture: 16 x 16 swatches of 4 x 4 pixels, one per index.
std::vector<std::uint8_t> swatches(int variant)
{
    const int w = 64, h = 64;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>((y / 4) * 16 + x / 4);
    return picfile::write_pcx(w, h, px.data(), w, stage_palette(variant).data());
}

// A test card 101 wide, written with 102 bytes a line as painting programs pad them: a
// transparent frame, bands of every run length up to past 63 and a diagonal.
std::vector<std::uint8_t> test_card()
{
    const int w = 101, h = 61, bpl = 102;
    std::vector<std::uint8_t> file = picfile::pcx_header(w, h);
    file[66] = static_cast<std::uint8_t>(bpl & 0xFF);
    file[67] = static_cast<std::uint8_t>(bpl >> 8);
    std::vector<std::uint8_t> line(bpl);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < bpl; ++x) {
            std::uint8_t v;
            if (x >= w)
                v = 0; // padding
            else if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                v = static_cast<std::uint8_t>(picfile::kTransparentIndex);
            else if (x == y)
                v = 255;
            else if (y < 20)
                v = static_cast<std::uint8_t>(192 + (x / (y + 1)) % 60);
            else
                v = static_cast<std::uint8_t>((x + y) % 190);
            line[static_cast<std::size_t>(x)] = v;
        }
        picfile::pcx_encode_line(line.data(), bpl, file);
    }
    file.push_back(12);
    const std::vector<std::uint8_t> pal = stage_palette(0);
    file.insert(file.end(), pal.begin(), pal.end());
    return file;
}

} // namespace

RUZI_GEN_STEP(pcx_pictures)
{
    const respack::Container c = respack::pack({
        {"e00_pal.pcx", swatches(0)},
        {"e02_pl16.pcx", swatches(2)},
        {"testcard.pcx", test_card()},
    });
    ctx.write_bytes("Game/PICTURES.IMG", c.img);
    ctx.write_bytes("Game/PICTURES.IND", c.ind);
    ctx.write_bytes("Game/PICTURES.CHK", c.chk);
}
