// The pictures a race in the 256-colour modes loads, gathered from the generated product's
// files as the race load reads them: the stage's road textures, every frame of the 3D
// animation files and of the cars' animations, and the stage INI's object lines. Each
// becomes a tile of the accumulator "init.pcx", which holds 6 x 6 - 1 of them; each must be
// an 8-bit PCX in the containers, drawn in init.pcx's palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/picfile.hpp"

namespace {

namespace fs = std::filesystem;

// The accumulator's grid at the partition of the palette modes: the cell that completes
// the grid ends the program, so one cell fewer than the grid holds a tile.
constexpr int kPartition = 6;
constexpr int kTileRoom = kPartition * kPartition - 1;

fs::path ini_folder()
{
    return testsupport::product_dir() / "Game" / "Ini";
}

std::string value(const std::string& file, const std::string& section, const std::string& key)
{
    return plat::get_private_profile_string(section.c_str(), key.c_str(), "", (ini_folder() / file).string().c_str());
}
int count(const std::string& file, const std::string& section)
{
    return std::stoi("0" + value(file, section, "COUNT"));
}

std::vector<std::string> split(const std::string& text, const std::string& separators)
{
    std::vector<std::string> out;
    std::string token;
    for (const char c : text) {
        if (separators.find(c) != std::string::npos) {
            out.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    out.push_back(token);
    return out;
}

// The picture a texture name loads in the palette modes: its first 14 characters cut at the
// first dot, with ".PCX" (upper case: the containers' lookup ignores case).
std::string pcx_of(const std::string& texture)
{
    std::string base = texture.substr(0, 14);
    base = base.substr(0, base.find('.'));
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
    return base + ".PCX";
}

// The pictures by name, each with the first place that names it.
using Pictures = std::map<std::string, std::string>;

void add(Pictures& p, const std::string& texture, const std::string& where)
{
    ASSERT_FALSE(texture.empty()) << where;
    p.emplace(pcx_of(texture), where);
}

// An animation section: COUNT frames of "mesh,texture".
void add_animation(Pictures& p, const std::string& file, const std::string& section)
{
    for (int f = 0; f < count(file, section); ++f) {
        const std::vector<std::string> t = split(value(file, section, std::to_string(f)), ",;");
        ASSERT_EQ(t.size(), 2u) << file << " [" << section << "] " << f;
        add(p, t[1], file + " [" + section + "]");
    }
}

Pictures palette_mode_pictures()
{
    Pictures p;
    const std::vector<std::string> stages = [] {
        std::vector<std::string> out;
        for (int i = 0; i < count("RACER.INI", "MAPS"); ++i)
            out.push_back(std::to_string(i));
        return out;
    }();
    std::set<std::string> anim_files = {value("RACER.INI", "3D Anims", "general")};
    std::set<std::string> stage_names;
    for (const std::string& s : stages) {
        // The map line: shown, base name, the four road textures, the two sky strips, ...
        const std::vector<std::string> map = split(value("RACER.INI", "MAPS", s), ",");
        EXPECT_GE(map.size(), 6u) << "map " << s;
        if (map.size() < 6)
            continue;
        stage_names.insert(map[1]);
        for (int r = 2; r < 6; ++r)
            add(p, map[static_cast<std::size_t>(r)], "RACER.INI [MAPS] " + s);
        anim_files.insert(value("RACER.INI", "3D Anims", s));
    }
    for (const std::string& file : anim_files) {
        EXPECT_FALSE(file.empty());
        for (int a = 0; a < count(file, "CONFIG"); ++a)
            add_animation(p, file, value(file, "CONFIG", std::to_string(a)));
    }
    // Every car of the list, whichever the race takes: its animation and its object set
    // ("name,mesh,texture" lines).
    for (int c = 0; c < count("CARS.INI", "cars"); ++c) {
        const std::vector<std::string> car = split(value("CARS.INI", "cars", std::to_string(c)), ",");
        EXPECT_GE(car.size(), 2u) << "car " << c;
        if (car.size() < 2)
            continue;
        add_animation(p, "CARS.INI", car[1]);
        for (int i = 0; i < count("CARS.INI", car[0]); ++i) {
            const std::vector<std::string> t = split(value("CARS.INI", car[0], std::to_string(i)), ",;");
            if (t.size() == 3)
                add(p, t[2], "CARS.INI [" + car[0] + "]");
        }
    }
    // The stage's object lines: mesh, texture, ...
    for (const std::string& stage : stage_names) {
        const std::string file = stage + ".ini";
        const int n = std::stoi("0" + value(file, "Objects", "Count"));
        EXPECT_GT(n, 0) << file;
        for (int i = 0; i < n; ++i) {
            const std::vector<std::string> t = split(value(file, "Objects", std::to_string(i)), ",");
            EXPECT_GE(t.size(), 2u) << file << " " << i;
            if (t.size() >= 2)
                add(p, t[1], file + " [Objects]");
        }
    }
    return p;
}

class PalettePictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path game = testsupport::product_dir() / "Game";
        for (int i = 0; i < count("RACER.INI", "IMG"); ++i) {
            const fs::path c = game / (value("RACER.INI", "IMG", std::to_string(i)) + ".IMG");
            ASSERT_TRUE(xvga_init_fileio(nullptr, c.string().c_str())) << c;
        }
    }
    void TearDown() override { xvga_exit_fileio(); }

    static std::vector<std::uint8_t> item(const std::string& name)
    {
        const XvgaHandle h = xvga_src_fopen(name.c_str());
        if (h == nullptr)
            return {};
        std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max(0, xvga_src_filelength(h))));
        xvga_src_fread(h, data.data(), 1, static_cast<int>(data.size()));
        xvga_src_fclose(h);
        return data;
    }
};

TEST_F(PalettePictures, TheRaceTakesNoMoreTilesThanTheAccumulatorHolds)
{
    const Pictures p = palette_mode_pictures();
    std::string list;
    for (const auto& [name, where] : p)
        list += name + " (" + where + ")\n";
    EXPECT_LE(p.size(), static_cast<std::size_t>(kTileRoom)) << list;
    // The road textures, the track objects' sheet, the radar's pictures (loaded in every
    // mode) and the stage movers' sheet are among them: the gathering reads the files it should.
    for (const char* expected : {"E00_RD1.PCX", "E00_RD4.PCX", "OBJSHEET.PCX", "CARRED.PCX", "S_SFX.PCX", "HIRADAR.PCX",
                                 "LORADAR.PCX", "PATHMOVE.PCX"})
        EXPECT_EQ(p.count(expected), 1u) << expected << "\n" << list;
}

TEST_F(PalettePictures, EachIsAnEightBitPcxInTheAccumulatorsPalette)
{
    const std::vector<std::uint8_t> init = item("init.pcx");
    ASSERT_FALSE(init.empty()) << "init.pcx";
    std::vector<std::uint8_t> palette(picfile::kPcxPaletteSize);
    ASSERT_TRUE(picfile::pcx_read_palette(init, palette.data()));
    for (const auto& [name, where] : palette_mode_pictures()) {
        SCOPED_TRACE(name + " (" + where + ")");
        const std::vector<std::uint8_t> file = item(name);
        ASSERT_FALSE(file.empty()) << "not in the containers";
        picfile::PcxHeader h;
        std::vector<std::uint8_t> pixels;
        ASSERT_EQ(picfile::pcx_decode(file, h, pixels), picfile::PcxStatus::Ok);
        std::vector<std::uint8_t> own(picfile::kPcxPaletteSize);
        ASSERT_TRUE(picfile::pcx_read_palette(file, own.data()));
        EXPECT_EQ(own, palette);
    }
}

} // namespace
