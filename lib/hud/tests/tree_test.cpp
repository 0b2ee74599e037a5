// The component tree on the recording device: lookups by each kind's rule, unique names,
// the colour switch and colour passing, the render's state changes and the exceptions'
// texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_manager.hpp"
#include "hud_rig.hpp"

using hud_test::Rig;

namespace {

using hud_test::hud_error;

// Runs f and gives the text of the CHudException it raises ("" when none).
// The text starts with `head`, then a source path (relative to the source root, or to the
// build folder when the compiler cache hands the compiler relative paths) that ends with
// `file`.
bool from_source(const std::string& text, const std::string& head, const std::string& file)
{
    // The search is pinned to position 0, so this holds only when the text begins with `head`; the
    // same words further along do not count.
    if (text.rfind(head, 0) != 0)
        return false;
    // Searching from the end of `head` keeps a match inside the head itself from counting.
    const std::size_t at = text.find(file, head.size());
    if (at == std::string::npos)
        return false;
    // What lies between the head and `file` may only climb folders: "" and "../../" pass, while
    // "/src/" fails at its first letter, so an absolute path is refused.
    const std::string path = text.substr(head.size(), at - head.size());
    return path.empty() || path.find_first_not_of("./") == std::string::npos;
}

// A manager with a top, transparency on, and a font of two characters.
struct Tree : ::testing::Test {
    // Members are built in this order and destroyed in reverse: `font` and `m` both use `fonts`,
    // so the table has to stand before them, and the manager goes before the table does.
    Rig rig;
    CHudFontTable fonts;
    CHudFont* font = fonts.CreateFont("Digits");
    CHudManager m{&fonts};

    void SetUp() override
    {
        font->SetChar(' ', 1, 8.0f);
        font->SetChar('4', 2, 8.0f);
        m.CreateTop();
        // Without this the colour test could not start, since SetRGBA is ignored while the switch
        // is off. Some tests below leave it off, so each one sets it afresh.
        m.SetTransparency(true);
    }
};

TEST_F(Tree, EachKindAnswersLookupsByItsOwnRule)
{
    CHudComposite* panel = m.CreateComposite(m.GetTop(), "Panel");
    CHudElement* speed = m.CreateElement(panel, "Speed");
    CHudPicture* logo = m.CreatePicture(m.GetTop(), "Logo");
    // Three slots give the elements LapTime0 to LapTime2 two levels below the top, so finding
    // LapTime1 proves that a lookup descends through the panel and the string.
    CHudString* lap = m.CreateString(panel, "LapTime", 3, font, CHudManager::kFixedString);

    struct Lookup {
        const char* name;
        // What each of the four lookups must return for the name; null means that the lookup finds
        // nothing, as when the name belongs to another kind.
        CHudComponent *component, *element, *picture, *composite;
    };
    // Composites answer in any case, elements and pictures only to their exact spelling.
    // FindComponent crosses the kinds but keeps each one's rule, so "speed" misses even there.
    const Lookup cases[] = {
        {"Screen", m.GetTop(), nullptr, nullptr, m.GetTop()},
        {"screen", m.GetTop(), nullptr, nullptr, m.GetTop()},
        {"SCREEN", m.GetTop(), nullptr, nullptr, m.GetTop()},
        {"pAnEl", panel, nullptr, nullptr, panel},
        {"Speed", speed, speed, nullptr, nullptr},
        {"speed", nullptr, nullptr, nullptr, nullptr},
        {"Logo", logo, nullptr, logo, nullptr},
        {"LOGO", nullptr, nullptr, nullptr, nullptr},
        {"laptime", lap, nullptr, nullptr, lap}, // a string is a composite
        {"LapTime1", lap->GetCharacters()[1], lap->GetCharacters()[1], nullptr, nullptr},
        {"Missing", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Lookup& c : cases) {
        EXPECT_EQ(m.FindComponent(c.name), c.component) << c.name;
        EXPECT_EQ(m.FindElement(c.name), c.element) << c.name;
        EXPECT_EQ(m.FindPicture(c.name), c.picture) << c.name;
        EXPECT_EQ(m.FindComposite(c.name), c.composite) << c.name;
    }
    EXPECT_EQ(m.FindString("LAPTIME"), lap);
    // Panel exists and is a composite, but FindString accepts strings alone.
    EXPECT_EQ(m.FindString("Panel"), nullptr);
    // Fonts only by their exact name.
    EXPECT_EQ(m.FindFont("Digits"), font);
    EXPECT_EQ(m.FindFont("digits"), nullptr);
    EXPECT_EQ(m.FindFont("DIGITS"), nullptr);
}

TEST_F(Tree, NamesAreUniqueByTheRuleOfTheComponentHoldingThem)
{
    m.CreateComposite(m.GetTop(), "Panel");
    m.CreateElement(m.GetTop(), "Speed");
    m.CreateString(m.GetTop(), "Lap", 2, font, CHudManager::kPropString);
    struct Case {
        const char* name;
        std::string error; // "" when the element is added
    };
    // The component already in the tree decides how names compare, not the new one: an element
    // called PANEL collides with the composite Panel, while SPEED may stand beside the element
    // Speed. The top's own name and a string's slot names are taken too.
    const Case cases[] = {
        {"PANEL", "(Component name already exists: PANEL)"},
        {"panel", "(Component name already exists: panel)"},
        {"screen", "(Component name already exists: screen)"},
        {"LAP", "(Component name already exists: LAP)"},
        {"Lap0", "(Component name already exists: Lap0)"},
        {"Speed", "(Component name already exists: Speed)"},
        {"SPEED", ""}, // an element holds its name only exactly
        {"lap0", ""},
    };
    // The cases share one tree, so SPEED and lap0 stay in it once added; a new row must not clash
    // with an accepted one before it.
    for (const Case& c : cases) {
        const std::string e = hud_error([&] { m.CreateElement(m.GetTop(), c.name); });
        if (c.error.empty()) {
            EXPECT_EQ(e, "") << c.name;
            EXPECT_NE(m.FindElement(c.name), nullptr) << c.name;
        } else {
            // The space after the file name belongs to the match: the line number follows it.
            EXPECT_TRUE(from_source(e, "HeadUp Display exception in: ", "lib/hud/src/hud_manager.cpp ")) << e;
            EXPECT_NE(e.find(c.error), std::string::npos) << e;
        }
    }
    // Strings are unique in the manager's list too, and their type must be known.
    EXPECT_NE(hud_error([&] {
                  m.CreateString(m.GetTop(), "lap", 2, font, 0);
              }).find("(Trying to add string with duplicate name lap)"),
              std::string::npos);
    EXPECT_NE(hud_error([&] { m.CreateString(m.GetTop(), "Odd", 2, font, 2); }).find("(Unknown string type for Odd)"),
              std::string::npos);
    EXPECT_NE(hud_error([&] { m.CreateString(m.GetTop(), "Nil", 0, font, 0); }).find("(Empty string Nil)"),
              std::string::npos);
    // The refused type must leave no half-made string behind under its name.
    EXPECT_EQ(m.FindComponent("Odd"), nullptr);
    EXPECT_NE(hud_error([&] { fonts.CreateFont("Digits"); }).find("(Trying to add font with duplicate name Digits)"),
              std::string::npos);
    // The font table compares exactly, so DIGITS is a new font beside Digits.
    EXPECT_EQ(hud_error([&] { fonts.CreateFont("DIGITS"); }), "");
}

TEST_F(Tree, ACompositeRefusesAChildThatBearsItsName)
{
    CHudComposite* panel = m.CreateComposite(m.GetTop(), "Panel");
    // This branch is built outside the manager, so nothing compares its names with the tree until
    // Add. Box can take PANEL because its own name differs.
    auto inner = std::make_unique<CHudComposite>("Box");
    inner->Add(std::make_unique<CHudComposite>("PANEL"));
    // Add looks through the whole branch, not just its root, and ignores case. The message names
    // the branch's root, then the refusing composite in its own spelling: Box and Panel, not
    // PANEL.
    EXPECT_EQ(hud_error([&] { panel->Add(std::move(inner)); }), "Invalid Add: Component Box contains Panel");
    EXPECT_EQ(hud_error([&] { panel->Add(std::make_unique<CHudElement>("Panel")); }),
              "Invalid Add: Component Panel contains Panel");
    EXPECT_TRUE(panel->GetChildren().empty());
}

TEST_F(Tree, ColoursPassDownOnlyWhileTheSwitchIsOn)
{
    CHudComposite* panel = m.CreateComposite(m.GetTop(), "Panel");
    CHudString* lap = m.CreateString(panel, "Lap", 2, font, CHudManager::kFixedString);
    CHudElement* lamp = m.CreateAnimElement(panel, "HUD_LAMP", "Lamp");

    // One call reaches the panel's children and, through the string, its slots a level further
    // down.
    panel->SetRGBA(0x80FF0000u);
    for (CHudComponent* c :
         std::vector<CHudComponent*>{panel, lap, lap->GetCharacters()[0], lap->GetCharacters()[1], lamp})
        EXPECT_EQ(c->GetRGBA(), 0x80FF0000u) << c->GetName();
    // A new child takes its parent's colour; one set afterwards keeps its own.
    CHudElement* late = m.CreateElement(panel, "Late");
    EXPECT_EQ(late->GetRGBA(), 0x80FF0000u);
    late->SetRGBA(0xFF00FF00u);
    EXPECT_EQ(late->GetRGBA(), 0xFF00FF00u);
    EXPECT_EQ(panel->GetRGBA(), 0x80FF0000u);

    // Off: every SetRGBA is ignored, and new components keep opaque white.
    m.SetTransparency(false);
    // The switch is static to the component class, so it is not a setting of one component or one
    // branch.
    EXPECT_FALSE(CHudComponent::GetColourSwitch());
    panel->SetRGBA(0xFF0000FFu);
    EXPECT_EQ(panel->GetRGBA(), 0x80FF0000u);
    EXPECT_EQ(lap->GetCharacters()[1]->GetRGBA(), 0x80FF0000u);
    CHudManager plain(&fonts);
    plain.CreateTop();
    plain.SetTransparency(false);
    CHudComposite* box = plain.CreateComposite(plain.GetTop(), "Box");
    CHudElement* e = plain.CreateElement(box, "E");
    CHudPicture* p = plain.CreatePicture(plain.GetTop(), "P");
    for (CHudComponent* c : std::vector<CHudComponent*>{box, e, p}) {
        c->SetRGBA(0x12345678u);
        EXPECT_EQ(c->GetRGBA(), 0xFFFFFFFFu) << c->GetName();
    }
}

TEST_F(Tree, RenderChangesTheDeviceStatesInOrderAndPutsThemBack)
{
    m.CreateElement(m.GetTop(), "Nothing"); // hidden, no object: draws nothing
    // 7 z-buffer, 17/18 texture filter, 19/20 blend factors, 27 alpha blending; transforms
    // 2 view, 3 projection.
    const std::vector<std::string> filter_on = {"SetRenderState 17 6", "SetRenderState 18 6"};
    const std::vector<std::string> filter_off = {"SetRenderState 17 3", "SetRenderState 18 3"};
    const std::vector<std::string> blend_on = {"SetRenderState 27 1", "SetRenderState 19 5", "SetRenderState 20 6"};
    const std::vector<std::string> transforms = {"SetTransform 2", "SetTransform 3"};
    struct Case {
        bool transparency, alpha;
        bool blended;
    };
    // Blending needs both settings: with either one off, the three blend calls and the closing "27
    // 0" are absent.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        m.SetTransparency(c.transparency);
        m.SetAlphaBlending(c.alpha);
        // Known starting values, set before the recording is cleared so that these calls stay out
        // of the list compared below.
        d3d_set_filter_mode(0);
        d3d_device.set_zbuffer_enable(0);
        const D3DMATRIX view = d3d_device.view, projection = d3d_device.projection;
        rig.rec->clear();
        ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
        m.Render();
        d3d_device.end_scene();
        std::vector<std::string> want = {"BeginScene"};
        want.insert(want.end(), filter_on.begin(), filter_on.end());
        if (c.blended)
            want.insert(want.end(), blend_on.begin(), blend_on.end());
        want.insert(want.end(), transforms.begin(), transforms.end());
        // The pair appears twice because the view and projection are set for the drawing and then
        // put back.
        want.insert(want.end(), transforms.begin(), transforms.end());
        want.push_back("SetRenderState 7 1");
        if (c.blended)
            want.push_back("SetRenderState 27 0");
        want.insert(want.end(), filter_off.begin(), filter_off.end());
        want.push_back("EndScene");
        EXPECT_EQ(rig.rec->calls, want) << c.transparency << c.alpha;
        EXPECT_EQ(d3d_device.filtering, 0);
        // The z-buffer was off before the render and is on after it: this state ends at 1 instead
        // of returning to its earlier value.
        EXPECT_EQ(d3d_device.zbuffering, 1);
        EXPECT_EQ(d3d_device.alpha_blending, 0);
        // The recorded lines give only the transform's number, so the matrices themselves are
        // compared to prove that the old ones returned.
        EXPECT_EQ(std::memcmp(&d3d_device.view, &view, sizeof view), 0);
        EXPECT_EQ(std::memcmp(&d3d_device.projection, &projection, sizeof projection), 0);
    }
}

TEST_F(Tree, TheTopPlacesTheScreensCornerAndTheProjectionSeesAQuarterTurn)
{
    const CHudFrame& f = m.GetRootFrame();
    EXPECT_EQ(f.x, -1.0f);
    // The top edge lies at 0.75 for a half width of 1, the 480 to 640 shape of the reference
    // screen.
    EXPECT_EQ(f.y, 0.75f);
    EXPECT_EQ(f.z, 0.0f);
    EXPECT_EQ(f.w, 1.0f);
    EXPECT_EQ(f.unit_x, 1.0f);
    EXPECT_EQ(f.unit_y, 0.75f);
    EXPECT_EQ(f.scale_x * f.scale_y * f.scale_z, 1.0f);
    EXPECT_EQ(f.rotation_x + f.rotation_y + f.rotation_z, 0.0f);
    // Near 0.99, far 10000, a quarter turn of view: x / z and y / z reach the clip edges.
    const D3DMATRIX& p = m.GetProjection();
    // 0.70710677 is both the sine and the cosine of 45 degrees, half the view angle. As _11 and
    // _22 equal _34, a point with x = z has clip x equal to w and lies on the edge; y behaves
    // alike.
    EXPECT_NEAR(p._11, 0.70710677f, 1e-6f);
    EXPECT_NEAR(p._22, 0.70710677f, 1e-6f);
    EXPECT_NEAR(p._34, 0.70710677f, 1e-6f);
    EXPECT_NEAR(p._33, 0.70710677f * 10000.0f / (10000.0f - 0.99f), 1e-6f);
    // This puts the near plane at depth 0: 0.99 * _33 + _43 = 0. At z = 10000 the sum is
    // 0.70710677 * 10000, which equals w, so the far plane has depth 1.
    EXPECT_NEAR(p._43, -0.99f * p._33, 1e-6f);
}

TEST_F(Tree, FailuresCarryTheirTextsAndSourcePlaces)
{
    // CreateTop is not called on this manager, so both rendering and creating an element must
    // raise instead of using a null top.
    CHudManager empty(&fonts);
    const std::string render = hud_error([&] { empty.Render(); });
    EXPECT_TRUE(from_source(render, "Uninitialized overlay: Invalid NULL pointer in ", "lib/hud/src/hud_manager.cpp "))
        << render;
    // The text ends with the line number, so the part after the last space must parse as a
    // positive integer.
    EXPECT_GT(std::stoi(render.substr(render.rfind(' ') + 1)), 0) << render;
    const std::string add = hud_error([&] { empty.CreateElement(nullptr, "E"); });
    EXPECT_TRUE(
        from_source(add, "Invalid element m_Top in overlay: Invalid NULL pointer in ", "lib/hud/src/hud_manager.cpp "))
        << add;

    struct Range {
        int value, low, high;
        std::string error;
    };
    // Both bounds belong to the range: 0 and 255 pass, -1 and 256 raise.
    for (const Range& r :
         {Range{-1, 0, 255, "HeadUp Display exception in: here.cpp 12 (Illegal value -1 for range [0,255])"},
          Range{256, 0, 255, "HeadUp Display exception in: here.cpp 12 (Illegal value 256 for range [0,255])"},
          Range{0, 0, 255, ""}, Range{255, 0, 255, ""}})
        EXPECT_EQ(hud_error([&] { CheckRange(r.value, r.low, r.high, "here.cpp", 12); }), r.error) << r.value;
    // Character codes are checked before the lookup, so 300 raises, whereas a code in range
    // without a character gives -1.
    EXPECT_EQ(hud_error([&] { font->GetCharObject(300); }).find("(Illegal value 300 for range [0,255])") !=
                  std::string::npos,
              true);
    int x = 0;
    // A valid pointer comes back unchanged, so the check can wrap a pointer where it is used.
    EXPECT_EQ(CheckNotNull(&x, "unused", "here.cpp", 1), &x);
    // The exception is a standard one, so the game's entry point reports it with its text.
    try {
        HudRaise("a.cpp", 3, "text");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "HeadUp Display exception in: a.cpp 3 (text)");
    }
    EXPECT_STREQ(CHudException("").what(), "");
}

} // namespace
