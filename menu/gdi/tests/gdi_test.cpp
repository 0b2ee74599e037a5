// The GDI form and its controls painted headless into the application's screen: exact
// composition values at chosen pixels, ZValue stacking and the redraw cascade, panels and
// hints.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hint_definitions.hpp"
#include "menu/gdihint.hpp"
#include "menu/gdipanel.hpp"
#include "menu/gdiutils.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

using menutest::raised_assertion;

// A control drawing one picture into its image with DrawDIB, or a plain colour.
class TestControl : public TGDIControl {
public:
    TestControl(gui::TComponent* owner, bool transparent) : TGDIControl(owner), m_transparent(transparent) {}
    bool IsTransparent() const override { return m_transparent; }
    // These are plain fields: changing one does not redraw, so a test that changes them after
    // painting has to call Redraw() itself.
    TDIB Picture;
    bool Translucent = false;
    int Factor = 255;
    plat::TColor Colour = plat::clBlack;

protected:
    void Paint() override
    {
        if (Picture.Empty()) {
            plat::Canvas c = ImageCanvas();
            c.BrushColor = Colour;
            c.FillRect({0, 0, Width(), Height()});
            return;
        }
        DrawDIB(Image(), Picture, Translucent, Factor);
    }

private:
    bool m_transparent;
};

// Writes one colour to every pixel, in the byte order blue, green, red. The alpha argument counts
// only at 32 bits; a 24-bit pixel has no fourth byte, and writing one would spill into the next
// pixel.
void fill_picture(TDIB& p, int w, int h, int bits, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    p.SetSize(w, h, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = p.ScanLine(y) + x * (bits / 8);
            q[0] = b;
            q[1] = g;
            q[2] = r;
            if (bits == 32)
                q[3] = a;
        }
}

class Gdi : public ::testing::Test {
protected:
    // Each test ends by freeing the application, so the next starts without this one's forms or
    // screen contents.
    void TearDown() override { gui::FreeApplication(); }
    TGDIForm* make_form(int w, int h, gui::TComponent* owner = nullptr)
    {
        // Forms are placed at 0,0, so form coordinates and screen coordinates agree in the checks
        // unless a test moves the form.
        TGDIForm* f = owner ? new TGDIForm(owner) : gui::Application().CreateForm<TGDIForm>();
        f->SetBounds(0, 0, w, h);
        return f;
    }
    // The form is the owner even when the parent is a panel, because a GDI control accepts only a
    // GDI form as its owner. The parent is set before the bounds, which are relative to it.
    template <class T, class... A>
    T* add(TGDIForm* form, gui::TWinControl* parent, int x, int y, int w, int h, A... args)
    {
        T* c = new T(form, args...);
        c->SetParent(parent ? parent : form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    static std::uint32_t screen(int x, int y) { return gui::Application().Screen().View().ColorAt(x, y); }
    // Puts the whole screen together again, but does not make controls repaint their own images;
    // that takes Redraw().
    static void paint()
    {
        gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        gui::Application().PaintScreen();
    }
};

// d + floor((s - d) * a / 256) per channel, colours 0x00BBGGRR.
std::uint32_t blend(std::uint32_t d, std::uint32_t s, int a)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        // The shift rounds a negative product down. Blending 0x33 towards 0 at 128 gives -51 * 128
        // = -6528, shifted to -26, so the channel becomes 25; halving towards zero would give 26.
        out |= static_cast<std::uint32_t>(dc + (((sc - dc) * a) >> 8)) << shift;
    }
    return out;
}

TEST_F(Gdi, OverlappingControlsComposeToTheDrawDIBValues)
{
    // The sample points below rest on these bounds: the panel ends at column 195 and row 51, the
    // red control covers 150 to 210 by 20 to 60, and the keyed one 190 to 220 by 30 to 60. So
    // 160,30 is red over the panel, 160,55 red over the bare form, 205,45 keyed over red beyond
    // the panel, and 215,55 keyed over the form alone.
    TGDIForm* form = make_form(300, 200);
    auto* panel = add<TGDIPanel>(form, nullptr, 10, 10, 185, 41);
    panel->SetColor(0x336699);
    // Translucent red (alpha 128) across the panel's edge.
    auto* red = add<TestControl>(form, nullptr, 150, 20, 60, 40, true);
    red->SetZValue(2);
    fill_picture(red->Picture, 60, 40, 32, 0, 0, 255, 128);
    red->Translucent = true;
    // Colour-keyed: blue (the bottom-left pixel) is see-through, a green square is not.
    auto* keyed = add<TestControl>(form, nullptr, 190, 30, 30, 30, true);
    keyed->SetZValue(3);
    fill_picture(keyed->Picture, 30, 30, 24, 255, 0, 0, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Three bytes per pixel at 24 bits. Red is already 0 from the fill, so only blue and
            // green change. The square takes the top ten rows, which leaves the bottom-left key
            // pixel blue.
            std::uint8_t* q = keyed->Picture.ScanLine(y) + x * 3;
            q[0] = 0;
            q[1] = 255;
        }
    keyed->Picture.SetTransparent(true);
    // Opaque on top: light grey plus its colour, whatever lies beneath.
    auto* opaque = add<TestControl>(form, nullptr, 250, 100, 20, 20, false);
    opaque->SetZValue(4);
    opaque->Colour = 0x123456;
    form->Show();
    paint();

    const std::uint32_t grey = 0xC0C0C0, panelFace = 0x336699;
    struct Case {
        const char* what;
        int x, y;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"background", 290, 190, grey},
        {"panel face", 100, 30, panelFace},
        {"panel highlight edge", 10, 10, 0xFFFFFF},
        {"panel shadow edge", 140, 50, 0x808080},
        {"translucent over the panel", 160, 30, blend(panelFace, 0x0000FF, 128)},
        {"translucent over the background", 160, 55, blend(grey, 0x0000FF, 128)},
        {"keyed green", 192, 32, 0x00FF00},
        {"keyed see-through over the translucent", 205, 45, blend(grey, 0x0000FF, 128)},
        {"keyed see-through over the background", 215, 55, grey},
        {"opaque", 255, 105, 0x123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen(c.x, c.y), c.expected) << c.what;
    EXPECT_TRUE(plat::SavePng(gui::Application().Screen().View(), "gdi_form.png"));
}

TEST_F(Gdi, AZValueChangeRedrawsExactlyTheOverlappingTransparentControlsAbove)
{
    TGDIForm* form = make_form(300, 200);
    // Covers 50 to 90 both ways, so the neighbours at 60 and 70 overlap it and the one at 200 does
    // not.
    auto* moving = add<TestControl>(form, nullptr, 50, 50, 40, 40, false);
    moving->SetZValue(5);
    struct Neighbour {
        const char* what;
        int x, z;
        bool transparent;
        bool redrawn;
    };
    // After the move to 2, a neighbour is to be redrawn only if it is transparent, overlaps and
    // has a ZValue above 2. The one at exactly 2 does not count, though it was made later; the one
    // at 9 does, since it lies above both the old and the new place.
    const Neighbour neighbours[] = {
        {"transparent above 2", 60, 3, true, true},  {"transparent at 4", 70, 4, true, true},
        {"opaque above 2", 60, 4, false, false},     {"transparent at 2", 60, 2, true, false},
        {"transparent below 2", 60, 1, true, false}, {"transparent apart", 200, 3, true, false},
        {"transparent above 5", 60, 9, true, true},
    };
    std::vector<TestControl*> controls;
    for (const Neighbour& n : neighbours) {
        controls.push_back(add<TestControl>(form, nullptr, n.x, 60, 20, 20, n.transparent));
        controls.back()->SetZValue(n.z);
    }
    form->Show();
    paint();
    // The first paint and the setup have already counted redraws; from 0, only those caused by the
    // move are seen.
    for (TestControl* c : controls)
        c->RedrawCount = 0;
    moving->SetZValue(2);
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->RedrawCount > 0, neighbours[i].redrawn) << neighbours[i].what;
    // The window order follows the new stacking.
    EXPECT_EQ(form->GetControl(0), controls[4]);
    // Each control is compared with the one before it, which is enough to show that the whole list
    // is in order.
    for (int i = 1; i < form->ControlCount(); ++i)
        EXPECT_TRUE(TGDIForm::CompareControls(static_cast<TGDIControl*>(form->Controls(i - 1)),
                                              static_cast<TGDIControl*>(form->Controls(i))))
            << i;
}

TEST_F(Gdi, StackingRulesAndAssertions)
{
    TGDIForm* form = make_form(100, 100);
    auto* a = add<TestControl>(form, nullptr, 0, 0, 10, 10, true);
    auto* b = add<TestControl>(form, nullptr, 0, 0, 10, 10, true);
    // Equal ZValues: the one made first lies below.
    EXPECT_EQ(form->GetControl(0), a);
    EXPECT_EQ(form->GetControl(1), b);
    // Two controls make 0 and 1 the valid indexes, so 2 is the first one refused.
    EXPECT_EQ(raised_assertion([&] { form->GetControl(2); }), "TGDIForm.GetControl: index 2 out of bounds");
    EXPECT_EQ(raised_assertion([&] { a->ApplyZOrder(nullptr); }), "Do not use directly, use ZValue in stead");
    // The flag picks one of the two calls; both must raise the same message.
    for (const bool front : {true, false})
        EXPECT_EQ(raised_assertion([&] { front ? form->BringToFront(a) : form->SendToBack(a); }),
                  "Do not use ZOrder of Windows (BringToFront or SendToBack), use ZValue in stead");
    gui::TForm* plain = gui::Application().CreateForm<gui::TForm>();
    // The constructor itself raises, so the control never comes into being. The message names
    // TGDIControl, not the derived test class, followed by the class of the refused owner.
    EXPECT_EQ(raised_assertion([&] { TestControl c(plain, true); }),
              "GDIControls [TGDIControl] can only be used at GDIForms [TForm]");
    plat::PixelBuffer buffer(40, 20, 4);
    plat::Canvas canvas(buffer.View());
    // Both text helpers only draw. Measuring goes through the canvas's own DrawText, as
    // TGDIHint::CalcHintRect does.
    EXPECT_EQ(raised_assertion([&] {
                  a->DrawEnabledText(canvas, "x", plat::DT_CALCRECT, {0, 0, 40, 20});
              }),
              "TGDIControl.DrawEnabledText should not be called in calculation mode");
    EXPECT_EQ(raised_assertion([&] {
                  a->DrawAntiAliasedText(canvas, "x", plat::DT_CALCRECT, {0, 0, 40, 20});
              }),
              "TGDIControl.DrawAntiAliasedText should not be called in calculation mode");
}

TEST_F(Gdi, ATransparentControlShowsItsNeighboursChangeOnlyAfterTheNeighboursRedraw)
{
    TGDIForm* form = make_form(100, 100);
    auto* lower = add<TestControl>(form, nullptr, 10, 10, 40, 40, false);
    lower->Colour = 0x0000AA;
    auto* upper = add<TestControl>(form, nullptr, 20, 20, 40, 40, true);
    upper->SetZValue(2);
    // With alpha 0 the blend adds nothing, so the upper control shows exactly what it took from
    // beneath.
    fill_picture(upper->Picture, 40, 40, 32, 0, 0, 0, 0); // fully see-through
    upper->Translucent = true;
    form->Show();
    paint();
    EXPECT_EQ(screen(25, 25), 0x0000AAu);
    // Only the field changes here: the images still hold the old colour, so painting the screen
    // again shows it once more.
    lower->Colour = 0x00AA00;
    paint();
    EXPECT_EQ(screen(25, 25), 0x0000AAu);
    // The point 25,25 lies under both controls. The upper one's image carries the old colour from
    // beneath, so the lower one's Redraw() must reach it too; otherwise the pixel would stay
    // 0x0000AA.
    lower->Redraw();
    paint();
    EXPECT_EQ(screen(25, 25), 0x00AA00u);
}

TEST_F(Gdi, AControlWithChildrenShowsOnlyWhatLiesBeneath)
{
    TGDIForm* form = make_form(200, 100);
    auto* panel = add<TGDIPanel>(form, nullptr, 10, 10, 120, 60);
    panel->SetColor(0x224466);
    panel->SetCaption("Caption");
    form->Show();
    paint();
    EXPECT_EQ(screen(10, 10), 0xFFFFFFu); // raised bevel
    EXPECT_EQ(screen(129, 69), 0x808080u);
    EXPECT_EQ(screen(15, 15), 0x224466u);
    // The caption's exact pixels depend on the font, so the test accepts a black pixel anywhere in
    // the panel. Neither the bevel nor the face is black, so only the text can supply one.
    bool caption = false;
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 130; ++x)
            caption |= screen(x, y) == 0u; // the caption in the window-text colour
    EXPECT_TRUE(caption);
    // One Paint() serves all the setters called before it.
    EXPECT_EQ(panel->PaintCount, 1);
    // With a child it is an invisible container.
    auto* child = add<TestControl>(form, panel, 100, 40, 10, 10, false);
    child->Colour = 0x010203;
    panel->Redraw();
    paint();
    // The count stays at 1 because a panel with a child is not painted, even after Redraw(). Its
    // bevel and face therefore give way to the form's grey.
    EXPECT_EQ(panel->PaintCount, 1);
    EXPECT_EQ(screen(10, 10), 0xC0C0C0u);
    EXPECT_EQ(screen(15, 15), 0xC0C0C0u);
    EXPECT_EQ(screen(115, 55), 0x010203u); // the child at its place on the form
    EXPECT_EQ(child->GetFormBounds(), (plat::PixRect{110, 50, 120, 60}));
}

// The border style's frame, the border and both bevels hold the aligned children in; a
// change of any of them moves the children.
TEST_F(Gdi, APanelsFramesHoldItsAlignedChildrenIn)
{
    TGDIForm* form = make_form(200, 100);
    auto* panel = add<TGDIPanel>(form, nullptr, 10, 10, 120, 60);
    auto* child = add<TestControl>(form, panel, 0, 0, 10, 10, false);
    // A client-aligned child fills the panel's ChildArea, so its bounds reveal the inset after
    // each change.
    child->SetAlign(gui::alClient);
    EXPECT_EQ(child->GetFormBounds(), (plat::PixRect{11, 11, 129, 69})); // the raised bevel
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    // A border of 3 and two bevels of 2 make an inset of 7. The panel covers 10 to 130 by 10 to
    // 70, so the child covers 17 to 123 by 17 to 63.
    panel->SetBorderWidth(3);
    EXPECT_EQ(child->GetFormBounds(), (plat::PixRect{17, 17, 123, 63}));
    panel->SetBorderStyle(bsSingle); // a sunken edge of 2
    EXPECT_EQ(child->GetFormBounds(), (plat::PixRect{19, 19, 121, 61}));
    // The edge goes from 2 pixels to 1, so the whole inset drops from 9 to 8.
    panel->SetCtl3D(false); // a plain line
    EXPECT_EQ(child->GetFormBounds(), (plat::PixRect{18, 18, 122, 62}));

    // Without children the single border draws outside the bevels: the window frame
    // line without Ctl3D, the sunken edge with it.
    child->Free();
    // With no border and no inner bevel, only the edge line and a raised bevel of 1 remain, so the
    // face begins two pixels in, at 12. The child had to go first, as a panel with children paints
    // none of this.
    panel->SetBorderWidth(0);
    panel->SetBevelInner(bvNone);
    panel->SetBevelWidth(1);
    panel->SetColor(0x224466);
    form->Show();
    paint();
    EXPECT_EQ(screen(10, 10), 0x000000u);
    EXPECT_EQ(screen(11, 11), 0xFFFFFFu); // the raised bevel inside it
    EXPECT_EQ(screen(12, 12), 0x224466u);
    panel->SetCtl3D(true);
    paint();
    EXPECT_EQ(screen(10, 10), 0x808080u); // shadow, then dark shadow at the top-left
    EXPECT_EQ(screen(11, 11), 0x000000u);
    EXPECT_EQ(screen(129, 69), 0xFFFFFFu); // highlight, then light at the bottom-right
    EXPECT_EQ(screen(128, 68), 0xC0C0C0u);
    // The sunken edge takes two pixels where the line took one, so the bevel's highlight has moved
    // from 11 to 12.
    EXPECT_EQ(screen(12, 12), 0xFFFFFFu);
    EXPECT_TRUE(panel->IsToolControl());
    panel->Locked = true;
    EXPECT_FALSE(panel->IsToolControl());
}

// An auto-sized panel along an edge with no room yet takes the docked control's width or
// height, growing away from its edge; its automatic size waits while that happens.
TEST_F(Gdi, DockingIntoAnAutoSizedPanelAlongAnEdge)
{
    struct Case {
        gui::TAlign align;
        plat::PixRect panel; // form coordinates after the docking
    } const cases[] = {
        {gui::alLeft, {0, 0, 40, 200}},
        {gui::alRight, {260, 0, 300, 200}},
        {gui::alTop, {0, 0, 300, 25}},
        {gui::alBottom, {0, 175, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        TGDIForm* form = make_form(300, 200);
        auto* panel = add<TGDIPanel>(form, nullptr, 0, 0, 185, 41);
        panel->SetAlign(c.align);
        // DockDrop makes room only for a panel whose size across its edge is 0. The other
        // dimension follows from the alignment to the 300 by 200 form.
        if (c.align == gui::alLeft || c.align == gui::alRight)
            panel->SetWidth(0);
        else
            panel->SetHeight(0);
        panel->SetAutoSize(true);
        panel->DockSite = true;
        auto* client = add<TestControl>(form, nullptr, 0, 0, 40, 25, false);
        // The control is 40 by 25, so a panel on the left or right takes 40 and one at the top or
        // bottom 25. On the right that means starting at 300 - 40 = 260, at the bottom at 200 - 25
        // = 175.
        client->ManualDock(panel, 0, 0);
        EXPECT_EQ(client->Parent(), panel);
        // Not 41 or 26 wide: the bevel's margin would have been added by the automatic
        // size.
        EXPECT_EQ(panel->GetFormBounds(), c.panel);
        // The form goes before the next case, so the four panels never share a screen.
        form->Free();
    }
    // A panel that has room, or no AutoSize, keeps its size.
    TGDIForm* form = make_form(300, 200);
    auto* panel = add<TGDIPanel>(form, nullptr, 0, 0, 185, 41);
    panel->SetAlign(gui::alLeft);
    // AutoSize is left off, so DockDrop passes straight to the base class and the width stays 0.
    panel->DockSite = true;
    panel->SetWidth(0);
    auto* client = add<TestControl>(form, nullptr, 0, 0, 40, 25, false);
    client->ManualDock(panel, 0, 0);
    EXPECT_EQ(panel->Width(), 0);
    panel->SetWidth(70);
    // The hold set in DockDrop ended with that call, so the automatic size is free to act now.
    panel->SetAutoSize(true); // now the children's extent and the bevel's margin: 41
    EXPECT_EQ(panel->Width(), 41);
}

TEST_F(Gdi, AnOwnedFormStartsFromItsOwnersPicture)
{
    TGDIForm* owner = make_form(200, 100);
    auto* c = add<TestControl>(owner, nullptr, 0, 0, 50, 50, false);
    c->Colour = 0x00FF00;
    owner->Show();
    TGDIForm* popup = make_form(100, 60, owner);
    // The popup covers 20,20 to 120,80 on the screen, while the owner's green control ends at
    // 50,50. So 25,25 shows green through the popup, and 100,70 shows only the owner's grey.
    popup->SetBounds(20, 20, 100, 60);
    popup->Show();
    paint();
    EXPECT_EQ(screen(25, 25), 0x00FF00u); // the owner's control as the popup's background
    EXPECT_EQ(screen(100, 70), 0xC0C0C0u);
    // The background picture has the popup's own coordinates: its pixel 0,0 corresponds to the
    // owner's 20,20, inside the green control.
    EXPECT_EQ(popup->Background().PixelColor(0, 0), 0x00FF00u);
}

TEST_F(Gdi, DisabledTextIsEmbossed)
{
    TGDIForm* form = make_form(100, 100);
    auto* c = add<TestControl>(form, nullptr, 0, 0, 10, 10, false);
    plat::PixelBuffer buffer(60, 30, 4);
    plat::Canvas canvas(buffer.View());
    // A base colour unlike both the highlight and the shadow, so each pixel can be told apart
    // afterwards.
    canvas.BrushColor = 0x404040;
    canvas.FillRect({0, 0, 60, 30});
    canvas.Font = {"Arial", 16, plat::fsBold, plat::fqDefault, plat::clBlack};
    c->SetEnabled(false);
    c->DrawEnabledText(canvas, "I", plat::DT_SINGLELINE, {10, 5, 60, 30});
    std::set<std::uint32_t> colours;
    // Rows are scanned downwards, so the last match leaves the lowest row of each colour.
    int lowestHighlight = -1, lowestShadow = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t v = buffer.View().ColorAt(x, y);
            colours.insert(v);
            if (v == 0xFFFFFF)
                lowestHighlight = y;
            if (v == 0x808080)
                lowestShadow = y;
        }
    // Demands exactly three colours: smoothed text would add shades in between, and enabled text
    // would add black.
    EXPECT_EQ(colours, (std::set<std::uint32_t>{0x404040, 0xFFFFFF, 0x808080}));
    // The highlight is drawn one pixel lower than the shadow, so its bottom row sticks out by
    // exactly one.
    EXPECT_EQ(lowestHighlight, lowestShadow + 1);
    // The emboss uses two other colours, yet the caller's font must come back with its own.
    EXPECT_EQ(canvas.Font.color, plat::clBlack);
}

// A GDI control asking for a hint drawn with a definition.
class HintButton : public TGDIControl, public IHintButton {
public:
    HintButton(gui::TComponent* owner, const IHintDefinition* definition) : TGDIControl(owner), m_definition(definition)
    {
    }
    // A button without a definition counts as not transparent, so null may be passed to the
    // constructor.
    bool IsTransparent() const override { return m_definition && m_definition->IsTransparent(); }
    const IHintDefinition* HintDefinition() const override { return m_definition; }

private:
    // Borrowed, not owned. In these tests the definition is a local that is gone before TearDown
    // frees the form and its button, so a destructor must not read it.
    const IHintDefinition* m_definition;
};

using hinttest::NoPicture;

TEST_F(Gdi, HintsStayInsideTheFormAndThePlainBoxIsTextPlusSix)
{
    TGDIForm* form = make_form(640, 480);
    form->Show();
    NoPicture definition;
    auto* button = add<HintButton>(form, nullptr, 10, 10, 50, 20, &definition);
    auto* hint = new TGDIHint(form);
    hint->SetButton(button);
    EXPECT_EQ(hint->ZValue(), 65535);
    // The limit of 300 is meant to leave the text on a single line, so the width can be compared
    // with TextWidth.
    const plat::PixRect r = hint->CalcHintRect(300, "Start the race", button);
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas measure(scratch.View());
    measure.Font = hint->Font;
    EXPECT_EQ(r.Width(), measure.TextWidth("Start the race") + 6);
    // The form is 640 wide and keeps 20 free, so the right edge is pulled back to 620.
    hint->Place({600, 100, 600 + r.Width(), 100 + r.Height()}, "Start the race");
    EXPECT_EQ(hint->Left() + hint->Width(), 620);
    // The height limit is 480 - 20 = 460. The 4 rows that Place adds are counted before the hint
    // is moved up, so its final bottom edge is still 460.
    hint->Place({100, 470, 100 + r.Width(), 470 + r.Height()}, "Start the race");
    EXPECT_EQ(hint->Top() + hint->Height(), 460);
    hint->Place({-30, 10, -30 + r.Width(), 10 + r.Height()}, "Start the race");
    EXPECT_EQ(hint->Left(), 0);
    // Taller than the form: the top edge stays at 0.
    hint->Place({10, 0, 10 + r.Width(), 700}, "Start the race");
    // The bottom became 704, so the hint first moved up by 244 to fit 460, which put its top at
    // -244; the last correction brought it back to 0.
    EXPECT_EQ(hint->Top(), 0);
    // Moves the hint back to an open part of the form, so the pixels checked next belong to it
    // alone.
    hint->Place({100, 100, 100 + r.Width(), 100 + r.Height()}, "Start the race");
    paint();
    // The pale-yellow box inside a frame of the pen.
    EXPECT_EQ(screen(hint->Left() + 2, hint->Top() + 2), 0u);
    EXPECT_EQ(screen(hint->Left() + 3, hint->Top() + 3), 0xD0FFFFu);
    // Made without a hint window, this hint has no m_window to clear. The point 103,103 lay inside
    // the yellow box and must return to the form's grey.
    hint->Free();
    paint();
    EXPECT_EQ(screen(103, 103), 0xC0C0C0u);
}

class RedGlass : public IHintDefinition {
public:
    RedGlass() { fill_picture(picture, 60, 20, 32, 0, 0, 255, 128); }
    const TDIB* HintPicture() const override { return &picture; }
    plat::FontSpec HintFont() const override { return {"Arial", 12, 0, plat::fqDefault, plat::clBlack}; }
    bool Translucent() const override { return true; }
    // At 255 the factor leaves the picture's own alpha in charge: the test expects a blend at 128,
    // the alpha of its pixels.
    int TranslucencyFactor() const override { return 255; }
    bool IsTransparent() const override { return true; }
    TDIB picture;
};

TEST_F(Gdi, AHintPictureBlendsOverTheForm)
{
    TGDIForm* form = make_form(640, 480);
    form->Show();
    RedGlass definition;
    auto* button = add<HintButton>(form, nullptr, 10, 10, 50, 20, &definition);
    auto* hint = new TGDIHint(form);
    hint->SetButton(button);
    // The hint takes its transparency from the button's definition, which SetButton has just
    // stored.
    EXPECT_TRUE(hint->IsTransparent());
    // Measured in the definition's font within the picture's width.
    const plat::PixRect r = hint->CalcHintRect(300, "Hi", button);
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas measure(scratch.View());
    measure.Font = definition.HintFont();
    // The text starts 2 pixels in and the hint is 6 wider than it, so the text ends at Width() -
    // 4. The column at Width() - 2, checked below, therefore holds picture and no letters.
    EXPECT_EQ(r.Width(), measure.TextWidth("Hi") + 6);
    hint->Place({100, 100, 100 + r.Width(), 100 + r.Height()}, "Hi");
    paint();
    // Right of the text, inside the picture's region: the picture blended over the form.
    EXPECT_EQ(screen(hint->Left() + hint->Width() - 2, hint->Top() + 3), blend(0xC0C0C0, 0x0000FF, 128));
    // The picture is 60 wide, more than this short hint, but it is cut at the hint's edge, so the
    // form beyond stays grey.
    EXPECT_EQ(screen(hint->Left() + hint->Width() + 1, hint->Top() + 3), 0xC0C0C0u);
}

} // namespace
