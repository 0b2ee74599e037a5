// The layer's behaviour, the same on the recording backend, on OpenAL Soft's null device
// and on its loopback device.
#include <gtest/gtest.h>

#include <cstring>

#include "plat/clock.hpp"
#include "plat/mixer.hpp"
#include "plat/sound.hpp"
#include "plat/sound_recording.hpp"
#include "sound_test_util.hpp"

namespace {

// Runs one set of checks against each Backend value, then tests the recorder's settings and call
// log on their own. The fixture chooses the backend through process-wide settings (installed
// recorder, capture file, clock) before it starts the layer, because the test bodies reach the
// layer only through free functions and handles. A test gets a driver or provider handle,
// allocates samples from it and reads results back as status values. Helpers hide how a sample
// reaches its end on each backend. TearDown puts the shared settings back so that the next test
// starts clean.
enum class Backend { recording, null_device, loopback };

// Gives the suffix of each generated test name. The suffixes must differ, so a new Backend value
// needs its own case: through the default it would share the loopback's name.
std::string name_of(const ::testing::TestParamInfo<Backend>& info)
{
    switch (info.param) {
    case Backend::recording:
        return "Recording";
    case Backend::null_device:
        return "OpenAlNullDevice";
    default:
        return "OpenAlLoopback";
    }
}

// Both the driver's rate and the data's rate, so kRate / 10 = 2205 frames last 0.1 s.
constexpr int kRate = 22050;

class SoundLayer : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // OpenAL Soft reads the variable when it is first used, so this has to come before
        // sound_startup.
        soundtest::use_null_sound_card();
        plat::mixer_reset();
        plat::set_clock(&m_clock);
        // The recorder is installed or removed before startup; a recorder left installed would
        // otherwise serve the OpenAL runs too.
        if (GetParam() == Backend::recording)
            m_rec = &plat::install_sound_recording();
        else
            plat::remove_sound_recording();
        // The capture file is all that separates the loopback run from the null-device run in this
        // set-up.
        plat::set_sound_capture_file(GetParam() == Backend::loopback ? "layer_capture.wav" : "");
        ASSERT_TRUE(plat::sound_startup());
        m_driver = plat::sound_open_digital_driver(kRate, 16, 2);
        ASSERT_NE(m_driver, 0u);
    }
    void TearDown() override
    {
        // Shutdown comes before the frees, so no sample is still playing from a block when it
        // goes. The clock is detached before the fixture that holds it is destroyed.
        plat::sound_shutdown();
        for (void* p : m_blocks)
            plat::sound_mem_free(p);
        plat::remove_sound_recording();
        plat::set_sound_capture_file("");
        plat::set_clock(nullptr);
        plat::mixer_reset();
    }

    // Sample data in the layer's memory: a 440 Hz tone of `frames` frames.
    std::pair<void*, std::uint32_t> tone(int format, int frames)
    {
        // Bit 0 of the format selects 16-bit, bit 1 stereo. Format 3 with 2205 frames gives 2205 *
        // 2 * 2 = 8820 bytes, format 0 gives 2205.
        const auto pcm = soundtest::tone_pcm(kRate, (format & 1) ? 16 : 8, (format & 2) ? 2 : 1, frames, 440.0);
        void* p = plat::sound_mem_alloc(pcm.size());
        std::memcpy(p, pcm.data(), pcm.size());
        // TearDown frees what is listed here, so a test that frees a block itself must also take
        // it off the list.
        m_blocks.push_back(p);
        return {p, static_cast<std::uint32_t>(pcm.size())};
    }

    // Lets time pass until a 0.1 s one-shot has surely ended; false where the backend
    // cannot be driven there (the null device plays on the wall clock).
    bool play_past_the_end(plat::SoundHandle sample)
    {
        switch (GetParam()) {
        case Backend::recording:
            // No time passes for the recorder, so the test declares the end itself.
            m_rec->end_sample(sample);
            return true;
        case Backend::loopback:
            let_time_pass();
            return true;
        default:
            // The caller must then skip its check for the finished state.
            return false;
        }
    }

    // Half a second passes (on the loopback device; the others play on without a clock).
    void let_time_pass()
    {
        if (GetParam() != Backend::loopback)
            return;
        // 25 steps of 20 ms make 500 ms, five times the length of a 0.1 s tone. The layer is
        // served after each step, so it sees time move in small pieces and not in one jump.
        for (int i = 0; i < 25; ++i) {
            m_clock.advance_ms(20);
            plat::sound_serve();
        }
    }

    plat::SoundHandle provider_named(const std::string& part)
    {
        // The cursor carries the position between calls; starting from 0 makes each search cover
        // the whole list. The first name containing `part` wins, and 0 means none matched.
        int cursor = 0;
        plat::SoundHandle p = 0;
        std::string name;
        while (plat::sound_enumerate_3d_providers(&cursor, &p, &name))
            if (name.find(part) != std::string::npos)
                return p;
        return 0;
    }

    plat::ManualClock m_clock{1000};
    // Set only for the recording backend; null in the other runs.
    plat::SoundRecorder* m_rec = nullptr;
    plat::SoundHandle m_driver = 0;
    std::vector<void*> m_blocks;
};

} // namespace

TEST_P(SoundLayer, TwoProvidersAndTheReverbFilterByName)
{
    const plat::SoundHandle fast = provider_named("Miles Fast 2D");
    const plat::SoundHandle eax = provider_named("Creative Labs EAX");
    ASSERT_NE(fast, 0u);
    ASSERT_NE(eax, 0u);
    // Opening a provider reports success as 0, while opening a filter below reports success as
    // non-zero.
    EXPECT_EQ(plat::sound_open_3d_provider(fast), 0);
    // -1 marks a provider without room types, even once it is open; the EAX one starts at 0 and
    // keeps what is set.
    EXPECT_EQ(plat::sound_3d_room_type(fast), -1);
    EXPECT_EQ(plat::sound_open_3d_provider(eax), 0);
    EXPECT_EQ(plat::sound_3d_room_type(eax), 0);
    plat::sound_set_3d_room_type(eax, 8);
    EXPECT_EQ(plat::sound_3d_room_type(eax), 8);
    EXPECT_NE(plat::sound_open_3d_listener(eax), 0u);

    int cursor = 0;
    plat::SoundHandle filter = 0, found = 0;
    std::string name;
    // `filter` is overwritten on each step, so the match is kept apart in `found`.
    while (plat::sound_enumerate_filters(&cursor, &filter, &name))
        if (name == "Reverb3 Filter")
            found = filter;
    ASSERT_NE(found, 0u);
    EXPECT_NE(plat::sound_open_filter(found, m_driver), 0);
    EXPECT_EQ(plat::sound_open_filter(found, m_driver + 100), 0) << "another driver";
}

TEST_P(SoundLayer, PoolsRunOutAtTheirSizesAndAReleasedHandleReturns)
{
    const plat::SoundHandle fast = provider_named("Miles Fast 2D");
    const plat::SoundHandle eax = provider_named("Creative Labs EAX");
    ASSERT_EQ(plat::sound_open_3d_provider(fast), 0);
    ASSERT_EQ(plat::sound_open_3d_provider(eax), 0);
    // The preference sets how many 3D samples a provider hands out; the loop below expects exactly
    // 64 and 16.
    plat::sound_set_3d_provider_preference(fast, plat::kSoundMaxSamplesPreference, 64);
    plat::sound_set_3d_provider_preference(eax, plat::kSoundMaxSamplesPreference, 16);

    // The 2D and 3D calls share their signatures, so function pointers let one loop check all the
    // pools. The owner is a driver for 2D and a provider for 3D.
    struct Pool {
        const char* what;
        int size;
        plat::SoundHandle (*allocate)(plat::SoundHandle);
        void (*release)(plat::SoundHandle);
        plat::SoundHandle owner;
    };
    const Pool pools[] = {
        {"2D", 32, &plat::sound_allocate_sample, &plat::sound_release_sample, m_driver},
        {"3D of the 2D provider", 64, &plat::sound_allocate_3d_sample, &plat::sound_release_3d_sample, fast},
        {"3D of the EAX provider", 16, &plat::sound_allocate_3d_sample, &plat::sound_release_3d_sample, eax},
    };
    // For the 2D pool, 32 allocations succeed and the 33rd gives 0; one release then allows
    // exactly one more. Handles stay allocated from pool to pool, so this also shows that a full
    // pool takes nothing from the next.
    for (const Pool& pool : pools) {
        std::vector<plat::SoundHandle> got;
        for (int i = 0; i < pool.size; ++i) {
            got.push_back(pool.allocate(pool.owner));
            ASSERT_NE(got.back(), 0u) << pool.what << " handle " << i;
        }
        EXPECT_EQ(pool.allocate(pool.owner), 0u) << pool.what << " is full";
        pool.release(got[3]);
        const plat::SoundHandle again = pool.allocate(pool.owner);
        EXPECT_NE(again, 0u) << pool.what << " after a release";
        EXPECT_EQ(pool.allocate(pool.owner), 0u) << pool.what << " is full again";
    }
    EXPECT_EQ(plat::sound_allocate_sample(0), 0u);
    EXPECT_EQ(plat::sound_allocate_3d_sample(0), 0u);
}

TEST_P(SoundLayer, StatusIsPlayingWhilePlayingForEveryFormat)
{
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE("format " + std::to_string(format));
        const auto [data, bytes] = tone(format, kRate / 10);
        const plat::SoundHandle s = plat::sound_allocate_sample(m_driver);
        ASSERT_NE(s, 0u);
        plat::sound_init_sample(s);
        plat::sound_set_sample_type(s, format);
        plat::sound_set_sample_playback_rate(s, kRate);
        plat::sound_set_sample_address(s, data, bytes);
        // A sample that is set up but never started still counts as free.
        EXPECT_EQ(plat::sound_sample_status(s), plat::kSoundStatusFree);

        // A one-shot plays, then reaches its end.
        plat::sound_set_sample_loop_count(s, 1);
        plat::sound_start_sample(s);
        EXPECT_EQ(plat::sound_sample_status(s), plat::kSoundStatusPlaying);
        if (play_past_the_end(s)) {
            EXPECT_EQ(plat::sound_sample_status(s), plat::kSoundStatusDone);
        }

        // Loop count 0 repeats past the data's end until stopped.
        plat::sound_set_sample_loop_count(s, 0);
        // The same handle starts again with the data set earlier; only the loop count has changed.
        plat::sound_start_sample(s);
        // On the loopback device the 0.1 s of data has to repeat about five times to be still
        // playing here.
        let_time_pass();
        EXPECT_EQ(plat::sound_sample_status(s), plat::kSoundStatusPlaying);
        plat::sound_stop_sample(s);
        EXPECT_EQ(plat::sound_sample_status(s), plat::kSoundStatusStopped);
        plat::sound_release_sample(s);
    }
}

TEST_P(SoundLayer, ThreeDSamplesTakeOnlyDataTheyCanPlay)
{
    const plat::SoundHandle fast = provider_named("Miles Fast 2D");
    ASSERT_EQ(plat::sound_open_3d_provider(fast), 0);
    const plat::SoundHandle s = plat::sound_allocate_3d_sample(fast);
    ASSERT_NE(s, 0u);
    const auto [data, bytes] = tone(plat::kSoundMono16, kRate / 10);
    struct Case {
        const char* what;
        const void* data;
        int rate, bits, channels;
        int result;
    };
    // Each refused row has a single fault, and 1 means accepted. The good row comes last, leaving
    // the sample with data for the start below.
    const Case cases[] = {
        {"no data", nullptr, kRate, 16, 1, 0}, {"rate 0", data, 0, 16, 1, 0},      {"24 bits", data, kRate, 24, 1, 0},
        {"3 channels", data, kRate, 16, 3, 0}, {"mono 16", data, kRate, 16, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::sound_set_3d_sample_info(s, c.data, bytes, c.rate, c.bits, c.channels), c.result) << c.what;
    // Endless looping keeps the tone from running out before the checks, so only the free can stop
    // it.
    plat::sound_set_3d_sample_loop_count(s, 0);
    plat::sound_start_3d_sample(s);
    EXPECT_EQ(plat::sound_3d_sample_status(s), plat::kSoundStatusPlaying);

    // Freeing the data stops what plays it.
    plat::sound_mem_free(data);
    // The block is already freed; left in the list, it would be freed again in TearDown.
    m_blocks.clear();
    EXPECT_NE(plat::sound_3d_sample_status(s), plat::kSoundStatusPlaying);
}

TEST_P(SoundLayer, StartUpAndShutDownCanBeRepeated)
{
    plat::sound_shutdown();
    // A second shutdown in a row must do no harm, and likewise a second startup below must still
    // report success.
    plat::sound_shutdown();
    EXPECT_EQ(plat::sound_allocate_sample(m_driver), 0u) << "the driver went with the layer";
    ASSERT_TRUE(plat::sound_startup());
    EXPECT_TRUE(plat::sound_startup());
    m_driver = plat::sound_open_digital_driver(kRate, 16, 2);
    ASSERT_NE(m_driver, 0u);
    EXPECT_NE(plat::sound_allocate_sample(m_driver), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundLayer,
                         ::testing::Values(Backend::recording, Backend::null_device, Backend::loopback), name_of);

TEST(SoundRecording, EveryCallIsALineAndTheTestSetsFailures)
{
    plat::SoundRecorder& rec = plat::install_sound_recording();
    rec.config.fail_startup = true;
    EXPECT_FALSE(plat::sound_startup());
    rec.config.fail_startup = false;
    ASSERT_TRUE(plat::sound_startup());
    rec.config.fail_driver = true;
    EXPECT_EQ(plat::sound_open_digital_driver(22050, 16, 2), 0u);
    rec.config.fail_driver = false;
    rec.config.providers = {"one", "two"};
    // Holds positions in `providers`: 1 is "two", so p0 opens and p1 does not.
    rec.config.fail_provider_open = {1};
    const plat::SoundHandle driver = plat::sound_open_digital_driver(22050, 16, 2);
    ASSERT_NE(driver, 0u);
    int cursor = 0;
    plat::SoundHandle p0 = 0, p1 = 0;
    ASSERT_TRUE(plat::sound_enumerate_3d_providers(&cursor, &p0, nullptr));
    ASSERT_TRUE(plat::sound_enumerate_3d_providers(&cursor, &p1, nullptr));
    // Both providers have been listed, so the third call reports the end.
    EXPECT_FALSE(plat::sound_enumerate_3d_providers(&cursor, nullptr, nullptr));
    EXPECT_EQ(plat::sound_open_3d_provider(p0), 0);
    EXPECT_NE(plat::sound_open_3d_provider(p1), 0);
    // Drops the lines logged so far; `want` below starts from the next call.
    rec.clear();

    // Pool sizes and sample-info failures; the test ends a playing sample.
    rec.config.pool_2d = 1;
    rec.config.pool_3d = 0;
    const plat::SoundHandle s2 = plat::sound_allocate_sample(driver);
    EXPECT_NE(s2, 0u);
    EXPECT_EQ(plat::sound_allocate_sample(driver), 0u);
    EXPECT_EQ(plat::sound_allocate_3d_sample(p0), 0u);
    rec.config.pool_3d = 5;
    plat::sound_shutdown();
    ASSERT_TRUE(plat::sound_startup());
    const plat::SoundHandle d2 = plat::sound_open_digital_driver(22050, 16, 2);
    // The cursor stands at the end of the list after the earlier enumeration and must go back to
    // 0.
    cursor = 0;
    ASSERT_TRUE(plat::sound_enumerate_3d_providers(&cursor, &p0, nullptr));
    ASSERT_EQ(plat::sound_open_3d_provider(p0), 0);
    const plat::SoundHandle s3 = plat::sound_allocate_3d_sample(p0);
    ASSERT_NE(s3, 0u);
    const std::uint8_t pcm[4] = {};
    rec.config.fail_3d_sample_info = true;
    EXPECT_EQ(plat::sound_set_3d_sample_info(s3, pcm, 4, 22050, 16, 1), 0);
    rec.config.fail_3d_sample_info = false;
    EXPECT_EQ(plat::sound_set_3d_sample_info(s3, pcm, 4, 22050, 16, 1), 1);
    plat::sound_start_3d_sample(s3);
    EXPECT_EQ(plat::sound_3d_sample_status(s3), plat::kSoundStatusPlaying);
    rec.end_sample(s3);
    EXPECT_EQ(plat::sound_3d_sample_status(s3), plat::kSoundStatusDone);
    EXPECT_NE(d2, 0u);
    plat::sound_shutdown();
    const std::string s3t = std::to_string(s3);
    // The exact log since clear(), in order. Refused calls are logged with their 0 result, while
    // enumerations, status queries and end_sample leave no line. The p0 lines from before and
    // after the restart are built from one variable, so the provider must get the same handle both
    // times.
    const std::vector<std::string> want = {
        "allocate_sample " + std::to_string(driver) + " = " + std::to_string(s2),
        "allocate_sample " + std::to_string(driver) + " = 0",
        "allocate_3d_sample " + std::to_string(p0) + " = 0",
        "shutdown",
        "startup",
        "open_digital_driver 22050 16 2",
        "open_3d_provider " + std::to_string(p0),
        "allocate_3d_sample " + std::to_string(p0) + " = " + s3t,
        "set_3d_sample_info " + s3t + " 4 22050 16 1 = 0",
        "set_3d_sample_info " + s3t + " 4 22050 16 1 = 1",
        "start_3d_sample " + s3t,
        "shutdown",
    };
    EXPECT_EQ(rec.lines(), want);
    // Only now, since `rec` refers to the installed recorder and its lines are read after the
    // shutdown.
    plat::remove_sound_recording();
}
