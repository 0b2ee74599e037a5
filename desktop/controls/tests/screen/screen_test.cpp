// Under a virtual X server the glyph buttons' gallery on screen shows the same pixels as
// the gallery program's offscreen picture of it, and as the form's own picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "plat/canvas.hpp"
#include "plat/clock.hpp"
#include "support/gallery.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace {

// The gallery program's offscreen picture of the form, as 0x00RRGGBB pixels.
dsk::TGrab OffscreenPicture()
{
    testsupport::ScratchDir dir;
    testsupport::ChildOptions o;
    o.folder = dir.path();
    o.program = QUORBUTTONS_GALLERY;
    o.args = {"--grab", (dir.path() / "form.png").string()};
    o.set_env = {{"QT_QPA_PLATFORM", "offscreen"}};
    // Removes the display variables so the child cannot pick up a real screen.
    o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.stderr_file = dir.path() / "stderr.txt";
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    plat::PixelBuffer png;
    dsk::TGrab g;
    // An unreadable picture gives an empty grab of width 0, which the size assertions in the test
    // then stop on.
    if (!plat::LoadPng((dir.path() / "form.png").string(), png))
        return g;
    g.Width = png.Width();
    g.Height = png.Height();
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x) {
            const std::uint32_t c = png.View().ColorAt(x, y); // 0x00BBGGRR
            // Swaps red and blue, so 0x00112233 becomes 0x00332211, the order the screen image is
            // compared in.
            g.Pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
        }
    return g;
}

// Returns -1 for equal pictures, -2 for different sizes, else the row-major index of the first
// differing pixel: in a 360 wide picture, x 5 and y 2 give 725. The screen's top byte is masked
// off, as it holds no colour.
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

TEST(QuorButtonsOnScreen, TheGalleryOnScreenEqualsItsOffscreenPicture)
{
    const dsk::TGrab offscreen = OffscreenPicture();
    ASSERT_EQ(offscreen.Width, 360);
    ASSERT_EQ(offscreen.Height, 250);

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // Set before the first dsk::Application() call, because Qt chooses its platform when the
    // application is created.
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
    // Stays -3 if no window ever appears, which sets that failure apart from a wrong size or a
    // wrong pixel.
    int difference = -3;
    // A window may be captured half drawn, so a mismatch is retried. The sleeps alone allow about
    // 3 seconds, 300 rounds of 10 ms.
    for (int round = 0; round < 300 && difference != -1; ++round) {
        // No event loop runs here, so the form is only shown and painted while messages are
        // processed in this loop.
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
    // Compares the form's own picture with the last capture, which ties all three pictures
    // together.
    EXPECT_EQ(FirstDifference(g.form->Grab(), shown), -1);
    if (shown.width > 0) {
        dsk::TGrab(offscreen).SavePng("gallery_offscreen.png");
        dsk::TGrab{shown.width, shown.height, shown.pixels}.SavePng("gallery_on_screen.png");
    }
    dsk::FreeApplication();
}

} // namespace
