// The SDL backend on a virtual X server without a window manager whose desktop is smaller
// than the 800x600 canvas: the window covers the desktop from the start and after the
// desktop mode is restored, a click of the X server's pointer reaches the control that
// the scaled canvas shows there, and moving the mouse to a canvas point puts the pointer
// where the screen shows that point.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plat/gui.hpp"
#include "plat/msgbox.hpp"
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

// The messages the menu shows, as long as they come: the help without a browser (a long
// path), a repair of one part, of six parts and a setting, a score repair.
const std::string kFolder = "/home/a-person-with-a-long-name/Games/Velorne Racer/Menu";
const std::vector<std::string> kMessages = {
    "No program could open the help file \"" + kFolder +
        "/Help/MENU.HTM\". Open it with a web browser to read the help.",
    "The saved data of player \"Sample\" was damaged:\n- the adventure starts again\nThe file as it was is kept "
    "as:\n" +
        kFolder + "/menu.VEL.damaged",
    "The saved data of player \"Sample\" was damaged:\n- the championship of the standard cars starts again\n- the "
    "championship of the ATVs starts again\n- the adventure starts again\n- the quick-race settings are back to "
    "their first values\n- the game chosen is the quick race again\n- the steering wheel buttons are back to their "
    "first settings\nThe saved settings of this computer were damaged:\n- the resolution is 640 x 480 again\nThe "
    "file as it was is kept as:\n" +
        kFolder + "/menu.VEL.damaged",
    "The saved high scores were damaged:\n- one entry of the sports cars' championship table starts again\n- the "
    "lap records of the Middle European tracks start again\nThe file as it was is kept as:\n" +
        kFolder + "/menu.HS.damaged",
};

// Every message box lies wholly on the desktop, without a window manager, on a desktop
// smaller than the program's window and on one as large, and a person's click on its OK
// (the middle of its bottom) closes it. (Larger desktops: the layout's test.)
TEST(GuiSdlOnX, MessageBoxesLieWhollyOnTheDesktopWithTheirOkInReach)
{
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        testsupport::XServer x{width, height};
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        testsupport::ScopedEnv env;
        env.set("SDL_VIDEODRIVER", "x11");
        env.set("DISPLAY", x.display().c_str());
        env.set("WAYLAND_DISPLAY", nullptr);
        env.set("RUZI_HEADLESS", nullptr);
        auto backend = gui::CreateSdlBackend("Velorne Racer");
        ASSERT_NE(backend, nullptr);
        auto& app = gui::Application();
        app.SetBackend(std::move(backend));
        gui::InstallSdlMessageBox();
        ASSERT_FALSE(plat::headless());
        for (std::size_t m = 0; m < kMessages.size(); ++m) {
            SCOPED_TRACE(m);
            const std::string caption = "Menu message " + std::to_string(m);
            testsupport::ScreenRect box;
            bool shown = false, closedByClick = false;
            std::atomic<bool> returned = false;
            // A person waits for the box, then clicks its OK; a box that stays is closed
            // as a window manager would, so the test goes on.
            std::thread person([&] {
                const auto find = [&] {
                    const auto titles = x.shown_window_titles();
                    const auto rects = x.shown_windows();
                    for (std::size_t i = 0; i < titles.size() && i < rects.size(); ++i)
                        if (titles[i] == caption) {
                            box = rects[i];
                            return true;
                        }
                    return false;
                };
                for (int i = 0; i < 250 && !shown; ++i) {
                    shown = find();
                    if (!shown)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (!shown) {
                    // Whatever window it is, Return ends a box the person cannot find.
                    while (!returned) {
                        x.key("Return");
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    }
                    return;
                }
                // The person clicks once the box shows itself (its corner no longer the
                // black of a new window), and again when a click came too early.
                for (int i = 0; i < 40; ++i) {
                    const testsupport::ScreenImage corner = x.grab({box.x + 4, box.y + 4, 1, 1});
                    if (corner.pixels.empty() || corner.at(0, 0) != 0)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                for (int attempt = 0; attempt < 5 && !closedByClick; ++attempt) {
                    if (attempt > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    x.click(box.x + box.width / 2, box.y + box.height - 24);
                    for (int i = 0; i < 20 && !closedByClick; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        const auto titles = x.shown_window_titles();
                        closedByClick = std::find(titles.begin(), titles.end(), caption) == titles.end();
                    }
                }
                if (closedByClick)
                    return;
                while (!returned) {
                    x.close_window(caption);
                    x.key("Return");
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            });
            const int result = plat::message_box(caption, kMessages[m], plat::MB_OK | plat::MB_ICONWARNING);
            returned = true;
            person.join();
            ASSERT_TRUE(shown);
            EXPECT_GE(box.x, 0) << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
            EXPECT_GE(box.y, 0) << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
            EXPECT_LE(box.x + box.width, width) << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
            EXPECT_LE(box.y + box.height, height) << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
            EXPECT_TRUE(closedByClick);
            EXPECT_EQ(result, plat::IDOK);
        }
        plat::set_message_box_backend(nullptr);
        gui::FreeApplication();
    }
}

} // namespace
