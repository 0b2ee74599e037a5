#pragma once
// What the end-to-end tests of game/tests read of the game's screenshots (24-bit BMP files):
// the pixels, a car's body colour from the product's car kit, and the share of a colour in
// a box of the picture.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "plat/bytes.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace screenshots {

// The pixels of a 24-bit screenshot as 0xRRGGBB, rows from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

inline Screenshot read_screenshot(const std::filesystem::path& file)
{
    Screenshot shot;
    const std::vector<unsigned char> bytes = testsupport::read_bytes(file);
    plat::ByteReader r(bytes.data(), bytes.size());
    r.seek(10);
    const std::uint32_t offset = r.u32();
    r.seek(18);
    const int width = r.i32();
    const int height = r.i32();
    r.skip(2);
    if (r.u16() != 24 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return shot;
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (bytes.size() < offset + row * static_cast<std::size_t>(height))
        return shot;
    shot.width = width;
    shot.height = height;
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* p = bytes.data() + offset + row * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, p += 3)
            shot.pixels.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    }
    return shot;
}

// The body colour (0xRRGGBB) of car `car` (its number in CARS.INI's [cars] list) in a Game
// folder: CARS.INI names its animation, whose first object's picture lies in the CARS
// container. 0 when any of it is missing.
inline std::uint32_t car_body_colour(const std::filesystem::path& game, const std::string& car)
{
    const auto ini = [&](const char* file, const std::string& section, const std::string& key) {
        return plat::get_private_profile_string(section.c_str(), key.c_str(), "",
                                                (game / "Ini" / file).string().c_str());
    };
    const std::string line = ini("CARS.INI", "cars", car);
    const std::size_t a = line.find(',');
    const std::size_t b = line.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos)
        return 0;
    const std::string body = ini("CARS.INI", line.substr(a + 1, b - a - 1), "0");
    const std::string picture = body.substr(body.find(',') + 1);
    if (!xvga_init_fileio(nullptr, (game / "CARS.IMG").string().c_str()))
        return 0;
    std::vector<std::uint8_t> bytes;
    if (XvgaHandle h = xvga_src_fopen(picture.c_str())) {
        bytes.resize(static_cast<std::size_t>(std::max(xvga_src_filelength(h), 0)));
        xvga_src_fread(h, bytes.data(), 1, static_cast<int>(bytes.size()));
        xvga_src_fclose(h);
    }
    xvga_exit_fileio();
    dx3d_files::TgaImage image;
    if (dx3d_files::decode_tga(bytes, image) != dx3d_files::TgaResult::ok || image.pixels.empty())
        return 0;
    return image.pixels[0] & 0xFFFFFFu;
}

// The share of a box of the picture (fractions of its width and height) in a colour,
// each channel within 32 of it (the screen keeps 5 or 6 bits a channel, and the car is
// lit).
inline double share_of_colour(const Screenshot& shot, std::uint32_t colour, double x0, double y0, double x1, double y1)
{
    const auto near = [colour](std::uint32_t p) {
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
            if (d < -32 || d > 32)
                return false;
        }
        return true;
    };
    std::size_t all = 0, hits = 0;
    for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y)
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width); ++x) {
            ++all;
            hits += near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)]) ? 1 : 0;
        }
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

} // namespace screenshots
