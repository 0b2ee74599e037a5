// The sound system on the recording backend: start-up, providers, filter, speaker and
// room types, listener and shut-down as the calls it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../../shared/tests/recorded_asserts.hpp"
#include "plat/sound_recording.hpp"
#include "sound/soundsystem.hpp"

namespace {

// Every test drives the SoundSystem singleton over a recorder that writes each layer call as a
// line of text, then compares those lines, the getters and the captured assertion texts. The
// recorder's config has to be filled between installing it and Init, because Init enumerates and
// opens from it. Table tests install a fresh recorder for each case and end it with Shutdown, so
// that the next Instance starts from nothing; m_rec follows the newest recorder.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override { m_rec = &plat::install_sound_recording(); }
    void TearDown() override
    {
        // The shut-down comes first because it still makes closing calls to the layer. Tests that
        // have already shut down reach this too; a second Shutdown does nothing.
        SoundSystem::Shutdown();
        plat::remove_sound_recording();
    }

public:
    // The lines that start with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the line, so a prefix in the middle
        // of a line does not count.
        for (const std::string& l : m_rec->lines())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

protected:
    // Points at the recorder installed last and is not deleted here. A test that installs another
    // must assign it again, or lines() would read the old one.
    plat::SoundRecorder* m_rec = nullptr;
};

// The recorder prints handles in decimal: index 0 gives "257", index 2 would give "259".
std::string handle_of_provider(int index)
{
    // The recording layer numbers providers from 0x101 in enumeration order.
    return std::to_string(0x101 + index);
}

} // namespace

TEST_F(SoundSystemTest, InitChoosesProvidersAndAppliesSpeakerAndRoomTypes)
{
    struct Case {
        const char* what;
        std::vector<std::string> providers;
        std::vector<int> rooms;
        // Runs after a successful Init; null when start-up alone is under test.
        std::function<void(SoundSystem&)> act;
        // Takes the fixture as an argument to reach its recorded lines, which is why lines() is
        // public.
        std::function<void(SoundSystem&, SoundSystemTest&)> check;
    };
    // Names run from "Provider 0" to "Provider 69", so with 64 stored the last one kept is
    // "Provider 63" and six are dropped.
    std::vector<std::string> many;
    for (int i = 0; i < 70; ++i)
        many.push_back("Provider " + std::to_string(i));
    const std::vector<Case> cases = {
        {"no name contains Miles Fast 2D: provider 0 opens",
         {"Alpha", "Beta"},
         {-1, -1},
         nullptr,
         [](SoundSystem& s, SoundSystemTest&) {
             EXPECT_EQ(s.Get3dProviderIndex(), 0);
             EXPECT_EQ(s.GetOpenProvider(), 0x101u);
         }},
        {"two contain Miles Fast 2D: the later opens",
         {"Miles Fast 2D one", "Other", "Miles Fast 2D two"},
         {-1, -1, -1},
         nullptr,
         [](SoundSystem& s, SoundSystemTest&) {
             // Indexes 0 and 2 both match; 2 shows that the search does not end at the first
             // match.
             EXPECT_EQ(s.Get3dProviderIndex(), 2);
             EXPECT_EQ(s.Get3dProviderName(2), "Miles Fast 2D two");
         }},
        {"more than 64 providers: 64 stored",
         many,
         {},
         nullptr,
         [](SoundSystem& s, SoundSystemTest&) {
             EXPECT_EQ(s.GetNr3dProviders(), 64);
             EXPECT_EQ(s.Get3dProviderName(63), "Provider 63");
         }},
        {"room type 0 sets reverb level 0, another 127 without room types",
         {"Miles Fast 2D"},
         {-1},
         [](SoundSystem& s) {
             s.SetRoomType(5);
             // Checked here rather than in the check step, since the next call replaces the level
             // with 0.
             EXPECT_EQ(s.GetVoiceManager().GetReverbLevel(), 127);
             s.SetRoomType(0);
         },
         [](SoundSystem& s, SoundSystemTest& t) {
             EXPECT_EQ(s.GetVoiceManager().GetReverbLevel(), 0);
             EXPECT_FALSE(s.GetRoomTypesSupported());
             EXPECT_TRUE(t.lines("set_3d_room_type").empty()) << "the provider has no room types";
         }},
        {"room types reach a provider that has them as room values",
         {"Creative Labs EAX"},
         {0},
         [](SoundSystem& s) { s.SetRoomType(5); },
         [](SoundSystem& s, SoundSystemTest& t) {
             EXPECT_TRUE(s.GetRoomTypesSupported());
             EXPECT_EQ(s.GetVoiceManager().GetReverbLevel(), 127);
             // The type is translated on its way: type 5 arrives as value 12. The line with 0
             // comes before it.
             EXPECT_EQ(t.lines("set_3d_room_type"),
                       (std::vector<std::string>{"set_3d_room_type 257 0", "set_3d_room_type 257 12"}));
         }},
        {"speaker type 3 reaches the provider as 1",
         {"Miles Fast 2D"},
         {-1},
         [](SoundSystem& s) { s.SetSpeakerType(3); },
         [](SoundSystem& s, SoundSystemTest& t) {
             EXPECT_EQ(s.GetSpeakerType(), 3);
             // Start-up already sends a speaker type of 0, so only the last line belongs to this
             // request. The getter keeps the requested 3 while the layer receives 1.
             EXPECT_EQ(t.lines("set_3d_speaker_type").back(), "set_3d_speaker_type 257 1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the recorder from SetUp or from the case before, so neither lines nor config
        // carry over.
        m_rec = &plat::install_sound_recording();
        m_rec->config.providers = c.providers;
        m_rec->config.provider_room_types = c.rooms;
        // Created before Init so that assertions raised during start-up are caught as well; the
        // check after the case expects none.
        RecordedAsserts asserts;
        SoundSystem& s = SoundSystem::Instance();
        ASSERT_TRUE(s.Init(1));
        if (c.act)
            c.act(s);
        c.check(s, *this);
        EXPECT_TRUE(asserts.Take().empty());
        SoundSystem::Shutdown();
    }
}

TEST_F(SoundSystemTest, StartUpInOrderWithTheOutputFormatOfTheQuality)
{
    // For an unknown quality such as 7, Init still succeeds, but one assertion with the text "0"
    // is raised and the output is 22050 Hz at 8 bits.
    struct Case {
        int quality, rate, bits;
        std::vector<std::string> asserts;
    };
    const Case cases[] = {
        {0, 11025, 8, {}}, {1, 22050, 16, {}}, {2, 44100, 16, {}}, {7, 22050, 8, {"0"}}, // the format held so far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        m_rec = &plat::install_sound_recording();
        RecordedAsserts asserts;
        SoundSystem& s = SoundSystem::Instance();
        EXPECT_TRUE(s.Init(c.quality));
        EXPECT_EQ(asserts.Take(), c.asserts);
        EXPECT_EQ(s.GetOutputRate(), c.rate);
        EXPECT_EQ(s.GetOutputBits(), c.bits);
        EXPECT_EQ(s.GetOutputChannels(), 2);
        // The whole list is compared, so an extra, missing or reordered call fails. For quality 1
        // the driver line reads "open_digital_driver 22050 16 2". The room type line is a query
        // with its answer; after -1 no room type is sent.
        const std::vector<std::string> want = {
            "set_redist_directory redist\\",
            "startup",
            "open_digital_driver " + std::to_string(c.rate) + " " + std::to_string(c.bits) + " 2",
            "set_3d_provider_preference 0 \"Maximum supported samples\" 64",
            "open_3d_provider " + handle_of_provider(0),
            "3d_room_type " + handle_of_provider(0) + " = -1",
            "open_filter 513 4096",
            "set_3d_speaker_type " + handle_of_provider(0) + " 0",
            "open_3d_listener " + handle_of_provider(0),
        };
        EXPECT_EQ(m_rec->lines(), want);
        // The same handle as in the open_filter line above, where 4096 is the digital driver.
        EXPECT_EQ(s.GetReverbFilter(), 513u);
        SoundSystem::Shutdown();
    }
}

TEST_F(SoundSystemTest, FailedStartUpOrDriverEndsInitBeforeAnyProviderCall)
{
    // false makes the layer's start-up fail, true lets it pass and makes the driver fail.
    for (const bool driver : {false, true}) {
        SCOPED_TRACE(driver ? "driver" : "start-up");
        m_rec = &plat::install_sound_recording();
        (driver ? m_rec->config.fail_driver : m_rec->config.fail_startup) = true;
        EXPECT_FALSE(SoundSystem::Instance().Init(1));
        // Instance creates the object whether or not Init succeeds, so a caller needs
        // IsInitialized to tell the two apart.
        EXPECT_FALSE(SoundSystem::Instance().IsInitialized());
        // Looks anywhere in the line, which covers both the preference call and the open call.
        for (const std::string& l : m_rec->lines())
            EXPECT_EQ(l.find("provider"), std::string::npos) << l;
        SoundSystem::Shutdown();
    }
}

TEST_F(SoundSystemTest, ReverbFilterMustBeThereAndOpen)
{
    // The name is matched with its case: "reverb3 filter" does not count as "Reverb3 Filter". A
    // missing filter and one that fails to open raise different assertions, "false" and "result".
    struct Case {
        const char* what;
        std::vector<std::string> filters;
        bool fail_open;
        std::vector<std::string> asserts;
    };
    const Case cases[] = {
        {"no Reverb3 Filter", {"Other", "reverb3 filter"}, false, {"false"}},
        {"it does not open", {"Other", "Reverb3 Filter"}, true, {"result"}},
        {"it is the second", {"Other", "Reverb3 Filter"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_rec = &plat::install_sound_recording();
        m_rec->config.filters = c.filters;
        m_rec->config.fail_filter_open = c.fail_open;
        RecordedAsserts asserts;
        SoundSystem::Instance().Init(1);
        EXPECT_EQ(asserts.Take(), c.asserts);
        SoundSystem::Shutdown();
    }
}

TEST_F(SoundSystemTest, ChecksReportTheirTexts)
{
    RecordedAsserts asserts;
    SoundSystem& s = SoundSystem::Instance();
    ASSERT_TRUE(s.Init(1));
    s.SetRoomType(14);
    // The captured text is the source of the failed condition. Take also empties the list, so each
    // later check sees only what came after it.
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"IsReverbTypeAllowed(a_Type)"});
    // Drops the room type message; otherwise it would stand before the speaker message compared
    // below.
    asserts.TakeMessages();
    s.SetSpeakerType(4);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"false"});
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Incorrect speaker type requested"});
    // An index out of range raises the assertion and still returns an empty name.
    EXPECT_EQ(s.Get3dProviderName(2), "");
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"a_ProviderIndex >= 0 && a_ProviderIndex < m_Nr3dProviders"});
    asserts.TakeMessages();
    SoundSystem::Shutdown();

    // A provider that does not open leaves none: no listener either.
    m_rec = &plat::install_sound_recording();
    // Without a matching name Init picks provider 0, the one made to fail here. The open provider
    // stays 0, and the listener that depends on it cannot be made.
    m_rec->config.fail_provider_open = {0};
    SoundSystem::Instance().Init(1);
    EXPECT_EQ(SoundSystem::Instance().GetOpenProvider(), 0u);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"m_3dListener != 0"});
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Couldn't allocate 3d listener"});
}

TEST_F(SoundSystemTest, RoomTypeMessageNamesTheType)
{
    RecordedAsserts asserts;
    ASSERT_TRUE(SoundSystem::Instance().Init(1));
    SoundSystem::Instance().SetRoomType(-1);
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Reverb type -1 is not allowed"});
    // The refused type is not stored: the room type stays at its starting value 0.
    EXPECT_EQ(SoundSystem::Instance().GetRoomType(), 0);
}

TEST_F(SoundSystemTest, ListenerGoesToTheLayerAndReadsBackFromTheMatrix)
{
    SoundSystem& s = SoundSystem::Instance();
    ASSERT_TRUE(s.Init(1));
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1;
    // The translation row differs from the position vector passed below (10, 20, 30 against 1, 2,
    // 3), so the checks can tell which of the two each path uses.
    m._41 = 10;
    m._42 = 20;
    m._43 = 30;
    s.SetListener(m, D3DVECTOR{1, 2, 3}, D3DVECTOR{4, 5, 6});
    const std::string listener = std::to_string(s.GetListenerHandle());
    // The layer gets the vector, not the matrix, printed with three decimals.
    EXPECT_EQ(lines("set_3d_position"), std::vector<std::string>{"set_3d_position " + listener + " 1.000 2.000 3.000"});
    EXPECT_EQ(lines("set_3d_velocity"), std::vector<std::string>{"set_3d_velocity " + listener + " 4.000 5.000 6.000"});
    D3DMATRIX got;
    D3DVECTOR pos, vel;
    s.GetListener(got, pos, vel);
    // Read back from _41, so 10 and not the 1 that went to the layer.
    EXPECT_EQ(pos.x, 10);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(pos.z, 30);
    EXPECT_EQ(vel.z, 6);
    EXPECT_EQ(got._43, 30);
}

TEST_F(SoundSystemTest, ShutDownTwiceAndAtExitIsHarmless)
{
    ASSERT_TRUE(SoundSystem::Instance().Init(1));
    // Drops the start-up lines, leaving only what the shut-down calls.
    m_rec->clear();
    SoundSystem::Shutdown();
    // The provider closes before its listener, then the driver, and the layer itself last. 257 is
    // the provider's 0x101 in decimal.
    const std::vector<std::string> want = {"close_3d_provider 257", "close_3d_listener 4097",
                                           "close_digital_driver 4096", "shutdown"};
    EXPECT_EQ(m_rec->lines(), want);
    EXPECT_FALSE(SoundSystem::HasInstance());
    SoundSystem::Shutdown();
    EXPECT_EQ(m_rec->lines(), want) << "nothing more";

    // A new instance starts again; the process's exit shuts the layer down once more.
    EXPECT_TRUE(SoundSystem::Instance().Init(2));
    // The block runs in a child process, so the instance in this process is untouched. Exit code 0
    // shows that the clean-up at exit neither crashes nor changes the status.
    EXPECT_EXIT(
        {
            SoundSystem::Instance().Init(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Here the child has already shut down when it exits. Code 3 can only come from its own exit
    // call, not from the block above.
    EXPECT_EXIT(
        {
            SoundSystem::Shutdown();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(SoundSystemTest, UpdateServesTheLayerOnceAFrame)
{
    ASSERT_TRUE(SoundSystem::Instance().Init(1));
    m_rec->clear();
    // No voice exists, so one serve for each Update is all that may be recorded.
    for (int frame = 0; frame < 3; ++frame)
        SoundSystem::Instance().Update(frame);
    EXPECT_EQ(m_rec->lines(), (std::vector<std::string>{"serve", "serve", "serve"}));
}
