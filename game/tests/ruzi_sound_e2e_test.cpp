// What a player hears of the real ruzi: runs in a copy of the generated product folder with
// the run script's sound capture, measured per half second for the tones of the generated
// samples (each sample has a frequency of its own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../../platform/sound/tests/sound_test_util.hpp"
#include "gen/sounds.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

double ToneOf(const char* a_File)
{
    const double f = gen::tone_frequency(a_File);
    if (f <= 0.0)
        ADD_FAILURE() << "no tone " << a_File;
    return f;
}

double Level(const soundtest::Pcm& p, double a_Freq, double from_s, double to_s)
{
    return soundtest::level(p, a_Freq, from_s, to_s);
}

constexpr double kHeard = 0.01;

// The root mean square (full scale 1) of channel 0 in [from, to).
double Rms(const soundtest::Pcm& p, double from_s, double to_s)
{
    const soundtest::Window w = soundtest::window(p, from_s, to_s);
    if (w.last <= w.first)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = w.first; i < w.last; ++i) {
        const double x = p.samples[i * static_cast<std::size_t>(p.channels)] / 32768.0;
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(w.last - w.first));
}

// How often the text occurs in the log.
std::size_t CountOf(const std::string& a_Log, const std::string& a_Text)
{
    std::size_t n = 0;
    for (auto at = a_Log.find(a_Text); at != std::string::npos; at = a_Log.find(a_Text, at + a_Text.size()))
        ++n;
    return n;
}

class RuziSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Game" / "ruzi")) << "ruzi is not built into the product folder";
        fs::copy(product / "Game", m_scratch.path() / "Game", fs::copy_options::recursive);
        m_game = m_scratch.path() / "Game";
        Set("RACER.INI", "HELPDESK", "DEBUGON", "1");
        Set("GAME.INI", "PLAYER", "finished", "1");
        // The captures hear the player's car alone: no civilian traffic, no police and no
        // computer racers unless a test asks for them (the product's
        // game settings put live police on every race).
        Set("GAME.INI", "OPTIONS", "Traffic", "0");
        Set("GAME.INI", "OPTIONS", "LocalCops", "0");
        Set("GAME.INI", "OPTIONS", "NrOpponents", "0");
    }
    void Set(const char* file, const char* section, const char* key, const char* value)
    {
        const std::string path = (m_game / "Ini" / file).string();
        ASSERT_TRUE(plat::write_private_profile_string(section, key, value, path.c_str()));
    }
    std::string DebugLog() const
    {
        return fs::exists(m_game / "debug.txt") ? testsupport::read_text(m_game / "debug.txt") : std::string();
    }
    // Runs ruzi with the script; its exit code. `a_TerminateWhen`, asked while it runs,
    // sends it SIGTERM when true.
    int Run(const std::string& a_Script, std::function<bool()> a_TerminateWhen = {})
    {
        // The captures are all that is looked at: the 3D device draws nothing.
        const fs::path script = m_scratch.path() / "run.txt";
        testsupport::write_text(script, "draw_3d off\n" + a_Script);
        testsupport::ChildOptions o;
        o.folder = m_game;
        o.program = "./ruzi";
        o.stderr_file = m_scratch.path() / "stderr.txt";
        o.timeout_seconds = 600; // three driven laps take minutes on a loaded machine
        o.terminate_when = std::move(a_TerminateWhen);
        o.set_env = {{"RUZI_HEADLESS", "1"},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"SDL_VIDEODRIVER", "offscreen"},
                     {"ALSOFT_DRIVERS", "null"},
                     {"RUZI_RUN_SCRIPT", script.string()}};
        o.unset_env = {"WAYLAND_DISPLAY", "DISPLAY"};
        const testsupport::ChildResult c = testsupport::run_child(o);
        m_Stderr = c.stderr_text;
        return c.exit_code;
    }
    soundtest::Pcm Capture() const { return soundtest::read_wav_file((m_game / "race.wav").string()); }
    // The first half second from `from_s` in which the tone is heard, or -1.
    static double FirstHeard(const soundtest::Pcm& p, double a_Freq, double from_s = 0.0)
    {
        const double length = static_cast<double>(p.frames()) / p.rate;
        for (double t = from_s; t + 0.5 <= length; t += 0.25)
            if (Level(p, a_Freq, t, t + 0.5) > kHeard)
                return t;
        return -1.0;
    }

    testsupport::ScratchDir m_scratch;
    fs::path m_game;
    std::string m_Stderr;
};

TEST_F(RuziSound, TheRaceIsHeardFromItsLoadToItsEndWithMusicAndTheRadioOnT)
{
    // 200 passes of 25 ms; T held at 4 s of the script's clock. The radio's pools follow
    // the three computer racers'.
    Set("GAME.INI", "OPTIONS", "NrOpponents", "3");
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\nkey 4000 T down\nkey 4100 T up\nquit 200\n"), 0) << m_Stderr;
    EXPECT_NE(DebugLog().find("Initializing CSndEngine version"), std::string::npos);
    EXPECT_NE(DebugLog().find("COPRADIO: Init"), std::string::npos);
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const double length = static_cast<double>(p.frames()) / p.rate;
    // The capture opens with the sound engine before the first pass, at the script's clock
    // start (1 s), and closes at the quit: each of the 200 passes advances the clock by its
    // 25 ms and by 1 ms for each of the race frame's six key-state polls (the racers'
    // freeze key is one).
    EXPECT_NEAR(length, 200 * 0.031, 0.01);
    const double music = ToneOf("MUSIC01.MP3");
    const double start = FirstHeard(p, music);
    ASSERT_GE(start, 0.0) << "no music";
    EXPECT_LT(start, 1.0);
    for (double t = 1.0; t + 0.5 <= length; t += 0.5)
        EXPECT_GT(Level(p, music, t, t + 0.5), kHeard) << "music at " << t;
    // The player's passing remark of the radio: the pool after the last opponent's (3).
    // T goes down at 4 s of the script's clock, 3 s into the capture (which starts with the
    // clock at 1 s): the tone starts within the next half second.
    const double passing = FirstHeard(p, ToneOf("CPA03_00.WAV"));
    EXPECT_GE(passing, 2.5);
    EXPECT_LE(passing, 3.25);
}

// The music alone (no effects, no police radio): from its first sound to its last (the
// game stops it as it ends) it never falls silent for more than 5 ms, also where its 3 s
// tone loops.
TEST_F(RuziSound, TheLoopedMusicHasNoGapOfSilence)
{
    Set("GAME.INI", "SOUND", "SfxVolume", "0");
    Set("GAME.INI", "SOUND", "PoliceVolume", "0");
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\nquit 230\n"), 0) << m_Stderr;
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    ASSERT_GT(p.seconds(), 6.5) << "the music's tone three times";
    EXPECT_GT(Level(p, ToneOf("MUSIC01.MP3"), 1.0, p.seconds()), 0.05);
    // Runs of near silence (below 1/160 of full scale) in channel 0; a tone of the music's
    // level crosses that band within a sample.
    const auto quiet = [&](std::size_t f) {
        return std::abs(p.samples[f * static_cast<std::size_t>(p.channels)]) < 200;
    };
    std::size_t first = 0, end = p.frames();
    while (first < end && quiet(first))
        ++first;
    while (end > first && quiet(end - 1))
        --end;
    ASSERT_LT(first, end) << "no music";
    EXPECT_GT(static_cast<double>(end) / p.rate, p.seconds() - 0.1) << "the music goes on to the end";
    std::size_t longest = 0, run = 0, at = 0;
    for (std::size_t f = first; f < end; ++f) {
        run = quiet(f) ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            at = f + 1 - run;
        }
    }
    EXPECT_LE(static_cast<double>(longest) / p.rate, 0.005)
        << "silent for " << 1000.0 * static_cast<double>(longest) / p.rate << " ms from "
        << static_cast<double>(at) / p.rate << " s of " << p.seconds();
}

TEST_F(RuziSound, TheDrivenThreeLapRaceEndsWithTheFinishSample)
{
    // The scripted driver finishes at about 180 s of the script's clock.
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 50\ndrive\nquit 4000\n"), 0) << m_Stderr;
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const double finish = FirstHeard(p, ToneOf("finish.wav"));
    EXPECT_GT(finish, 100.0);
    const double length = static_cast<double>(p.frames()) / p.rate;
    EXPECT_LT(finish, length - 0.5);
}

// A driven race with the product's three computer racers, in tweak mode, is captured from
// its load to the quit: the run ends normally, the racers took part, and the music is heard
// in every half second of the capture.
TEST_F(RuziSound, TheRaceWithThreeRacersIsCapturedWholeWithItsMusic)
{
    Set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    Set("GAME.INI", "OPTIONS", "NrOpponents", "3");
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\ndrive\nkey 9500 08 down\nkey 9600 08 up\nquit 600\n"), 0)
        << m_Stderr;
    EXPECT_EQ(CountOf(DebugLog(), "racer car added"), 3u);
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const double length = static_cast<double>(p.frames()) / p.rate;
    EXPECT_GE(length, 600 * 0.025) << "600 passes of at least 25 ms";
    const double music = ToneOf("MUSIC01.MP3");
    for (double t = 1.0; t + 0.5 <= length; t += 0.5)
        EXPECT_GT(Level(p, music, t, t + 0.5), kHeard) << "music at " << t;
}

TEST_F(RuziSound, WithoutMusicVolumeNoMusicAndWithSoundOffNoCapture)
{
    Set("GAME.INI", "SOUND", "MusicVolume", "0");
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\nquit 100\n"), 0) << m_Stderr;
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    EXPECT_LT(Level(p, ToneOf("MUSIC01.MP3"), 0.0, 2.5), kHeard);
    EXPECT_LT(Level(p, ToneOf("MUSIC02.MP3"), 0.0, 2.5), kHeard);

    fs::remove(m_game / "race.wav");
    Set("GAME.INI", "SOUND", "ON", "0");
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\nquit 100\n"), 0) << m_Stderr;
    EXPECT_FALSE(fs::exists(m_game / "race.wav"));
    EXPECT_NE(DebugLog().find("Calling 'g_VocalSystem.Handle ()'"), std::string::npos);
}

// The player stands at the start, two chunks short of the stage's sound box: the
// announcer speaks once with the first digit of the count-down, and the box's looping tone
// is heard from the race's first frames to the end.
TEST_F(RuziSound, AtTheStartTheCountdownSpeaksOnceAndTheSoundBoxSounds)
{
    // The race's frames start with the capture; each pass is 30 ms of the script's clock.
    // The wait screen fades out in 2 s and the start fades in for 1 s: the first digit
    // shows from 3 s to 3.9 s, and the announcer's one 0.5 s sample starts with it.
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\nquit 200\n"), 0) << m_Stderr;
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const double countdown = ToneOf("dizu_count.wav");
    double first = -1.0, last = -1.0;
    for (double t = 0.0; t + 0.05 <= 6.0; t += 0.05)
        if (Level(p, countdown, t, t + 0.05) > kHeard) {
            if (first < 0.0)
                first = t;
            last = t;
        }
    ASSERT_GE(first, 0.0) << "no countdown";
    EXPECT_GE(first, 2.95);
    EXPECT_LT(first, 3.1);
    EXPECT_LT(last, first + 0.55);
    const double box = ToneOf("SNDBOX.WAV");
    for (double t = 0.5; t + 0.5 <= p.seconds(); t += 0.5)
        EXPECT_GT(Level(p, box, t, t + 0.5), kHeard) << "the sound box at " << t;
}

TEST_F(RuziSound, TheEngineIdlesAtTheStartThenItsLoopsRiseWithTheRevs)
{
    // The sample car (car type 0) has the Standard sound set: the idle loop from the race
    // start, the two gear loops once the driver's revs climb, their pitch rising with the
    // RPM in each gear.
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 50\ndrive\nquit 400\n"), 0) << m_Stderr;
    EXPECT_NE(DebugLog().find("2D voice std_shift.wav"), std::string::npos) << "no shift";
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const double length = static_cast<double>(p.frames()) / p.rate;
    const double idle = ToneOf("std_idle.wav");
    const double gear = ToneOf("std_gear1.wav");
    // The loudest whole frequency of the first gear loop's band (its tone up to its top
    // pitch) in a window.
    const auto loudest = [&](double from_s, double to_s, double& level) {
        const soundtest::Peak peak = soundtest::loudest(p, gear, gear * 1.8, from_s, to_s);
        level = peak.level;
        return peak.frequency;
    };
    constexpr double kLoud = 0.1;
    double idle_from = -1.0, gear_from = -1.0;
    for (double t = 0.0; t + 0.1 <= length && gear_from < 0.0; t += 0.1) {
        double level = 0.0;
        loudest(t, t + 0.1, level);
        if (idle_from < 0.0 && Level(p, idle, t, t + 0.1) > kLoud)
            idle_from = t;
        if (level > kLoud)
            gear_from = t;
    }
    ASSERT_GE(idle_from, 0.0) << "no idle loop";
    ASSERT_GT(gear_from, idle_from) << "the gear loops start after the idle loop";
    EXPECT_LT(Level(p, idle, gear_from + 1.0, gear_from + 1.5), 0.05) << "the first shift stops the idle loop";
    double level = 0.0;
    const double first = loudest(gear_from, gear_from + 0.5, level);
    double top = first;
    for (double t = gear_from + 0.5; t + 0.5 <= length; t += 0.5) {
        top = std::max(top, loudest(t, t + 0.5, level));
        EXPECT_GT(level, kLoud) << "the engine at " << t;
    }
    EXPECT_GE(top, first * 1.2) << "from " << first << " Hz";
}

TEST_F(RuziSound, APauseIsSilentAndTheMusicGoesOnAfterAnyKey)
{
    // P at 6 s of the script's clock pauses the race 5 s into the capture. The pause scans
    // the 255 key codes, each poll costing 1 ms of the script's clock, so the resume key is
    // held longer than one scan.
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 25\nkey 6000 P down\nkey 6100 P up\n"
                  "key 9000 R down\nkey 9400 R up\nquit 400\n"),
              0)
        << m_Stderr;
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const double music = ToneOf("MUSIC01.MP3");
    EXPECT_GT(Level(p, music, 4.0, 4.75), kHeard);
    EXPECT_LT(Rms(p, 5.25, 8.0), 0.001) << "sound during the pause";
    EXPECT_GT(Level(p, music, 8.75, 10.0), kHeard) << "no music after the pause";
    // The 400 passes of 30 ms and the pause's 3 s and more.
    const double length = static_cast<double>(p.frames()) / p.rate;
    EXPECT_GT(length, 400 * 0.030 + 3.0);
}

TEST_F(RuziSound, ATerminateSignalEndsAPausedRace)
{
    // Paused and never resumed: SIGTERM still ends the program, cleanly.
    const fs::path log = m_game / "debug.txt";
    const int code = Run("frame_ms 25\nkey 6000 P down\nkey 6100 P up\nquit 4000\n", [&] {
        return fs::exists(log) &&
               testsupport::read_text(log).find("calling -> handle_pause_request()") != std::string::npos;
    });
    EXPECT_EQ(code, 0) << m_Stderr;
    EXPECT_NE(DebugLog().find("Exiting game"), std::string::npos);
}

} // namespace

namespace {

// The capture time of each "Play 3D Voice" line of a debug log: the race frames logged
// before it ("handle_game()" once a pass) times the pass's length.
struct VoiceStart {
    std::string sample;
    double seconds;
};
std::vector<VoiceStart> VoiceStarts(const std::string& a_Log, double a_PassSeconds)
{
    std::vector<VoiceStart> out;
    int passes = 0;
    std::size_t at = 0;
    while (at < a_Log.size()) {
        std::size_t end = a_Log.find('\n', at);
        if (end == std::string::npos)
            end = a_Log.size();
        const std::string_view line(a_Log.data() + at, end - at);
        if (line.starts_with("handle_game()"))
            ++passes;
        constexpr std::string_view kPlay = "Play 3D Voice ";
        if (line.starts_with(kPlay))
            out.push_back({std::string(line.substr(kPlay.size())), passes * a_PassSeconds});
        at = end + 1;
    }
    return out;
}

} // namespace

TEST_F(RuziSound, FullGasWithoutSteeringMeetsTheFirstBendsRailAndItIsHeard)
{
    // Alone on the road, the gas (the up arrow) held from the start and no steering: the car
    // runs straight on at the first bend into its rail.
    Set("GAME.INI", "Options", "opponents", "0");
    constexpr int kPasses = 420;
    ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 50\nkey 1000 38 down\nquit 420\n"), 0) << m_Stderr;
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    const std::string log = DebugLog();
    // Driving starts with the first shift; the first car hit after it is the rail's.
    const std::size_t driving = log.find("2D voice std_shift.wav");
    ASSERT_NE(driving, std::string::npos) << "the car never drove";
    const std::vector<VoiceStart> voices = VoiceStarts(log, p.seconds() / kPasses);
    const std::vector<VoiceStart> before = VoiceStarts(log.substr(0, driving), p.seconds() / kPasses);
    const VoiceStart* hit = nullptr;
    for (std::size_t i = before.size(); i < voices.size() && !hit; ++i)
        for (const char* kind : {"softhit", "midhit", "hardhit"})
            if (voices[i].sample.starts_with(kind))
                hit = &voices[i];
    ASSERT_NE(hit, nullptr) << "no car hit";
    const double tone = ToneOf(hit->sample.c_str());
    EXPECT_GT(Level(p, tone, hit->seconds - 0.25, hit->seconds + 0.25), kHeard)
        << hit->sample << " at " << hit->seconds;
    EXPECT_LT(Level(p, tone, hit->seconds - 1.5, hit->seconds - 0.5), kHeard) << hit->sample << " before the hit";
}

// The driven car comes past the pedestrians of the first straight: one of them jumps aside
// with its cry (one of the five women's or men's tones), heard while the car is there.
TEST_F(RuziSound, APedestrianJumpingAsideIsHeard)
{
    // The same drive with the pedestrians off and on: the race's own sounds near the cries'
    // tones (the count-down's tick, speech) are in both; a cry only in the second.
    soundtest::Pcm runs[2];
    for (const int on : {0, 1}) {
        Set("GAME.INI", "OPTIONS", "Pedestrians", on != 0 ? "1" : "0");
        ASSERT_EQ(Run("sound_capture race.wav\nframe_ms 50\ndrive\nquit 500\n"), 0) << m_Stderr;
        runs[on] = Capture();
        ASSERT_GT(runs[on].rate, 0) << "no capture";
    }
    double cry_at = -1.0;
    const double length = static_cast<double>(std::min(runs[0].frames(), runs[1].frames())) / runs[1].rate;
    for (const char* cry : {"pedf1.wav", "pedf2.wav", "pedf3.wav", "pedf4.wav", "pedf5.wav", "pedm1.wav", "pedm2.wav",
                            "pedm3.wav", "pedm4.wav", "pedm5.wav"})
        for (double t = 0.0; t + 0.5 <= length && cry_at < 0.0; t += 0.25) {
            const double with = Level(runs[1], ToneOf(cry), t, t + 0.5);
            const double without = Level(runs[0], ToneOf(cry), t, t + 0.5);
            if (with > kHeard && with > 4.0 * without)
                cry_at = t;
        }
    EXPECT_GT(cry_at, 0.0) << "no cry";
}

// The full field as the product comes (three racers, the local police, the civilian
// traffic and the stage's cars on their paths), the player driven with the horn held: the
// mix stays clear of full scale (a clipping mix piles its samples up there), and in the
// seconds after the player's first shift, when the player accelerates away from the grid,
// the loudest engine is the player's own: the peak of its engine band (the idle and the
// gear loops at every pitch they reach) stands above the other cars' engine, which is heard
// too.
TEST_F(RuziSound, TheFullFieldsMixStaysClearOfFullScaleWithThePlayersEngineOnTop)
{
    Set("GAME.INI", "OPTIONS", "Traffic", "1");
    Set("GAME.INI", "OPTIONS", "LocalCops", "1");
    Set("GAME.INI", "OPTIONS", "NrOpponents", "3");
    constexpr int kPasses = 400;
    ASSERT_EQ(
        Run("sound_capture race.wav\nframe_ms 50\ndrive\nkey 1000 32 down\nquit " + std::to_string(kPasses) + "\n"), 0)
        << m_Stderr;
    const std::string log = DebugLog();
    EXPECT_EQ(CountOf(log, "racer car added"), 3u);
    EXPECT_EQ(log.find("Traffic is disabled!"), std::string::npos);
    const soundtest::Pcm p = Capture();
    ASSERT_GT(p.rate, 0) << "no capture";
    EXPECT_LT(soundtest::full_scale_share(p, 0.0, p.seconds()), 0.001);
    for (double t = 0.0; t + 1.0 <= p.seconds(); t += 1.0)
        EXPECT_LT(soundtest::full_scale_share(p, t, t + 1.0), 0.01) << "at " << t;

    // The first shift, from the race's passes logged before it (a line "handle_game()" each).
    const std::size_t shift = log.find("2D voice std_shift.wav");
    ASSERT_NE(shift, std::string::npos) << "the player never drove";
    const double shift_at =
        static_cast<double>(CountOf(log.substr(0, shift), "\nhandle_game()\n")) * p.seconds() / kPasses;
    ASSERT_LT(shift_at + 3.0, p.seconds());
    const double low = ToneOf("std_idle.wav");
    const double high = ToneOf("std_gear2.wav") * (1.0 + 100.0 / 127.0); // the loops' top pitch
    const double cars = ToneOf("engine.wav");
    ASSERT_LT(cars + 5.0, low) << "the two engines' bands apart";
    for (double t = shift_at; t + 0.5 <= shift_at + 3.0; t += 0.5) {
        const double player = soundtest::loudest(p, low, high, t, t + 0.5).level;
        const double others = soundtest::loudest(p, cars - 5.0, cars + 5.0, t, t + 0.5).level;
        EXPECT_GT(player, 1.5 * others) << "at " << t << " s, the player's engine " << player << ", the cars' "
                                        << others;
        EXPECT_GT(others, kHeard) << "the other cars' engines at " << t;
    }
}
