// Under a virtual X server the problem solver's report page shows the same pixels as the
// demonstration program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/screenpicture.hpp"
#include "support/storedreport.hpp"
#include "testsupport/testsupport.hpp"

namespace {

TEST(ProblemSolverOnScreen, TheReportPageOnScreenEqualsItsOffscreenPicture)
{
    // Taken before the scratch folder is made, since that folder becomes the current one and the
    // pictures should outlive it.
    const std::filesystem::path runFolder = std::filesystem::current_path();
    const dsk::TGrab offscreen = screen_test::OffscreenPicture(STOREDREPORT_DEMO);
    ASSERT_GT(offscreen.Width, 400);

    // Declared before the server, so it is destroyed after it.
    testsupport::ScratchDir dir;
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // Qt reads the platform and display when its application is created, so these are set before
    // the form is built in this process, and after the demonstration program has made its
    // offscreen picture.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    svc::TfrmProblemSolver* form = ui_test::ShowStoredReport(dir.path() / "product");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->pageProblemSolver->ActivePage(), form->TabHelpdeskReport);

    testsupport::ScreenRect place;
    testsupport::ScreenImage shown;
    // A result of -1 means no pixel differs; any other value is the first different pixel.
    const int difference = screen_test::WaitUntilShown(x, offscreen, place, shown);
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    EXPECT_EQ(screen_test::FirstDifference(form->Grab(), shown), -1);
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng((runFolder / "storedreport_offscreen.png").string());
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng(
            (runFolder / "storedreport_on_screen.png").string());
    }
    // The application goes while the X server still runs, as x is only destroyed when the test's
    // scope ends.
    dsk::FreeApplication();
}

} // namespace
