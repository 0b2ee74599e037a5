// Under a virtual X server the rich edit on screen shows the same pixels as the
// demonstration program's offscreen picture of it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/richeditdemo.hpp"
#include "support/screenpicture.hpp"

namespace {

// Takes the reference picture from the program at RICHEDIT_DEMO first, then builds the same form
// in this process on a virtual X server and waits until the window matches it.
TEST(QuorRichEditOnScreen, TheTextOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = screen_test::OffscreenPicture(RICHEDIT_DEMO);
    ASSERT_GT(offscreen.Width, 0);

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The platform and display must be set before the first call to dsk::Application(), because Qt
    // picks its platform when the application is created.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    dsk::Application().SetTitle("Rapport");
    controls_test::RichEditDemo d = controls_test::BuildRichEditDemo(&dsk::Application());
    d.form->SetLeft(100);
    d.form->SetTop(50);
    d.form->Show();

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    const int difference = screen_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    // Both pictures are saved even when they are equal, but not if no window was ever captured.
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng("richedit_offscreen.png");
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng("richedit_on_screen.png");
    }
    dsk::FreeApplication();
}

} // namespace
