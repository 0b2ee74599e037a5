// Under a virtual X server the test form on screen shows the same pixels as the test
// program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/screenpicture.hpp"
#include "support/testform.hpp"
#include "testsupport/xserver.hpp"

namespace {

TEST(WidgetsOnScreen, TheFormOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = screen_test::OffscreenPicture(WIDGETS_TESTPROG);
    ASSERT_EQ(offscreen.Width, 420);
    ASSERT_EQ(offscreen.Height, 300);
    EXPECT_EQ(offscreen.At(318, 182), 0xC00000u); // the swatch's first band
    EXPECT_EQ(offscreen.At(2, 2), 0xC0C0C0u);     // the form's button face

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    dsk::Application().SetTitle("Testprogramma");
    auto* form = new widgets_test::TestForm(&dsk::Application());
    form->SetBounds(100, 50, 420, 300);
    form->Show();
    form->OK->SetFocus();

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    const int difference = screen_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    EXPECT_EQ(place.x, 100);
    EXPECT_EQ(place.y, 50);
    // The form's own picture on this display is the same.
    EXPECT_EQ(screen_test::FirstDifference(form->Grab(), shown), -1);
    if (difference != -1 && shown.width > 0) {
        dsk::TGrab g{shown.width, shown.height, shown.pixels};
        g.SavePng("on_screen.png");
        dsk::TGrab(offscreen).SavePng("offscreen.png");
    }
    dsk::FreeApplication();
}

} // namespace
