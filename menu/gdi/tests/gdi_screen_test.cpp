// Under a virtual X server the SDL backend shows the same form the headless screen holds:
// a grab of the X server's screen at the window's place, and the window's pixels read
// back from its renderer, equal the screen canvas.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "menu/gdipanel.hpp"
#include "plat/clock.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace {

namespace gui = plat::gui;

class Plate : public menu::TGDIControl {
public:
    using TGDIControl::TGDIControl;
    bool IsTransparent() const override { return true; }

protected:
    void Paint() override
    {
        plat::Canvas c = ImageCanvas();
        c.BrushColor = 0x2050A0;
        c.FillRect({4, 4, Width() - 4, Height() - 4});
        c.Font = {"Arial", 18, plat::fsBold, plat::fqAntialiased, plat::clWhite};
        plat::PixRect r{0, 0, Width(), Height()};
        DrawAntiAliasedText(c, "Velorne", plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE, r);
    }
};

// Every pixel's colour (alpha aside) equals the screen canvas's.
bool same_colours(plat::PixelBuffer& shown)
{
    plat::PixelBuffer& screen = gui::Application().Screen();
    if (shown.Width() != screen.Width() || shown.Height() != screen.Height())
        return false;
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x)
            if (shown.View().ColorAt(x, y) != screen.View().ColorAt(x, y))
                return false;
    return true;
}

// The test form: a panel and a translucent plate with anti-aliased text over it, on an
// SDL window of a virtual X server larger than the window.
class GdiOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        env.set("SDL_VIDEODRIVER", "x11");
        env.set("DISPLAY", x.display().c_str());
        env.set("WAYLAND_DISPLAY", nullptr);
        auto backend = gui::CreateSdlBackend("GDI form");
        ASSERT_NE(backend, nullptr);
        gui::Application().SetBackend(std::move(backend));
        auto* form = gui::Application().CreateForm<menu::TGDIForm>();
        form->SetBounds(0, 0, 800, 600);
        auto* panel = new menu::TGDIPanel(form);
        panel->SetParent(form);
        panel->SetBounds(100, 100, 300, 120);
        panel->SetCaption("Panel");
        auto* plate = new Plate(form);
        plate->SetParent(form);
        plate->SetBounds(250, 150, 200, 80);
        plate->SetZValue(2);
        form->Show();
    }
    void TearDown() override { gui::FreeApplication(); }

    // Runs the application until `shows` holds (at most about 3 s), painting the whole
    // screen again now and then for a window that was mapped after the first paint.
    bool run_until(const std::function<bool()>& shows)
    {
        for (int round = 0; round < 300; ++round) {
            gui::Application().ProcessMessages();
            if (round % 50 == 0)
                gui::Application().InvalidateScreen({0, 0, 800, 600});
            gui::Application().PaintScreen();
            if (shows())
                return true;
            plat::sleep_ms(10);
        }
        return false;
    }

    testsupport::XServer x{1024, 768};
    testsupport::ScopedEnv env;
};

// What the X server shows at the window's place equals the screen canvas, pixel for
// pixel (alpha aside).
TEST_F(GdiOnScreen, AScreenGrabOfTheWindowEqualsTheHeadlessScreen)
{
    plat::PixelBuffer& screen = gui::Application().Screen();
    ASSERT_EQ(screen.Width(), 800);
    ASSERT_EQ(screen.Height(), 600);
    testsupport::ScreenRect place;
    testsupport::ScreenImage grabbed;
    int first_difference = -1;
    const bool same = run_until([&] {
        const std::vector<testsupport::ScreenRect> windows = x.shown_windows();
        if (windows.size() != 1)
            return false;
        place = windows.front();
        grabbed = x.grab(place);
        if (grabbed.width != 800 || grabbed.height != 600)
            return false;
        for (int y = 0; y < 600; ++y)
            for (int xx = 0; xx < 800; ++xx) {
                const std::uint32_t c = screen.View().ColorAt(xx, y); // 0x00BBGGRR
                const std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                if (grabbed.at(xx, y) != rgb) {
                    first_difference = y * 800 + xx;
                    return false;
                }
            }
        return true;
    });
    EXPECT_TRUE(same) << "window at " << place.x << "," << place.y << " " << place.width << "x" << place.height
                      << "; first difference at pixel " << first_difference;
    // Nothing else places the window: it stands centred on the 1024x768 screen, so the
    // grab is not the screen's corner.
    EXPECT_EQ(place.x, 112);
    EXPECT_EQ(place.y, 84);
    if (grabbed.width == 800 && grabbed.height == 600) {
        plat::PixelBuffer png(800, 600, 4);
        for (int y = 0; y < 600; ++y)
            for (int xx = 0; xx < 800; ++xx) {
                std::uint8_t* p = png.View().At(xx, y);
                const std::uint32_t rgb = grabbed.at(xx, y);
                p[0] = static_cast<std::uint8_t>(rgb);
                p[1] = static_cast<std::uint8_t>(rgb >> 8);
                p[2] = static_cast<std::uint8_t>(rgb >> 16);
                p[3] = 255;
            }
        plat::SavePng(png.View(), "gdi_screen_grab.png");
    }
}

// The renderer's own read-back of the window agrees with the canvas too.
TEST_F(GdiOnScreen, TheWindowsReadBackEqualsTheHeadlessScreen)
{
    plat::PixelBuffer shown;
    const bool same =
        run_until([&] { return gui::Application().GetBackend().ReadWindowPixels(shown) && same_colours(shown); });
    EXPECT_TRUE(same);
    EXPECT_EQ(shown.Width(), 800);
    plat::SavePng(shown.View(), "gdi_window.png");
}

} // namespace
