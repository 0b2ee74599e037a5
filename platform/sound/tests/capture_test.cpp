// What a listener hears: the layer renders through OpenAL Soft's loopback device into a
// WAV file at a manual clock, and the tests measure the captured sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "plat/bytes.hpp"
#include "plat/clock.hpp"
#include "plat/mixer.hpp"
#include "plat/run_script.hpp"
#include "plat/sound.hpp"
#include "plat/sound_recording.hpp"
#include "sound_test_util.hpp"

namespace {

constexpr int kOutRate = 44100;
constexpr int kDataRate = 22050;

class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundtest::use_null_sound_card();
        plat::remove_sound_recording();
        plat::mixer_reset();
        plat::set_clock(&m_clock);
    }
    void TearDown() override
    {
        plat::sound_shutdown();
        for (void* p : m_blocks)
            plat::sound_mem_free(p);
        plat::set_sound_capture_file("");
        plat::set_clock(nullptr);
        plat::mixer_reset();
    }

    void start(const std::string& file)
    {
        m_file = file;
        plat::set_sound_capture_file(file);
        ASSERT_TRUE(plat::sound_startup());
        m_driver = plat::sound_open_digital_driver(kOutRate, 16, 2);
        ASSERT_NE(m_driver, 0u);
    }

    // The captured sound, after the layer has shut down.
    soundtest::Pcm finish()
    {
        plat::sound_shutdown();
        return soundtest::read_wav_file(m_file);
    }

    std::pair<void*, std::uint32_t> tone(double freq, int frames, int channels = 1)
    {
        const auto pcm = soundtest::tone_pcm(kDataRate, 16, channels, frames, freq);
        void* p = plat::sound_mem_alloc(pcm.size());
        std::memcpy(p, pcm.data(), pcm.size());
        m_blocks.push_back(p);
        return {p, static_cast<std::uint32_t>(pcm.size())};
    }

    // A 2D sample of a 440 Hz tone (a second long unless given), started.
    plat::SoundHandle play_2d(int rate, int volume, int pan, int loops = 0, bool stereo = false, int frames = kDataRate)
    {
        const auto [data, bytes] = tone(440.0, frames, stereo ? 2 : 1);
        const plat::SoundHandle s = plat::sound_allocate_sample(m_driver);
        plat::sound_init_sample(s);
        plat::sound_set_sample_type(s, stereo ? plat::kSoundStereo16 : plat::kSoundMono16);
        plat::sound_set_sample_playback_rate(s, kDataRate);
        plat::sound_set_sample_address(s, data, bytes);
        plat::sound_set_sample_playback_rate(s, rate);
        plat::sound_set_sample_volume(s, volume);
        plat::sound_set_sample_pan(s, pan);
        plat::sound_set_sample_loop_count(s, loops);
        plat::sound_start_sample(s);
        return s;
    }

    plat::SoundHandle provider_named(const std::string& part)
    {
        int cursor = 0;
        plat::SoundHandle p = 0;
        std::string name;
        while (plat::sound_enumerate_3d_providers(&cursor, &p, &name))
            if (name.find(part) != std::string::npos)
                return p;
        return 0;
    }

    // Frames of 20 ms, each followed by a serve, as the game's loop does.
    void run_ms(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            m_clock.advance_ms(20);
            plat::sound_serve();
        }
    }

    plat::ManualClock m_clock{1000};
    plat::SoundHandle m_driver = 0;
    std::string m_file;
    std::vector<void*> m_blocks;
};

} // namespace

TEST_F(Capture, TwoDimensionalSampleIsHeardAtItsPitchVolumeAndPan)
{
    struct Case {
        const char* what;
        int rate, volume, pan;
        double freq; // 0: not measured
        bool silent; // both channels
        bool left;   // more energy left than right
        bool stereo = false;
    };
    const Case cases[] = {
        {"at its rate", kDataRate, 127, 0, 440.0, false, false},
        {"at twice its rate", 2 * kDataRate, 127, 0, 880.0, false, false},
        {"volume 0", kDataRate, 0, 0, 0.0, true, false},
        {"playback rate 0", 0, 127, 0, 0.0, true, false},
        {"pan -127", kDataRate, 127, -127, 440.0, false, true},
        {"stereo data at pan -127", kDataRate, 127, -127, 440.0, false, true, true},
        {"stereo data at its rate", kDataRate, 127, 0, 440.0, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("pitch_" + std::to_string(n++) + ".wav");
        play_2d(c.rate, c.volume, c.pan, 0, c.stereo);
        run_ms(500);
        const soundtest::Pcm pcm = finish();
        ASSERT_EQ(pcm.rate, kOutRate);
        ASSERT_EQ(pcm.channels, 2);
        ASSERT_NEAR(pcm.seconds(), 0.5, 1e-9);
        const double left = soundtest::rms(pcm, 0, 0.1, 0.5);
        const double right = soundtest::rms(pcm, 1, 0.1, 0.5);
        if (c.silent) {
            EXPECT_LT(left + right, 1.0);
            continue;
        }
        EXPECT_GT(left, 1000.0);
        if (c.freq > 0) {
            EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.5), c.freq, c.freq * 0.02);
        }
        if (c.left) {
            EXPECT_GT(left, 2.0 * right);
        } else {
            EXPECT_NEAR(left, right, left * 0.05);
        }
    }
}

// Six loud tones at once, together twice as loud as full scale: the output limiter brings
// the mix down as the sound card's device does, so hardly a sample reaches full scale and
// no harmonic appears (clipping the sum would square its waves off: a third harmonic
// of a fifth of the tone, and most samples at full scale).
TEST_F(Capture, ALoudMixIsSoftenedByTheLimiterNotClipped)
{
    start("loud.wav");
    for (int i = 0; i < 6; ++i)
        play_2d(kDataRate, 127, 0);
    run_ms(1000);
    const soundtest::Pcm pcm = finish();
    ASSERT_EQ(pcm.rate, kOutRate);
    const double tone = soundtest::level(pcm, 440.0, 0.2, 1.0);
    EXPECT_GT(tone, 0.5) << "still loud";
    EXPECT_LT(soundtest::level(pcm, 3 * 440.0, 0.2, 1.0), tone * 0.01) << "a third harmonic";
    EXPECT_LT(soundtest::full_scale_share(pcm, 0.2, 1.0), 0.02);
}

// A driver opened ahead is the one the open takes only for the same mix; any other mix
// opens its own, and one opened ahead but never taken goes with the shut-down.
TEST_F(Capture, ADriverOpenedAheadIsTakenOnlyForItsOwnMix)
{
    struct Case {
        const char* what;
        int rate, bits, channels; // prepared
    };
    const Case cases[] = {
        {"the same mix", kOutRate, 16, 2},
        {"another rate", 22050, 16, 2},
        {"mono", kOutRate, 16, 1},
        {"8 bits", kOutRate, 8, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_file = "ahead_" + std::to_string(n++) + ".wav";
        plat::set_sound_capture_file(m_file);
        plat::sound_prepare_digital_driver(c.rate, c.bits, c.channels);
        ASSERT_TRUE(plat::sound_startup());
        m_driver = plat::sound_open_digital_driver(kOutRate, 16, 2);
        ASSERT_NE(m_driver, 0u);
        play_2d(kDataRate, 127, 0);
        run_ms(500);
        const soundtest::Pcm pcm = finish();
        ASSERT_EQ(pcm.rate, kOutRate);
        ASSERT_EQ(pcm.channels, 2);
        ASSERT_NEAR(pcm.seconds(), 0.5, 1e-9);
        EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.5), 440.0, 8.8);
        EXPECT_NEAR(soundtest::rms(pcm, 0, 0.1, 0.5), soundtest::rms(pcm, 1, 0.1, 0.5), 100.0);
    }
    // Opened ahead for one capture file, the open for another writes the other.
    plat::set_sound_capture_file("ahead_first.wav");
    plat::sound_prepare_digital_driver(kOutRate, 16, 2);
    start("ahead_second.wav");
    play_2d(kDataRate, 127, 0);
    run_ms(200);
    EXPECT_NEAR(finish().seconds(), 0.2, 1e-9);
    // Never taken: the shut-down closes it, and the next start opens as ever.
    plat::sound_prepare_digital_driver(kOutRate, 16, 2);
    plat::sound_shutdown();
    start("ahead_after.wav");
    run_ms(100);
    EXPECT_NEAR(finish().seconds(), 0.1, 1e-9);
}

TEST_F(Capture, LoopCountPlaysTheDataThatManyTimes)
{
    struct Case {
        int loops;
        double heard_s; // how long the 0.1 s tone sounds
    };
    const Case cases[] = {{1, 0.1}, {3, 0.3}, {0, 1.0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        start("loops_" + std::to_string(n++) + ".wav");
        const plat::SoundHandle s = play_2d(kDataRate, 127, 0, c.loops, false, kDataRate / 10);
        run_ms(1000);
        EXPECT_EQ(plat::sound_sample_status(s), c.loops == 0 ? plat::kSoundStatusPlaying : plat::kSoundStatusDone);
        const soundtest::Pcm pcm = finish();
        EXPECT_GT(soundtest::rms(pcm, 0, c.heard_s - 0.08, c.heard_s - 0.01), 1000.0);
        if (c.heard_s < 1.0) {
            EXPECT_LT(soundtest::rms(pcm, 0, c.heard_s + 0.01, 1.0), 1.0);
        }
    }
}

TEST_F(Capture, MixerSpeakersAtZeroSilenceTheRenderFromThatMoment)
{
    start("mixer.wav");
    play_2d(kDataRate, 127, 0);
    run_ms(300);
    // 10 ms later, with no serve since: the render must reach that moment before the gain
    // changes.
    m_clock.advance_ms(10);
    plat::MixerHandle h = 0;
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    plat::MixerControl volume;
    ASSERT_EQ(plat::mixer_line_control(h, 0, plat::MIXER_CONTROL_VOLUME, &volume), plat::MIXER_NOERROR);
    ASSERT_EQ(plat::mixer_set_value(h, volume.control_id, 0), plat::MIXER_NOERROR);
    run_ms(300);
    plat::mixer_close(h);
    const soundtest::Pcm pcm = finish();
    EXPECT_GT(soundtest::rms(pcm, 0, 0.05, 0.309), 1000.0) << "loud up to the change";
    // OpenAL Soft fades a gain change over one mixing update (about 23 ms).
    EXPECT_LT(soundtest::rms(pcm, 0, 0.335, 0.61), 1.0) << "silent after it";
}

// A volume set every frame, as the game sets its voices' levels: the level last set is
// heard, however often the same value came before it.
TEST_F(Capture, AVolumeSetEveryFrameKeepsTheLevelLastSet)
{
    start("volume_frames.wav");
    const plat::SoundHandle s = play_2d(kDataRate, 127, 0);
    for (int volume : {127, 0, 127}) {
        for (int frame = 0; frame < 15; ++frame) {
            plat::sound_set_sample_volume(s, volume);
            run_ms(20);
        }
    }
    const soundtest::Pcm pcm = finish();
    EXPECT_GT(soundtest::rms(pcm, 0, 0.05, 0.29), 1000.0) << "loud";
    EXPECT_LT(soundtest::rms(pcm, 0, 0.35, 0.59), 1.0) << "silent";
    EXPECT_GT(soundtest::rms(pcm, 0, 0.65, 0.89), 1000.0) << "loud again";
}

// A 2D sample made after another was released is heard as the first was, whatever the
// listener's place: its new source starts from OpenAL's defaults (placed in the world, not
// at the listener), however alike the two samples' values are.
TEST_F(Capture, ASampleMadeAfterAReleasedOneIsHeardAsItWas)
{
    start("remade.wav");
    const plat::SoundHandle provider = provider_named("Miles Fast 2D");
    ASSERT_EQ(plat::sound_open_3d_provider(provider), 0);
    const plat::SoundHandle listener = plat::sound_open_3d_listener(provider);
    ASSERT_NE(listener, 0u);
    plat::sound_set_3d_position(listener, 0, 0, 1000.0f);
    const plat::SoundHandle first = play_2d(kDataRate, 16, 0);
    run_ms(300);
    plat::sound_release_sample(first);
    play_2d(kDataRate, 16, 0);
    run_ms(300);
    const soundtest::Pcm pcm = finish();
    const double before = soundtest::rms(pcm, 0, 0.05, 0.29);
    const double after = soundtest::rms(pcm, 0, 0.35, 0.59);
    EXPECT_GT(before, 100.0);
    EXPECT_NEAR(after, before, before * 0.1);
}

TEST_F(Capture, ThreeDSampleIsLouderAtItsReferenceDistanceThanFartherOut)
{
    start("distance.wav");
    const plat::SoundHandle provider = provider_named("Miles Fast 2D");
    ASSERT_EQ(plat::sound_open_3d_provider(provider), 0);
    const plat::SoundHandle listener = plat::sound_open_3d_listener(provider);
    ASSERT_NE(listener, 0u);
    plat::sound_set_3d_position(listener, 0, 0, 0);
    const auto [data, bytes] = tone(440.0, kDataRate);
    const plat::SoundHandle s = plat::sound_allocate_3d_sample(provider);
    ASSERT_EQ(plat::sound_set_3d_sample_info(s, data, bytes, kDataRate, 16, 1), 1);
    plat::sound_set_3d_sample_distances(s, 100.0f, 10.0f);
    plat::sound_set_3d_sample_loop_count(s, 0);
    plat::sound_set_3d_position(s, 0, 0, 10.0f);
    plat::sound_start_3d_sample(s);
    run_ms(500);
    plat::sound_set_3d_position(s, 0, 0, 50.0f);
    run_ms(500);
    const soundtest::Pcm pcm = finish();
    const double near = soundtest::rms(pcm, 0, 0.1, 0.5);
    const double far = soundtest::rms(pcm, 0, 0.6, 1.0);
    EXPECT_GT(near, 1000.0);
    EXPECT_GT(near, 2.0 * far);
    EXPECT_GT(far, 10.0) << "still heard short of the maximum distance";
    EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.5), 440.0, 8.8);
}

TEST_F(Capture, CaveRoomLeavesAReverbTailThatTheGenericRoomDoesNot)
{
    double tail[2] = {0.0, 0.0};
    const int rooms[2] = {0, 8};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("room " + std::to_string(rooms[i]));
        start("reverb_" + std::to_string(rooms[i]) + ".wav");
        const plat::SoundHandle eax = provider_named("Creative Labs EAX");
        ASSERT_NE(eax, 0u) << "OpenAL Soft offers EFX";
        ASSERT_EQ(plat::sound_open_3d_provider(eax), 0);
        plat::sound_set_3d_room_type(eax, rooms[i]);
        // A 50 ms burst at the reference distance, all of it sent to the reverb.
        const auto [data, bytes] = tone(440.0, kDataRate / 20);
        const plat::SoundHandle s = plat::sound_allocate_3d_sample(eax);
        ASSERT_EQ(plat::sound_set_3d_sample_info(s, data, bytes, kDataRate, 16, 1), 1);
        plat::sound_set_3d_sample_distances(s, 100.0f, 10.0f);
        plat::sound_set_3d_position(s, 0, 0, 10.0f);
        plat::sound_set_3d_sample_effects_level(s, 1.0f);
        plat::sound_start_3d_sample(s);
        run_ms(3000);
        const soundtest::Pcm pcm = finish();
        EXPECT_GT(soundtest::rms(pcm, 0, 0.0, 0.05), 1000.0) << "the burst";
        tail[i] = soundtest::rms(pcm, 0, 1.6, 2.6);
    }
    EXPECT_GT(tail[1], 5.0) << "the cave still rings";
    EXPECT_GT(tail[1], 10.0 * tail[0]);
}

TEST_F(Capture, TwoSecondsOfFramesGiveTwoSecondsOfSoundTheSameEveryRun)
{
    std::optional<std::vector<std::uint8_t>> runs[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string file = run == 0 ? "capture.wav" : "capture_again.wav";
        m_clock = plat::ManualClock(1000);
        start(file);
        const plat::SoundHandle s = play_2d(kDataRate, 127, 0);
        for (int frame = 0; frame < 100; ++frame) {
            if (frame == 50)
                plat::sound_set_sample_playback_rate(s, 2 * kDataRate);
            m_clock.advance_ms(20);
            plat::sound_serve();
        }
        const soundtest::Pcm pcm = finish();
        EXPECT_EQ(pcm.frames(), static_cast<std::size_t>(2 * kOutRate));
        EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.95), 440.0, 8.8);
        EXPECT_NEAR(soundtest::frequency(pcm, 1, 1.1, 1.95), 880.0, 17.6);
        runs[run] = plat::read_file(file);
        ASSERT_TRUE(runs[run].has_value());
        EXPECT_EQ(runs[run]->size(), 44u + 2u * kOutRate * 4u);
    }
    EXPECT_TRUE(*runs[0] == *runs[1]) << "the same run gives the same bytes";
    std::remove("capture_again.wav"); // capture.wav stays in the run folder to be listened to
}

TEST_F(Capture, RunScriptLineTurnsTheCaptureOnAtTheScriptsClock)
{
    plat::set_clock(nullptr);
    plat::RunScript script;
    plat::RunScriptError error;
    ASSERT_TRUE(plat::parse_run_script("frame_ms 20\nsound_capture scripted.wav\n", script, error));
    plat::install_run_script(script);
    m_file = "scripted.wav";
    ASSERT_TRUE(plat::sound_startup());
    m_driver = plat::sound_open_digital_driver(kOutRate, 16, 2);
    ASSERT_NE(m_driver, 0u);
    play_2d(kDataRate, 127, 0);
    for (int pass = 0; pass < 25; ++pass) {
        plat::run_script_main_loop_pump();
        plat::sound_serve();
    }
    const soundtest::Pcm pcm = finish();
    plat::remove_run_script();
    EXPECT_EQ(pcm.frames(), static_cast<std::size_t>(kOutRate / 2)) << "25 frames of 20 ms";
    EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.5), 440.0, 8.8);
}

// The reverb slot keeps mixing whatever lengths the frames have: a first frame of a few
// dozen sample frames, frames that are not whole multiples of four sample frames, and a
// room change between them. Each run is heard whole: its full length, the tone at its
// pitch and the room's tail after the tone ends.
TEST_F(Capture, ReverbMixesFramesOfAnyLengthAndRoomChangesBetweenThem)
{
    struct Case {
        const char* what;
        std::vector<std::uint64_t> frames_us; // the frames' lengths, repeated to 2 s
        int room_at_frame;                    // -1: the room stays
    };
    const Case cases[] = {
        {"a 66-frame first frame then 25 ms frames", {1497, 20499, 25000}, -1},
        {"frames of 1.5 ms", {1500}, -1},
        {"frames of 0.1 ms", {100}, -1},
        {"25 ms frames, the room changing after the ninth", {25000}, 9},
        {"frames of 1.5 ms, the room changing after the ninth", {1500}, 9},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_clock = plat::ManualClock(1000);
        start("reverb_frames_" + std::to_string(n++) + ".wav");
        const plat::SoundHandle eax = provider_named("Creative Labs EAX");
        ASSERT_NE(eax, 0u) << "OpenAL Soft offers EFX";
        ASSERT_EQ(plat::sound_open_3d_provider(eax), 0);
        plat::sound_set_3d_room_type(eax, 0);
        // A one-second tone at the reference distance, all of it sent to the reverb.
        const auto [data, bytes] = tone(440.0, kDataRate);
        const plat::SoundHandle s = plat::sound_allocate_3d_sample(eax);
        ASSERT_EQ(plat::sound_set_3d_sample_info(s, data, bytes, kDataRate, 16, 1), 1);
        plat::sound_set_3d_sample_distances(s, 100.0f, 10.0f);
        plat::sound_set_3d_position(s, 0, 0, 10.0f);
        plat::sound_set_3d_sample_effects_level(s, 1.0f);
        plat::sound_start_3d_sample(s);
        std::uint64_t elapsed = 0;
        for (std::size_t frame = 0; elapsed < 2000000; ++frame) {
            const std::uint64_t us = c.frames_us[std::min(frame, c.frames_us.size() - 1)];
            m_clock.advance_us(us);
            elapsed += us;
            plat::sound_serve();
            if (static_cast<int>(frame) == c.room_at_frame)
                plat::sound_set_3d_room_type(eax, 8);
        }
        const soundtest::Pcm pcm = finish();
        EXPECT_EQ(pcm.frames(), static_cast<std::size_t>(elapsed * kOutRate / 1000000));
        EXPECT_GT(soundtest::rms(pcm, 0, 0.1, 0.9), 1000.0);
        EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.9), 440.0, 8.8);
        if (c.room_at_frame >= 0) {
            EXPECT_GT(soundtest::rms(pcm, 0, 1.2, 1.6), 5.0) << "the cave rings after the tone";
        }
    }
}
