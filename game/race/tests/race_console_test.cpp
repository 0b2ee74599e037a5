// The race console over the input library and its fake keyboard: typing, the editing
// keys and the commands on the console variables.
#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_console.hpp"
#include "game/race/race_setup.hpp"
#include "input/directinput_device.hpp"
#include "input/input_manager.hpp"
#include "plat/input_fake.hpp"

namespace {

namespace fake = plat::fake_input;

// DirectInput scan codes, the numbers fake::set_key takes. The arrows lie above 0x7F because
// extended keys have 0x80 added, so Up is 0x48 + 0x80 = 0xC8.
constexpr int kEsc = 0x01, kBack = 0x0E, kTab = 0x0F, kReturn = 0x1C, kTilde = 0x29, kUp = 0xC8, kDown = 0xD0;

float g_float = 0.0f;
int g_calls = 0;
// Registered as an RFunc variable; g_calls is how the test tells a call from a command that was
// refused.
void count_call()
{
    ++g_calls;
}

class Console : public gametest::GameFolder {
protected:
    // The fake backend and its one keyboard are in place before m->Init, so the manager starts on
    // them and not on real devices. Tweak mode is on because the tilde opens nothing without it.
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
        fake::add_device(plat::InputKind::Keyboard, {"kb", 0, 106, false, false});
        m = CInputManager::Instance();
        m->Init(nullptr, nullptr);
        g_RaceInfo.tweak_mode = 1;
        g_RaceOptions.invulnerable = 0;
        init_race_console();
    }
    // The commands write to the global g_RaceOptions, so it goes back to its defaults here, as
    // does the SDL backend, or later tests would inherit them.
    void TearDown() override
    {
        delete_race_console();
        m->Exit();
        fake::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
        g_RaceOptions = RaceOptionFlags();
    }
    void Frame()
    {
        // The input is read first; in the other order the console would work on the key states of
        // the frame before.
        m->Update();
        race_console_frame();
    }
    // Down for one frame, up the next.
    void Tap(int code)
    {
        // Both frames are needed: the tilde acts on its release, and a key that stayed down would
        // not type a second time.
        fake::set_key(0, code, true);
        Frame();
        fake::set_key(0, code, false);
        Frame();
    }
    // Looks each character up backwards in g_KeyboardMap, where the first row holding it gives the
    // scan code. A character without a row fails the assertion, which leaves this helper but not
    // the test that called it.
    void Type(const std::string& text)
    {
        for (char c : text) {
            int code = -1;
            for (const KeyboardMapEntry& row : g_KeyboardMap)
                if (row.character == c && code < 0)
                    code = row.scanCode;
            ASSERT_GE(code, 0) << c;
            Tap(code);
        }
    }
    void Command(const std::string& text)
    {
        Type(text);
        Tap(kReturn);
    }
    static CRaceConsole& console() { return get_race_console(); }
    // back() on an empty vector is undefined, so an empty history reads as an empty string.
    static std::string last() { return console().GetHistory().empty() ? "" : console().GetHistory().back(); }

    CInputManager* m = nullptr;
};

} // namespace

TEST_F(Console, TheTildeReleaseOpensOnlyInTweakModeAndTheNextOneCloses)
{
    g_RaceInfo.tweak_mode = 0;
    Tap(kTilde);
    EXPECT_FALSE(console().IsActive());
    // The keys go to a closed console, so neither the variable nor the history may change.
    Command("inv 1");
    EXPECT_EQ(g_RaceOptions.invulnerable, 0);
    EXPECT_TRUE(console().GetHistory().empty());

    g_RaceInfo.tweak_mode = 1;
    // Press and release are written out instead of using Tap, to look at the console between them.
    fake::set_key(0, kTilde, true);
    Frame();
    EXPECT_FALSE(console().IsActive()); // opens on the release
    fake::set_key(0, kTilde, false);
    Frame();
    EXPECT_TRUE(console().IsActive()); // and that release does not close it again
    Frame();
    EXPECT_TRUE(console().IsActive());
    Type("in");
    EXPECT_EQ(console().GetInputLine(), "in");
    // Closing with the tilde throws the half-typed "in" away; Esc below does the same with "x".
    Tap(kTilde);
    EXPECT_FALSE(console().IsActive());
    EXPECT_EQ(console().GetInputLine(), "");
    Tap(kTilde);
    Type("x");
    Tap(kEsc);
    EXPECT_FALSE(console().IsActive());
    EXPECT_EQ(console().GetInputLine(), "");
}

TEST_F(Console, CommandsReadAndSetVariablesByTheStartOfTheirName)
{
    // The rows run in order on one console, so invulnerable is the value left after the row: the
    // failing lines still expect the -2 stored by "invu -2.75". A typed name matches when it is a
    // beginning of the variable's name, which is why "invulnerablex" finds nothing.
    struct Case {
        const char* line;
        const char* history;
        int invulnerable;
    };
    const Case cases[] = {
        {"inv 1", " -> inv set to 1.000000", 1},
        {"inv", "inv  1.000000", 1},
        {"invulnerable 0", " -> invulnerable set to 0.000000", 0},
        {"inv", "inv  0.000000", 0},
        {"invu -2.75", " -> invu set to -2.750000", -2}, // stored truncated
        {"xyz 1", "Unknown RVar!", -2},
        {"xyz", "Unknown command 'xyz'!", -2},
        {"invulnerablex 1", "Unknown RVar!", -2},
    };
    Tap(kTilde);
    for (const Case& c : cases) {
        Command(c.line);
        EXPECT_EQ(last(), c.history) << c.line;
        EXPECT_EQ(g_RaceOptions.invulnerable, c.invulnerable) << c.line;
        EXPECT_EQ(console().GetInputLine(), "") << c.line;
        // After a command the cursor stands on the newest line, for example 0 when the history
        // holds one.
        EXPECT_EQ(console().GetHistoryCursor(), static_cast<int>(console().GetHistory().size()) - 1);
    }
}

TEST_F(Console, TheOtherKindsAndAnUnknownKind)
{
    EXPECT_FALSE(console().RegisterVariable("RDouble", "d", &g_float));
    EXPECT_FALSE(console().RegisterVariable("rint", "d", &g_float)); // kind names compare exactly
    ASSERT_TRUE(console().RegisterVariable("RFloat", "fl", &g_float));
    // A function pointer does not convert to void* by itself, hence the cast into the address
    // parameter that the variables use too.
    ASSERT_TRUE(console().RegisterVariable("RFunc", "fu", reinterpret_cast<void*>(&count_call)));
    g_float = 0.0f;
    g_calls = 0;
    Tap(kTilde);
    Command("fl 2.5");
    EXPECT_EQ(g_float, 2.5f);
    // A value after the name of a function does not run it; the bare name below does.
    Command("fu 3");
    EXPECT_EQ(g_calls, 0);
    Command("fu");
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(last(), "fu  0.000000");
}

TEST_F(Console, EditingKeys)
{
    Tap(kTilde);
    Tap(kTab); // an empty line completes to the first variable
    EXPECT_EQ(console().GetInputLine(), "Invulnerable");
    Tap(kBack);
    Tap(kBack);
    EXPECT_EQ(console().GetInputLine(), "Invulnerab");
    // Ten letters are left, so the last two Backs fall on an empty line and must do no harm.
    for (int i = 0; i < 12; ++i)
        Tap(kBack);
    EXPECT_EQ(console().GetInputLine(), "");
    // Up and Down without a history leave the line alone.
    Type("ab");
    Tap(kUp);
    Tap(kDown);
    EXPECT_EQ(console().GetInputLine(), "ab");
    Tap(kBack);
    Tap(kBack);
    // Keys held over frames type once; Return, Tab and Back type nothing.
    fake::set_key(0, 0x17 /*i*/, true);
    Frame();
    Frame();
    Frame();
    fake::set_key(0, 0x17, false);
    Frame();
    EXPECT_EQ(console().GetInputLine(), "i");
    // The "i" typed above is still in the line, so this runs "inv 1".
    Command("nv 1");
    // Two commands leave two history lines with the cursor on index 1. Up moves before it copies,
    // so the first Up shows index 0, and at either end the cursor stays put.
    Command("xyz");
    Tap(kUp); // back one line from the newest
    EXPECT_EQ(console().GetInputLine(), " -> inv set to 1.000000");
    Tap(kUp); // stays on the oldest
    EXPECT_EQ(console().GetInputLine(), " -> inv set to 1.000000");
    Tap(kDown);
    EXPECT_EQ(console().GetInputLine(), "Unknown command 'xyz'!");
    Tap(kDown);
    EXPECT_EQ(console().GetInputLine(), "Unknown command 'xyz'!");
}

TEST_F(Console, ALongLineStopsAtItsCapAndStillRuns)
{
    Tap(kTilde);
    Type(std::string(10000, 'q'));
    EXPECT_EQ(console().GetInputLine(), std::string(CConsole::kMaxLine, 'q'));
    // The line is already full, so the blank and the 1 are dropped as well. Without a blank the
    // line counts as a bare command, hence "Unknown command" and not "Unknown RVar!".
    Type(" 1");
    Tap(kReturn);
    EXPECT_EQ(last(), "Unknown command '" + std::string(CConsole::kMaxLine, 'q') + "'!");
}

TEST_F(Console, TheConsoleIsFoundOnlyWhileItExists)
{
    delete_race_console();
    // The exit happens in a child process, so the test itself goes on, still without a console.
    EXPECT_EXIT(get_race_console(), ::testing::ExitedWithCode(1), "Console not created yet!");
    race_console_frame(); // no console: nothing to do
    create_race_console();
    create_race_console(); // a second call keeps the first console
    EXPECT_FALSE(get_race_console().IsActive());
}
