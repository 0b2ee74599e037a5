/*
 * Takes a reference picture from a child program and compares it with what a virtual X server
 * shows. OffscreenPicture converts the child's PNG to the pixel layout FirstDifference expects,
 * and WaitUntilShown repeats that comparison while it keeps the application's messages flowing.
 */
#include "support/screenpicture.hpp"

#include <gtest/gtest.h>

#include "plat/canvas.hpp"
#include "plat/clock.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace controls_test {

dsk::TGrab OffscreenPicture(const char* program)
{
    testsupport::ScratchDir dir;
    testsupport::ChildOptions o;
    o.folder = dir.path();
    o.program = program;
    o.args = {"--grab", (dir.path() / "form.png").string()};
    o.set_env = {{"QT_QPA_PLATFORM", "offscreen"}};
    // Without these the child has no display server to reach and draws offscreen only.
    o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.stderr_file = dir.path() / "stderr.txt";
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    plat::PixelBuffer png;
    dsk::TGrab g;
    // An unreadable picture gives back a grab without pixels; the exit code check above does not
    // stop the function.
    if (!plat::LoadPng((dir.path() / "form.png").string(), png))
        return g;
    g.Width = png.Width();
    g.Height = png.Height();
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x) {
            const std::uint32_t c = png.View().ColorAt(x, y); // 0x00BBGGRR
            // Swaps red and blue: a pure red of 0x000000C8 becomes 0x00C80000.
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

int WaitUntilShown(testsupport::XServer& x, const dsk::TGrab& picture, testsupport::ScreenRect& place,
                   testsupport::ScreenImage& shown)
{
    // Stays -3 when no window ever appeared, which tells that case from a wrong size (-2) or a
    // wrong pixel.
    int difference = -3;
    // Up to 300 rounds with a 10 ms sleep each, so at least 3 seconds before it gives up.
    for (int round = 0; round < 300 && difference != -1; ++round) {
        dsk::Application().ProcessMessages();
        const std::vector<testsupport::ScreenRect> windows = x.shown_windows();
        if (!windows.empty()) {
            place = windows.back();
            shown = x.grab(place);
            difference = FirstDifference(picture, shown);
        }
        if (difference != -1)
            plat::sleep_ms(10); // Xvfb runs beside this process
    }
    return difference;
}

} // namespace controls_test
