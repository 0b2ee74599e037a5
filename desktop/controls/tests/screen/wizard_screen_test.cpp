// Under a virtual X server the wizard on screen shows the same pixels as the demonstration
// program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/screenpicture.hpp"
#include "support/wizarddemo.hpp"

namespace {

TEST(QuorWizardOnScreen, TheWizardOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = controls_test::OffscreenPicture(WIZARD_DEMO);
    ASSERT_EQ(offscreen.Width, 432);

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    dsk::Application().SetTitle("Wizard");
    controls_test::WizardDemo w = controls_test::BuildWizard(&dsk::Application());
    w.form->SetLeft(100);
    w.form->SetTop(50);
    w.form->Show();
    w.form->NextClick();

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    const int difference = controls_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    EXPECT_EQ(controls_test::FirstDifference(w.form->Grab(), shown), -1);
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng("wizard_offscreen.png");
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng("wizard_on_screen.png");
    }
    dsk::FreeApplication();
}

} // namespace
