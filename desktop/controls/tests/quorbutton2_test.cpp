// The second-generation buttons: kinds by name from the kind resource (and its failure and
// release), help, and what a person sees in both focus styles, pressed and disabled.
#include <string>

#include "desktop/buttonkinds.hpp"
#include "desktop/finalize.hpp"
#include "desktop/quorbutton2.hpp"
#include "fixture.hpp"

namespace {

using controls_test::Offscreen;

// The kind resource is global and outlives a single test, so it is reset both before and after
// each one; a test may therefore count on its own first use being the one that reads it.
class QuorButton2 : public Offscreen {
protected:
    void SetUp() override
    {
        Offscreen::SetUp();
        dsk::ResetKindResourceForTests();
    }
    void TearDown() override
    {
        // The switch is cleared before the reset, so the next reader finds the real resource
        // again.
        dsk::SetKindResourceMissingForTests(false);
        dsk::ResetKindResourceForTests();
        Offscreen::TearDown();
    }
    // The pixel tests count on this size: an 18-pixel glyph centred in 24 rows starts at row 3.
    dsk::TQuorGlyphButton2* Button(int x = 8, int y = 8)
    {
        auto* b = new dsk::TQuorGlyphButton2(form);
        return Place(b, x, y, 104, 24);
    }
};

dsk::TBitmap Resource(const std::string& name)
{
    dsk::TBitmap b;
    // A failed load is reported but does not stop the test, because the ASSERT macros cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(dsk::LoadGlyphResource(name, b)) << name;
    return b;
}

bool SamePixels(const dsk::TBitmap& a, const dsk::TBitmap& b)
{
    // Sizes are compared first, so the loop reads only coordinates that exist in both bitmaps.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

TEST_F(QuorButton2, KindsByName)
{
    struct Case {
        const char* set;
        const char* kind;
        const char* caption;
        const char* hint;
        const char* glyph; // the glyph resource shown, or "" for none
    } cases[] = {
        {"QK_OK", "QK_OK", "OK", "OK", "QB_OK"},
        {"QK_LEFT", "QK_LEFT", "Vorige", "Vorige", "QB_LINKS"},
        {"QK_CLOSE", "QK_CLOSE", "Sluiten", "Sluiten", "QB_SLUITEN"},
        // Names are compared with case; an unknown one changes nothing but the kind.
        {"qk_ok", "QK_CUSTOM", "Eigen", "eigen hint", ""},
        {"QK_NOTHING", "QK_CUSTOM", "Eigen", "eigen hint", ""},
        {"QK_CUSTOM", "QK_CUSTOM", "Eigen", "eigen hint", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        dsk::TQuorGlyphButton2* b = Button();
        // Caption and hint are set before the kind; a caption set afterwards would turn the kind
        // into QK_CUSTOM.
        b->SetCaption("Eigen");
        b->SetHint("eigen hint");
        b->SetKind(c.set);
        EXPECT_EQ(b->Kind(), c.kind);
        EXPECT_EQ(b->Caption(), c.caption);
        EXPECT_EQ(b->Hint(), c.hint);
        if (*c.glyph)
            EXPECT_TRUE(SamePixels(b->Glyph(), Resource(c.glyph)));
        else
            EXPECT_TRUE(b->Glyph().Empty());
        // Each case gets a new button, so no kind, caption or glyph carries over from the case
        // before.
        delete b;
    }
}

TEST_F(QuorButton2, ACaptionOrGlyphMakesTheButtonCustomAndKeepsTheRest)
{
    dsk::TQuorGlyphButton2* b = Button();
    b->SetKind("QK_OK");
    b->SetCaption("Akkoord");
    EXPECT_EQ(b->Kind(), "QK_CUSTOM");
    EXPECT_EQ(b->Hint(), "OK");
    EXPECT_TRUE(SamePixels(b->Glyph(), Resource("QB_OK")));
    // The OK glyph still shows left of the new caption.
    const plat::PixelBuffer shown = b->PaintToBuffer();
    const dsk::TBitmap ok = Resource("QB_OK");
    // Only the left 18 columns of the resource are compared, the enabled picture. Pixels of
    // 0xFF00FF are the transparent colour and are skipped; glyph pixel (0, 0) is expected at (6,
    // 3) on the button.
    int same = 0, opaque = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            if (ok.Pixel(x, y) != 0xFF00FF) {
                ++opaque;
                same += shown.ColorAt(6 + x, 3 + y) == ok.Pixel(x, y);
            }
    // Guards against an empty match: with no opaque pixels the equality below would hold for a
    // button that shows nothing.
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(same, opaque);

    b->SetKind("QK_OK");
    EXPECT_EQ(b->Caption(), "OK");
    b->SetGlyph(Resource("QB_HELP"));
    EXPECT_EQ(b->Kind(), "QK_CUSTOM");
    EXPECT_EQ(b->Caption(), "OK");
    EXPECT_TRUE(b->Glyph().Transparent());
}

TEST_F(QuorButton2, LoadPropertiesFromKindChecksTheIndex)
{
    dsk::TQuorGlyphButton2* b = Button();
    // With 44 kinds the valid indexes are 0 to 43, so -1 and 44 are the nearest wrong ones on
    // either side.
    EXPECT_EQ(dsk::GetKindResource().Count(), 44);
    for (int index : {-1, 44}) {
        try {
            b->LoadPropertiesFromKind(index);
            ADD_FAILURE() << index;
        } catch (const dsk::EAssertionFailed& e) {
            // The text is searched for rather than compared whole, so the message may hold more
            // around it.
            EXPECT_NE(std::string(e.what()).find("TQuorGlyphButton2.LoadPropertiesFromKind: Index out of range."),
                      std::string::npos);
        }
    }
    // The rejected indexes must have left the button untouched.
    EXPECT_EQ(b->Caption(), "");
    b->LoadPropertiesFromKind(43);
    EXPECT_EQ(b->Caption(), dsk::GetKindResource().Kind(43).Caption);
    // Loading by index fills in the properties but does not select the kind.
    EXPECT_EQ(b->Kind(), "QK_CUSTOM");
}

TEST_F(QuorButton2, AMissingResourceFailsOnceAndLeavesEveryNameCustom)
{
    // Must come before the first SetKind, since the resource is read on first use.
    dsk::SetKindResourceMissingForTests(true);
    dsk::TQuorGlyphButton2* b = Button();
    b->SetCaption("Eigen");
    try {
        b->SetKind("QK_OK");
        ADD_FAILURE() << "no exception";
    } catch (const dsk::EResNotFound& e) {
        EXPECT_STREQ(e.what(), "Resource TQUORKINDRESOURCE not found");
    }
    // The resource can be found again, yet the failed read is remembered as an empty list: the
    // names below stay unknown and raise nothing until the next reset.
    dsk::SetKindResourceMissingForTests(false);
    for (const char* name : {"QK_OK", "QK_LEFT", "QK_HELP"}) {
        b->SetKind(name);
        EXPECT_EQ(b->Kind(), "QK_CUSTOM");
        EXPECT_EQ(b->Caption(), "Eigen");
    }
    EXPECT_EQ(dsk::GetKindResource().Count(), 0);
}

TEST_F(QuorButton2, TheRegistryFreesTheResource)
{
    dsk::TQuorGlyphButton2* b = Button();
    // The first use reads the resource and registers its release with the finalization list.
    b->SetKind("QK_OK");
    const dsk::TQuorKindResource* first = &dsk::GetKindResource();
    ASSERT_TRUE(dsk::TFinalizationList::HasInstance());
    dsk::TFinalizationList::Finalize();
    EXPECT_FALSE(dsk::TFinalizationList::HasInstance());
    // Read again on the next use, and registered again.
    b->SetKind("QK_LEFT");
    EXPECT_EQ(b->Caption(), "Vorige");
    EXPECT_EQ(dsk::GetKindResource().Count(), 44);
    EXPECT_TRUE(dsk::TFinalizationList::Instance().IsRegistered(&dsk::FreeKindResource));
    (void)first;
}

TEST_F(QuorButton2, HelpOpensTheNearestContextOrClicks)
{
    dsk::TQuorGlyphButton2* b = Button();
    b->SetKind("QK_HELP");
    int clicks = 0;
    b->OnClick = [&](dsk::TObject*) { ++clicks; };
    form->Show();
    // Neither the button nor the form has a help context yet, so the help button behaves like an
    // ordinary one.
    dsk::SendClick(b);
    EXPECT_EQ(clicks, 1);
    // The button has no context of its own, so the search goes up to the form and the click
    // handler is not called.
    form->HelpContext = 12;
    dsk::SendClick(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(transcript.back(), "help 12");
    // Other kinds click whatever the help context.
    b->SetKind("QK_OK");
    dsk::SendClick(b);
    EXPECT_EQ(clicks, 2);
}

// Pixels of a 104 x 24 button in its states.
TEST_F(QuorButton2, FocusStylesPressedAndDisabledPixels)
{
    const std::uint32_t face = plat::ColorToRGB(plat::clBtnFace);
    const std::uint32_t shadow = plat::ColorToRGB(plat::clBtnShadow);
    const std::uint32_t highlight = plat::ColorToRGB(plat::clBtnHighlight);
    const std::uint32_t dark = plat::ColorToRGB(plat::cl3DDkShadow);
    auto* windows = new dsk::TQuorButton2(form);
    Place(windows, 8, 8, 104, 24);
    windows->SetCaption("Windows");
    // Only this button gets the Windows style; the other keeps the style it was built with, and
    // both share a form so that the focus can move between them.
    windows->SetFocusStyle(dsk::FS_WINDOWS);
    auto* quorvani = new dsk::TQuorButton2(form);
    Place(quorvani, 8, 40, 104, 24);
    quorvani->SetCaption("Eigen");
    form->Show();

    // Both idle pictures are taken before either SetFocus call, as the base for the comparisons
    // below.
    const plat::PixelBuffer winIdle = windows->PaintToBuffer();
    const plat::PixelBuffer quoIdle = quorvani->PaintToBuffer();
    windows->SetFocus();
    dsk::Application().ProcessMessages();
    // Stops the test here if the focus did not arrive, as the pixel checks would then say nothing
    // about the focused look.
    ASSERT_EQ(windows->DrawState(), dsk::b2Focused);
    const plat::PixelBuffer winFocused = windows->PaintToBuffer();
    // A dark outline around the raised frame, which moves in by one.
    for (auto [x, y] : {std::pair{0, 12}, {52, 0}, {103, 12}, {52, 23}})
        EXPECT_EQ(winFocused.ColorAt(x, y), dark) << x << "," << y;
    // The idle button lacks the dark edge, so the outline comes from the focus; the idle edge
    // colour is then found one column further in.
    EXPECT_NE(winIdle.ColorAt(0, 12), dark);
    EXPECT_EQ(winFocused.ColorAt(1, 12), winIdle.ColorAt(0, 12));

    quorvani->SetFocus();
    dsk::Application().ProcessMessages();
    ASSERT_EQ(quorvani->DrawState(), dsk::b2Focused);
    const plat::PixelBuffer quoFocused = quorvani->PaintToBuffer();
    // No outline; a brighter left inner edge and a doubled right shadow.
    EXPECT_EQ(quoFocused.ColorAt(0, 12), quoIdle.ColorAt(0, 12));
    EXPECT_NE(quoIdle.ColorAt(1, 12), highlight);
    EXPECT_EQ(quoFocused.ColorAt(1, 12), highlight);
    // Column 101 is plain face when idle and turns to shadow with the focus, which together with
    // column 102 makes the doubled shadow.
    EXPECT_EQ(quoIdle.ColorAt(101, 12), face);
    EXPECT_EQ(quoFocused.ColorAt(101, 12), shadow);
    EXPECT_EQ(quoFocused.ColorAt(102, 12), shadow);

    // Pressed: one shadow outline, the face inside, the caption one pixel down and right.
    auto captionBox = [&](const plat::PixelBuffer& b) {
        // Finds the leftmost and topmost black pixel, the caption's corner, in an area that leaves
        // out the frame. Without any black pixel both stay 1000, and the shift by one checked
        // below then fails instead of passing by accident.
        int left = 1000, top = 1000;
        for (int y = 3; y < 21; ++y)
            for (int x = 5; x < 99; ++x)
                if (b.ColorAt(x, y) == 0) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        return std::pair{left, top};
    };
    dsk::SendMouseDown(quorvani, 10, 10);
    ASSERT_EQ(quorvani->DrawState(), dsk::b2Pressed);
    // Painted while the button is still held; the release comes after it, so the press does not
    // carry over into the disabled part.
    const plat::PixelBuffer quoPressed = quorvani->PaintToBuffer();
    dsk::SendMouseUp(quorvani, 10, 10);
    EXPECT_EQ(quoPressed.ColorAt(0, 12), shadow);
    EXPECT_EQ(quoPressed.ColorAt(103, 12), shadow);
    EXPECT_EQ(quoPressed.ColorAt(1, 12), face);
    EXPECT_EQ(quoPressed.ColorAt(102, 12), face);
    const auto idleBox = captionBox(quoIdle), pressedBox = captionBox(quoPressed);
    EXPECT_EQ(pressedBox.first, idleBox.first + 1);
    EXPECT_EQ(pressedBox.second, idleBox.second + 1);

    // Disabled: the caption embossed (highlight below right of the shadow), no black.
    quorvani->SetEnabled(false);
    const plat::PixelBuffer quoDisabled = quorvani->PaintToBuffer();
    int shadows = 0, embossed = 0, black = 0;
    for (int y = 3; y < 21; ++y)
        for (int x = 5; x < 99; ++x) {
            black += quoDisabled.ColorAt(x, y) == 0;
            if (quoDisabled.ColorAt(x, y) == shadow) {
                ++shadows;
                // Each shadow pixel must have highlight one step down and right, or shadow where
                // the letter itself covers it: the one at (20, 10) looks at (21, 11). The furthest
                // look is at (99, 21), still inside the button.
                embossed +=
                    quoDisabled.ColorAt(x + 1, y + 1) == highlight || quoDisabled.ColorAt(x + 1, y + 1) == shadow;
            }
        }
    EXPECT_EQ(black, 0);
    // Makes sure a caption was drawn at all, since zero shadows would also equal zero embossed
    // ones.
    EXPECT_GT(shadows, 10);
    EXPECT_EQ(embossed, shadows);
}

TEST_F(QuorButton2, ADisabledGlyphButtonShowsTheGlyphsDisabledHalf)
{
    dsk::TQuorGlyphButton2* b = Button();
    b->SetKind("QK_OK");
    b->SetEnabled(false);
    const plat::PixelBuffer shown = b->PaintToBuffer();
    const dsk::TBitmap ok = Resource("QB_OK");
    // The disabled picture is the second half of the resource, from column 18 on, but is drawn at
    // the same place as the enabled one: resource pixel (18, 0) is expected at (6, 3).
    int same = 0, opaque = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            if (ok.Pixel(18 + x, y) != 0xFF00FF) {
                ++opaque;
                same += shown.ColorAt(6 + x, 3 + y) == ok.Pixel(18 + x, y);
            }
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(same, opaque);
}

} // namespace
