// The game's sound entry points on the recording backend: start-up from the options, the
// static sources, samples by name, the music and its memory gate, the listener and the
// sources that sound at objects.
#include <cmath>
#include <iterator>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/cameras.hpp"
#include "game/race/player_info.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/sound/sound_hooks.hpp"
#include "gen/sounds.hpp"
#include "sound_fixture.hpp"

namespace {

using soundtest::SoundGame;

// Starts the game's sound inside the fixture and calls the same functions the game calls, then
// reads the outcome from the engine's source lists, the recorded backend lines, the debug log or
// the captured asserts. Options, memory size and provider list are globals or backend settings
// that start-up reads, so a test sets them before InitSndFxEngine. The generated table
// gen::kSoundTypes serves as the expected content of SOUND.INI. Tests that start the engine more
// than once shut the old one down and install a new recording first.
class GameSoundTest : public SoundGame {};

// Puts each recorded line on its own row, for the message of a failed expectation.
std::string Joined(const std::vector<std::string>& a_Lines)
{
    std::string out;
    for (const std::string& l : a_Lines)
        out += l + "\n";
    return out;
}

TEST_F(GameSoundTest, StartUpChecksTheOptionsAndFallsBackToTheFast2dProvider)
{
    struct Case {
        int quality, speaker, choice;
        std::vector<std::string> providers;
        std::vector<std::string> asserts; // expression texts
        std::string message;              // of the first assertion
        const char* log;                  // a line of the debug log, or null
        const char* opened;               // the provider opened, or null
    };
    // The listed names are longer than the ones the game asks for, so "Miles Fast 2D" has to be
    // found inside "Miles Fast 2D (OpenAL Soft)".
    const std::vector<std::string> both{"Miles Fast 2D (OpenAL Soft)", "Creative Labs EAX (OpenAL Soft EFX)"};
    const std::vector<std::string> fast_only{"Miles Fast 2D (OpenAL Soft)"};
    const std::vector<std::string> none{"Plain Stereo"};
    // A bad quality ends the start-up with nothing opened, while a bad speaker type or provider
    // number asserts and goes on with the fast 2D provider. Choice 1 opens EAX if it is listed and
    // otherwise warns and falls back. With neither listed the fallback fails too, which gives the
    // "ok" assertion, and choice 2 logs its own warning before that.
    const Case cases[] = {
        {3,
         0,
         0,
         both,
         {"sq == SQ_LOW || sq == SQ_NORMAL || sq == SQ_HIGH"},
         "Invalid sound quality 3 read from .ini file",
         nullptr,
         nullptr},
        {1,
         4,
         0,
         both,
         {"g_SndEngine.IsSpeakerTypeAllowed((TSdxSpeakerType)skelet2d_get_speaker_type())"},
         "Invalid speaker type 4 read from .ini file",
         nullptr,
         "Miles Fast 2D"},
        {1,
         0,
         3,
         both,
         {"provider_index == MILES_FAST_2D_PROVIDER || provider_index == EAX_PROVIDER || provider_index == "
          "A3D_PROVIDER"},
         "Invalid 3D sound provider 3 read from .ini file",
         nullptr,
         "Miles Fast 2D"},
        {1, 0, 1, both, {}, "", nullptr, "Creative Labs EAX"},
        {1,
         0,
         1,
         fast_only,
         {},
         "",
         "Warning : Couldn't open requested 3D sound provider Creative Labs EAX",
         "Miles Fast 2D"},
        {1, 0, 0, none, {"ok"}, "Couldn't open Miles Fast 2D provider", nullptr, nullptr},
        {1,
         0,
         2,
         none,
         {"ok"},
         "Couldn't open Miles Fast 2D provider",
         "Warning : Couldn't open requested 3D sound provider Aureal A3D",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quality) + " " + std::to_string(c.speaker) + " " + std::to_string(c.choice));
        // Each row needs a start-up of its own: the engine of the row before is shut down, the
        // settings files are dropped and a new recording gets this row's providers, all before
        // InitSndFxEngine runs.
        if (CSndEngine::HasInstance())
            Eng().Exit();
        config_files().Clear();
        plat::install_sound_recording().config.providers = c.providers;
        game_body().sound_quality = c.quality;
        game_body().speaker_type = c.speaker;
        game_body().sound_system = c.choice;
        // Made anew for each row, so it holds the asserts of this start-up only.
        RecordedAsserts asserts;
        InitSndFxEngine();
        // The whole lists are compared, so a row with no expected asserts also fails on an
        // unexpected one.
        EXPECT_EQ(asserts.Take(), c.asserts);
        const std::vector<std::string> messages = asserts.TakeMessages();
        if (!c.asserts.empty()) {
            // at() throws on an empty list, which fails the test instead of reading past the end.
            EXPECT_EQ(messages.at(0), c.message);
        }
        if (c.log != nullptr) {
            EXPECT_TRUE(Logged(c.log)) << Log();
        }
        if (c.opened != nullptr) {
            ASSERT_TRUE(SoundSystem::HasInstance());
            const int open = SoundSystem::Instance().Get3dProviderIndex();
            EXPECT_NE(SoundSystem::Instance().Get3dProviderName(open).find(c.opened), std::string::npos);
            EXPECT_TRUE(sound_3d_running());
        }
        // The settings are loaded in every case the game goes on after.
        if (c.quality == 1) {
            // This includes the rows where no provider could be opened: their quality is 1, and
            // the full list of static sources must still exist.
            EXPECT_EQ(static_cast<int>(static_sound_sources().size()), static_cast<int>(std::size(gen::kSoundTypes)));
        }
    }
    EXPECT_TRUE(Logged("Initializing CSndEngine version"));
}

TEST_F(GameSoundTest, AnEngineThatCannotStartTurnsSoundOffAndStillMakesSilentSources)
{
    // Set before InitSndFxEngine, since the backend has to refuse during start-up.
    m_rec->config.fail_startup = true;
    InitSndFxEngine();
    EXPECT_TRUE(Logged("Warning: Could not initialize CSndEngine (sound card busy?) -> disabling all sound."));
    EXPECT_FALSE(get_sound_on());
    EXPECT_FALSE(Eng().IsEnabled());
    EXPECT_FALSE(sound_3d_running());
    // Every car asks for its engine sound by type name.
    const int engine = Eng().Create3dSource("ENGINE");
    // A disabled engine still hands out a valid index, so the code that creates sources can use
    // the result as usual.
    ASSERT_GE(engine, 0);
    // Drops the lines of the start-up, so the count below covers only the two play calls.
    m_rec->clear();
    Eng().Get3dSources().Get(engine)->Play(true);
    // With sound on, an unknown name is fatal; here the call has to return before it looks the
    // name up.
    play_static_sample("no such sample", false);
    EXPECT_EQ(Lines("allocate"), 0);
}

TEST_F(GameSoundTest, EveryTypeGetsTheStaticSourceOfItsKind)
{
    InitSndFxEngine();
    const auto& all = static_sound_sources();
    ASSERT_EQ(all.size(), std::size(gen::kSoundTypes));
    // Each kind has its own list in the engine and counts from 0. Types of the kinds 2D, 3D, 2D
    // would get the source indices 0, 0 and 1.
    int n2d = 0, n3d = 0, nmusic = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const gen::SoundTypeRow& row = gen::kSoundTypes[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(all[i].name, row.name);
        const bool is3d = row.max_range != 0;
        // The range decides first: a type with a maximum range is 3D even if its groups name
        // MUSIC.
        const bool music = !is3d && std::string(row.groups).find("MUSIC") != std::string::npos;
        EXPECT_EQ(all[i].m_Is3d, is3d);
        EXPECT_EQ(all[i].m_IsMusic, music);
        // The counter of the row's kind gives the expected index and then moves on, so after the
        // loop the three counters are the expected list sizes.
        EXPECT_EQ(all[i].m_SourceIndex, is3d ? n3d++ : music ? nmusic++ : n2d++);
    }
    // Equal counts show that start-up makes no sources beyond the static ones.
    EXPECT_EQ(Eng().Get3dSources().Count(), n3d);
    EXPECT_EQ(Eng().GetMusicSources().Count(), nmusic);
    EXPECT_EQ(Eng().Get2dSources().Count(), n2d);
    // Exact names only.
    EXPECT_EQ(find_static_sound_source("TIME_TICK"), Static("TIME_TICK").m_SourceIndex);
    EXPECT_EQ(find_static_sound_source("time_tick"), -1);
}

// A track object's sound box names its type by its index in SOUND.INI's list: the race's
// hook makes a new 3D source of that type, one per box; an index outside the list asserts.
TEST_F(GameSoundTest, ASoundTypeByIndexGetsA3dSourceOfItsOwn)
{
    InitSndFxEngine();
    // Connects the race's seam functions to the game's sound code; without it the call below would
    // not reach the engine.
    install_game_sound_hooks();
    int box = -1;
    // The index is looked up by name, so the test holds when the order of the table changes.
    for (std::size_t i = 0; i < std::size(gen::kSoundTypes); ++i)
        if (std::string(gen::kSoundTypes[i].name) == "SOUNDBOX")
            box = static_cast<int>(i);
    ASSERT_GE(box, 0);
    const int before = Eng().Get3dSources().Count();
    for (int n = 0; n < 2; ++n) {
        const int source = seam_create_3d_source_of_type(box);
        // New sources go to the end of the 3D list, after the static ones, so the two calls must
        // give `before` and `before + 1`, never a shared source.
        EXPECT_EQ(source, before + n);
        ASSERT_NE(Eng().Get3dSources().Get(source), nullptr);
        EXPECT_EQ(Eng().Get3dSources().Get(source)->GetType().GetName(), "SOUNDBOX");
        EXPECT_EQ(Eng().Get3dSources().Get(source)->GetType().GetMaxRange(), 800.0f);
    }
    RecordedAsserts asserts;
    // The table's size is the first index outside it, as the last valid one is one less.
    seam_create_3d_source_of_type(static_cast<int>(std::size(gen::kSoundTypes)));
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"a_Index >= 0 && a_Index < Count()"});
    // The hooks are global and would otherwise stay installed for the tests that follow.
    set_race_sound_hooks({});
    set_car_sound_hooks({});
}

TEST_F(GameSoundTest, EveryNameTheGamePlaysHasItsTypeOfTheRightKind)
{
    InitSndFxEngine();
    enum Kind { k2d, k3d, kMusic };
    struct Case {
        const char* name;
        Kind kind;
    };
    // A name missing here would show up in the game only when that sound is due, and an unknown
    // name is fatal there, so the names are checked together with their kinds.
    const Case cases[] = {// The race, the input and the finish.
                          {"TIME_TICK", k2d},
                          {"FINISH_JUICHEN", k2d},
                          {"HORN2", k2d},
                          // The bonus samples.
                          {"PW_REPS", k2d},
                          {"PW_REPB", k2d},
                          {"PW_TURBS", k2d},
                          {"PW_TURBB", k2d},
                          {"PW_1PTS", k2d},
                          {"PW_5PTS", k2d},
                          {"PW_INV", k2d},
                          {"PW_FREEZ", k2d},
                          // The player's car at its object, the cars' engines.
                          {"TURBO", k3d},
                          {"FAST1", k3d},
                          {"FAST2", k3d},
                          {"SLIP", k3d},
                          {"ENGINE", k3d},
                          // The race's music tracks.
                          {"MUSIC01.MP3", kMusic},
                          {"MUSIC02.MP3", kMusic},
                          // The radio's defaults and the first of each family; the speech samples.
                          {"COPRADIO", k2d},
                          {"RACER_COLLISION", k2d},
                          {"POSITION_SWITCH", k2d},
                          {"START_PURSUIT_0", k2d},
                          {"CSTAY_0", k2d},
                          {"BLOCK_0", k2d},
                          {"CBLOK_0", k2d},
                          {"MEGA_0", k2d},
                          {"DIZU_COUNTDOWN", k2d},
                          {"USRACER_OVERTAKE", k2d}};
    for (const Case& c : cases) {
        const StaticSndSource& s = Static(c.name);
        // Both flags are compared, since a 2D type is one with neither set.
        EXPECT_EQ(s.m_Is3d, c.kind == k3d) << c.name;
        EXPECT_EQ(s.m_IsMusic, c.kind == kMusic) << c.name;
    }
    // The race picks its tracks from this list, so each entry needs a music type too.
    for (const std::string& track : g_RaceInfo.musics)
        EXPECT_TRUE(Static(track.c_str()).m_IsMusic) << track;
}

TEST_F(GameSoundTest, ATypeNameOf64CharactersAsserts)
{
    // The check is a strict "less than", so a name of exactly 64 characters is already refused.
    const std::string name(64, 'N');
    // Type 0 is valid and only type 1 has the long name, which is why the message ends in 1.
    testsupport::write_text("Ini/SOUND.INI", "[SndGroups]\r\nCount=1\r\n0=GENERAL\r\n[SndTypes]\r\nCount=2\r\n"
                                             "0=Siren,horn.wav,0,80,0,0,0,GENERAL,1\r\n1=" +
                                                 name + ",horn.wav,0,80,0,0,0,GENERAL,1\r\n");
    RecordedAsserts asserts;
    InitSndFxEngine();
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"sndType.GetName().size() < MAX_LEN_STATIC_SS_NAME"});
    EXPECT_EQ(asserts.TakeMessages().at(0), "Sound type name too long! Type: 1");
    EXPECT_EQ(find_static_sound_source("siren"), -1);
    // The valid type is still found, at index 0 of the 2D sources, and only in the spelling of the
    // file.
    EXPECT_EQ(find_static_sound_source("Siren"), 0);
}

TEST_F(GameSoundTest, SamplesByNamePlayOnlyWhileSoundIsOnAnd3dTypesAssert)
{
    InitSndFxEngine();
    // Start-up leaves lines of its own; after this, a single line from the two muted calls would
    // fail the check.
    m_rec->clear();
    game_body().sound_on = false;
    play_static_sample("no such sample", false);
    play_static_sample("TIME_TICK", false);
    EXPECT_TRUE(m_rec->lines().empty()) << Joined(m_rec->lines());
    // The option is read at each call, so sound can be switched back on without a new start-up.
    game_body().sound_on = true;
    play_static_sample("TIME_TICK", false);
    EXPECT_TRUE(Eng().Get2dSources().Get(Static("TIME_TICK").m_SourceIndex)->IsActive());
    RecordedAsserts asserts;
    // Needs sound on, because with it off the call returns before it looks at the type. ENGINE has
    // a maximum range and so is 3D, which this function does not accept.
    play_static_sample("ENGINE", false);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"!g_StaticSndSource[ssIndex].m_Is3d"});
}

using GameSoundDeathTest = GameSoundTest;

TEST_F(GameSoundDeathTest, AnUnknownSampleNameIsFatal)
{
    InitSndFxEngine();
    // Forked at the statement: the started sound engine is not made again in a new process.
    ::testing::GTEST_FLAG(death_test_style) = "fast";
    // The statement runs in a child process, so its exit with status 1 leaves this process and its
    // engine running.
    EXPECT_EXIT(play_static_sample("NO_SUCH", false), ::testing::ExitedWithCode(1), "Static sample NO_SUCH not found!");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
}

TEST_F(GameSoundTest, MusicNeedsMoreThan17000000BytesOfMemory)
{
    // The two values lie on either side of the limit: exactly 17000000 bytes is too little, one
    // byte more is enough.
    for (const unsigned memory : {17000000u, 17000001u}) {
        SCOPED_TRACE(memory);
        if (CSndEngine::HasInstance())
            exit_sound();
        config_files().Clear();
        plat::install_sound_recording();
        // Set again on each pass, because the pass with too little memory turns the option down to
        // 0.
        game_body().music_volume = 80;
        xvga_total_memory = memory;
        InitSndFxEngine();
        start_music();
        // The track's source exists even when the music is disabled, so it can be asked for its
        // state in both cases.
        SndSourceMusic* music = Eng().GetMusicSources().Get(Static("MUSIC01.MP3").m_SourceIndex);
        if (memory == 17000000u) {
            // Disabling works through the volume option itself: it goes from 80 to 0 and the track
            // is not started.
            EXPECT_EQ(get_music_volume(), 0);
            EXPECT_FALSE(music->IsActive());
            EXPECT_TRUE(Logged("17000000 total memory: 17000000 needed for music -> disabling music"));
        } else {
            EXPECT_EQ(get_music_volume(), 80);
            EXPECT_TRUE(music->IsActive());
            EXPECT_EQ(Eng().GetMusicVolume(), 80);
        }
        // With the music off the exit does not look for the track's source.
        g_RaceInfo.music_index = memory == 17000000u ? 0 : g_RaceInfo.music_index;
        exit_sound();
        EXPECT_FALSE(CSndEngine::HasInstance());
    }
}

TEST_F(GameSoundTest, ListenerFollowsTheCameraAndObjectsSoundWithinTheirTypesRange)
{
    InitSndFxEngine();
    init_cameras(1);
    const int cam = cameras.get_new();
    // The active camera is found in two steps: g_active_camera selects an entry of g_game_cameras,
    // and that entry is the index into `cameras`.
    g_game_cameras[0] = cam;
    g_active_camera = 0;
    D3DMATRIX m = d3d_identity();
    // Row 2 becomes (0.6, 0, 0.8), a vector of length 1 since 0.36 + 0.64 = 1. The listener's
    // front is expected to be its negative.
    m.m(2, 0) = 0.6f;
    m.m(2, 1) = 0.0f;
    m.m(2, 2) = 0.8f;
    cameras[cam].m_orientation = m;
    cameras[cam].m_position = D3DVECTOR{100.0f, 20.0f, -50.0f};
    const int car = Cube();
    // The listener takes its place and direction from the camera but its velocity from the
    // player's object.
    player_info.object = car;
    main_objects[car].m_velocity = D3DVECTOR{10.0f, 5.0f, 20.0f};
    d3d_get_object(main_objects[car].m_object3d).angles.y = 1024.0f; // a quarter turn
    // Taken from the engine's own tables, so the expected values carry the same rounding as the
    // code under test.
    const float s = sin_table[1024 & d3d_angle_mask];
    const float c = cos_table[1024 & d3d_angle_mask];

    update_sound_listener();
    D3DVECTOR pos, fwd, vel;
    Eng().GetListener(pos, fwd, vel);
    // Positions are scaled by a tenth for the sound: (100, 20, -50) becomes (10, 2, -5).
    EXPECT_FLOAT_EQ(pos.x, 10.0f);
    EXPECT_FLOAT_EQ(pos.y, 2.0f);
    EXPECT_FLOAT_EQ(pos.z, -5.0f);
    EXPECT_FLOAT_EQ(fwd.x, -0.6f);
    EXPECT_FLOAT_EQ(fwd.z, -0.8f);
    // The velocity is turned by the car's angle about y and scaled by 0.001, and its vertical part
    // of 5 is dropped. With s near 1 and c near 0, (10, 5, 20) gives about (-0.02, 0, 0.01).
    EXPECT_NEAR(vel.x, (10.0f * c - 20.0f * s) * 0.001f, 1e-6);
    EXPECT_FLOAT_EQ(vel.y, 0.0f);
    EXPECT_NEAR(vel.z, (10.0f * s + 20.0f * c) * 0.001f, 1e-6);

    // An object sounds only nearer than its type's maximum range (ENGINE: 3000, in the
    // sound's units: a tenth of the engine's).
    const float range = Eng().GetSndTypes().Find("ENGINE").GetMaxRange();
    struct Case {
        float dx; // engine units from the listener along x
        bool heard;
    };
    // With a range of 3000 the first object is 29990 units away, 2999 for the sound, and is heard.
    // The second is at 30000, exactly 3000, and is not.
    for (const Case& k : {Case{range * 10.0f - 10.0f, true}, Case{range * 10.0f, false}}) {
        SCOPED_TRACE(k.dx);
        // Height and z are those of the camera, so the distance to the listener is just dx.
        const int obj = Cube(D3DVECTOR{100.0f + k.dx, 20.0f, -50.0f});
        main_objects[obj].m_velocity = D3DVECTOR{30.0f, 0.0f, 0.0f};
        // The new index is both returned and stored in the object, where handle_object_sound finds
        // it.
        EXPECT_EQ(create_object_sound_source(obj, "ENGINE"), main_objects[obj].m_sound_source);
        const int src = main_objects[obj].m_sound_source;
        SndSource3d* s3 = Eng().Get3dSources().Get(src);
        if (!k.heard) {
            // Starts the source right beside the listener first, so the check shows that a sound
            // already playing is stopped once its object is out of range, not merely that none is
            // started.
            s3->SetPosition(D3DVECTOR{10.0f, 2.0f, -5.0f}); // was playing nearby
            s3->Play(true);
        }
        handle_object_sound(obj, true);
        EXPECT_EQ(s3->IsActive(), k.heard);
        if (k.heard) {
            // The tolerance is wider here because x is about 3009, where neighbouring floats lie
            // some 0.00024 apart.
            EXPECT_NEAR(s3->GetPosition().x, (100.0f + k.dx) * 0.1f, 1e-3);
            EXPECT_NEAR(s3->GetVelocity().x, 3.0f, 1e-5);
            // The expected front points along x, the direction of the object's velocity, with
            // length 1.
            EXPECT_NEAR(s3->GetFront().x, 1.0f, 1e-6);
            EXPECT_TRUE(Logged("Handling sound source object " + main_objects[obj].m_name));
        }
    }
    // No type name: no source.
    const int quiet = Cube();
    main_objects[quiet].m_sound_source = -1;
    EXPECT_EQ(create_object_sound_source(quiet, ""), -1);
    // Nothing is expected of this call except that it returns for an object whose source index is
    // -1.
    handle_object_sound(quiet, false);
}

} // namespace
