// The SDL backend on a virtual X server without a window manager whose desktop is smaller
// than the 800x600 canvas: the window covers the desktop from the start and after the
// desktop mode is restored, a click of the X server's pointer reaches the control that
// the scaled canvas shows there, and moving the mouse to a canvas point puts the pointer
// where the screen shows that point. Scaled down, the canvas keeps its one-pixel strokes:
// every stroke and every letter of a caption still shows its ink on the screen.
#include <SDL.h>
#include <X11/cursorfont.h>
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

// The SDL backend on the server's display as the application's.
void use_sdl_backend_on(const testsupport::XServer& x, testsupport::ScopedEnv& env)
{
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("DISPLAY", x.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    auto backend = gui::CreateSdlBackend("Velorne Racer");
    ASSERT_NE(backend, nullptr);
    gui::Application().SetBackend(std::move(backend));
}

// A form of the canvas's size shown with a button in its middle (380,280 to 420,320)
// that counts its clicks.
void show_form_with_button(int& clicks)
{
    auto* form = gui::Application().CreateForm<gui::TForm>();
    form->SetBounds(0, 0, 800, 600);
    auto* b = new gui::TButtonControl(form);
    b->SetParent(form);
    b->SetBounds(380, 280, 40, 40);
    b->OnClick = [&clicks](dsk::TObject*) { ++clicks; };
    form->Show();
}

TEST(GuiSdlOnX, OnADesktopSmallerThanTheCanvasTheWindowCoversItAndTheMouseMapsToTheCanvas)
{
    testsupport::XServer x{640, 480};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv env;
    ASSERT_NO_FATAL_FAILURE(use_sdl_backend_on(x, env));
    auto& app = gui::Application();
    int clicks = 0;
    show_form_with_button(clicks);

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

// Under a window manager that focuses a window when it is clicked (openbox), the person's
// first click on a control of the program's window, while another window has the focus,
// both focuses the window and acts: the button takes one click.
TEST(GuiSdlOnX, UnderAWindowManagerTheClickThatFocusesTheWindowActsToo)
{
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::WindowManager wm(x);
    ASSERT_TRUE(wm.running()) << "openbox did not start";
    testsupport::ScopedEnv env;
    {
        // SDL waits for the window manager to map the window, without a limit.
        testsupport::ServerDeadline deadline(x, std::chrono::seconds(30), "the window manager to map the window");
        ASSERT_NO_FATAL_FAILURE(use_sdl_backend_on(x, env));
    }
    auto& app = gui::Application();
    app.SetTitle("Velorne Racer");
    int clicks = 0;
    show_form_with_button(clicks);
    testsupport::XServer::Placed placed;
    ASSERT_TRUE(run_until([&] {
        const auto shown = x.windows_titled("Velorne Racer");
        if (shown.empty())
            return false;
        placed = shown.front();
        return placed.frame.y < placed.window.y;
    })) << "the window was not framed: "
        << windows_text(x) << " window " << placed.window.x << "," << placed.window.y << " frame " << placed.frame.x
        << "," << placed.frame.y;

    // Another program's window, away from the button, takes the focus.
    SDL_Window* other = nullptr;
    {
        testsupport::ServerDeadline deadline(x, std::chrono::seconds(30),
                                             "the window manager to map another program's window");
        other = SDL_CreateWindow("Another program", 0, 0, 80, 60, SDL_WINDOW_SHOWN);
    }
    ASSERT_NE(other, nullptr);
    SDL_RaiseWindow(other);
    SDL_SetWindowInputFocus(other);
    ASSERT_TRUE(run_until([&] { return SDL_GetKeyboardFocus() == other; })) << "the other window took no focus";

    ASSERT_TRUE(x.click(placed.window.x + 400, placed.window.y + 300));
    run_until([&] { return clicks > 0; });
    EXPECT_EQ(clicks, 1) << "the click that focused the window did not reach the button";
    // SDL waits for each window to be unmapped as it goes.
    testsupport::ServerDeadline deadline(x, std::chrono::seconds(30), "the windows to be unmapped");
    SDL_DestroyWindow(other);
    gui::FreeApplication();
}

// The busy cursor is the X server's watch over the program's window, and the arrow the
// window showed comes back when it ends. The desktop's cursor theme may draw the watch
// turning: the window shows one of its frames at a time.
TEST(GuiSdlOnX, TheBusyCursorShowsOverTheWindowUntilItEnds)
{
    testsupport::XServer x{800, 600};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const std::vector<testsupport::CursorImage> watch = x.font_cursor(XC_watch);
    ASSERT_FALSE(watch.empty()) << "the server showed no cursor";
    const auto is_watch = [&](const testsupport::CursorImage& shown) {
        return std::find(watch.begin(), watch.end(), shown) != watch.end();
    };
    testsupport::ScopedEnv env;
    ASSERT_NO_FATAL_FAILURE(use_sdl_backend_on(x, env));
    auto& app = gui::Application();
    auto* form = app.CreateForm<gui::TForm>();
    form->SetBounds(0, 0, 800, 600);
    form->Show();
    ASSERT_TRUE(run_until([&] { return !x.shown_windows().empty(); }));
    ASSERT_TRUE(x.move(400, 300));
    testsupport::CursorImage arrow;
    ASSERT_TRUE(run_until([&] {
        arrow = x.cursor();
        return !arrow.pixels.empty() && !is_watch(arrow);
    }));
    app.GetBackend().SetBusyCursor(true);
    EXPECT_TRUE(run_until([&] { return is_watch(x.cursor()); }))
        << "no watch over the window (" << watch.size() << " frames of it seen)";
    app.GetBackend().SetBusyCursor(false);
    EXPECT_TRUE(run_until([&] { return x.cursor() == arrow; })) << "the arrow did not come back";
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

// The box's margins beside its text, the caption and margin above the text and the
// buttons' band below it.
constexpr int kMargin = 12, kTextTop = 20 + 12, kTextBelow = 12 + 24 + 12;

// Every message box lies wholly on the desktop, without a window manager, on a desktop
// smaller than the program's window and on one as large, its text's letters between its
// margins, and a person's click on its OK (the middle of its bottom) closes it. (Larger desktops: the layout's test.)
TEST(GuiSdlOnX, MessageBoxesLieWhollyOnTheDesktopWithTheirOkInReach)
{
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        testsupport::XServer x{width, height};
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        testsupport::ScopedEnv env;
        env.set("RUZI_HEADLESS", nullptr);
        ASSERT_NO_FATAL_FAILURE(use_sdl_backend_on(x, env));
        gui::InstallSdlMessageBox();
        ASSERT_FALSE(plat::headless());
        for (std::size_t m = 0; m < kMessages.size(); ++m) {
            SCOPED_TRACE(m);
            const std::string caption = "Menu message " + std::to_string(m);
            testsupport::ScreenRect box;
            testsupport::ScreenImage shot;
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
                shot = x.grab(box);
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
            // The box read on the screen: it shows its text, and the band of its right
            // margin is blank (a line wider than the box would run into it and off the box).
            ASSERT_EQ(shot.width, box.width);
            const auto ink = [&](int left, int right) {
                int n = 0;
                for (int y = kTextTop; y < box.height - kTextBelow; ++y)
                    for (int xx = left; xx < right; ++xx) {
                        const std::uint32_t p = shot.at(xx, y);
                        n += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96;
                    }
                return n;
            };
            EXPECT_GT(ink(kMargin, box.width - kMargin), 100) << "the box shows no text";
            EXPECT_EQ(ink(box.width - kMargin + 1, box.width - 1), 0) << "letters in the box's right margin";
        }
        plat::set_message_box_backend(nullptr);
        gui::FreeApplication();
    }
}

// A form whose timer shows the next frame of a four-colour animation every 100 ms.
class AnimatedForm : public gui::TForm {
public:
    static constexpr plat::TColor kFrames[] = {0x0000C0, 0x00C000, 0xC00000, 0xC0C000};
    explicit AnimatedForm(gui::TComponent* owner) : gui::TForm(owner)
    {
        auto* timer = new gui::TTimer(this);
        timer->SetInterval(100);
        timer->OnTimer = [this](dsk::TObject*) {
            ++m_frame;
            gui::Application().InvalidateScreen({0, 0, 800, 600});
        };
    }
    void PaintWindow(plat::Canvas& screen, const plat::PixRect&) override
    {
        screen.BrushClear = false;
        screen.BrushColor = kFrames[m_frame % std::size(kFrames)];
        screen.FillRect({0, 0, 800, 600});
    }

private:
    int m_frame = 0;
};

// While a message box shows, the program's timers go on and its window shows what they
// draw: beside the box, the animation behind it shows frame after frame on the screen.
TEST(GuiSdlOnX, WhileAMessageBoxShowsTheProgramsAnimationGoesOnBesideIt)
{
    testsupport::XServer x{800, 600};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv env;
    env.set("RUZI_HEADLESS", nullptr);
    ASSERT_NO_FATAL_FAILURE(use_sdl_backend_on(x, env));
    gui::InstallSdlMessageBox();
    auto& app = gui::Application();
    auto* form = app.CreateForm<AnimatedForm>();
    form->SetBounds(0, 0, 800, 600);
    form->Show();
    const auto corner = [&] {
        const testsupport::ScreenImage p = x.grab({10, 10, 1, 1});
        return p.pixels.empty() ? 0u : p.at(0, 0);
    };
    ASSERT_TRUE(run_until([&] { return corner() != 0; })) << "the window shows no frame";

    const std::string caption = "A box over the animation";
    std::vector<std::uint32_t> seen; // the corner's colours while the box showed
    std::atomic<bool> returned = false;
    bool boxShown = false;
    std::thread person([&] {
        for (int i = 0; i < 250 && !boxShown; ++i) {
            const auto titles = x.shown_window_titles();
            boxShown = std::find(titles.begin(), titles.end(), caption) != titles.end();
            if (!boxShown)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A second and a half of looking at the window beside the box.
        for (int i = 0; boxShown && i < 30; ++i) {
            if (const std::uint32_t c = corner(); std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        while (!returned) {
            x.key("Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    plat::message_box(caption, "The animation goes on behind this box.", plat::MB_OK);
    returned = true;
    person.join();
    ASSERT_TRUE(boxShown);
    EXPECT_GE(seen.size(), 3u) << "the window beside the box showed " << seen.size() << " frame(s)";
    plat::set_message_box_backend(nullptr);
    gui::FreeApplication();
}

// A white form with black one-pixel strokes (vertical and horizontal, 6 pixels apart, so
// they fall on every place of the 5-to-4 scale) and captions in a small font, each at five
// places one pixel apart (so each letter's strokes fall on every place too).
constexpr int kStrokes = 10;
constexpr int kStrokeLeft = 100, kStrokeTop = 100, kStrokeLength = 60;
const char* const kCaptions[] = {"download", "News, tips", "Quit"};
constexpr int kCaptionPlaces = 5;
plat::PixRect caption_box(int i, int place)
{
    const int top = 100 + 24 * (i * kCaptionPlaces + place);
    return {300 + place, top, 460 + place, top + 20};
}
void draw_strokes_and_captions(plat::Canvas& c)
{
    c.BrushClear = false;
    c.BrushColor = plat::clWhite;
    c.FillRect({0, 0, 800, 600});
    for (int k = 0; k < kStrokes; ++k) {
        c.BrushColor = plat::clBlack;
        c.FillRect({kStrokeLeft + 6 * k, kStrokeTop, kStrokeLeft + 6 * k + 1, kStrokeTop + kStrokeLength});
        c.FillRect({kStrokeLeft, 250 + 6 * k, kStrokeLeft + kStrokeLength, 250 + 6 * k + 1});
    }
    c.Font = plat::FontSpec{"MS Sans Serif", 11, 0, plat::fqNonAntialiased, plat::clBlack};
    c.BrushClear = true;
    for (int i = 0; i < static_cast<int>(std::size(kCaptions)); ++i)
        for (int place = 0; place < kCaptionPlaces; ++place) {
            plat::PixRect r = caption_box(i, place);
            c.DrawText(kCaptions[i], r, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
        }
}
class StrokeForm : public gui::TForm {
public:
    explicit StrokeForm(gui::TComponent* owner) : gui::TForm(owner) {}
    void PaintWindow(plat::Canvas& screen, const plat::PixRect&) override { draw_strokes_and_captions(screen); }
};

// The darkest grey (0..255) of the screen pixels that show canvas pixels of the rectangle
// (l, t, r, b exclusive) when the canvas is scaled by 4/5.
int darkest(const testsupport::ScreenImage& grab, int l, int t, int r, int b)
{
    int dark = 255;
    for (int y = t * 4 / 5; y <= (b * 4 - 1) / 5; ++y)
        for (int x = l * 4 / 5; x <= (r * 4 - 1) / 5; ++x) {
            const std::uint32_t c = grab.at(x, y);
            dark = std::min(dark, static_cast<int>(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3));
        }
    return dark;
}

TEST(GuiSdlOnX, OnADesktopSmallerThanTheCanvasEveryStrokeKeepsItsInk)
{
    testsupport::XServer x{640, 480};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv env;
    ASSERT_NO_FATAL_FAILURE(use_sdl_backend_on(x, env));
    auto& app = gui::Application();
    auto* form = app.CreateForm<StrokeForm>();
    form->SetBounds(0, 0, 800, 600);
    form->Show();
    // The canvas as drawn, to find the letters' strokes.
    plat::PixelBuffer canvas(800, 600);
    plat::Canvas drawn(canvas.View());
    draw_strokes_and_captions(drawn);

    testsupport::ScreenImage grab;
    ASSERT_TRUE(run_until([&] {
        grab = x.grab({0, 0, 640, 480});
        return grab.width == 640 && grab.at(639, 479) == 0xFFFFFF && darkest(grab, 0, 0, 800, 600) < 64;
    })) << "the form did not show";
    // A stroke keeps at least a third of its ink where it is scaled to (white is 255);
    // the nearest pixel drops one of every five, which then shows white.
    constexpr int kInked = 170;
    for (int k = 0; k < kStrokes; ++k) {
        const int at = kStrokeLeft + 6 * k;
        EXPECT_LE(darkest(grab, at, kStrokeTop + 10, at + 1, kStrokeTop + 50), kInked) << "vertical stroke at x " << at;
        EXPECT_LE(darkest(grab, kStrokeLeft + 10, 250 + 6 * k, kStrokeLeft + 50, 250 + 6 * k + 1), kInked)
            << "horizontal stroke at y " << 250 + 6 * k;
    }
    // Every column and every row of a caption's letters that holds ink along two pixels
    // or more still shows ink on the screen.
    const auto inked = [&](int x0, int y0) { return (canvas.ColorAt(x0, y0) & 0xFFFFFF) == 0; };
    for (int i = 0; i < static_cast<int>(std::size(kCaptions)); ++i)
        for (int place = 0; place < kCaptionPlaces; ++place) {
            SCOPED_TRACE(std::string(kCaptions[i]) + " moved by " + std::to_string(place));
            const plat::PixRect box = caption_box(i, place);
            int columns = 0;
            for (int cx = box.left; cx < box.right; ++cx)
                for (int cy = box.top; cy + 1 < box.bottom; ++cy)
                    if (inked(cx, cy) && inked(cx, cy + 1)) {
                        ++columns;
                        EXPECT_LE(darkest(grab, cx, box.top, cx + 1, box.bottom), kInked) << "letters' column " << cx;
                        break;
                    }
            for (int cy = box.top; cy < box.bottom; ++cy)
                for (int cx = box.left; cx + 1 < box.right; ++cx)
                    if (inked(cx, cy) && inked(cx + 1, cy)) {
                        EXPECT_LE(darkest(grab, box.left, cy, box.right, cy + 1), kInked) << "letters' row " << cy;
                        break;
                    }
            EXPECT_GE(columns, 4) << "the caption was not drawn";
        }
    gui::FreeApplication();
}

} // namespace
