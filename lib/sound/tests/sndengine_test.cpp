// Sound sources, groups and the sound engine on the recording backend, over the generated
// SOUND container and SOUND.INI: the volume chain, pitch, play and stop, the disabled
// engine, the source lists, master and group volumes, and that a freed voice leaves no
// list entry and no handle behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "../../shared/tests/recorded_asserts.hpp"
#include "gen/sounds.hpp"
#include "plat/sound_recording.hpp"
#include "recorder_lines.hpp"
#include "sound/sndengine.hpp"
#include "sound/soundsystem.hpp"
#include "sound/voice.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

namespace {

// Runs each test against the real engine and sound system with a recorder in place of the audio
// device. The recorder notes every call as a line of text, and the tests count lines by their
// beginning.
class SndEngineTest : public ::testing::Test {
protected:
    // The files are checked first, so a missing one ends the set-up with a clear failure.
    // SOUND.INI is copied to a scratch directory, and the recorder is installed before any test
    // starts the engine.
    void SetUp() override
    {
        const auto game = testsupport::product_dir() / "Game";
        ASSERT_TRUE(std::filesystem::exists(game / "SOUND.IMG"));
        ASSERT_TRUE(std::filesystem::exists(game / "Ini" / "SOUND.INI"));
        ASSERT_TRUE(xvga_init_fileio(nullptr, (game / "SOUND.IMG").string().c_str()));
        std::filesystem::copy_file(game / "Ini" / "SOUND.INI", m_dir.path() / "SOUND.INI");
        set_ini_path("");
        m_rec = &plat::install_sound_recording();
    }
    // The order matters: the engine and then the sound system still call the layer while they
    // close, so the recorder is removed after them. The HasInstance check avoids creating an
    // engine just to close it.
    void TearDown() override
    {
        if (CSndEngine::HasInstance())
            CSndEngine::Instance()->Exit();
        SoundSystem::Shutdown();
        plat::remove_sound_recording();
        xvga_exit_fileio();
    }

    // The pool size must be in place before Init. The listener stands still at the origin, so the
    // distance of a source on the x axis is simply its x value. Clearing the recorder last keeps
    // the start-up calls out of the tests' counts.
    void Start(bool a_Disabled = false, int a_Pool2d = plat::kSound2dPoolSize)
    {
        m_rec->config.pool_2d = a_Pool2d;
        ASSERT_TRUE(eng()->Init(1, a_Disabled)); // 22050 Hz
        eng()->LoadSettings("SOUND.INI");
        if (!a_Disabled) {
            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            const float still[3] = {0, 0, 0};
            eng()->SetListener(identity, still);
        }
        m_rec->clear();
    }

    static CSndEngine* eng() { return CSndEngine::Instance(); }
    static VoiceManager& vm() { return SoundSystem::Instance().GetVoiceManager(); }
    static SndSource2d* Make2d(const char* a_Type) { return eng()->Get2dSources().Get(eng()->Create2dSource(a_Type)); }
    // With the listener at the origin, a_X is the distance at which the source is heard.
    static SndSource3d* Make3d(const char* a_Type, float a_X)
    {
        SndSource3d* s = eng()->Get3dSources().Get(eng()->Create3dSource(a_Type));
        s->SetPosition(D3DVECTOR{a_X, 0, 0});
        return s;
    }

    // Matches the beginning of a line, so "allocate" counts requests for 2D and 3D samples alike,
    // while "stop_sample" leaves out "stop_3d_sample".
    int Count(const std::string& a_Prefix) const { return soundtest::CountCalls(*m_rec, a_Prefix); }
    int Held() const { return soundtest::HeldHandles(*m_rec); }
    // The handle is 0 once the voice has stopped, so a test that needs it later has to keep the
    // text from while the voice was playing.
    static std::string H(const SndSource* a_Source) { return std::to_string(a_Source->GetVoice()->GetHandle()); }

    testsupport::ScratchDir m_dir;
    plat::SoundRecorder* m_rec = nullptr;
};

} // namespace

// The effective volume is the product of the source's, the type's and the master volume in
// percent, cut to a whole number: Speech at 99 with master 99 gives 98. A voice volume is about
// 1.27 times that, also cut, so 98 becomes 124, 40 becomes 50 and 100 becomes 126, not 127.
TEST_F(SndEngineTest, VolumeChainReachesTheFirstPlayAndLaterChanges)
{
    Start();
    const struct {
        const char* type; // Horn has volume 80, Speech 100
        int volume;
        int master2d;
        int effective;
        int voice;
    } cases[] = {
        {"Horn", 50, 100, 40, 50}, {"Speech", 100, 100, 100, 126}, {"Horn", 100, 50, 40, 50},
        {"Horn", 1, 100, 0, 0},    {"Speech", 99, 99, 98, 124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.volume) + " " + std::to_string(c.master2d));
        eng()->Set2dVolume(c.master2d);
        SndSource2d* s = Make2d(c.type);
        s->SetVolume(c.volume);
        EXPECT_EQ(s->GetEffectiveVolume(), c.effective);
        // Drops the calls made while the source was set up, so that the count below covers Play
        // alone.
        m_rec->clear();
        s->Play(true);
        ASSERT_TRUE(s->IsActive());
        EXPECT_EQ(s->GetVoice()->GetVolume(), c.voice);
        // Sent to the new sample before it is heard, not left at the sample's default.
        EXPECT_EQ(Count("set_sample_volume " + H(s) + " " + std::to_string(c.voice)), 1);
        // Returns the handle, so the next case starts with nothing playing.
        s->Stop();
    }
    EXPECT_EQ(SndSource::VolumeToVoice(100), 126);
    EXPECT_EQ(SndSource::VolumeToVoice(40), 50);

    // A playing source takes a new volume, and a new 2D master volume, at once; 0 silences
    // the sources there are and those made later.
    eng()->Set2dVolume(100);
    SndSource2d* horn = Make2d("Horn");
    horn->Play(true);
    m_rec->clear();
    // Horn's type volume of 80 gives an effective 80, and 80 x 1.27 = 101.6 is cut to 101.
    horn->SetVolume(100);
    EXPECT_EQ(Count("set_sample_volume " + H(horn) + " 101"), 1);
    eng()->Set2dVolume(0);
    EXPECT_EQ(Count("set_sample_volume " + H(horn) + " 0"), 1);
    SndSource2d* later = Make2d("Speech");
    later->Play(false);
    EXPECT_EQ(later->GetVoice()->GetVolume(), 0);
    // The same master volume again changes nothing and sends nothing; a source's own volume
    // set while it is silent reaches its voice when it plays.
    later->Stop();
    // Set while the master volume is 0, so it cannot be heard yet. Once the master is back at 100,
    // the effective 40 reaches the voice as 50 on the next play.
    later->SetVolume(40);
    m_rec->clear();
    eng()->Set2dVolume(0);
    EXPECT_EQ(Count("set_sample_volume"), 0);
    eng()->Set2dVolume(100);
    later->Play(false);
    EXPECT_EQ(later->GetVoice()->GetVolume(), 50);
    EXPECT_EQ(horn->GetVoice()->GetVolume(), 101);
    // Leaves a known 0 behind, so the check after the refused values shows that 101 did not
    // replace it.
    eng()->Set2dVolume(0);

    // From here on failed asserts are collected. The four calls are each out of range by a
    // different route, yet report the same text, and the stored volumes must stay as they were.
    RecordedAsserts asserts;
    eng()->Set2dVolume(101);
    eng()->Set3dVolume(-1);
    eng()->SetMusicVolume(200);
    horn->SetVolume(101);
    const std::string range = "a_Volume >= SNDENG_MIN_VOLUME && a_Volume <= SNDENG_MAX_VOLUME";
    EXPECT_EQ(asserts.Take(), (std::vector<std::string>{range, range, range, range}));
    EXPECT_EQ(eng()->Get2dVolume(), 0);
    EXPECT_EQ(horn->GetVolume(), 100);
}

// Source pitch is limited to 0 to 100. A 2D source hands it to the voice unchanged, while a 3D
// source scales it by about 1.27, so 100 becomes 126 and 50 becomes 63.
TEST_F(SndEngineTest, PitchIsClampedAndScaledByTheKind)
{
    Start();
    SndSource2d* horn = Make2d("Horn");
    SndSource3d* engine = Make3d("Engine", 100);
    // Set before there is anything playing, so this also shows that the pitch reaches the voice
    // through the later Play.
    horn->SetPitch(150);
    engine->SetPitch(150);
    EXPECT_EQ(horn->GetPitch(), 100);
    EXPECT_EQ(engine->GetPitch(), 100);
    horn->Play(true);
    engine->Play(true);
    EXPECT_EQ(horn->GetVoice()->GetPitch(), 100);
    EXPECT_EQ(engine->GetVoice()->GetPitch(), 126);
    EXPECT_EQ(Count("set_sample_playback_rate " + H(horn) + " 39412"), 1) << "22050 x (1 + 100/127)";
    m_rec->clear();
    // Below the range, so it is limited to 0 and the rate returns to the plain 22050. The 3D
    // source's 50 becomes voice pitch 63, and 22050 x (1 + 63/127) gives 32988.
    horn->SetPitch(-20);
    engine->SetPitch(50);
    EXPECT_EQ(horn->GetPitch(), 0);
    EXPECT_EQ(Count("set_sample_playback_rate " + H(horn) + " 22050"), 1);
    EXPECT_EQ(Count("set_3d_sample_playback_rate " + H(engine) + " " + std::to_string(PitchToRate(22050, 63))), 1);
}

// Maps -10000 to 10000 onto -127 to 127 and cuts towards zero: 5000 gives 63.5 and so 63, -78
// gives -0.99 and so 0, and -79 gives -1.003 and so -1.
TEST_F(SndEngineTest, PanReachesTheVoiceScaledTo127)
{
    Start();
    SndSource2d* horn = Make2d("Horn");
    // Given before the first Play, so the pan has to be sent when the new sample is set up.
    horn->SetPan(-10000);
    horn->Play(true);
    EXPECT_EQ(Count("set_sample_pan " + H(horn) + " -127"), 1);
    for (const auto& [pan, voice] :
         std::vector<std::pair<int, int>>{{10000, 127}, {5000, 63}, {-78, 0}, {-79, -1}, {0, 0}}) {
        horn->SetPan(pan);
        EXPECT_EQ(static_cast<Voice2d*>(horn->GetVoice())->GetPan(), voice) << pan;
    }
    RecordedAsserts asserts;
    horn->SetPan(10001);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"a_Pan >= -10000 && a_Pan <= 10000"});
}

TEST_F(SndEngineTest, PlayStartsOnlyAnInactiveSourceAndCreateRunsOnce)
{
    Start();
    SndSource2d* horn = Make2d("Horn");
    horn->Play(false);
    // Kept as text while the voice holds its handle.
    const std::string h = H(horn);
    EXPECT_EQ(Count("start_sample " + h), 1);
    // Neither call may have an effect on a playing source; the second asks for a loop, and the
    // check below shows that the looping flag did not change either.
    horn->Play(false);
    horn->Play(true);
    EXPECT_EQ(Count("start_sample"), 1) << "a playing source is not restarted";
    EXPECT_FALSE(static_cast<Voice2d*>(horn->GetVoice())->IsLooping());

    // Makes the recorder report the sample as finished. The source is expected to become inactive
    // with the next update, not at this call.
    m_rec->end_sample(horn->GetVoice()->GetHandle());
    SoundSystem::Instance().Update(0);
    EXPECT_FALSE(horn->IsActive());
    horn->Play(false);
    EXPECT_TRUE(horn->IsActive());
    EXPECT_EQ(Count("start_sample"), 2) << "plays again after it ended";
    horn->Stop();
    EXPECT_FALSE(horn->IsActive());
    EXPECT_EQ(Held(), 0);

    RecordedAsserts asserts;
    // A second Create is refused with an assert. The message names the file of the type that was
    // passed in, and the source keeps its first type.
    horn->Create(eng()->GetSndTypes().Find("Speech"));
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"!m_Created"});
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Sound source already created!\nFilename:speech.wav"});
    EXPECT_EQ(horn->GetType().GetName(), "Horn");
}

// Compares a type that preloads with one that does not. Engine has a voice as soon as it is
// created, with the type's priority 3, but holds no sample handle until it is played.
TEST_F(SndEngineTest, PreloadPreparesAtCreationWithTheTypesPriority)
{
    Start();
    SndSource3d* engine = Make3d("Engine", 100); // preload, priority 3
    SndSource3d* idle = Make3d("Idle", 100);     // no preload
    ASSERT_NE(engine->GetVoice(), nullptr);
    EXPECT_EQ(engine->GetVoice()->GetPriority(), 3);
    EXPECT_EQ(idle->GetVoice(), nullptr);
    EXPECT_FALSE(engine->IsActive());
    EXPECT_EQ(Count("allocate"), 0) << "prepared, not playing";
    // A 2D voice made by a play has priority 1, one made by Prepare the type's.
    SndSource2d* speech = Make2d("Speech");
    speech->Play(false);
    EXPECT_EQ(speech->GetVoice()->GetPriority(), 1);
    // Replaces the voice that Play made, which shows in the priority changing from 1 to the type's
    // 2.
    speech->Prepare();
    EXPECT_EQ(speech->GetVoice()->GetPriority(), 2);
}

// Follows one looping source through the range limit of 3000: playing at 2900, stopped at 3100,
// waiting when played again there, and started once it is back at 1000.
TEST_F(SndEngineTest, ThreeDimensionalSourcesAreHeardOutToTheTypesMaximumRange)
{
    Start();
    SndSource3d* engine = Make3d("Engine", 2900); // ranges 50 .. 3000
    // Expected at the layer as 2.000, because the 3D voice sends a thousandth of the velocity.
    engine->SetVelocity(D3DVECTOR{2000, 0, 0});
    engine->Play(true);
    ASSERT_NE(engine->GetVoice()->GetHandle(), 0u);
    const std::string h = H(engine);
    // The maximum comes before the minimum in the layer's call.
    EXPECT_EQ(Count("set_3d_sample_distances " + h + " 3000.000 50.000"), 1);
    EXPECT_EQ(Count("set_3d_position " + h + " 2900.000 0.000 0.000"), 1);
    EXPECT_EQ(Count("set_3d_velocity " + h + " 2.000 0.000 0.000"), 1);
    // The type's volume as a voice volume (the source's own, the kind's and the engine's
    // are 100).
    const std::string volume = std::to_string(SndSource::VolumeToVoice(engine->GetType().GetVolume()));
    EXPECT_EQ(Count("set_3d_sample_volume " + h + " " + volume), 1);
    // Past the maximum of 3000. The stop is expected at the next update, since moving a source
    // does not check its range.
    engine->SetPosition(D3DVECTOR{3100, 0, 0});
    SoundSystem::Instance().Update(0);
    EXPECT_FALSE(engine->IsActive()) << "a playing voice out of range stops, looping or not";
    EXPECT_EQ(Held(), 0);
    // Still at 3100, so the voice is active but gets no handle.
    engine->Play(true);
    EXPECT_TRUE(engine->IsActive()) << "a loop played out of range waits";
    EXPECT_EQ(engine->GetVoice()->GetHandle(), 0u);
    engine->SetPosition(D3DVECTOR{1000, 0, 0});
    // Removes the lines of the first start, so the volume counted below must come from the
    // restart.
    m_rec->clear();
    SoundSystem::Instance().Update(1);
    EXPECT_NE(engine->GetVoice()->GetHandle(), 0u) << "back in range";
    EXPECT_EQ(Count("set_3d_sample_volume " + H(engine) + " " + volume), 1) << "the restart keeps the source's volume";
}

// Each way of dropping a voice must stop its sample, return the handle and remove the voice from
// the manager's list. Two ways run in the loop; destroying the source and closing the engine
// follow after it.
TEST_F(SndEngineTest, AFreedVoiceLeavesNoEntryAndNoHandle)
{
    Start();
    // Lambdas without captures convert to plain function pointers, so the table can hold the
    // action to test.
    const struct {
        const char* what;
        void (*act)(SndSource*);
    } cases[] = {
        {"a second Prepare", [](SndSource* s) { s->Prepare(); }},
        {"FreeVoice", [](SndSource* s) { s->FreeVoice(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SndSource3d* engine = Make3d("Engine", 100);
        SndSource2d* horn = Make2d("Horn");
        engine->Play(true);
        horn->Play(true);
        // Exactly two also shows that the case before left nothing behind.
        ASSERT_EQ(Held(), 2);
        ASSERT_EQ(vm().Get3dCount() + vm().Get2dCount(), 2);
        c.act(engine);
        c.act(horn);
        EXPECT_EQ(vm().Get3dCount() + vm().Get2dCount(), 0);
        EXPECT_EQ(Held(), 0);
        // Run with the voices gone, so an entry left in the list would be used here.
        SoundSystem::Instance().Update(0);
        // No handle is held at this point, so clearing the lines does not upset the later Held
        // count, which is taken from the recorded lines.
        m_rec->clear();
    }

    // Stopped and played again before an update: listed once.
    SndSource2d* horn = Make2d("Horn");
    // Playing, stopping and playing again without an update between them must not list the same
    // voice twice.
    horn->Play(true);
    horn->Stop();
    horn->Play(true);
    EXPECT_EQ(vm().Get2dCount(), 1);

    // A playing source destroyed.
    auto own = std::make_unique<SndSource3d>();
    // Created outside the engine's lists, so the test itself decides when the source is destroyed.
    own->Create(eng()->GetSndTypes().Find("Idle"));
    own->SetPosition(D3DVECTOR{10, 0, 0});
    own->Play(true);
    EXPECT_EQ(vm().Get3dCount(), 1);
    own.reset();
    EXPECT_EQ(vm().Get3dCount(), 0);
    // Exit frees the playing horn the same way before the system shuts down.
    eng()->Exit();
    // Counted since the loop's last clear: the horn's own Stop and the one made by Exit. The
    // single 3D stop comes from the destroyed source.
    EXPECT_EQ(Count("stop_sample"), 2);
    EXPECT_EQ(Count("stop_3d_sample"), 1);
    EXPECT_EQ(Held(), 0);
}

// A disabled engine still loads types, creates sources and stores their values, so game code can
// run unchanged. It must not call the layer, nor even create the sound system.
TEST_F(SndEngineTest, DisabledEngineDrivesSourcesWithoutAnySoundCall)
{
    Start(true);
    EXPECT_FALSE(eng()->IsEnabled());
    EXPECT_EQ(eng()->GetSndTypes().Count(), static_cast<int>(std::size(gen::kSoundTypes)));
    EXPECT_EQ(eng()->Create2dSource("Horn"), 0);
    EXPECT_EQ(eng()->Create2dSource("Speech"), 1);
    EXPECT_EQ(eng()->Create3dSource("Engine"), 0) << "preloads only when enabled";
    EXPECT_EQ(eng()->AddMusicSource(eng()->GetSndTypes().Find("MUSIC01.MP3")), 0);
    SndSource2d* horn = eng()->Get2dSources().Get(0);
    SndSource3d* engine = eng()->Get3dSources().Get(0);
    SndSourceMusic* music = eng()->GetMusicSources().Get(0);
    // The three kinds of source go through the same calls; Play must leave them inactive and
    // without a voice.
    for (SndSource* s : std::initializer_list<SndSource*>{horn, engine, music}) {
        s->Prepare();
        s->SetVolume(30);
        s->SetPitch(20);
        s->Play(true);
        EXPECT_FALSE(s->IsActive());
        EXPECT_EQ(s->GetVoice(), nullptr);
        s->Stop();
        s->FreeVoice();
    }
    EXPECT_EQ(horn->GetVolume(), 30) << "values are stored";
    engine->SetPosition(D3DVECTOR{1, 2, 3});
    EXPECT_EQ(engine->GetPosition().y, 2.0f);
    eng()->Set2dVolume(10);
    // A group volume replaces the source's own, so the horn's 30 becomes 40.
    eng()->GetSndGroups().SetVolume("GENERAL|MUSIC", 40);
    EXPECT_EQ(horn->GetVolume(), 40);
    EXPECT_EQ(eng()->GetNr3dProviders(), 0);
    EXPECT_EQ(eng()->Get3dProviderName(0), "");
    // Accepted although there are no providers, so a stored setting does not turn into an error
    // while sound is off.
    EXPECT_TRUE(eng()->Set3dProvider(5));
    eng()->Exit();
    // The text after the check is evaluated only if the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(m_rec->lines().empty()) << m_rec->lines().front();
    EXPECT_FALSE(SoundSystem::HasInstance());
}

// The 2D, 3D and music lists count separately from 0, even when sources are added in turn. After
// Exit the indexes handed out before are no longer valid.
TEST_F(SndEngineTest, EachListIndexesItsOwnSourcesUntilExit)
{
    Start();
    const SndTypeList& types = eng()->GetSndTypes();
    EXPECT_EQ(eng()->Add2dSource(types.Find("Horn")), 0);
    EXPECT_EQ(eng()->Add3dSource(types.Find("Engine")), 0);
    EXPECT_EQ(eng()->AddMusicSource(types.Find("MUSIC02.MP3")), 0);
    EXPECT_EQ(eng()->Add2dSource(types.Find("Horn")), 1);
    EXPECT_EQ(eng()->Add3dSource(types.Find("Hit")), 1);
    EXPECT_EQ(eng()->Get2dSources().Count(), 2);
    eng()->GetMusicSources().Get(0)->Play(true);
    // A music .mp3 is played as a stream, which goes to the layer by this call and not by a sample
    // address.
    EXPECT_EQ(Count("set_named_sample_file"), 1);
    eng()->Exit();

    RecordedAsserts asserts;
    const std::string check = "a_Index >= 0 && a_Index < m_List.Count()";
    // The lists are empty now, so indexes that worked before Exit are refused with an assert and a
    // null result. The -1 below covers the lower bound.
    EXPECT_EQ(eng()->Get2dSources().Get(0), nullptr);
    EXPECT_EQ(eng()->Get3dSources().Get(1), nullptr);
    EXPECT_EQ(eng()->GetMusicSources().Get(0), nullptr);
    EXPECT_EQ(eng()->Get2dSources().Get(-1), nullptr);
    EXPECT_EQ(asserts.Take(), (std::vector<std::string>{check, check, check, check}));
    // Throws away the messages of the four index checks, so the next ones taken belong to the
    // missing type alone.
    asserts.TakeMessages();
    eng()->Create2dSource("Horn");
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"pSndType != NULL"}) << "no types after Exit";
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Sound type Horn not found!"});
}

// Setting a group's volume overwrites the volume of every source whose type names that group. A
// type may belong to several groups, so the last call that reaches a source decides its volume.
TEST_F(SndEngineTest, GroupsReachEverySourceOfTheirTypes)
{
    Start();
    SndSource2d* speech = Make2d("Speech"); // GENERAL|BONUS
    SndSource2d* horn = Make2d("Horn");     // GENERAL
    SndSource2d* gear = Make2d("Gear");     // ZORER|GENERAL
    SndSource3d* hit = Make3d("Hit", 10);   // ENVIRONMENT|BONUS
    SndGroupList& groups = eng()->GetSndGroups();
    EXPECT_EQ(groups.Count(), 6);
    speech->Play(true);
    m_rec->clear();

    // The rows build on each other. BONUS sets speech and hit to 30, GENERAL then raises speech to
    // 60 but leaves hit alone, and the third row reaches gear and hit. The last row names groups
    // to which none of the four sources belongs, so the values stay.
    const struct {
        const char* names;
        int volume;
        int speech, horn, gear, hit;
    } cases[] = {
        {"BONUS", 30, 30, 100, 100, 30},
        {"GENERAL", 60, 60, 60, 60, 30},
        {"ZORER||ENVIRONMENT", 20, 60, 60, 20, 20},
        {"COPS|MUSIC", 0, 60, 60, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        groups.SetVolume(c.names, c.volume);
        EXPECT_EQ(speech->GetVolume(), c.speech);
        EXPECT_EQ(horn->GetVolume(), c.horn);
        EXPECT_EQ(gear->GetVolume(), c.gear);
        EXPECT_EQ(hit->GetVolume(), c.hit);
    }
    // The playing source took its new volumes at once: 30 and 60 of 100.
    EXPECT_EQ(Count("set_sample_volume " + H(speech) + " 38"), 2);
    EXPECT_EQ(Count("set_sample_volume " + H(speech) + " 76"), 2);

    RecordedAsserts asserts;
    // The leading bar yields an empty name, which is reported, and then BONUS is still applied.
    // The second call matches nothing, because group names are case-sensitive.
    groups.SetVolume("|BONUS", 10);
    groups.SetVolume("bonus", 10);
    const std::string check = "m_SndGroups.Exists(group_tokens[i])";
    EXPECT_EQ(asserts.Take(), (std::vector<std::string>{check, check}));
    EXPECT_EQ(asserts.TakeMessages(),
              (std::vector<std::string>{"Sound group  does not exist\n", "Sound group bonus does not exist\n"}));
    EXPECT_EQ(speech->GetVolume(), 10) << "the names after the empty one still count";

    SndGroup* cops = groups.Find("COPS");
    ASSERT_NE(cops, nullptr);
    // The message speaks of source 0, so the null is the group's first entry: no source of this
    // test belongs to COPS. Adding it is accepted, and the assert comes when the volume is set.
    cops->Add(nullptr);
    cops->SetVolume(50);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"m_SndSources[i]"});
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"sound source 0 in group COPS does not exist"});
}
