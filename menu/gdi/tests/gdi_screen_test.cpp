// Under a virtual X server the SDL backend shows the same form the headless screen holds:
// the window's pixels, read back from its renderer, equal the screen canvas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "menu/gdipanel.hpp"
#include "plat/clock.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace {

namespace gui = plat::gui;

// Sets environment variables for one test and puts the old values back.
class Env {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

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

TEST(GdiOnScreen, TheWindowShowsTheHeadlessScreen)
{
    testsupport::XServer x(800, 600);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Env env;
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("DISPLAY", x.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    {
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
        plat::PixelBuffer shown;
        bool same = false;
        for (int round = 0; round < 300 && !same; ++round) {
            gui::Application().ProcessMessages();
            if (round % 50 == 0)
                gui::Application().InvalidateScreen({0, 0, 800, 600});
            gui::Application().PaintScreen();
            same = gui::Application().GetBackend().ReadWindowPixels(shown) && same_colours(shown);
            if (!same)
                plat::sleep_ms(10);
        }
        EXPECT_TRUE(same);
        EXPECT_EQ(shown.Width(), 800);
        plat::SavePng(shown.View(), "gdi_window.png");
    }
    gui::FreeApplication();
}

} // namespace
