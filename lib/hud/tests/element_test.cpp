// Elements on the recording device: their scale in screen factors, what draws and what
// does not, where the tree puts their object, and how their colour reaches the meshes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dx3d_anim/frames.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_manager.hpp"
#include "hud_rig.hpp"

using hud_test::Rig;

namespace {

// The members' order matters: the manager holds a pointer to the font table, so the table is built
// before it and destroyed after it.
struct Elements : ::testing::Test {
    Rig rig;
    CHudFontTable fonts;
    CHudManager m{&fonts};

    void SetUp() override
    {
        m.CreateTop();
        // The colour switch behind this is static and outlives a test, so each test starts by
        // turning it on, whatever the one before left.
        m.SetTransparency(true);
    }
    std::size_t draws_of_one_frame()
    {
        // Forgets the calls recorded so far, so that the count covers this frame alone.
        rig.rec->clear();
        EXPECT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
        m.Render();
        d3d_device.end_scene();
        return rig.rec->count("DrawIndexedPrimitive");
    }
    // The colours of the vertices of the meshes of an animation's frames.
    std::vector<D3DCOLOR> frame_colours(const char* anim)
    {
        // Reads the shared meshes and not the elements, so it shows the colours that any element
        // with this animation would be drawn with.
        std::vector<D3DCOLOR> out;
        for (const std::int32_t f : anims3d_ptr[rig.anims.find_anim_name_index(anim)].frames)
            for (const plat::D3DLVERTEX& v : d3d_get_mesh(frame3d_ptr[f].mesh).lvertices)
                out.push_back(v.color);
        return out;
    }
};

TEST(ElementScale, SizesBecomeScreenFactorsOfTheDisplayNow)
{
    struct Case {
        int w, h;
        D3DVECTOR size;
        float x, y, z;
    };
    // The x factor is 0.99 / 320 = 0.00309375, and size 2 doubles it to 0.0061875. The y factor is
    // 0.99 times height / width over 240: the same on a 4:3 screen, but 0.002578125 at 640 x 400,
    // which size 2 makes 0.00515625. A negative size keeps its sign.
    const Case cases[] = {
        {640, 480, {2, 2, 2}, 0.0061875f, 0.0061875f, 0.0061875f},
        {800, 600, {2, 2, 2}, 0.0061875f, 0.0061875f, 0.0061875f},
        {640, 400, {2, 2, 2}, 0.0061875f, 0.99f * (400.0f / 640.0f) / 240.0f * 2.0f, 0.0061875f},
        {640, 480, {1, -3, 0.5f}, 0.00309375f, -0.00928125f, 0.001546875f},
    };
    // The screen size is global, so it is put back at the end for the other tests; the EXPECT
    // checks go on after a failure and so always reach that point.
    const int w = xvga_screen_width, h = xvga_screen_height;
    for (const Case& c : cases) {
        xvga_screen_width = c.w;
        xvga_screen_height = c.h;
        // Made anew for each case, after the screen is set, because the element takes its factors
        // from the display at that time.
        CHudElement e("E");
        // A new element: size 1, the screen factors as its scale.
        EXPECT_NEAR(e.GetScale().x, 0.99f / 320.0f, 1e-7f);
        EXPECT_NEAR(e.GetScale().y, 0.99f * static_cast<float>(c.h) / static_cast<float>(c.w) / 240.0f, 1e-7f);
        e.SetScale(c.size);
        EXPECT_NEAR(e.GetScale().x, c.x, 1e-7f) << c.w << "x" << c.h;
        EXPECT_NEAR(e.GetScale().y, c.y, 1e-7f) << c.w << "x" << c.h;
        EXPECT_NEAR(e.GetScale().z, c.z, 1e-7f) << c.w << "x" << c.h;
        // GetSize returns what was set, GetScale the same values times the screen factors.
        EXPECT_EQ(e.GetSize().x, c.size.x);
        EXPECT_EQ(e.GetSize().y, c.size.y);
        EXPECT_EQ(e.GetSize().z, c.size.z);
    }
    xvga_screen_width = w;
    xvga_screen_height = h;
}

// In a HUD drawn filtered, a string's characters draw unfiltered (a font's two-texel gaps,
// filtered at a size between whole multiples, blur away) and the elements after it filtered
// again: the texture filter in force at each draw, in order.
TEST_F(Elements, AStringsCharactersDrawUnfilteredInAFilteredHud)
{
    CHudElement* before = m.CreateAnimElement(m.GetTop(), "HUD_LAMP", "Before");
    CHudFont* font = fonts.CreateFont("Font");
    // The lamp's object serves as the glyph, so the font needs no mesh of its own. Both characters
    // share it, and their positions do not matter to the test.
    font->SetChar('1', before->GetObject(), 8.0f);
    CHudString* text = m.CreateString(m.GetTop(), "Text", 2, font, CHudManager::kFixedString);
    text->SetText("11");
    CHudElement* after = m.CreateAnimElement(m.GetTop(), "HUD_BAR", "After");
    // The string needs this as well, since CreateCharacters hides it.
    for (CHudComponent* c : std::vector<CHudComponent*>{before, text, after})
        c->SetVisible(true);
    m.SetFiltering(true);
    // The device starts unfiltered while the HUD is filtered, so the last check can tell a
    // restored filter from one left on.
    d3d_set_filter_mode(0);
    // One draw for each element and one for each of the two characters.
    ASSERT_EQ(draws_of_one_frame(), 4u);
    // 17 and 18: the texture's magnification and minification filters (6 linear, 3 nearest).
    std::string filter = "none", filters;
    // Replays the recorded calls and notes at each draw the last value given to state 17. The
    // prefix searched for is 18 characters long, so substr(18) leaves the value alone.
    for (const std::string& call : rig.rec->calls) {
        if (call.rfind("SetRenderState 17 ", 0) == 0)
            filter = call.substr(18) == "6" ? "linear" : "nearest";
        if (call.rfind("DrawIndexedPrimitive", 0) == 0)
            filters += filter + " ";
    }
    EXPECT_EQ(filters, "linear nearest nearest linear ");
    EXPECT_EQ(d3d_device.filtering, 0) << "the filter as it was before the HUD";
}

TEST_F(Elements, OnlyAVisibleElementWithAnObjectDraws)
{
    CHudElement* fresh = m.CreateAnimElement(m.GetTop(), "HUD_LAMP", "Fresh");
    EXPECT_FALSE(fresh->IsVisible());
    EXPECT_EQ(draws_of_one_frame(), 0u) << "a new element stays hidden";
    CHudElement* none = m.CreateElement(m.GetTop(), "None");
    // Visible, but CreateElement gives no object, so visibility is not enough to draw.
    none->SetVisible(true);
    EXPECT_EQ(draws_of_one_frame(), 0u) << "no object";
    fresh->SetVisible(true);
    EXPECT_EQ(draws_of_one_frame(), 1u);
    // The same value with which a proportional string empties its unused slots.
    fresh->SetObject(-1);
    EXPECT_EQ(draws_of_one_frame(), 0u) << "object -1";
    // A hidden composite draws nothing below it, whatever their own visibility.
    CHudComposite* box = m.CreateComposite(m.GetTop(), "Box");
    CHudElement* inner = m.CreateAnimElement(box, "HUD_BAR", "Inner");
    inner->SetVisible(true);
    // Only the inner element counts here, as the others have no object. The box was never shown
    // explicitly: a new composite is visible, unlike a new element.
    EXPECT_EQ(draws_of_one_frame(), 1u);
    box->SetVisible(false);
    EXPECT_EQ(draws_of_one_frame(), 0u);
    // Hiding the box leaves the element's own flag alone, so showing the box again would bring the
    // element back.
    EXPECT_TRUE(inner->IsVisible());
}

TEST_F(Elements, TheTreePlacesScalesAndTurnsTheObjectJustBeforeItDraws)
{
    CHudComposite* box = m.CreateComposite(m.GetTop(), "Box");
    box->SetPosition({0.5f, -0.5f, 2.0f});
    box->SetScale({2.0f, 3.0f, 4.0f});
    box->SetRotation({10.0f, 20.0f, 30.0f});
    // This becomes the box's unit x, by which its children's x positions are multiplied.
    box->SetWidthFactor(0.5f);
    CHudElement* e = m.CreateAnimElement(box, "HUD_LAMP", "Lamp");
    e->SetVisible(true);
    e->SetPosition({0.2f, 0.4f, 0.25f});
    e->SetRotation({1.0f, 2.0f, 3.0f});
    // The object gets its place, scale and angles while it is drawn, so a frame has to be rendered
    // before they are read.
    ASSERT_EQ(draws_of_one_frame(), 1u);
    const c_3dobject& o = d3d_get_object(e->GetObject());
    // The box's frame: origin (-1 + 0.5, 0.75 - 0.5 * 0.75, 2), unit x 0.5, unit y 0.75.
    EXPECT_NEAR(o.position.x, 0.2f * 0.5f - 0.5f, 1e-6f);
    // The element's 0.4 is measured in the box's unit y and added to its origin: 0.3 + 0.375 =
    // 0.675.
    EXPECT_NEAR(o.position.y, 0.4f * 0.75f + 0.375f, 1e-6f);
    // Depths add up without a unit, and 1 comes on top: 0.25 + 2 + 1 = 3.25.
    EXPECT_NEAR(o.position.z, 0.25f + 2.0f + 1.0f, 1e-6f);
    // The box's scale multiplies that of the element, which at size 1 is just the screen factors;
    // z uses the factor of x.
    EXPECT_NEAR(o.scale.x, 2.0f * HudUnitX(), 1e-7f);
    EXPECT_NEAR(o.scale.y, 3.0f * HudUnitY(), 1e-7f);
    EXPECT_NEAR(o.scale.z, 4.0f * HudUnitX(), 1e-7f);
    // Angles add up along the tree, 1 + 10 for x. These small whole numbers are exact in a float,
    // so they can be compared for equality.
    EXPECT_EQ(o.angles.x, 11.0f);
    EXPECT_EQ(o.angles.y, 22.0f);
    EXPECT_EQ(o.angles.z, 33.0f);
    EXPECT_EQ(o.frame, 0) << "the element never changes the frame";
}

TEST_F(Elements, ColourModesDecideWhenTheSharedMeshesAreWritten)
{
    CHudElement* lamp = m.CreateAnimElement(m.GetTop(), "HUD_LAMP", "Lamp");
    auto lamp_mesh = [&]() -> c_mesh& { return d3d_get_mesh(frame3d_ptr[anims3d_ptr[0].frames[0]].mesh); };
    // A marker colour that no step below sets, so that any write to the mesh shows.
    for (plat::D3DLVERTEX& v : lamp_mesh().lvertices)
        v.color = 0x11223344u;

    // Mode 2, switch off: nothing stored, no mesh written.
    CHudComponent::SetColourSwitch(false);
    lamp->SetRGBA(0xFF00FF00u);
    EXPECT_EQ(lamp->GetRGBA(), 0xFFFFFFFFu);
    for (const plat::D3DLVERTEX& v : lamp_mesh().lvertices)
        EXPECT_EQ(v.color, 0x11223344u);
    // Switch on: written at once.
    CHudComponent::SetColourSwitch(true);
    lamp->SetRGBA(0xFF00FF00u);
    for (const plat::D3DLVERTEX& v : lamp_mesh().lvertices)
        EXPECT_EQ(v.color, 0xFF00FF00u);
    // Mode 1: written before every draw, not when set.
    lamp->SetColourMode(CHudElement::kColourEveryDraw);
    lamp->SetVisible(true);
    lamp->SetRGBA(0xFFFF0000u);
    for (const plat::D3DLVERTEX& v : lamp_mesh().lvertices)
        EXPECT_EQ(v.color, 0xFF00FF00u);
    draws_of_one_frame();
    for (const plat::D3DLVERTEX& v : lamp_mesh().lvertices)
        EXPECT_EQ(v.color, 0xFFFF0000u);
    // Another mode: never written.
    lamp->SetColourMode(0);
    lamp->SetRGBA(0xFF0000FFu);
    draws_of_one_frame();
    for (const plat::D3DLVERTEX& v : lamp_mesh().lvertices)
        EXPECT_EQ(v.color, 0xFFFF0000u);

    // An animation element: every frame's mesh, also when its animation changes.
    CHudElement* pair = m.CreateAnimElement(m.GetTop(), "HUD_PAIR", "Pair");
    pair->SetRGBA(0x80402010u);
    const std::vector<D3DCOLOR> colours = frame_colours("HUD_PAIR");
    // Stops here if the count is wrong, because the loop below would pass on an empty list without
    // checking anything.
    ASSERT_EQ(colours.size(), 8u);
    for (D3DCOLOR c : colours)
        EXPECT_EQ(c, 0x80402010u);
    // The stored colour goes to the new animation's meshes without another SetRGBA.
    pair->SetAnim("HUD_BAR");
    for (D3DCOLOR c : frame_colours("HUD_BAR"))
        EXPECT_EQ(c, 0x80402010u);
}

TEST_F(Elements, ObjectsAndTheirBlendingFlag)
{
    struct Case {
        bool option;
        int alpha;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        // Set before the elements are made, since an object takes the flag when SetAnim or
        // SetObject gives it to an element.
        HudSetAlphaBlendingOption(c.option);
        // The number in the name keeps the two rounds apart, as the manager refuses a name already
        // in the tree.
        CHudElement* a = m.CreateAnimElement(m.GetTop(), "HUD_LAMP", "Anim" + std::to_string(c.alpha));
        EXPECT_EQ(d3d_get_object(a->GetObject()).alpha, c.alpha);
        EXPECT_EQ(d3d_get_object(a->GetObject()).kind, 2);
        // An object made by hand, to cover the way through SetObject besides the one through
        // SetAnim.
        const int mesh_object = d3d_add_object_mesh(0, -1);
        CHudElement* b = m.CreateElement(m.GetTop(), "Mesh" + std::to_string(c.alpha));
        b->SetObject(mesh_object);
        EXPECT_EQ(d3d_get_object(mesh_object).alpha, c.alpha);
    }
    // The same animation again keeps the object and writes nothing.
    CHudElement* e = m.CreateAnimElement(m.GetTop(), "HUD_LAMP", "Again");
    const int object = e->GetObject();
    // Written in small letters on purpose: animation names match without regard to case, so this
    // counts as the same animation.
    e->SetAnim("hud_lamp");
    EXPECT_EQ(e->GetObject(), object);
    EXPECT_EQ(d3d_get_object(object).animation, rig.anims.find_anim_name_index("HUD_LAMP"));

    // Gives the object a kind that the colour code does not know. The element still writes its
    // colour at once, so the setter itself has to raise.
    d3d_get_object(object).kind = 3;
    CHudComponent::SetColourSwitch(true);
    try {
        e->SetRGBA(0xFF000000u);
        // Reached only if nothing was raised. A plain try block is used because the text is
        // checked too: it has to name the element and the kind.
        ADD_FAILURE() << "no exception";
    } catch (const CHudException& x) {
        EXPECT_NE(std::string(x.what()).find("(Unreachable code reached: Again: Unknown object type (3))"),
                  std::string::npos)
            << x.what();
    }
}

} // namespace
