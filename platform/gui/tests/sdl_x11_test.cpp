// The SDL backend on a virtual X server without a window manager whose desktop is smaller
// than the 800x600 canvas: the window covers the desktop from the start and after the
// desktop mode is restored, a click of the X server's pointer reaches the control that
// the scaled canvas shows there, and moving the mouse to a canvas point puts the pointer
// where the screen shows that point.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plat/gui.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/xserver.hpp"

namespace {

namespace gui = plat::gui;

// The places of the shown windows, as "WxH+X+Y".
std::string windows_text(const testsupport::XServer& x)
{
    std::string out;
    for (const testsupport::ScreenRect& r : x.shown_windows())
        out += (out.empty() ? "" : " ") + std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
               std::to_string(r.x) + "+" + std::to_string(r.y);
    return out;
}

// Runs the application's messages until `done` holds (about 3 s at most).
bool run_until(const std::function<bool()>& done)
{
    for (int i = 0; i < 150; ++i) {
        gui::Application().ProcessMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(GuiSdlOnX, OnADesktopSmallerThanTheCanvasTheWindowCoversItAndTheMouseMapsToTheCanvas)
{
    testsupport::XServer x{640, 480};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv env;
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("DISPLAY", x.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    auto backend = gui::CreateSdlBackend("Velorne Racer");
    ASSERT_NE(backend, nullptr);
    auto& app = gui::Application();
    app.SetBackend(std::move(backend));
    auto* form = app.CreateForm<gui::TForm>();
    form->SetBounds(0, 0, 800, 600);
    auto* b = new gui::TButtonControl(form);
    b->SetParent(form);
    b->SetBounds(380, 280, 40, 40);
    int clicks = 0;
    b->OnClick = [&](dsk::TObject*) { ++clicks; };
    form->Show();

    const auto covers = [&] { return windows_text(x) == "640x480+0+0"; };
    EXPECT_TRUE(run_until(covers)) << windows_text(x);
    // A windowed program restores the desktop mode: the window still covers the desktop.
    app.GetBackend().Display().RestoreDesktopMode();
    EXPECT_TRUE(run_until(covers)) << windows_text(x);

    // The screen's middle shows the canvas's middle: the button there takes the click.
    ASSERT_TRUE(x.click(320, 300 * 480 / 600));
    EXPECT_TRUE(run_until([&] { return clicks == 1; })) << clicks;
    app.SetMousePos({600, 450});
    int px = 0, py = 0;
    EXPECT_TRUE(run_until([&] {
        SDL_GetGlobalMouseState(&px, &py);
        return px == 480 && py == 360;
    })) << px
        << "," << py;
    gui::FreeApplication();
}

} // namespace
