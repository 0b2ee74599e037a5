// The menu's start as a person meets it through the real zorer in a copy of the generated
// product folder on an X server with a window manager (openbox): while a box the menu shows
// as it loads is up (here the repair box of a player file past the size limit), the menu's
// window behind it lies wholly on the screen, measured on the window's frame; the player list
// (of the file's whole part) comes after it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "menu/dbfiles.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

#include "x11_launcher.hpp"

namespace {

namespace fs = std::filesystem;
using looptest::box_gone;
using looptest::text_of;
using looptest::wait_for;
using looptest::wait_for_box;

bool on_the_screen(const testsupport::ScreenRect& r, int w, int h)
{
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h;
}

// Where the framed 800x600 window does not fit (800x600 with a title bar) and where the
// desktop is smaller than the canvas, the window is borderless over the screen from its
// start; openbox, taking the frame away, left it 20 rows low, its bottom off the screen, for
// as long as the box was up.
TEST(MenuStartUp, WhileABoxShowsAsTheMenuLoadsItsWindowLiesOnTheScreen)
{
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{640, 480}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " with openbox");
        testsupport::XServer x{width, height};
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        testsupport::WindowManager wm(x);
        ASSERT_TRUE(wm.running()) << "openbox did not start";
        testsupport::ScratchDir dir;
        looptest::Launcher launcher(
            x, dir,
            "realtime\n"
            "form TFrmPlayerList\n"
            "texts players.txt\n"
            "quit\n",
            [](const fs::path& root) {
                // A player file past the size limit: a good file followed by 1.1 MB of zeros.
                std::vector<std::uint8_t> big = menu::EncodeDatabaseFile({});
                big.resize(big.size() + 1100 * 1024, 0);
                testsupport::write_bytes(root / "Menu" / "menu.VEL", big);
            },
            true);
        ASSERT_GT(launcher.pid, 0);

        const testsupport::ScreenRect box = wait_for_box(x, 90);
        ASSERT_GT(box.width, 0) << "no repair box came";
        // Measured a while after the box came (a window manager may still be acting).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto windows = x.windows_titled("Velorne Racer");
        ASSERT_FALSE(windows.empty()) << "the menu's window is not shown";
        const testsupport::XServer::Placed menu = windows.front();
        EXPECT_TRUE(on_the_screen(menu.frame, width, height) && on_the_screen(menu.window, width, height))
            << "behind the box the menu's window lies at " << text_of(menu.window) << " (its frame "
            << text_of(menu.frame) << ")";

        ASSERT_TRUE(x.click(box.x + box.width / 2, box.y + box.height - 24));
        ASSERT_TRUE(box_gone(x)) << "the repair box stayed";
        EXPECT_TRUE(wait_for(dir.path() / "players.txt", launcher.pid, 60)) << "the player list did not come";
        EXPECT_EQ(launcher.wait(), 0);
    }
}

} // namespace
