// Voices and the voice manager on the recording backend, over the generated SOUND
// container: rates, sample states, handle lending by priority and distance, and that a
// freed voice leaves no list entry and no handle behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../../shared/tests/recorded_asserts.hpp"
#include "plat/sound_recording.hpp"
#include "recorder_lines.hpp"
#include "sound/soundsystem.hpp"
#include "sound/voice.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace {

// Each test mounts the SOUND container, installs the recorder, starts the system through Start and
// then creates, plays and frees voices through the manager. Two things are followed apart from
// each other: whether a voice is active, meaning listed by the manager, and whether it holds one
// of the layer's few sample handles. A waiting loop is active without a handle until an Update can
// lend it one. Voices are owned by the tests and go before the system shuts down.
class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
        ASSERT_TRUE(std::filesystem::exists(sound)) << sound;
        ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
        m_rec = &plat::install_sound_recording();
    }
    // Kept out of SetUp because the pool sizes must be in the config before Init, and each test
    // chooses its own. A small pool is how a test makes voices compete.
    void Start(int a_Pool2d = plat::kSound2dPoolSize, int a_Pool3d = plat::kSound3dPoolSize)
    {
        m_rec->config.pool_2d = a_Pool2d;
        m_rec->config.pool_3d = a_Pool3d;
        ASSERT_TRUE(SoundSystem::Instance().Init(1)); // 22050 Hz, 16 bits, stereo
        // The start-up sizes the open provider's pool by its preference; the test resizes it.
        plat::sound_set_3d_provider_preference(SoundSystem::Instance().GetOpenProvider(),
                                               plat::kSoundMaxSamplesPreference, a_Pool3d);
        // Counts in the tests begin after start-up.
        m_rec->clear();
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse, so the system closes while the recorder and the container
        // are still there.
        SoundSystem::Shutdown();
        plat::remove_sound_recording();
        xvga_exit_fileio();
    }

    // Fetched anew on each call, since a Shutdown and restart within a test replaces the instance
    // that owns the manager.
    static VoiceManager& vm() { return SoundSystem::Instance().GetVoiceManager(); }
    // The coordinates go in twice: the layer gets the vector, while the system reads the
    // listener's position back from the matrix.
    static void Listener(float x, float y, float z)
    {
        D3DMATRIX m;
        m._41 = x;
        m._42 = y;
        m._43 = z;
        SoundSystem::Instance().SetListener(m, D3DVECTOR{x, y, z}, D3DVECTOR{});
    }
    int Count(const std::string& prefix) const { return soundtest::CountCalls(*m_rec, prefix); }
    // Handles lent and not yet returned. It has to be 0 once all voices of a test are freed.
    int Held() const { return soundtest::HeldHandles(*m_rec); }

    plat::SoundRecorder* m_rec = nullptr;
};

// The voice stands on the x axis, so with the listener at the origin its distance is simply a_X.
// The minimum distance is 50 and the maximum 1000 unless given. The caller owns the voice.
std::unique_ptr<Voice3d> Make3d(int a_Priority, float a_X, float a_Max = 1000.0f)
{
    std::unique_ptr<Voice3d> v(SoundSystem::Instance().GetVoiceManager().Create3dVoice("engine.wav", a_Priority));
    v->SetDistances(50.0f, a_Max);
    v->SetPosition(D3DVECTOR{a_X, 0, 0});
    return v;
}

} // namespace

TEST(VoiceFormulas, PitchToRateAndSampleFormat)
{
    // The rates fit base + base * pitch / 127 with the fraction dropped: pitch 100 gives 22050 +
    // 17362.2, so 39412. The top pitch is pinned at 44099, one below double the base.
    const struct {
        int pitch;
        int rate;
    } rates[] = {{0, 22050}, {-127, 0}, {127, 44099}, {100, 39412}, {-1, 21876}};
    for (const auto& c : rates)
        EXPECT_EQ(PitchToRate(22050, c.pitch), c.rate) << c.pitch;
    // The format is 2 for stereo plus 1 for 16 bits, so stereo with 16 bits is 3.
    const struct {
        int channels, bits, format;
    } formats[] = {{1, 8, 0}, {1, 16, 1}, {2, 8, 2}, {2, 16, 3}};
    for (const auto& c : formats)
        EXPECT_EQ(GetSampleFormat(c.channels, c.bits), c.format);
    RecordedAsserts asserts;
    // Each call has one bad argument and raises only the assertion for that one.
    GetSampleFormat(3, 16);
    GetSampleFormat(1, 12);
    EXPECT_EQ(asserts.Take(),
              (std::vector<std::string>{"a_Channels == 1 || a_Channels == 2", "a_Bits == 8 || a_Bits == 16"}));
}

TEST_F(VoiceTest, TwoDimensionalStatesFollowTheSample)
{
    Start(1);
    std::unique_ptr<Voice2d> a(vm().Create2dVoice("horn.wav", 1));
    a->SetVolume(90);
    a->SetPitch(127);
    EXPECT_EQ(Count("set_sample"), 0) << "nothing is sent without a handle";
    vm().Play2dVoice(a.get(), false);
    EXPECT_TRUE(a->IsActive());
    EXPECT_NE(a->GetHandle(), 0u);
    // Type 3 is stereo with 16 bits, as GetSampleFormat numbers it.
    EXPECT_EQ(Count("set_sample_type " + std::to_string(a->GetHandle()) + " 3"), 1);
    EXPECT_EQ(Count("set_sample_playback_rate " + std::to_string(a->GetHandle()) + " 22050"), 1);
    // With a handle held, a change goes to the layer at once; the lowest pitch gives rate 0.
    a->SetPitch(-127);
    EXPECT_EQ(Count("set_sample_playback_rate " + std::to_string(a->GetHandle()) + " 0"), 1);

    // The only handle is taken: a non-looping play of equal priority stays idle, a looping one waits.
    std::unique_ptr<Voice2d> b(vm().Create2dVoice("gear.wav", 1));
    vm().Play2dVoice(b.get(), false);
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(b->GetHandle(), 0u);
    vm().Play2dVoice(b.get(), true);
    EXPECT_TRUE(b->IsActive());
    // The waiting loop is listed beside the playing voice although it has no handle.
    EXPECT_EQ(vm().Get2dCount(), 2);

    // Playing: the update leaves both alone; ended: the one-shot stops and the loop starts.
    vm().Update(0);
    EXPECT_TRUE(a->IsActive());
    // Makes the recorder report the sample as finished. The voice learns of it only in the next
    // Update.
    m_rec->end_sample(a->GetHandle());
    vm().Update(0);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(a->GetHandle(), 0u);
    // One Update does both steps: the ended voice gives its handle back before the loop asks, as
    // the pool holds just one.
    EXPECT_NE(b->GetHandle(), 0u) << "the waiting loop takes the freed handle";
    EXPECT_EQ(vm().Get2dCount(), 1);
    EXPECT_EQ(Held(), 1);
}

TEST_F(VoiceTest, ANewTwoDimensionalSampleGetsTheVoicesValuesBeforeItStarts)
{
    Start(1);
    std::unique_ptr<Voice2d> first(vm().Create2dVoice("horn.wav", 1));
    vm().Play2dVoice(first.get(), false);
    // The only handle is taken: the loop waits with its values stored.
    std::unique_ptr<Voice2d> loop(vm().Create2dVoice("gear.wav", 1));
    loop->SetVolume(30);
    loop->SetPitch(10);
    loop->SetPan(-50);
    vm().Play2dVoice(loop.get(), true);
    // The case means something only if the loop really waits; otherwise its values would have been
    // sent at the play.
    ASSERT_EQ(loop->GetHandle(), 0u);
    m_rec->end_sample(first->GetHandle());
    // Leaves only the lines of the handover, so the positions compared below come from a single
    // start.
    m_rec->clear();
    vm().Update(0);
    ASSERT_NE(loop->GetHandle(), 0u);
    const std::string h = std::to_string(loop->GetHandle());
    // Gives the line's position, or the number of lines if it is not there. A missing value line
    // therefore also fails the comparison with the start, which itself must be found first.
    const auto at = [&](const std::string& line) {
        return std::find(m_rec->lines().begin(), m_rec->lines().end(), line) - m_rec->lines().begin();
    };
    const auto start = at("start_sample " + h);
    ASSERT_LT(start, static_cast<long>(m_rec->lines().size()));
    for (const std::string& line : {"set_sample_volume " + h + " 30",
                                    "set_sample_playback_rate " + h + " " + std::to_string(PitchToRate(22050, 10)),
                                    "set_sample_pan " + h + " -50"})
        EXPECT_LT(at(line), start) << line;
}

TEST_F(VoiceTest, StreamsHandMp3OverByNameInAnyCase)
{
    Start();
    // The extension is in capitals and must still be taken as MP3.
    std::unique_ptr<VoiceStream> music(vm().CreateStreamVoice("MUSIC01.MP3", 1));
    vm().PlayStreamVoice(music.get(), true);
    EXPECT_EQ(Count("set_named_sample_file"), 1);
    EXPECT_EQ(Count("set_sample_address"), 0);
    std::unique_ptr<VoiceStream> wave(vm().CreateStreamVoice("horn.wav", 1));
    vm().PlayStreamVoice(wave.get(), false);
    // Still 1: the wave went by address, adding nothing to the calls by name.
    EXPECT_EQ(Count("set_named_sample_file"), 1);
    EXPECT_EQ(Count("set_sample_address"), 1);
    EXPECT_EQ(vm().GetStreamCount(), 2);
}

TEST_F(VoiceTest, ThreeDimensionalVoicesTakeHandlesOnlyWithinRange)
{
    Start();
    Listener(0, 0, 0);
    const struct {
        const char* what;
        // The maximum is Make3d's 1000, so 1500 is out of range and 500 within it.
        float start; // distance at the play
        bool loop;
        bool handle_at_play; // a handle at the play
        // Used as the distance after the move: with start 1500 and 200 here, the listener goes to
        // 1300 and the voice is 200 away.
        float then;          // listener moved to this x before the update
        bool active_after;
        bool handle_after;
    } cases[] = {
        {"looping beyond the maximum waits, then starts within it", 1500, true, false, 200, true, true},
        {"looping beyond the maximum keeps waiting out of range", 1500, true, false, 1200, true, false},
        {"looping at exactly the maximum: the update plays again, still without a handle", 1000, true, false, 1000,
         true, false},
        {"one-shot beyond the maximum is idle", 1500, false, false, 0, false, false},
        {"playing loop that falls out of range stops", 500, true, true, 1600, false, false},
        {"playing one-shot that falls out of range stops", 500, false, true, 1600, false, false},
        {"playing within range goes on", 500, false, true, 400, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The voice stands at x = start; the listener moves from 0 to start - then.
        std::unique_ptr<Voice3d> v = Make3d(1, c.start);
        vm().Play3dVoice(v.get(), c.loop);
        EXPECT_EQ(v->GetHandle() != 0, c.handle_at_play);
        Listener(c.start - c.then, 0, 0);
        vm().Update(0);
        EXPECT_EQ(v->IsActive(), c.active_after);
        EXPECT_EQ(v->GetHandle() != 0, c.handle_after);
        // Freed before the counts are read, since freeing is what removes the entry and returns
        // the handle.
        v.reset();
        EXPECT_EQ(vm().Get3dCount(), 0);
        EXPECT_EQ(Held(), 0);
        // The next voice is played before the listener moves, so its start distance needs the
        // listener at the origin.
        Listener(0, 0, 0);
    }
}

TEST_F(VoiceTest, AThreeDimensionalPlayAppliesTheStoredValues)
{
    Start();
    Listener(0, 0, 0);
    // The effects level of 1.000 expected below is reached with both this level and the voice's
    // own reverb at 127.
    vm().SetReverbLevel(127);
    std::unique_ptr<Voice3d> v = Make3d(1, 100, 3000);
    v->SetVolume(70);
    v->SetPitch(127);
    v->SetReverb(127);
    // The layer receives velocity divided by 1000, so 1000 here is sent as 1.000.
    v->SetVelocity(D3DVECTOR{1000, 0, 0});
    vm().Play3dVoice(v.get(), false);
    const std::string h = std::to_string(v->GetHandle());
    // Each value must be sent exactly once. The distances go out with the maximum first, 3000 then
    // 50, and a play that does not loop has loop count 1.
    for (const std::string& line :
         {"set_3d_sample_volume " + h + " 70", "set_3d_sample_playback_rate " + h + " 44099",
          "set_3d_sample_distances " + h + " 3000.000 50.000", "set_3d_position " + h + " 100.000 0.000 0.000",
          "set_3d_velocity " + h + " 1.000 0.000 0.000", "set_3d_sample_effects_level " + h + " 1.000",
          "set_3d_sample_loop_count " + h + " 1", "start_3d_sample " + h})
        EXPECT_EQ(Count(line), 1) << line;
    EXPECT_FLOAT_EQ(v->GetDistance(), 100.0f);
}

TEST_F(VoiceTest, ManagerLendsThreeDimensionalHandlesByPriorityThenDistance)
{
    // A voice of lower priority can be stopped at any distance; one of equal priority only if it
    // is farther away than the request. In the first case the request has priority 2, so the
    // voices at 50 and 80 with priority 1 are candidates and the one at 80 goes, while the
    // priority 2 voice stays.
    const struct {
        const char* what;
        std::vector<std::pair<int, float>> playing; // priority, distance
        int ask_priority;
        float ask_distance;
        int stopped; // index of the voice stopped, -1 none
    } cases[] = {
        {"the lowest priority, farthest of equals", {{2, 10}, {1, 50}, {1, 80}}, 2, 30, 2},
        {"equal priority nearer: nothing", {{1, 10}, {1, 20}}, 1, 30, -1},
        {"equal priority farther than the request", {{1, 10}, {1, 40}}, 1, 30, 1},
        {"all higher: nothing", {{3, 100}, {3, 200}}, 2, 30, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pool is exactly as large as the number of playing voices, so the request can get a
        // handle only by stopping one.
        Start(plat::kSound2dPoolSize, static_cast<int>(c.playing.size()));
        Listener(0, 0, 0);
        std::vector<std::unique_ptr<Voice3d>> voices;
        for (const auto& [priority, distance] : c.playing) {
            voices.push_back(Make3d(priority, distance));
            vm().Play3dVoice(voices.back().get(), true);
            ASSERT_NE(voices.back()->GetHandle(), 0u);
        }
        std::unique_ptr<Voice3d> asker = Make3d(c.ask_priority, c.ask_distance);
        vm().Play3dVoice(asker.get(), false);
        // The request gets a handle exactly when some voice had to give one up.
        EXPECT_EQ(asker->GetHandle() != 0, c.stopped >= 0);
        for (std::size_t i = 0; i < voices.size(); ++i)
            EXPECT_EQ(voices[i]->GetHandle() == 0, static_cast<int>(i) == c.stopped) << i;
        // All voices are freed before the Shutdown below, while the manager that lists them still
        // exists.
        voices.clear();
        asker.reset();
        EXPECT_EQ(Held(), 0);
        SoundSystem::Shutdown();
    }
}

TEST_F(VoiceTest, ManagerStopsTheLaterOfTwoLowerTwoDimensionalVoices)
{
    // Two handles, both taken by loops below, so the third voice must displace one.
    Start(2);
    std::unique_ptr<Voice2d> low(vm().Create2dVoice("horn.wav", 0));
    std::unique_ptr<Voice2d> mid(vm().Create2dVoice("gear.wav", 1));
    vm().Play2dVoice(low.get(), true);
    vm().Play2dVoice(mid.get(), true);
    std::unique_ptr<Voice2d> high(vm().Create2dVoice("crash.wav", 5));
    vm().Play2dVoice(high.get(), false);
    EXPECT_NE(high->GetHandle(), 0u);
    EXPECT_NE(low->GetHandle(), 0u);
    // Both are below priority 5, and the one played last gives way even though the other has
    // priority 0. The 3D rule, which looks for the lowest priority first, does not hold here.
    EXPECT_EQ(mid->GetHandle(), 0u) << "the later in the list, not the lowest priority";
}

TEST_F(VoiceTest, StreamVoicesAreNeverStoppedForAHandle)
{
    // Streams draw on the same pool as 2D voices, so this single handle is the one the music
    // takes.
    Start(1);
    std::unique_ptr<VoiceStream> music(vm().CreateStreamVoice("MUSIC02.MP3", 0));
    vm().PlayStreamVoice(music.get(), true);
    std::unique_ptr<Voice2d> other(vm().Create2dVoice("crash.wav", 5));
    vm().Play2dVoice(other.get(), false);
    // Priority 5 against 0 would win over a 2D voice, but the stream keeps its handle and the
    // request stays idle.
    EXPECT_EQ(other->GetHandle(), 0u);
    EXPECT_NE(music->GetHandle(), 0u);
}

TEST_F(VoiceTest, AnUpdateRemovesEveryInactiveVoiceOnce)
{
    Start();
    Listener(0, 0, 0);
    std::vector<std::unique_ptr<Voice3d>> voices;
    for (int i = 0; i < 3; ++i) {
        // Distances 100, 200 and 300 are all within the maximum, so each voice gets a handle that
        // can be ended below.
        voices.push_back(Make3d(1, 100.0f * static_cast<float>(i + 1)));
        vm().Play3dVoice(voices.back().get(), false);
    }
    // All three end before one Update, so the manager has to remove neighbouring entries in one
    // pass without skipping any.
    for (auto& v : voices)
        m_rec->end_sample(v->GetHandle());
    vm().Update(0);
    EXPECT_EQ(vm().Get3dCount(), 0);
    for (auto& v : voices)
        EXPECT_FALSE(v->IsActive());
    EXPECT_EQ(Held(), 0);
}

TEST_F(VoiceTest, AFreedOrReplayedVoiceLeavesNoEntryAndNoHandle)
{
    Start();
    Listener(0, 0, 0);
    std::unique_ptr<Voice2d> v2(vm().Create2dVoice("horn.wav", 1));
    std::unique_ptr<Voice3d> v3 = Make3d(1, 100);
    // Stopped and played again before an update: listed once.
    vm().Play2dVoice(v2.get(), true);
    v2->Stop();
    vm().Play2dVoice(v2.get(), true);
    vm().Play3dVoice(v3.get(), true);
    // Played again without a Stop in between, unlike the 2D voice above; it must still be listed
    // once.
    vm().Play3dVoice(v3.get(), true);
    EXPECT_EQ(vm().Get2dCount(), 1);
    EXPECT_EQ(vm().Get3dCount(), 1);
    // Freed while playing: stopped, handle back, no entry; the next update is safe.
    v2.reset();
    v3.reset();
    EXPECT_EQ(vm().Get2dCount(), 0);
    EXPECT_EQ(vm().Get3dCount(), 0);
    EXPECT_EQ(Held(), 0);
    // One from the explicit Stop and one from freeing the voice while it plays.
    EXPECT_EQ(Count("stop_sample"), 2);
    // Only one for two plays. The prefix "stop_sample" above does not take in these 3D calls.
    EXPECT_EQ(Count("stop_3d_sample"), 1);
    // An entry left behind would make this Update use a freed voice.
    vm().Update(0);
}

TEST_F(VoiceTest, RangeChecksAssert)
{
    Start();
    RecordedAsserts asserts;
    std::unique_ptr<Voice2d> v(vm().Create2dVoice("horn.wav", 1));
    // One past the limit: 127 is accepted elsewhere in these tests, 128 is not.
    v->SetVolume(128);
    v->SetPitch(-128);
    v->SetReverb(200);
    v->SetPan(128);
    vm().SetReverbLevel(-1);
    // The texts come in call order. The reverb text appears twice, once from the voice and once
    // from the manager, which check the same range.
    EXPECT_EQ(asserts.Take(), (std::vector<std::string>{
                                  "a_Volume >= VOICE_MIN_VOLUME && a_Volume <= VOICE_MAX_VOLUME",
                                  "a_Pitch >= VOICE_MIN_PITCH && a_Pitch <= VOICE_MAX_PITCH",
                                  "a_Level >= VOICE_MIN_REVERB && a_Level <= VOICE_MAX_REVERB",
                                  "a_Pan >= VOICE_MIN_PAN && a_Pan <= VOICE_MAX_PAN",
                                  "a_Level >= VOICE_MIN_REVERB && a_Level <= VOICE_MAX_REVERB",
                              }));
}
