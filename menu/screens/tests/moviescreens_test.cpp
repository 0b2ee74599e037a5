// The movie and race screens on the real modules in a copy of the generated product's
// Menu folder (with its pictures and movies) and the game's GAME.INI, headless: what the
// screen shows while a movie plays, the display and cursor around it, what a listener
// hears of the spoken results (OpenAL's loopback capture), and the race hand-off.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/finalize.hpp"
#include "menu/datamodule.hpp"
#include "menu/dialogs.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/moviescreens.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "plat/sound.hpp"
#include "plat/window.hpp"
#include "sound_test_util.hpp"
#include "testsupport/testsupport.hpp"
#include "testwizard.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// The game types as the player database stores them.
constexpr int GT_CHAMPIONSHIP = 1, GT_ADVENTURE = 2;

// The colour of movie m's frame f away from its bar (COLORREF 0x00BBGGRR).
std::uint32_t movie_colour(int m, int f)
{
    return static_cast<std::uint32_t>(40 + m * 30) | (static_cast<std::uint32_t>(f * 16) << 8) | (200u << 16);
}

class MovieScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_clock(&clock);
        soundtest::use_null_sound_card();
        fs::create_directories(menuDir);
        fs::create_directories(dir.path() / "Game" / "Ini");
        menutest::copy_menu_data(menuDir);
        for (const char* sub : {"Bitmaps", "Movies"})
            fs::copy(testsupport::product_dir() / "Menu" / sub, menuDir / sub, fs::copy_options::recursive);
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI",
                      dir.path() / "Game" / "Ini" / "GAME.INI");
        testsupport::enter_folder(menuDir);
        GameMenuUtils::SetProgram((menuDir / "menu").string(), {});
        plat::set_sound_capture_file(heard());
        menutest::start_manager(manager);
        RegisterScreenClasses();
        for (const char* name : {"TFrmCHResultWin", "TFrmADResultWin", "TFrmQRSelectType"})
            gui::Application().RegisterFormClass(name, [](gui::TComponent* o) { return new menutest::TestWizard(o); });
        gui::Application().CreateForm<gui::TForm>();
        new TData(&gui::Application());
        db().ResetDatabase();
        // The flow stays the one set (no choice by game type).
        db().SetFlowMode(0);
        gui::Application().OnException = [](std::exception_ptr e) { std::rethrow_exception(e); };
    }
    void TearDown() override
    {
        FormIntro2::OnMovieShown = nullptr;
        gui::FreeApplication();
        menutest::end_manager_quietly(manager);
        dsk::TFinalizationList::Finalize();
        plat::set_sound_capture_file("");
        plat::set_clock(nullptr);
    }
    std::string heard() const { return (dir.path() / "heard.wav").string(); }
    static TDatabaseModule& db() { return *GlobalMenuManager->DatabaseModule(); }
    static TFlowMatrix& matrix() { return GlobalMenuManager->WizardModule()->FlowMatrix(); }
    static TSoundModule& sound() { return *GlobalMenuManager->SoundModule(); }
    static std::uint32_t screen(int x, int y) { return gui::Application().Screen().View().ColorAt(x, y); }
    static void paint()
    {
        gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        gui::Application().PaintScreen();
    }
    static gui::HeadlessBackend& backend() { return *gui::Application().Headless(); }
    // The series end: car type, the player's club and its final rank.
    void series(int game, TCarType car, int rank)
    {
        if (db().GetCurrentPlayerIndex() < 0)
            db().NewPlayer("Anna", 0, 40000.0);
        db().GetGameType() = game;
        db().GetCurrentCarType() = car;
        const int club = db().GetCurrentClub();
        if (game == GT_ADVENTURE)
            db().GetCurrentAdventure().Standings[static_cast<std::size_t>(club)].Rank = rank;
        else
            db().GetCurrentChampionship().Standings[static_cast<std::size_t>(club)].Rank = rank;
    }

    plat::ManualClock clock{1000};
    testsupport::ScratchDir dir;
    fs::path menuDir = dir.path() / "Menu";
    std::unique_ptr<TMenuManager> manager;
};

// After a movie the menu takes its own mode again: the desktop's when it runs in a window,
// its 800x600 full screen when it does not.
TEST_F(MovieScreens, AfterAMovieTheMenuTakesItsOwnModeAgain)
{
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        menutest::end_manager_quietly(manager);
        ASSERT_TRUE(plat::write_private_profile_string("General", "Windowed", windowed ? "1" : "0",
                                                       (menuDir / "menu.ini").string().c_str()));
        menutest::start_manager(manager);
        backend().display.tries.clear();
        const int restores = backend().display.restores;
        gui::Application().OnIdle = [](bool&) {
            if (dynamic_cast<TfrmIntro2*>(gui::Application().ActiveForm())) {
                gui::Application().InjectKey(plat::VK_SPACE, true);
                gui::Application().InjectKey(plat::VK_SPACE, false);
            }
        };
        FormIntro2::PlayIntroMovie((menuDir / "Movies" / "intro.avi").string());
        ASSERT_FALSE(backend().display.tries.empty());
        EXPECT_EQ(backend().display.tries.front().width, 640);
        if (windowed) {
            EXPECT_EQ(backend().display.tries.size(), 1u);
            EXPECT_EQ(backend().display.restores, restores + 1);
            EXPECT_FALSE(backend().display.full_screen);
        } else {
            ASSERT_EQ(backend().display.tries.size(), 2u);
            EXPECT_EQ(backend().display.tries.back().width, 800);
            EXPECT_EQ(backend().display.tries.back().height, 600);
            EXPECT_EQ(backend().display.restores, restores);
            EXPECT_TRUE(backend().display.full_screen);
        }
    }
}

// The first start plays the intro at 640x480 with sound closed; each frame shows its
// pattern in the 800x450 band at y 37, black above and below; a key ends it early and the
// flow shows the main screen.
TEST_F(MovieScreens, FirstStartPlaysTheIntroUntilAKey)
{
    gui::Application().SetMousePos({123, 45});
    backend().display.tries.clear();
    const int restores = backend().display.restores;
    bool soundDuringMovie = true;
    FormIntro2::OnMovieShown = [&](TfrmIntro2* f) {
        soundDuringMovie = sound().IsAvailable();
        EXPECT_EQ(f->FileName, (menuDir / "Movies" / "intro.avi").string());
    };
    int keyAt = -1;
    bool named = false;
    gui::Application().OnIdle = [&](bool&) {
        auto& app = gui::Application();
        if (dynamic_cast<TFrmNameEntryNew*>(app.ActiveForm())) {
            // The name entry follows the movie on the main screen.
            named = true;
            app.InjectText("Tester");
            app.InjectKey(13, true);
            app.InjectKey(13, false);
            return;
        }
        auto* movie = dynamic_cast<TfrmIntro2*>(app.ActiveForm());
        if (!movie) {
            ADD_FAILURE() << "waiting on " << (app.ActiveForm() ? app.ActiveForm()->ClassName() : "nothing");
            app.Terminate();
            return;
        }
        paint();
        const int f = movie->FrameShown();
        EXPECT_EQ(screen(400, 100), movie_colour(0, f)) << f;
        EXPECT_EQ(screen(f * 50 + 20, 300), 0xFFFFFFu) << f; // the bar, five times as wide
        EXPECT_EQ(screen(400, 36), 0u);
        EXPECT_EQ(screen(400, 487), 0u);
        EXPECT_EQ(screen(400, 37), movie_colour(0, f));
        if (f == 5 && keyAt < 0) {
            keyAt = f;
            // Pressed and let go, as a person does: the intro takes the whole press.
            gui::Application().InjectKey(plat::VK_SPACE, true);
            gui::Application().InjectKey(plat::VK_SPACE, false);
        }
    };
    const std::uint64_t start = clock.now_ms();
    matrix().SetFlowAndIndex(FS_FIRSTTIME, 0);
    matrix().ShowWizard();
    gui::Application().ProcessMessages();
    EXPECT_EQ(keyAt, 5);
    EXPECT_TRUE(named);
    EXPECT_GE(clock.now_ms() - start, 500u);
    EXPECT_LT(clock.now_ms() - start, 700u);
    EXPECT_FALSE(soundDuringMovie);
    EXPECT_TRUE(sound().IsAvailable());
    // 24 bits are not offered: 16 is the first that takes.
    ASSERT_EQ(backend().display.tries.size(), 1u);
    EXPECT_EQ(backend().display.tries[0].width, 640);
    EXPECT_EQ(backend().display.tries[0].height, 480);
    EXPECT_EQ(backend().display.tries[0].bits, 16);
    EXPECT_EQ(backend().display.restores, restores + 1);
    ASSERT_GE(backend().warps.size(), 3u);
    EXPECT_EQ(backend().warps[1], (std::pair<int, int>{799, 599}));
    EXPECT_EQ(backend().warps.back(), (std::pair<int, int>{123, 45}));
    EXPECT_EQ(matrix().GetIndex(), 1);
    ASSERT_NE(matrix().ShownWizard(), nullptr);
    EXPECT_STREQ(dynamic_cast<dsk::TObject*>(matrix().ShownWizard())->ClassName(), "TFrmMainWindow");
}

// Without a key the movie ends after its last frame; one that cannot be opened ends at
// once.
TEST_F(MovieScreens, MoviesEndAfterTheirLastFrame)
{
    int last = -1;
    gui::Application().OnIdle = [&](bool&) {
        if (auto* movie = dynamic_cast<TfrmIntro2*>(gui::Application().ActiveForm()))
            last = movie->FrameShown();
    };
    const std::uint64_t start = clock.now_ms();
    FormIntro2::PlayIntroMovie((menuDir / "Movies" / "adwin.avi").string());
    EXPECT_EQ(last, 14);
    EXPECT_GE(clock.now_ms() - start, 1500u);
    EXPECT_LT(clock.now_ms() - start, 1700u);
    last = -1;
    testsupport::write_text("broken.avi", "RIFF");
    FormIntro2::PlayIntroMovie("broken.avi");
    EXPECT_EQ(last, -1);
}

// A series' end shows its background and says its result: a listener hears the voice's own
// tone, and the flow goes on only after it has ended. A won adventure plays its movie.
TEST_F(MovieScreens, SeriesEndsShowAndSayTheResult)
{
    struct Case {
        TFlowState state;
        int game;
        TCarType car;
        int rank;
        const char* background;
        double voiceHz; // 0: a movie
    };
    const Case cases[] = {
        {FS_CHWIN, GT_CHAMPIONSHIP, CT_SPORT, 0, "win_spc", 1540.0},
        {FS_CHWIN, GT_CHAMPIONSHIP, CT_STANDARD, 7, "loo_stc", 1840.0},
        {FS_ADWIN, GT_ADVENTURE, CT_ATV, 1, "2nd_adv", 1000.0},
        {FS_ADWIN, GT_ADVENTURE, CT_ATV, 0, "loo_adv", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        series(c.game, c.car, c.rank);
        matrix().SetFlowAndIndex(c.state, 3);
        auto* f = dynamic_cast<TFrmPlayMovie*>(gui::Application().CreateFormByClassName("TFrmPlayMovie", nullptr));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->BackgroundName(), c.background);
        f->OnWizardShown = nullptr;
        f->ShowWizard();
        paint();
        TTarga picture;
        picture.LoadFromFile((menuDir / "Bitmaps" / (std::string(c.background) + ".tga")).string());
        EXPECT_EQ(screen(400, 300), picture.PixelColor(400, 300));
        EXPECT_EQ(screen(10, 10), picture.PixelColor(10, 10));
        // A fresh capture for this voice.
        sound().CloseSound();
        sound().OpenSound();
        std::string movie;
        FormIntro2::OnMovieShown = [&](TfrmIntro2* m) {
            movie = m->FileName;
            gui::Application().InjectKey(plat::VK_SPACE, true);
        };
        const std::uint64_t start = clock.now_ms();
        f->WizardShown();
        gui::Application().ProcessMessages();
        EXPECT_EQ(matrix().GetIndex(), 4);
        if (c.voiceHz > 0) {
            EXPECT_GE(clock.now_ms() - start, 500u); // the half-second voice, to its end
            EXPECT_LT(clock.now_ms() - start, 1500u);
            sound().CloseSound();
            const soundtest::Pcm pcm = soundtest::read_wav_file(heard());
            EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.05, 0.45), c.voiceHz, 15.0);
            EXPECT_GT(soundtest::rms(pcm, 0, 0.05, 0.45), 100.0);
            sound().OpenSound();
        } else {
            EXPECT_EQ(movie, (menuDir / "Movies" / "adwin.avi").string());
        }
        FormIntro2::OnMovieShown = nullptr;
        // The screen freed itself on closing; the next one goes too.
        matrix().ReleaseWizard();
        gui::Application().ProcessMessages();
    }
}

TEST_F(MovieScreens, MissingMoviesAndUnknownStatesStop)
{
    auto* f = dynamic_cast<TFrmPlayMovie*>(gui::Application().CreateFormByClassName("TFrmPlayMovie", nullptr));
    ASSERT_NE(f, nullptr);
    std::string ini = testsupport::read_text("menu.ini");
    const std::size_t at = ini.find("MOV_INTRO=");
    ini.replace(at, ini.find("\r\n", at) - at, "MOV_INTRO=Movies\\gone.avi");
    testsupport::write_text("menu.ini", ini);
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { f->PlayMovie(MOV_INTRO); }),
              "Unable to locate movie file Movies\\gone.avi!");
    matrix().SetFlowAndIndex(FS_DEFAULT, 0);
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { f->WizardShown(); }),
              "[TFrmPlayMovie.FormShow] No movie defined for this state FS_DEFAULT!");
    f->Release();
}

// The race screen draws rivals only for a series not started yet, writes GAME.INI and ends
// the menu, which leaves 40 for the launcher.
TEST_F(MovieScreens, TheRaceScreenHandsTheRaceToTheGame)
{
    db().NewPlayer("Anna", 0, 40000.0);
    db().GetGameType() = GT_CHAMPIONSHIP;
    TChampionshipRecord& c = db().GetCurrentChampionship();
    c.NewSeries = 1;
    c.Rivals = {0, 0, 0, 0, 0};
    auto* race = dynamic_cast<TFrmRace*>(gui::Application().CreateFormByClassName("TFrmRace", nullptr));
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->BtnNext->Visible());
    race->WizardShown();
    EXPECT_NE(c.Rivals, (std::array<std::int32_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(c.NewSeries, 0);
    EXPECT_TRUE(gui::Application().Terminated());
    const std::string gameIni = (dir.path() / "Game" / "Ini" / "GAME.INI").string();
    EXPECT_EQ(plat::get_private_profile_int("OPTIONS", "GameType", -1, gameIni.c_str()), GT_CHAMPIONSHIP);
    // The next stage: the rivals stay.
    const auto rivals = c.Rivals;
    race->WizardShown();
    EXPECT_EQ(c.Rivals, rivals);
    race->Release();
    menutest::stop_manager(manager);
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, (menuDir / "menu.ini").c_str()), 40);
}

} // namespace
