// Under a virtual X server the address-change form on screen shows the same pixels as the
// demonstration program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "addressdemo.hpp"
#include "support/screenpicture.hpp"
#include "testsupport/testsupport.hpp"

namespace {

TEST(AddressChangeOnScreen, TheFormOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = screen_test::OffscreenPicture(ADDRESS_DEMO);
    ASSERT_EQ(offscreen.Width, 560);

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    svc::TfrmAddressChange* form = screen_test::BuildAddressChange(PRODUCT_DIR);
    form->Show();

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    const int difference = screen_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    EXPECT_EQ(screen_test::FirstDifference(form->Grab(), shown), -1);
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng("address_change_offscreen.png");
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng("address_change_on_screen.png");
    }
    dsk::FreeApplication();
}

} // namespace
