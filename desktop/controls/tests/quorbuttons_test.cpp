// The glyph button and the speed button: kinds, help, loading, groups, the flat look,
// dialog keys, and what a person sees (pixels of the canvas and of the widget).
#include <string>
#include <vector>

#include "desktop/quorbuttons.hpp"
#include "fixture.hpp"
#include "support/gallery.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using controls_test::Offscreen;

std::uint32_t Rgb(plat::TColor c)
{
    return plat::ColorToRGB(c);
}

// The pixel of a 32-bit buffer as a COLORREF, and whether anything was painted there.
std::uint32_t At(const plat::PixelBuffer& b, int x, int y)
{
    return b.ColorAt(x, y);
}
bool Painted(plat::PixelBuffer& b, int x, int y)
{
    return b.View().At(x, y)[3] != 0;
}

// The grab's pixel (0x00RRGGBB) as a COLORREF.
std::uint32_t GrabAt(const dsk::TGrab& g, int x, int y)
{
    const std::uint32_t p = g.At(x, y);
    return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
}

using QuorButton = Offscreen;

TEST_F(QuorButton, KindsSetCaptionRolesAndGlyph)
{
    struct Case {
        dsk::TQuorButtonKind kind;
        const char* caption;
        bool isDefault, isCancel;
        int modal;
    };
    const Case cases[] = {
        {dsk::bkOK, "OK", true, false, dsk::mrOk},
        {dsk::bkCancel, "Annuleren", false, true, dsk::mrCancel},
        {dsk::bkClose, "Sluiten", false, false, dsk::mrNone},
        {dsk::bkCopy, "Kopi\xEBren", false, false, dsk::mrNone},
        {dsk::bkCalendar, "", false, false, dsk::mrNone}, // no caption of its own
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caption);
        auto* b = new dsk::TQuorButton(form);
        EXPECT_EQ(b->Width(), 104);
        EXPECT_EQ(b->Height(), 24);
        EXPECT_EQ(b->Margin(), 4);
        b->SetKind(k.kind);
        EXPECT_EQ(b->Kind(), k.kind);
        EXPECT_EQ(b->Caption(), k.caption);
        EXPECT_EQ(b->Default(), k.isDefault);
        EXPECT_EQ(b->Cancel, k.isCancel);
        EXPECT_EQ(b->ModalResult, k.modal);
        EXPECT_EQ(b->NumGlyphs(), 2);
        EXPECT_EQ(b->Glyph().Width(), 2 * b->Glyph().Height());
    }
    // A glyph, a role or a modal result changed afterwards makes the kind custom.
    auto* glyph = new dsk::TQuorButton(form);
    glyph->SetKind(dsk::bkOK);
    glyph->SetGlyph(dsk::TBitmap(16, 16));
    EXPECT_EQ(glyph->Kind(), dsk::bkCustom);
    auto* role = new dsk::TQuorButton(form);
    role->SetKind(dsk::bkCancel);
    role->Cancel = false;
    EXPECT_EQ(role->Kind(), dsk::bkCustom);
    // Margins below -1 are ignored, more than four pictures are four.
    glyph->SetMargin(-5);
    EXPECT_EQ(glyph->Margin(), 4);
    glyph->SetMargin(-1);
    EXPECT_EQ(glyph->Margin(), -1);
    glyph->SetNumGlyphs(9);
    EXPECT_EQ(glyph->NumGlyphs(), 4);
}

TEST_F(QuorButton, LoadingKeepsAStoredCaption)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case k : {Case{"Bewaren", "Bewaren"}, Case{"", "Opslaan"}}) {
        auto* b = new dsk::TQuorButton(form);
        b->BeginLoading();
        b->SetCaption(k.stored);
        b->SetKind(dsk::bkSave);
        b->EndLoading();
        EXPECT_EQ(b->Caption(), k.shown);
        EXPECT_EQ(b->Kind(), dsk::bkSave);
    }
    auto* later = new dsk::TQuorButton(form);
    later->SetCaption("Bewaren");
    later->SetKind(dsk::bkSave); // not loading: the kind's caption
    EXPECT_EQ(later->Caption(), "Opslaan");
}

TEST_F(QuorButton, ClicksModalResultsAndHelp)
{
    form->Show();
    int clicks = 0;
    auto* close = Place(new dsk::TQuorButton(form), 8, 40, 104, 24);
    close->SetKind(dsk::bkClose);
    close->OnClick = [&](dsk::TObject*) { ++clicks; };
    dsk::SendClick(close);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->ModalResult(), dsk::mrNone);
    EXPECT_TRUE(form->Showing());

    // A double click counts as a second press.
    dsk::SendClick(close, true);
    EXPECT_EQ(clicks, 3);

    auto* ok = Place(new dsk::TQuorButton(form), 8, 70, 104, 24);
    ok->SetKind(dsk::bkOK);
    dsk::SendClick(ok);
    EXPECT_EQ(form->ModalResult(), dsk::mrOk);
    form->SetModalResult(dsk::mrNone);

    // Help: the form's help context opens instead of the click; without one, the click.
    auto* panel = Place(new dsk::TPanel(form), 8, 100, 130, 40);
    auto* help = new dsk::TQuorButton(form);
    help->SetParent(panel);
    help->SetBounds(4, 4, 104, 24);
    help->SetKind(dsk::bkHelp);
    int helpClicks = 0;
    help->OnClick = [&](dsk::TObject*) { ++helpClicks; };
    form->HelpContext = 120;
    transcript.clear();
    dsk::SendClick(help);
    EXPECT_EQ(helpClicks, 0);
    EXPECT_EQ(transcript, std::vector<std::string>{"help 120"});
    panel->HelpContext = 7; // the nearest one counts
    transcript.clear();
    dsk::SendClick(help);
    EXPECT_EQ(transcript, std::vector<std::string>{"help 7"});
    panel->HelpContext = 0;
    form->HelpContext = 0;
    transcript.clear();
    dsk::SendClick(help);
    EXPECT_EQ(helpClicks, 1);
    EXPECT_TRUE(transcript.empty());
}

TEST_F(QuorButton, FramesDefaultLookPressAndFocus)
{
    auto* plain = Place(new dsk::TQuorButton(form), 8, 8, 104, 24);
    plain->SetKind(dsk::bkSave);
    auto* def = Place(new dsk::TQuorButton(form), 8, 40, 104, 24);
    def->SetKind(dsk::bkOK);
    form->Show();
    other->SetFocus();
    dsk::Application().ProcessMessages();
    ASSERT_TRUE(def->DefaultLook());
    ASSERT_FALSE(plain->DefaultLook());

    // The raised frame: highlight outside top-left, dark shadow outside bottom-right,
    // light and shadow inside.
    plat::PixelBuffer p = plain->PaintToBuffer();
    EXPECT_EQ(At(p, 0, 12), Rgb(plat::clBtnHighlight));
    EXPECT_EQ(At(p, 103, 12), Rgb(plat::cl3DDkShadow));
    EXPECT_EQ(At(p, 1, 12), Rgb(plat::cl3DLight));
    EXPECT_EQ(At(p, 102, 12), Rgb(plat::clBtnShadow));
    EXPECT_EQ(At(p, 101, 12), Rgb(plat::clBtnFace));
    // The default look: a highlight column over the inner light and a second shadow
    // column left of the inner shadow.
    plat::PixelBuffer d = def->PaintToBuffer();
    EXPECT_EQ(At(d, 1, 12), Rgb(plat::clBtnHighlight));
    EXPECT_EQ(At(d, 101, 12), Rgb(plat::clBtnShadow));
    EXPECT_EQ(At(d, 102, 12), Rgb(plat::clBtnShadow));
    EXPECT_EQ(At(d, 1, 0), Rgb(plat::clBtnHighlight));
    // The focused default button: the dotted focus frame 4 pixels in, nothing without
    // the focus.
    EXPECT_EQ(At(d, 4, 4), Rgb(plat::clBtnFace));
    def->SetFocus();
    dsk::Application().ProcessMessages();
    ASSERT_TRUE(def->Focused());
    plat::PixelBuffer f = def->PaintToBuffer();
    EXPECT_EQ(At(f, 4, 4), Rgb(plat::clBtnFace) ^ 0xFFFFFFu);
    EXPECT_EQ(At(f, 5, 4), Rgb(plat::clBtnFace));
    EXPECT_EQ(At(f, 5, 19), Rgb(plat::clBtnFace) ^ 0xFFFFFFu);
    EXPECT_EQ(At(f, 3, 3), Rgb(plat::clBtnFace));

    // Pressed: a single shadow outline; the face grows by the inner ring and moves one
    // pixel down and right, so the glyph (margin 4 from the face) stays in its column and
    // its centred row goes one down.
    dsk::SendMouseDown(plain, 10, 10);
    ASSERT_TRUE(plain->Pressed());
    plat::PixelBuffer pressed = plain->PaintToBuffer();
    EXPECT_EQ(At(pressed, 0, 12), Rgb(plat::clBtnShadow));
    EXPECT_EQ(At(pressed, 103, 12), Rgb(plat::clBtnShadow));
    EXPECT_EQ(At(pressed, 1, 12), Rgb(plat::clBtnFace));
    bool movedByOne = true;
    for (int y = 3; y < 21; ++y)
        for (int x = 6; x < 24; ++x)
            movedByOne = movedByOne && At(pressed, x, y + 1) == At(p, x, y);
    EXPECT_TRUE(movedByOne);
    // The widget shows the canvas.
    const dsk::TGrab g = plain->Grab();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 104; ++x)
            ASSERT_EQ(GrabAt(g, x, y), At(pressed, x, y)) << x << "," << y;
    dsk::SendMouseUp(plain, 10, 10);
}

TEST_F(QuorButton, DisabledShowsTheDisabledPictureAndEmbossedCaption)
{
    auto* b = Place(new dsk::TQuorButton(form), 8, 8, 104, 24);
    b->SetKind(dsk::bkOK);
    b->SetDefault(false);
    b->SetEnabled(false);
    plat::PixelBuffer d = b->PaintToBuffer();
    int shadow = 0, highlight = 0, black = 0;
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 102; ++x) {
            const std::uint32_t c = At(d, x, y);
            shadow += c == Rgb(plat::clBtnShadow);
            highlight += c == Rgb(plat::clBtnHighlight);
            black += c == 0;
        }
    EXPECT_GT(shadow, 20);
    EXPECT_GT(highlight, 20);
    EXPECT_EQ(black, 0);
}

using QuorSpeedButton = Offscreen;

TEST_F(QuorSpeedButton, GroupsHoldOneButtonDown)
{
    form->Show();
    std::vector<dsk::TQuorSpeedButton*> b;
    std::vector<int> clicks(3, 0);
    for (int i = 0; i < 3; ++i) {
        b.push_back(Place(new dsk::TQuorSpeedButton(form), 8 + i * 30, 8, 25, 25));
        b[i]->SetGroupIndex(1);
        b[i]->OnClick = [&clicks, i](dsk::TObject*) { ++clicks[i]; };
    }
    b[0]->SetDown(true);
    EXPECT_EQ(b[0]->State(), dsk::bstExclusive);

    dsk::SendClick(b[1]);
    EXPECT_TRUE(b[1]->Down());
    EXPECT_FALSE(b[0]->Down());
    EXPECT_EQ(b[0]->State(), dsk::bstUp);
    EXPECT_EQ(clicks[1], 1);
    // The held button stays down and still clicks.
    dsk::SendClick(b[1]);
    EXPECT_TRUE(b[1]->Down());
    EXPECT_EQ(clicks[1], 2);
    b[1]->SetDown(false); // nor does code release it
    EXPECT_TRUE(b[1]->Down());
    // AllowAllUp on one is shared by the group: now a click releases it.
    b[2]->SetAllowAllUp(true);
    EXPECT_TRUE(b[1]->AllowAllUp());
    dsk::SendClick(b[1]);
    EXPECT_FALSE(b[1]->Down());
    EXPECT_EQ(clicks[1], 3);
    EXPECT_EQ(b[1]->State(), dsk::bstUp);
    // Without a group a button never stays down.
    auto* alone = Place(new dsk::TQuorSpeedButton(form), 120, 8, 25, 25);
    alone->SetDown(true);
    EXPECT_FALSE(alone->Down());
    // A press dragged off the button and released there does not click.
    dsk::SendMouseDown(b[2], 5, 5);
    EXPECT_EQ(b[2]->State(), dsk::bstDown);
    dsk::SendMouseMove(b[2], 40, 5);
    EXPECT_EQ(b[2]->State(), dsk::bstUp);
    dsk::SendMouseUp(b[2], 40, 5);
    EXPECT_EQ(clicks[2], 0);
    EXPECT_FALSE(b[2]->Down());
}

TEST_F(QuorSpeedButton, HeldButtonsShowThePatternOfTheirParentsColour)
{
    EXPECT_EQ(dsk::TQuorSpeedButton::ExclusivePattern(), nullptr);
    auto* panel = Place(new dsk::TPanel(form), 0, 0, 100, 50);
    panel->SetColor(0x00C0C0);
    auto* b = new dsk::TQuorSpeedButton(form);
    b->SetParent(panel);
    b->SetGroupIndex(1);
    b->SetDown(true);
    plat::PixelBuffer p = b->PaintToBuffer();
    // The sunken frame lies under the pattern: every pixel is highlight or the panel's
    // colour, in a checkerboard.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ(At(p, x, y), (x % 2 == y % 2) ? Rgb(plat::clBtnHighlight) : 0x00C0C0u) << x << "," << y;
    EXPECT_NE(dsk::TQuorSpeedButton::ExclusivePattern(), nullptr);
    // The pattern is freed with the last speed button.
    delete b;
    EXPECT_EQ(dsk::TQuorSpeedButton::InstanceCount(), 0);
    EXPECT_EQ(dsk::TQuorSpeedButton::ExclusivePattern(), nullptr);
}

TEST_F(QuorSpeedButton, FlatButtonsRiseUnderTheMouse)
{
    form->Show();
    auto* b = Place(new dsk::TQuorSpeedButton(form), 8, 8, 25, 25);
    b->SetKind(dsk::bkCut);
    b->SetFlat(true);
    int enters = 0, leaves = 0;
    b->OnMouseEnter = [&](dsk::TObject*) { ++enters; };
    b->OnMouseLeave = [&](dsk::TObject*) { ++leaves; };
    struct Look {
        bool painted;
        std::uint32_t topLeft, bottomRight;
    };
    const auto look = [&] {
        plat::PixelBuffer p = b->PaintToBuffer();
        return Look{Painted(p, 0, 0), At(p, 0, 0), At(p, 24, 24)};
    };
    Look idle = look();
    EXPECT_FALSE(idle.painted); // no frame: the parent shows through
    dsk::SendMouseEnter(b);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(b->MouseInControl());
    Look hot = look();
    EXPECT_TRUE(hot.painted);
    EXPECT_EQ(hot.topLeft, Rgb(plat::clBtnHighlight));
    EXPECT_EQ(hot.bottomRight, Rgb(plat::clBtnShadow));
    dsk::SendMouseDown(b, 12, 12);
    Look pressed = look();
    EXPECT_EQ(pressed.topLeft, Rgb(plat::cl3DDkShadow));
    EXPECT_EQ(pressed.bottomRight, Rgb(plat::clBtnHighlight));
    dsk::SendMouseUp(b, 12, 12);
    EXPECT_TRUE(b->MouseInControl());
    dsk::SendMouseLeave(b);
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_GE(leaves, 1);
    EXPECT_FALSE(look().painted);
    // Not transparent when flat: the idle face is filled.
    b->SetTransparentWhenFlat(false);
    Look filled = look();
    EXPECT_TRUE(filled.painted);
    EXPECT_EQ(filled.topLeft, Rgb(plat::clBtnFace));
    // The colour set repaints with its new face colour.
    b->QuorColors().SetBtnFace(0x00FF00);
    EXPECT_EQ(look().topLeft, 0x00FF00u);
}

TEST_F(QuorSpeedButton, KindsCaptionsAndLayout)
{
    auto* b = Place(new dsk::TQuorSpeedButton(form), 8, 8, 25, 25);
    EXPECT_EQ(b->Margin(), -1);
    b->SetCaption("Weg");
    b->SetKind(dsk::bkListLargeIcons);
    EXPECT_EQ(b->Caption(), "");
    EXPECT_EQ(b->Hint(), "Grote pictogrammen");
    EXPECT_TRUE(b->ShowHint);
    EXPECT_EQ(b->NumGlyphs(), 2);
    // A hint of its own stays.
    auto* own = Place(new dsk::TQuorSpeedButton(form), 40, 8, 25, 25);
    own->SetHint("Eigen");
    own->SetKind(dsk::bkListList);
    EXPECT_EQ(own->Hint(), "Eigen");
    // A hidden caption centres the glyph as without one.
    auto* hidden = Place(new dsk::TQuorSpeedButton(form), 8, 40, 90, 25);
    hidden->SetKind(dsk::bkCut);
    hidden->SetCaption("Knippen");
    hidden->SetShowCaption(false);
    auto* bare = Place(new dsk::TQuorSpeedButton(form), 8, 70, 90, 25);
    bare->SetKind(dsk::bkCut);
    EXPECT_EQ(hidden->PaintToBuffer().Bytes(), bare->PaintToBuffer().Bytes());
    hidden->SetShowCaption(true);
    EXPECT_NE(hidden->PaintToBuffer().Bytes(), bare->PaintToBuffer().Bytes());
    // A glyph assigned after the kind makes it custom.
    b->SetGlyph(dsk::TBitmap(10, 10));
    EXPECT_EQ(b->Kind(), dsk::bkCustom);
}

TEST_F(QuorSpeedButton, AnActionsImageBecomesTheGlyph)
{
    auto* b = Place(new dsk::TQuorSpeedButton(form), 8, 8, 25, 25);
    std::vector<dsk::TBitmap> images(2, dsk::TBitmap(16, 16));
    images[1].SetPixel(3, 3, plat::clRed);
    struct Case {
        const std::vector<dsk::TBitmap>* list;
        int index;
        int width; // of the glyph afterwards
    };
    const Case cases[] = {{nullptr, 0, 0}, {&images, -1, 0}, {&images, 2, 0}, {&images, 1, 16}};
    for (const Case& k : cases) {
        b->ActionChange(k.list, k.index);
        EXPECT_EQ(b->Glyph().Width(), k.width) << k.index;
    }
    EXPECT_EQ(b->Glyph().Pixel(3, 3), 0x0000FFu);
    EXPECT_EQ(b->Kind(), dsk::bkCustom);
}

TEST_F(QuorSpeedButton, MissingKindPictureRaisesOnceAndKeepsTheKind)
{
    dsk::FreeKindGlyphs();
    dsk::SetMissingGlyphResourceForTests("QB_KNIPPEN");
    auto* b = Place(new dsk::TQuorSpeedButton(form), 8, 8, 25, 25);
    EXPECT_EQ(testsupport::raised_text<dsk::EResNotFound>([&] { b->SetKind(dsk::bkCut); }),
              "Resource QB_KNIPPEN not found");
    EXPECT_EQ(b->Kind(), dsk::bkCustom);
    b->SetKind(dsk::bkCut); // the empty picture now, without an error
    EXPECT_EQ(b->Kind(), dsk::bkCut);
    EXPECT_TRUE(b->Glyph().Empty());
    dsk::SetMissingGlyphResourceForTests("");
    dsk::FreeKindGlyphs();
}

TEST_F(QuorSpeedButton, DialogKeysAcceleratorAndDoubleClick)
{
    auto* panel = Place(new dsk::TPanel(form), 0, 40, 200, 60);
    auto* hiddenDefault = new dsk::TQuorSpeedButton(form);
    hiddenDefault->SetParent(panel);
    hiddenDefault->Default = true;
    auto* cancel = Place(new dsk::TQuorSpeedButton(form), 8, 110, 25, 25);
    cancel->Cancel = true;
    int defaults = 0, cancels = 0;
    hiddenDefault->OnClick = [&](dsk::TObject*) { ++defaults; };
    cancel->OnClick = [&](dsk::TObject*) { ++cancels; };
    form->Show();
    other->SetFocus();

    struct Case {
        bool panelVisible;
        int key;
        unsigned shift;
        int defaults, cancels;
    };
    const Case cases[] = {
        {false, dsk::VK_RETURN, 0, 0, 0},           // on a hidden panel: not pressed
        {true, dsk::VK_RETURN, 0, 1, 0},            // shown: pressed
        {true, dsk::VK_RETURN, dsk::ssShift, 1, 0}, // with Shift: not
        {true, dsk::VK_ESCAPE, 0, 1, 1},            // Escape: the Cancel one
        {true, dsk::VK_ESCAPE, dsk::ssShift, 1, 1}, // Shift+Escape: not
        {true, dsk::VK_ESCAPE, dsk::ssCtrl, 1, 1},
    };
    for (const Case& k : cases) {
        panel->SetVisible(k.panelVisible);
        dsk::SendKey(k.key, k.shift);
        EXPECT_EQ(defaults, k.defaults) << k.key << " " << k.shift;
        EXPECT_EQ(cancels, k.cancels) << k.key << " " << k.shift;
    }
    cancel->SetEnabled(false);
    dsk::SendKey(dsk::VK_ESCAPE);
    EXPECT_EQ(cancels, 1);

    // Alt and the caption's accelerator click an enabled button.
    auto* accel = Place(new dsk::TQuorSpeedButton(form), 40, 110, 80, 25);
    accel->SetCaption("&Lijst");
    int accels = 0;
    accel->OnClick = [&](dsk::TObject*) { ++accels; };
    dsk::SendKey('L', dsk::ssAlt);
    EXPECT_EQ(accels, 1);
    accel->SetEnabled(false);
    dsk::SendKey('L', dsk::ssAlt);
    EXPECT_EQ(accels, 1);

    // A double click reaches OnDblClick only while the button is down.
    auto* grouped = Place(new dsk::TQuorSpeedButton(form), 130, 110, 25, 25);
    grouped->SetGroupIndex(2);
    int doubles = 0;
    grouped->OnDblClick = [&](dsk::TObject*) { ++doubles; };
    auto* up = Place(new dsk::TQuorSpeedButton(form), 160, 110, 25, 25);
    up->OnDblClick = [&](dsk::TObject*) { ++doubles; };
    dsk::SendClick(up, true);
    EXPECT_EQ(doubles, 0);
    dsk::SendClick(grouped, true);
    EXPECT_TRUE(grouped->Down());
    EXPECT_EQ(doubles, 1);
}

TEST_F(QuorSpeedButton, GalleryOfBothButtonsEqualsTheirCanvases)
{
    controls_test::Gallery g = controls_test::BuildGallery(form);
    controls_test::PoseGallery(g);
    ASSERT_TRUE(g.buttons[1]->Pressed());
    ASSERT_TRUE(g.buttons[4]->Focused());
    ASSERT_TRUE(g.buttons[4]->DefaultLook());
    ASSERT_EQ(g.speedButtons[3]->State(), dsk::bstDown);
    ASSERT_TRUE(g.speedButtons[5]->MouseInControl());
    EXPECT_TRUE(g.form->Grab().SavePng("button_gallery.png"));
    for (dsk::TQuorButton* b : g.buttons) {
        SCOPED_TRACE(b->Name());
        plat::PixelBuffer canvas = b->PaintToBuffer();
        const dsk::TGrab shown = b->Grab();
        ASSERT_EQ(shown.Width, canvas.Width());
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width; ++x)
                ASSERT_EQ(GrabAt(shown, x, y), At(canvas, x, y)) << x << "," << y;
    }
    for (dsk::TQuorSpeedButton* b : g.speedButtons) {
        SCOPED_TRACE(b->Name());
        plat::PixelBuffer canvas = b->PaintToBuffer();
        const dsk::TGrab shown = b->Grab();
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width; ++x)
                if (Painted(canvas, x, y)) {
                    ASSERT_EQ(GrabAt(shown, x, y), At(canvas, x, y)) << x << "," << y;
                }
    }
    dsk::SendMouseUp(g.buttons[1], 10, 10);
    dsk::SendMouseUp(g.speedButtons[3], 10, 10);
    dsk::SendMouseUp(g.speedButtons[6], 10, 10);
}

} // namespace
