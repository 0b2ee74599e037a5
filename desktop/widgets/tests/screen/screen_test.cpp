// Under a virtual X server the test form on screen shows the same pixels as the test
// program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "plat/canvas.hpp"
#include "plat/clock.hpp"
#include "support/testform.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace {

// The test program's offscreen picture of the form, as 0x00RRGGBB pixels.
dsk::TGrab OffscreenPicture()
{
    testsupport::ScratchDir dir;
    testsupport::ChildOptions o;
    o.folder = dir.path();
    o.program = WIDGETS_TESTPROG;
    o.args = {"--grab", (dir.path() / "form.png").string()};
    o.set_env = {{"QT_QPA_PLATFORM", "offscreen"}};
    o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.stderr_file = dir.path() / "stderr.txt";
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    plat::PixelBuffer png;
    dsk::TGrab g;
    if (!plat::LoadPng((dir.path() / "form.png").string(), png))
        return g;
    g.Width = png.Width();
    g.Height = png.Height();
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x) {
            const std::uint32_t c = png.View().ColorAt(x, y); // 0x00BBGGRR
            g.Pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
        }
    return g;
}

int FirstDifference(const dsk::TGrab& a, const testsupport::ScreenImage& b)
{
    if (a.Width != b.width || a.Height != b.height)
        return -2;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (a.At(x, y) != (b.at(x, y) & 0xFFFFFF))
                return y * a.Width + x;
    return -1;
}

TEST(WidgetsOnScreen, TheFormOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = OffscreenPicture();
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
    int difference = -3;
    for (int round = 0; round < 300 && difference != -1; ++round) {
        dsk::Application().ProcessMessages();
        const std::vector<testsupport::ScreenRect> windows = x.shown_windows();
        if (!windows.empty()) {
            place = windows.back();
            shown = x.grab(place);
            difference = FirstDifference(offscreen, shown);
        }
        if (difference != -1)
            plat::sleep_ms(10); // Xvfb runs beside this process
    }
    EXPECT_EQ(difference, -1) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                              << "; first different pixel " << difference;
    EXPECT_EQ(place.x, 100);
    EXPECT_EQ(place.y, 50);
    // The form's own picture on this display is the same.
    EXPECT_EQ(FirstDifference(form->Grab(), shown), -1);
    if (difference != -1 && shown.width > 0) {
        dsk::TGrab g{shown.width, shown.height, shown.pixels};
        g.SavePng("on_screen.png");
        dsk::TGrab(offscreen).SavePng("offscreen.png");
    }
    dsk::FreeApplication();
}

} // namespace
