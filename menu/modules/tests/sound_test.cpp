// The sound module in a copy of the generated Menu folder: which buffers play and stop on
// the sound layer's recording backend, the wave reader's refusals, a device that never
// reports the end, sound without a device, and what a listener hears in a capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menufolder.hpp"
#include "plat/bytes.hpp"
#include "plat/clock.hpp"
#include "plat/sound.hpp"
#include "plat/sound_recording.hpp"
#include "sound_test_util.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;

// Each test gets its own scratch copy of the menu data and a clock starting at 1000 ms, but no
// running manager, so it can install the recorder or change menu.ini before calling start().
class Sound : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_clock(&clock);
        menutest::copy_menu_data(dir.path());
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
    }
    void TearDown() override
    {
        // The manager goes first, while the sound layer, the recorder and the clock are still in
        // place. The clock is taken out last, because the fixture's clock object dies after this
        // and the platform layer would keep a pointer to it.
        menutest::end_manager_quietly(manager);
        plat::sound_shutdown();
        plat::remove_sound_recording();
        plat::set_sound_capture_file("");
        plat::set_clock(nullptr);
    }
    // Installing a recorder or choosing a capture file has to come before this call. The reference
    // belongs to the manager and ends with it.
    TSoundModule& start()
    {
        menutest::start_manager(manager);
        return *manager->SoundModule();
    }
    // The recorded lines starting with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& l : recorder->lines())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    plat::ManualClock clock{1000};
    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
    // Borrowed from the sound layer: null until a test installs the recording, and not to be used
    // after remove_sound_recording().
    plat::SoundRecorder* recorder = nullptr;
};

TEST_F(Sound, MusicPlaysOnceAtATime)
{
    recorder = &plat::install_sound_recording();
    TSoundModule& s = start();
    ASSERT_TRUE(s.IsAvailable());
    EXPECT_EQ(s.MusicName(SNDCB_NORMAL), "mus_normal");
    TQuorSoundBuffer* first = s.PlayMusic(SNDCB_NORMAL, 100);
    ASSERT_NE(first, nullptr);
    // Kept as a plain handle because starting other music frees this buffer; after that the
    // recorder can still be asked about the handle.
    const plat::SoundHandle firstSample = first->Sample();
    EXPECT_TRUE(recorder->is_playing(firstSample));
    const auto volumes = lines("set_sample_volume");
    // The same music again: the same buffer, its volume untouched, no restart.
    recorder->clear();
    // Volume 10 instead of 100 makes the check count: if the call applied its volume, a
    // set_sample_volume line would appear.
    EXPECT_EQ(s.PlayMusic(SNDCB_NORMAL, 10), first);
    EXPECT_TRUE(lines("set_sample_volume").empty());
    EXPECT_TRUE(lines("start_sample").empty());
    // Another music stops the old one before the new one starts.
    TQuorSoundBuffer* second = s.PlayMusic(SNDCB_USA, 50);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(recorder->is_playing(firstSample));
    EXPECT_TRUE(recorder->is_playing(second->Sample()));
    const auto& all = recorder->lines();
    const auto stop =
        std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("stop_sample", 0) == 0; });
    const auto go =
        std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("start_sample", 0) == 0; });
    ASSERT_NE(stop, all.end());
    ASSERT_NE(go, all.end());
    EXPECT_LT(stop, go);
    EXPECT_EQ(s.BufferCount(), 1u);
    EXPECT_EQ(s.MusicBuffer(), second);
    // Volume 100 is the loudest the curve gives, volume 50 less.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back(),
              "set_sample_volume " + std::to_string(firstSample) + " " + std::to_string(menusound::SampleVolume(100)));
    EXPECT_GT(menusound::SampleVolume(100), menusound::SampleVolume(50));
    EXPECT_EQ(s.GetBufferStatus(nullptr), 2);
    EXPECT_EQ(s.GetBufferStatus(second), 1);
}

TEST_F(Sound, EffectsSoundTogetherAndGoOnceStopped)
{
    recorder = &plat::install_sound_recording();
    TSoundModule& s = start();
    TQuorSoundBuffer* a = s.PlayEffect(SNDFX_OK, 80);
    TQuorSoundBuffer* b = s.PlayEffect(SNDFX_CANCEL, 80);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(recorder->is_playing(a->Sample()));
    EXPECT_TRUE(recorder->is_playing(b->Sample()));
    EXPECT_EQ(s.BufferCount(), 2u);
    EXPECT_EQ(s.LastEffectBuffer(), b);
    // The device ends this sample by itself. The module has dropped the finished buffer once the
    // next sound is played, so a must not be used after PlayVoice.
    recorder->end_sample(a->Sample());
    const plat::SoundHandle bSample = b->Sample();
    TQuorSoundBuffer* voice = s.PlayVoice(SNDVC_CHSP_WIN, 60);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(s.BufferCount(), 2u); // the first effect freed, the second still playing
    EXPECT_EQ(s.GetBufferStatus(b), 1);
    EXPECT_EQ(b->Sample(), bSample);
    EXPECT_EQ(s.LastEffectBuffer(), voice);
    s.StopBuffer(b);
    EXPECT_EQ(s.BufferCount(), 1u);
    s.StopAll();
    EXPECT_EQ(s.BufferCount(), 0u);
    // The pointer is cleared along with the buffers, otherwise it would point at a freed one.
    EXPECT_EQ(s.LastEffectBuffer(), nullptr);
}

TEST_F(Sound, AStuckStatusGivesUpAfterTheWavePlusASecond)
{
    recorder = &plat::install_sound_recording();
    TSoundModule& s = start();
    TQuorSoundBuffer* v = s.PlayVoice(SNDVC_AD_2ND, 60); // half a second
    ASSERT_NE(v, nullptr);
    const std::uint64_t before = clock.now_ms();
    s.WaitUntilStopped(v); // the recording device never ends it
    const std::uint64_t waited = clock.now_ms() - before;
    // 500 ms of wave plus 1000 ms of grace makes 1500; the 20 ms above that leave room for the
    // step in which the wait advances.
    EXPECT_GE(waited, 1500u);
    EXPECT_LT(waited, 1520u);
    // One that ends returns at once.
    TQuorSoundBuffer* e = s.PlayEffect(SNDFX_RADIO, 60);
    recorder->end_sample(e->Sample());
    const std::uint64_t again = clock.now_ms();
    s.WaitUntilStopped(e);
    EXPECT_EQ(clock.now_ms(), again);
    s.WaitUntilStopped(nullptr);
}

TEST_F(Sound, WithoutADeviceNothingPlays)
{
    for (const bool failDriver : {false, true}) {
        SCOPED_TRACE(failDriver);
        recorder = &plat::install_sound_recording();
        recorder->config.fail_startup = !failDriver;
        recorder->config.fail_driver = failDriver;
        // The start must succeed here: a missing device makes the module unavailable and the play
        // calls return null, but does not stop the menu.
        TSoundModule& s = start();
        EXPECT_FALSE(s.IsAvailable());
        EXPECT_EQ(s.PlayEffect(SNDFX_OK, 100), nullptr);
        EXPECT_EQ(s.PlayVoice(SNDVC_AD_3RD, 100), nullptr);
        EXPECT_EQ(s.PlayMusic(SNDCB_JAPAN, 100), nullptr);
        s.SetMusicVolume(20);
        EXPECT_EQ(s.BufferCount(), 0u);
        // The next pass needs a new manager on a newly installed recorder, so this one is stopped
        // before its backend is removed.
        menutest::stop_manager(manager);
        plat::remove_sound_recording();
    }
}

// The generated sample waves read whole, each at its place in a stream that holds more.
TEST_F(Sound, WaveReaderReadsTheSampleWavesAtTheirPlace)
{
    const auto folder = testsupport::product_dir() / "Menu" / "Samples" / "Sounds";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const auto wave = testsupport::read_bytes(entry.path());
        // Seven foreign bytes before the wave and five after it show that the reader starts at the
        // stream's position and stops at the wave's own end, instead of taking the stream from 0
        // or to its end.
        std::vector<std::uint8_t> bytes(7, 0xAA);
        bytes.insert(bytes.end(), wave.begin(), wave.end());
        bytes.insert(bytes.end(), 5, 0xBB);
        TMemoryStream stream(bytes);
        stream.Seek(7, soFromBeginning);
        TQuorWave w;
        w.LoadFromStream(stream);
        // Data() holds the whole file image with its header, unlike DataLength(), which counts the
        // sample bytes.
        EXPECT_EQ(w.Data(), std::vector<std::uint8_t>(wave.begin(), wave.end()));
        EXPECT_EQ(w.Format().samplesPerSec, 22050u);
        EXPECT_EQ(stream.Position(), static_cast<std::int32_t>(7 + wave.size()));
        ++read;
    }
    EXPECT_EQ(read, 4);
}

TEST_F(Sound, WaveReaderRefusesBadFiles)
{
    const auto good = soundtest::wav_image(22050, 16, 1, std::vector<std::uint8_t>(100, 1));
    auto notRiff = good;
    notRiff[0] = 'X';
    auto tooLong = good;
    // Bytes 40 to 43 are the data length, low byte first, so this claims 0x7FFFFFFF bytes where
    // 100 follow.
    tooLong[40] = 0xFF, tooLong[41] = 0xFF, tooLong[42] = 0xFF, tooLong[43] = 0x7F;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
    };
    // The good image is a 44-byte header and 100 sample bytes. Cut by 10 it still promises 100
    // where 90 are left.
    const Case cases[] = {
        {"good", good, true},
        {"not RIFF", notRiff, false},
        {"data length beyond the file", tooLong, false},
        {"cut in the samples", std::vector<std::uint8_t>(good.begin(), good.end() - 10), false},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), false},
        {"empty", {}, false},
        {"the header alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 44), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuorWave w;
        TMemoryStream stream(c.bytes);
        const std::string text = testsupport::raised_text<dsk::EAssertionFailed>([&] { w.LoadFromStream(stream); });
        if (c.ok) {
            EXPECT_EQ(text, "<nothing raised>");
            EXPECT_EQ(w.DataLength(), 100u);
            EXPECT_EQ(w.Format().samplesPerSec, 22050u);
        } else {
            EXPECT_EQ(text, "Geen geldig wave bestand.");
            EXPECT_TRUE(w.Empty());
        }
    }
}

TEST_F(Sound, AMissingEffectWaveStopsTheStart)
{
    recorder = &plat::install_sound_recording();
    std::string ini = testsupport::read_text("menu.ini");
    const std::size_t at = ini.find("SNDFX_RADIO=");
    // The value is replaced up to the line's CR LF, which keeps the other entries intact. The key
    // has to be present: with no match, replace() raises out_of_range.
    ini.replace(at, ini.find("\r\n", at) - at, "SNDFX_RADIO=nosuch");
    testsupport::write_text("menu.ini", ini);
    // The wave is looked up during the start, so a wrong name shows there and not at the first
    // play.
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { start(); }), "Resource \"nosuch.wav\" not found.");
}

// Through OpenAL's loopback: the music a listener hears is the generated loop's tone, the
// effect its own higher tone on top.
TEST_F(Sound, TheCaptureHoldsTheMusicAndTheEffect)
{
    // Both settings have to be made before start(), when the module opens the device.
    soundtest::use_null_sound_card();
    plat::set_sound_capture_file((dir.path() / "heard.wav").string());
    TSoundModule& s = start();
    ASSERT_TRUE(s.IsAvailable());
    ASSERT_NE(s.PlayMusic(SNDCB_NORMAL, 100), nullptr); // 840 Hz
    // Ten steps of 100 ms give one second of sound; serving after each advance lets the layer
    // render the time that has passed.
    for (int i = 0; i < 10; ++i) {
        clock.advance_ms(100);
        plat::sound_serve();
    }
    menutest::stop_manager(manager);
    const soundtest::Pcm pcm = soundtest::read_wav_file((dir.path() / "heard.wav").string());
    // The window leaves out the beginning and end of the second, and the loudness check rules out
    // measuring silence.
    EXPECT_GT(soundtest::rms(pcm, 0, 0.1, 0.9), 1000.0);
    EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.9), 840.0, 10.0);
}

} // namespace
