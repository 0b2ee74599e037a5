// Under a virtual X server the user dialog on screen shows the same pixels as the
// demonstration program's offscreen picture of it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/finalize.hpp"
#include "support/screenpicture.hpp"
#include "support/userdialog.hpp"

namespace {

// Compares two separate runs of one dialog: the demonstration program's picture and this process's
// window.
TEST(UserDialogOnScreen, TheDialogOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = screen_test::OffscreenPicture(OAC_DIALOG_DEMO);
    ASSERT_GT(offscreen.Width, 0);

    // Large enough for the whole dialog, which has a client area of 360 by 160 and is placed at
    // 100, 50.
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The platform and display must be set before the application starts.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    oac_test::StartServiceModel();
    dsk::Application().SetTitle("Dienst");
    fixture::TUser* user = oac_test::SampleUser();
    oac_test::UserDialog d = oac_test::BuildUserDialog(&dsk::Application(), user);
    d.form->SetLeft(100);
    d.form->SetTop(50);
    d.form->Show();

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    // Answers -1 when all pixels agree, else the first that differs.
    const int difference = screen_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    // Without a captured window there is nothing to save.
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng("user_dialog_offscreen.png");
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng("user_dialog_on_screen.png");
    }
    // Disconnecting comes first, so neither the controls nor the user meet a dead binding.
    dsk::OAC_DisconnectControls(d.form);
    dsk::FreeApplication();
    dsk::TObject::Free(user);
    dsk::TFinalizationList::Finalize();
}

} // namespace
