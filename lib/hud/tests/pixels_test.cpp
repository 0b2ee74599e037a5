// The HUD drawn by the GL device (llvmpipe): the generated wait screen with every item in
// its colour at its place, pictures blitted between the elements in tree order, hidden
// subtrees, blending, and elements sharing one object or one mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hud/hud_filler.hpp"
#include "hud/hud_manager.hpp"
#include "hud_rig.hpp"
#include "respack/respack.hpp"

using hud_test::Rig;

namespace {

namespace fs = std::filesystem;

using hud_test::kK;
using testsupport::near_colour;

// The wanted colour at 40% of its brightness or more (filtered glyph edges fade to black).
bool tinted(std::uint32_t got, std::uint32_t want)
{
    const auto ch = [](std::uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF); };
    const float top = std::max({ch(want, 0), ch(want, 8), ch(want, 16)});
    const float level = std::max({ch(got, 0), ch(got, 8), ch(got, 16)}) / top;
    if (level < 0.4f)
        return false;
    for (int shift : {0, 8, 16})
        if (std::abs(ch(got, shift) - ch(want, shift) * level) > 16.0f)
            return false;
    return true;
}

struct Pixels : ::testing::Test {
    Rig rig{true};
    CHudFontTable fonts;
    CHudManager m{&fonts};

    void SetUp() override
    {
        fs::copy(testsupport::product_dir() / "Game" / "Ini", "Ini", fs::copy_options::recursive);
        CHudFontFiller(&fonts, "ovl_font.ini").Fill();
        m.CreateTop();
        m.SetTransparency(true);
        m.SetAlphaBlending(true);
    }
    // Draws one frame over black and reads the picture back.
    void frame()
    {
        rig.clear();
        ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
        m.Render();
        d3d_device.end_scene();
        picture = Rig::shot();
    }
    std::uint32_t pixel(int x, int y) const { return picture.at(x, y); }
    int count_tinted(int x0, int y0, int x1, int y1, std::uint32_t want) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += tinted(picture.at(x, y), want);
        return n;
    }
    Rig::Shot picture;
    // An element under the top, its origin at pixel (x, y).
    static void place(CHudComponent& c, float x, float y) { c.SetPosition({x / 320.0f, -y / 240.0f, 0.0f}); }
};

// Every component of the tree made visible.
void show_all(CHudComposite& c)
{
    for (const auto& child : c.GetChildren()) {
        child->SetVisible(true);
        if (CHudComposite* sub = child->GetComposite())
            show_all(*sub);
    }
}

// The Position value of a component of the current INI file as two numbers.
std::pair<float, float> position_of(const std::string& name)
{
    const std::string v = ReadIniString(name, "Position");
    float x = 0, y = 0;
    EXPECT_EQ(std::sscanf(v.c_str(), "%f;%f", &x, &y), 2) << name << ": " << v;
    return {x, y};
}

std::uint32_t rgb_of(const std::string& name)
{
    int r = 0, g = 0, b = 0, a = 0;
    const std::string v = ReadIniString(name, "RGBA");
    EXPECT_EQ(std::sscanf(v.c_str(), "%d;%d;%d;%d", &r, &g, &b, &a), 4) << name << ": " << v;
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

TEST_F(Pixels, TheGeneratedWaitScreenShowsEachItemInItsColourAtItsPlace)
{
    HudSetAlphaBlendingOption(true); // the fade layer starts transparent
    CHudIniFiller(&m, "ovl_wait.ini").Fill();
    show_all(*m.GetTop());
    m.FindPicture("OVL_WAIT_LOGO")->SetPicture("LOGO.TGA");
    m.FindPicture("OVL_WAIT_PORTAIT")->SetPicture("PORTR05.TGA");
    for (int i = 0; i < 7; ++i)
        m.FindString("STRING_LINES_" + std::to_string(i))->SetText("MMMMMMMM");
    m.FindString("STRING_TRACK")->SetText("MMMMMM");
    m.FindString("STRING_RACETYPE")->SetText("WWWWWW");
    frame();

    // What the file says, by the position rules on 640 x 480: pictures from (0.99 X, 1.32 Y)
    // one pixel a texel; composites at (X, Y); elements and strings 0.99 X, 0.99 Y from
    // their composite's origin.
    set_ini_filename("ovl_wait.ini");
    struct Picture {
        const char* name;
        int w, h;
        std::uint32_t colour; // of its upper half, an eighth in from its left (beside the portrait's face)
    };
    for (const Picture p :
         {Picture{"OVL_WAIT_LOGO", 128, 64, 0xF08020}, Picture{"OVL_WAIT_PORTAIT", 96, 96, 0x40E0E0}}) {
        const auto [x, y] = position_of(p.name);
        const int left = static_cast<int>(kK * x), top = static_cast<int>(4.0f / 3.0f * kK * y);
        EXPECT_TRUE(near_colour(pixel(left + p.w / 8, top + p.h / 4), p.colour))
            << p.name << std::hex << " " << pixel(left + p.w / 8, top + p.h / 4);
        EXPECT_FALSE(near_colour(pixel(left + p.w + 1, top + p.h / 4), p.colour)) << p.name;
    }
    const auto [rx, ry] = position_of("WAIT_PROGRESS");
    // The bar from its origin 240 units to the right: its right end beyond the last lamp.
    const auto [bx, by] = position_of("OVL_PROGRESS");
    EXPECT_TRUE(near_colour(pixel(static_cast<int>(rx + kK * (bx + 235)), static_cast<int>(ry + kK * by)),
                            rgb_of("OVL_PROGRESS")));
    for (int i = 0; i <= 10; ++i) {
        const std::string lamp = "OVL_PROGRESS_" + std::to_string(i);
        const auto [lx, ly] = position_of(lamp);
        const int px = static_cast<int>(std::lround(rx + kK * lx)), py = static_cast<int>(std::lround(ry + kK * ly));
        EXPECT_TRUE(near_colour(pixel(px, py), rgb_of(lamp))) << lamp << std::hex << " " << pixel(px, py);
    }
    // Texts: glyphs of their colour above their baseline, right of a left-aligned line's
    // origin, around a centred one's.
    const auto [tx, ty] = position_of("WAIT_TEXT");
    for (int i = 0; i < 7; ++i) {
        const std::string line = "STRING_LINES_" + std::to_string(i);
        const auto [lx, ly] = position_of(line);
        const int x0 = static_cast<int>(tx + kK * lx), base = static_cast<int>(ty + kK * ly);
        EXPECT_GE(count_tinted(x0, base - 11, x0 + 90, base, rgb_of(line)), 60) << line;
    }
    for (const char* name : {"STRING_TRACK", "STRING_RACETYPE"}) {
        const auto [sx, sy] = position_of(name);
        const int cx = static_cast<int>(kK * sx), base = static_cast<int>(kK * sy);
        EXPECT_GE(count_tinted(cx - 60, base - 16, cx + 60, base + 2, rgb_of(name)), 200) << name;
    }

    // The fade layer, last of the elements, covers everything drawn before it: pictures,
    // the composites' items; the top's strings come after it.
    m.FindElement("OVL_FADE_OUT")->SetRGBA(0xFF000000u);
    frame();
    const auto [logo_x, logo_y] = position_of("OVL_WAIT_LOGO");
    EXPECT_EQ(pixel(static_cast<int>(kK * logo_x) + 64, static_cast<int>(1.32f * logo_y) + 16), 0u);
    EXPECT_EQ(pixel(static_cast<int>(rx), static_cast<int>(ry)), 0u);
    EXPECT_EQ(count_tinted(0, 190, 400, 300, rgb_of("STRING_LINES_0")), 0);
    const auto [sx, sy] = position_of("STRING_TRACK");
    EXPECT_GE(count_tinted(static_cast<int>(kK * sx) - 60, static_cast<int>(kK * sy) - 16,
                           static_cast<int>(kK * sx) + 60, static_cast<int>(kK * sy) + 2, rgb_of("STRING_TRACK")),
              200);
}

TEST_F(Pixels, APictureAtTheOriginCoversItsOwnSizeAndUnreadablePicturesAreSkipped)
{
    // A 16-bit TGA, which the loader does not take.
    std::vector<std::uint8_t> deep = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 16, 0};
    deep.resize(deep.size() + 8, 0xFF);
    respack::write_container("DEEP", respack::pack({{"DEEP16.TGA", deep}}));
    ASSERT_TRUE(xvga_init_fileio(nullptr, "DEEP.IMG"));

    CHudPicture* p = m.CreatePicture(m.GetTop(), "P");
    p->SetVisible(true);
    frame();
    EXPECT_EQ(pixel(2, 2), 0u) << "no name, nothing drawn";
    p->SetPicture("LOGO.TGA");
    frame();
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    const Probe probes[] = {{0, 0, 0xFFFFFF},    {127, 63, 0xFFFFFF}, {64, 32, 0xF08020},
                            {128, 32, 0x000000}, {64, 64, 0x000000},  {128, 64, 0x000000}};
    for (const Probe& q : probes)
        EXPECT_TRUE(near_colour(pixel(q.x, q.y), q.colour)) << q.x << "," << q.y << std::hex << " " << pixel(q.x, q.y);
    // Scale 2 under a composite: twice the size from the composite's origin (the frame's
    // units do not apply to pictures).
    p->SetScale({2.0f, 2.0f, 1.0f});
    frame();
    EXPECT_TRUE(near_colour(pixel(255, 127), 0xFFFFFF));
    EXPECT_TRUE(near_colour(pixel(200, 100), 0xF08020));
    EXPECT_EQ(pixel(256, 100), 0u);

    p->SetPicture("DEEP16.TGA");
    frame();
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(64, 32), 0u);
}

TEST_F(Pixels, TreeOrderHiddenSubtreesAndBlending)
{
    HudSetAlphaBlendingOption(true);
    // A blue layer over the whole screen, a half-transparent red bar on it, a green text
    // after both, and a hidden box with a lamp.
    CHudElement* layer = m.CreateAnimElement(m.GetTop(), "HUD_WHITE_LAYER", "Layer");
    layer->SetVisible(true);
    place(*layer, 320, 240);
    layer->SetScale({6.0f, 41.0f, 1.0f}); // its 120 x 12 over the whole screen
    layer->SetRGBA(0xFF0000FFu);
    CHudElement* bar = m.CreateAnimElement(m.GetTop(), "HUD_BAR", "Bar");
    bar->SetVisible(true);
    place(*bar, 100, 400);
    bar->SetRGBA(0x80FF0000u);
    CHudComposite* box = m.CreateComposite(m.GetTop(), "Box");
    CHudElement* lamp = m.CreateAnimElement(box, "HUD_LAMP", "Lamp");
    lamp->SetVisible(true);
    place(*lamp, 50, 50);
    lamp->SetRGBA(0xFFFFFF00u);
    CHudString* text = m.CreateString(m.GetTop(), "Text", 4, fonts.Find("BIGFONT"), CHudManager::kFixedString);
    text->SetVisible(true);
    place(*text, 320, 200);
    text->SetWidth(14.0f * 4.0f / 640.0f);
    text->SetText("MMMM");
    text->SetRGBA(0xFF00FF00u);
    frame();

    EXPECT_TRUE(near_colour(pixel(320, 100), 0x0000FF)) << std::hex << pixel(320, 100);
    EXPECT_TRUE(near_colour(pixel(200, 400), 0x800080, 16)) << std::hex << pixel(200, 400);
    EXPECT_TRUE(near_colour(pixel(50, 50), 0xFFFF00)) << std::hex << pixel(50, 50);
    EXPECT_GE(count_tinted(250, 180, 390, 205, 0x00FF00), 200) << "the text over the layer";
    box->SetVisible(false);
    frame();
    EXPECT_TRUE(near_colour(pixel(50, 50), 0x0000FF)) << std::hex << pixel(50, 50);
    EXPECT_TRUE(lamp->IsVisible());
}

TEST_F(Pixels, ElementsSharingAnObjectOrAMeshDrawAtTheirPlacesInTheirColours)
{
    // Two elements on one object, each writing its colour into the shared mesh before it
    // draws; the view the game left is replaced by the HUD camera's while the tree draws.
    CHudElement* left = m.CreateAnimElement(m.GetTop(), "HUD_LAMP", "Left");
    CHudElement* right = m.CreateElement(m.GetTop(), "Right");
    right->SetObject(left->GetObject());
    for (CHudElement* e : {left, right}) {
        e->SetVisible(true);
        e->SetColourMode(CHudElement::kColourEveryDraw);
    }
    place(*left, 100, 240);
    place(*right, 500, 240);
    left->SetRGBA(0xFFFF0000u);
    right->SetRGBA(0xFF00FF00u);
    D3DMATRIX away = d3d_identity();
    away._41 = 40.0f;
    away._43 = -100.0f;
    d3d_device.set_view_transform(away);
    frame();
    EXPECT_TRUE(near_colour(pixel(100, 240), 0xFF0000)) << std::hex << pixel(100, 240);
    EXPECT_TRUE(near_colour(pixel(500, 240), 0x00FF00)) << std::hex << pixel(500, 240);
    EXPECT_EQ(pixel(300, 240), 0u);
    // About 12 pixels across (0.99 a mesh unit).
    int across = 0;
    for (int x = 80; x < 120; ++x)
        across += near_colour(pixel(x, 240), 0xFF0000);
    EXPECT_NEAR(across, 12, 1);
    EXPECT_EQ(d3d_device.view._41, 40.0f);
    // Swapped colours in the next frame: the device draws the mesh's colours of now.
    left->SetRGBA(0xFF00FF00u);
    right->SetRGBA(0xFFFF0000u);
    frame();
    EXPECT_TRUE(near_colour(pixel(100, 240), 0x00FF00)) << std::hex << pixel(100, 240);
    EXPECT_TRUE(near_colour(pixel(500, 240), 0xFF0000)) << std::hex << pixel(500, 240);
}

} // namespace
