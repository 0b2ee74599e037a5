// Under a virtual X server the glyph buttons' gallery on screen shows the same pixels as
// the gallery program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "plat/canvas.hpp"
#include "plat/clock.hpp"
#include "support/gallery.hpp"
#include "support/screenpicture.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace {

TEST(QuorButtonsOnScreen, TheGalleryOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = controls_test::OffscreenPicture(QUORBUTTONS_GALLERY);
    ASSERT_EQ(offscreen.Width, 360);
    ASSERT_EQ(offscreen.Height, 250);

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    dsk::Application().SetTitle("Knoppen");
    controls_test::Gallery g = controls_test::BuildGallery(&dsk::Application());
    g.form->SetLeft(100);
    g.form->SetTop(50);
    controls_test::PoseGallery(g);

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    const int difference = controls_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    EXPECT_EQ(controls_test::FirstDifference(g.form->Grab(), shown), -1);
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng("gallery_offscreen.png");
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng("gallery_on_screen.png");
    }
    dsk::FreeApplication();
}

} // namespace
