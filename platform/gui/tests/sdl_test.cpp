/*
 * Drives the real SDL backend without a display by pushing hand-made SDL events into its queue and
 * letting ProcessMessages carry them to the forms and controls. Each test creates the backend,
 * gives it to the one shared Application, shows a form and then alternates pushed events with
 * ProcessMessages. Handlers record what arrived in local variables, so FreeApplication runs before
 * those locals go out of scope.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "plat/clock.hpp"
#include "plat/gui.hpp"

namespace {

using namespace plat::gui;

// The real SDL backend under the offscreen driver: key events arrive with the Windows
// codes, both sides of a modifier as the generic code.
TEST(GuiSdl, KeysArriveWithWindowsCodes)
{
    // Must come before the backend is created: SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto backend = CreateSdlBackend("Velorne Racer");
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    auto& app = Application();
    app.SetBackend(std::move(backend));
    auto* form = app.CreateForm<TForm>();
    std::vector<int> keys;
    form->OnKeyDown = [&](dsk::TObject*, int& key, TShiftState) { keys.push_back(key); };
    form->Show();
    app.ProcessMessages();
    const SDL_Scancode codes[] = {SDL_SCANCODE_RCTRL, SDL_SCANCODE_LCTRL,    SDL_SCANCODE_RSHIFT,
                                  SDL_SCANCODE_RALT,  SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_A};
    for (SDL_Scancode sc : codes) {
        // Only the scancode is filled in and the keycode stays 0, so the expected codes have to
        // come from the scancode.
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.scancode = sc;
        ev.key.state = SDL_PRESSED;
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
    }
    app.ProcessMessages();
    EXPECT_EQ(keys, (std::vector<int>{17, 17, 16, 18, 13, 'A'}));

    // Mouse positions are logical 800x600 coordinates; a click reaches the control.
    auto* b = new TButtonControl(form);
    b->SetParent(form);
    b->SetBounds(380, 280, 40, 40);
    int clicks = 0;
    b->OnClick = [&](dsk::TObject*) { ++clicks; };
    // 400,300 is the middle of the button, which spans 380 to 420 across and 280 to 320 down.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = 400;
        ev.button.y = 300;
        SDL_PushEvent(&ev);
    }
    app.ProcessMessages();
    EXPECT_EQ(clicks, 1);
    FreeApplication();
}

// The mouse leaving the window leaves the control under it and ends its hint.
TEST(GuiSdl, TheMouseLeavingTheWindowLeavesTheControlAndEndsTheHint)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto backend = CreateSdlBackend("Velorne Racer");
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    plat::ManualClock clock;
    plat::set_clock(&clock);
    auto& app = Application();
    app.SetBackend(std::move(backend));
    auto* form = app.CreateForm<TForm>();
    auto* c = new TWinControl(form);
    c->SetParent(form);
    c->SetBounds(380, 280, 40, 40);
    c->Hint = "Here";
    c->SetShowHint(true);
    int left = 0;
    c->OnMouseLeave = [&](dsk::TObject*) { ++left; };
    form->Show();
    app.ProcessMessages();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 400;
    move.motion.y = 300;
    SDL_PushEvent(&move);
    app.ProcessMessages();
    // The move is handled first, so the pause counts from it; the manual clock then passes the
    // whole pause without real waiting.
    clock.advance_ms(app.HintPause);
    app.ProcessMessages();
    ASSERT_TRUE(app.HintWindow() && app.HintWindow()->Visible());
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&leave);
    app.ProcessMessages();
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(app.HintWindow()->Visible());
    EXPECT_EQ(app.HintControl(), nullptr);
    FreeApplication();
    // The clock is a local of this test, so the global pointer to it is cleared before it dies.
    plat::set_clock(nullptr);
}

} // namespace
