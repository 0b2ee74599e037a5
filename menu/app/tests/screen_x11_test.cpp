// The menu with its real screens on the SDL backend under a virtual X server: a grab of
// the window equals the screen canvas, and shows the main screen's picture and controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "menu/gamemenu.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

#include "menu_folder.hpp"
#include "targa_pixel.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = plat::gui;

TEST(MenuOnScreen, TheWindowShowsTheMainScreenAsTheCanvasHoldsIt)
{
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv env;
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("DISPLAY", x.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("MENU_RUN_SCRIPT", nullptr);

    testsupport::ScratchDir dir;
    // One player, past the first start: the main screen shows without a dialog.
    menutest::copy_menu_with_one_player(dir.path());

    bool same = false, sawMain = false;
    int rounds = 0, firstDifference = -1;
    testsupport::ScreenImage grabbed;
    menu::MenuRunOptions o;
    o.idle = [&](bool&) {
        auto& app = gui::Application();
        if (++rounds > 300) {
            app.Terminate();
            return;
        }
        sawMain = sawMain || (app.ActiveForm() && std::string(app.ActiveForm()->ClassName()) == "TFrmMainWindow");
        if (!sawMain)
            return;
        if (rounds % 50 == 0)
            app.InvalidateScreen({0, 0, 800, 600});
        app.PaintScreen();
        const std::vector<testsupport::ScreenRect> windows = x.shown_windows();
        if (windows.size() != 1)
            return;
        grabbed = x.grab(windows.front());
        if (grabbed.width != 800 || grabbed.height != 600)
            return;
        const plat::PixelView screen = app.Screen().View();
        for (int y = 0; y < 600; ++y)
            for (int xx = 0; xx < 800; ++xx) {
                const std::uint32_t c = screen.ColorAt(xx, y); // 0x00BBGGRR
                const std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                if (grabbed.at(xx, y) != rgb) {
                    firstDifference = y * 800 + xx;
                    return;
                }
            }
        same = true;
        app.Terminate();
    };
    EXPECT_EQ(menu::RunGameMenu((dir.path() / "menu").string(), {}, o), 0);
    EXPECT_TRUE(sawMain);
    EXPECT_TRUE(same) << "first difference at pixel " << firstDifference;
    if (grabbed.width == 800 && grabbed.height == 600) {
        // The picture "BgQR1" where no control is (0x00RRGGBB in the grab), and the
        // checked second radio button's dark blue dot.
        const std::uint32_t bg =
            menutest::picture_pixel(testsupport::product_dir() / "Menu" / "Bitmaps" / "BgQR1.tga", 790, 300);
        EXPECT_EQ(grabbed.at(790, 300), (bg & 0xFF) << 16 | (bg & 0xFF00) | (bg >> 16 & 0xFF));
        const std::uint32_t dot = grabbed.at(116, 278);
        EXPECT_LT(dot >> 16 & 0xFF, 40u) << std::hex << dot;
        EXPECT_LT(dot >> 8 & 0xFF, 70u) << std::hex << dot;
        EXPECT_GT(dot & 0xFF, 120u) << std::hex << dot;
    }
}

} // namespace
