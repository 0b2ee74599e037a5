// The generated sample cars: every car line's animation loads through the animation
// system from the CARS container, the general car animations are there, and the position
// sections of CARS.INI parse, match the meshes and are read without writing the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/picture_files.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "gen/car_kit.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "stage.hpp"
#include "testsupport/testsupport.hpp"
#include "vehicletable/sample_vehicles.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;
using namespace gen::car_kit;

std::vector<std::string> tokens_of(const std::string& text)
{
    std::vector<std::string> tokens;
    CString::Tokenize(text, ",;", tokens);
    return tokens;
}

// A key of an INI file in Ini\ read through a settings object, as the game reads it.
std::string value(const std::string& file, const std::string& section, const std::string& key, const char* def = "")
{
    CQuorSettings s(key, section, def, file);
    return s.GetString();
}

// A copy of the product's Ini folder as the current folder's Ini\.
void copy_product_ini()
{
    fs::copy(testsupport::product_dir() / "Game" / "Ini", "Ini", fs::copy_options::recursive);
    CQuorSettings::SetIniFolder("Ini");
}

class CarKit : public ::testing::Test {
protected:
    void SetUp() override { copy_product_ini(); }
    testsupport::ScratchDir m_dir;
};

// The 3D library on the recording device (dx3d_test::Stage) with the CARS container
// after its own, the pictures read as PCX (texture source 0) or TGA (1).
class CarKitAnimations : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        copy_product_ini();
        reset_animsys_loaders();
        const auto res = testsupport::product_dir() / "Game" / "CARS.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_set_texture_source(GetParam());
        // Room for the cars' and the particles' meshes.
        _d3d_mesh_ptr.destroy();
        d3d_init_meshes(60);
        m_sys.init(500, 100, 1000, 500);
    }
    void TearDown() override { m_sys.exit(); }

    // An animation section of an INI file as the game reads it: COUNT frames, each a mesh
    // and a picture. Returns the animation's number.
    int load_section(const std::string& file, const std::string& header)
    {
        const int n = StringToInt(value(file, header, "COUNT", "0"));
        if (n < 1)
            return -1;
        const int a = m_sys.add_anim(header.c_str(), n);
        for (int f = 0; f < n; ++f) {
            const std::vector<std::string> t = tokens_of(value(file, header, std::to_string(f)));
            EXPECT_EQ(t.size(), 2u) << header << " frame " << f;
            if (t.size() == 2)
                m_sys.add_frame(a, t[0].c_str(), t[1].c_str(), -1);
        }
        return a;
    }
    // Frames of animation a that hold a mesh with vertices and a texture.
    static int frames_found(int a)
    {
        int found = 0;
        for (int f = 0; const frame3d_t* frame = find_anim_frame(a, f); ++f)
            if (frame->mesh >= 0 && d3d_get_mesh(frame->mesh).vertex_count() > 0 && frame->texture >= 0)
                ++found;
        return found;
    }
    static c_mesh_bounds bounds_of(int a, int f)
    {
        c_mesh& m = d3d_get_mesh(find_anim_frame(a, f)->mesh);
        m.compute_bounds();
        return m.bounds;
    }

    dx3d_test::Stage m_stage;
    c_animsys m_sys;
};

TEST_P(CarKitAnimations, EveryCarLineLoadsItsAnimationWithItsFrames)
{
    const int count = StringToInt(value("CARS.INI", "cars", "COUNT"));
    ASSERT_EQ(count, static_cast<int>(vehicletable::sample_vehicles().size()));
    int body = -1;
    for (int line = 0; line < count; ++line) {
        const std::vector<std::string> t = tokens_of(value("CARS.INI", "cars", std::to_string(line)));
        ASSERT_EQ(t.size(), 12u) << line;
        const int a = load_section("CARS.INI", t[1]);
        ASSERT_GE(a, 0) << t[1];
        EXPECT_EQ(m_sys.find_anim_name_index(t[1].c_str()), a);
        EXPECT_GE(frames_found(a), 5) << t[1];
        // Its object-animation set is there and empty.
        EXPECT_EQ(value("CARS.INI", t[0], "COUNT", "missing"), "0") << t[0];
        body = a;
    }

    // The meshes have the measures the position sections give.
    const c_mesh_bounds car = bounds_of(body, 0);
    EXPECT_FLOAT_EQ(car.corners[6].x - car.corners[0].x, 2 * kBodyHalfWidth);
    EXPECT_FLOAT_EQ(car.corners[6].y - car.corners[0].y, kBodyTopY - kBodyBottomY);
    EXPECT_FLOAT_EQ(car.corners[0].z, kBodyRearZ);
    EXPECT_FLOAT_EQ(car.corners[6].z, kBodyFrontZ);
    const c_mesh_bounds wheel = bounds_of(body, 1);
    EXPECT_NEAR(wheel.corners[6].y, kWheelRadius, 1e-4f);
    EXPECT_NEAR(wheel.corners[0].y, -kWheelRadius, 1e-4f);
    // The window's texture runs past 1, so the car set-up has something to normalise.
    const c_mesh& window = d3d_get_mesh(find_anim_frame(body, 2)->mesh);
    float max_u = 0.0f;
    for (const plat::D3DLVERTEX& v : window.lvertices)
        max_u = std::max(max_u, v.tu);
    EXPECT_GT(max_u, 1.0f);

    // The general animations the cars use.
    struct General {
        const char* name;
        int frames;
    };
    const std::string general = value("RACER.INI", "3D Anims", "general");
    ASSERT_FALSE(general.empty());
    EXPECT_TRUE(fs::exists(fs::path("Ini") / value("RACER.INI", "3D Anims", "0")));
    // The cars' three, the HUD's seventeen, the particles' eleven, the damage parts' four and
    // the race timeline's seven, the connected parts' two and the radar.
    EXPECT_EQ(StringToInt(value(general, "CONFIG", "COUNT")), 45);
    for (const General g : {General{"S_SHADOW", 1},     General{"CAR_REFLECT", 1},    General{"COPLIGHTS", 2},
                            General{"par_spark", 1},    General{"par_Bird", 2},       General{"par_Leaf", 1},
                            General{"par_mail", 1},     General{"par_trash", 1},      General{"par_paper", 1},
                            General{"Par_Damage", 1},   General{"par_dirt", 1},       General{"par_dirtpieces", 1},
                            General{"par_water", 1},    General{"par_waterdrops", 1}, General{"DMG_BUMPERF", 1},
                            General{"DMG_BUMPERR", 1},  General{"DMG_BONNET", 1},     General{"DMG_ARMOUR", 1},
                            General{"PART_ROOFBOX", 1}, General{"PART_SPOILER", 1},   General{"RADAR", 2}}) {
        const int a = load_section(general, g.name);
        ASSERT_GE(a, 0) << g.name;
        EXPECT_EQ(frames_found(a), g.frames) << g.name;
    }
}

INSTANTIATE_TEST_SUITE_P(TextureSources, CarKitAnimations, ::testing::Values(0, 1));

// The effects texture as the container holds it: 256 x 256, the fixed rectangles drawn in
// and the transparent black everywhere else.
TEST_F(CarKit, TheEffectsTextureHoldsItsRectangles)
{
    const auto res = testsupport::product_dir() / "Game" / "CARS.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
    XvgaHandle h = xvga_src_fopen("S_SFX.TGA");
    ASSERT_TRUE(h);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(xvga_src_filelength(h)));
    xvga_src_fread(h, bytes.data(), 1, static_cast<int>(bytes.size()));
    xvga_src_fclose(h);
    ASSERT_TRUE(xvga_file_exist("S_SFX.PCX"));
    xvga_exit_fileio();
    dx3d_files::TgaImage image;
    ASSERT_EQ(dx3d_files::decode_tga(bytes, image), dx3d_files::TgaResult::ok);
    ASSERT_EQ(image.pixels.size(), 256u * 256u);
    const auto at = [&](float u, float v) {
        return image.pixels[static_cast<std::size_t>(static_cast<int>(v * 256) * 256 + static_cast<int>(u * 256))] &
               0xFFFFFFu;
    };
    struct Case {
        const char* what;
        float u, v;
        std::uint32_t rgb; // 1: any colour but the transparent black
    };
    const Case cases[] = {
        {"cloud puff", 0.2f, 0.17f, 1},
        {"spark", 0.9f, 0.09f, 1},
        {"chequer white", 0.4460f, 0.001f, 0xFFFFFF},
        {"chequer black beside it", 0.4512f, 0.001f, 0x010101},
        {"chequer black under it", 0.4460f, 0.0059f, 0x010101},
        {"chequer white across", 0.5059f, 0.0059f, 0xFFFFFF},
        {"skid row", 0.5f, 0.15625f, 0xFFFFFF},
        {"bright block", 0.99f, 0.99f, 0xFFFFFF},
        {"smoke puff", 0.125f, 0.625f, 1},
        {"rain streak", 0.305f, 0.6f, 1},
        {"flame", 0.5f, 0.625f, 1},
        {"outside", 0.6f, 0.3f, 0},
        {"outside", 0.7f, 0.9f, 0},
    };
    for (const Case& c : cases) {
        if (c.rgb == 1)
            EXPECT_NE(at(c.u, c.v), 0u) << c.what;
        else
            EXPECT_EQ(at(c.u, c.v), c.rgb) << c.what;
    }
}

TEST_F(CarKit, PositionSectionsParseForEveryCarTypeWithoutWritingTheFile)
{
    const auto before = testsupport::read_bytes(fs::path("Ini") / "CARS.INI");
    struct Section {
        const char* name;
        std::size_t vectors;
    };
    const Section sections[] = {
        {"WHEEL_POSITIONS", 2}, {"LIGHT_POSITIONS", 2}, {"COP_LIGHTS_POSITIONS", 1}, {"EXHAUST_POSITION", 1}};
    for (const vehicletable::Vehicle& car : vehicletable::sample_vehicles()) {
        for (const Section& s : sections) {
            CQuorSettings setting(std::to_string(car.car_type), s.name, "missing", "CARS.INI");
            const std::vector<std::string> t = tokens_of(setting.GetString());
            ASSERT_EQ(t.size(), 3 * s.vectors) << s.name << " " << car.car_type << ": " << setting.GetString();
            std::vector<float> v;
            for (const std::string& token : t)
                v.push_back(StringToFloat(token));
            if (std::string(s.name) == "WHEEL_POSITIONS") {
                // On the body's sides, under the body, front and rear inside its length.
                EXPECT_EQ(v[0], kBodyHalfWidth);
                EXPECT_EQ(v[1], kBodyBottomY);
                EXPECT_GT(v[2], 0.0f);
                EXPECT_LT(v[2] + kWheelRadius, kBodyFrontZ);
                EXPECT_LT(v[5], 0.0f);
                EXPECT_GT(v[5] - kWheelRadius, kBodyRearZ);
            } else if (std::string(s.name) == "LIGHT_POSITIONS") {
                EXPECT_EQ(v[2], kBodyFrontZ); // on the front face
                EXPECT_EQ(v[5], kBodyRearZ);  // on the rear face
                EXPECT_LT(v[0], kBodyHalfWidth);
            } else if (std::string(s.name) == "COP_LIGHTS_POSITIONS") {
                EXPECT_EQ(v[1], kBodyTopY); // on the roof
            } else {
                EXPECT_EQ(v[2], kBodyRearZ);
            }
        }
    }
    EXPECT_EQ(testsupport::read_bytes(fs::path("Ini") / "CARS.INI"), before);
}

} // namespace
