// The billboard particle systems of Particles.ini on the recording 3D device over the
// generated stage: construction from small Particles.ini fixtures and its checks, the
// simulation on the seeded rand, what the drawing hands the device, the particle manager,
// the line emitter record and the game's callers reaching the manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/race/bonus.hpp"
#include "game/race/particle_systems.hpp"
#include "game/race/player_info.hpp"
#include "game/race/track_triggers.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using gametest::EffectsCalls;

// Kept as an int so that it compares directly with the primitive number stored in a recorded draw.
constexpr int kFanCall = plat::D3DPT_TRIANGLEFAN;

// The text of the assertion the code raised, or "" when none.
template <class F>
std::string AssertionOf(F&& f)
{
    // The assertion handler is shared by the whole process, so the one in force is saved here and
    // put back at the end; a handler left throwing would change how later tests fail.
    const AssertHandler before = GetAssertHandler();
    // A throwing handler stops f at its first failed check, so the text is that of one assertion
    // even when several checks would fail. RecordAssertion further down serves the tests that need
    // them all.
    SetAssertHandler(ThrowAssertion);
    std::string text;
    try {
        f();
    } catch (const CQuorException& e) {
        // Copied into a string because what() points into the exception, which is gone once the
        // catch block ends.
        text = e.what();
    }
    SetAssertHandler(before);
    return text;
}

void ExpectNear(const D3DVECTOR& got, const D3DVECTOR& want, float tolerance = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

D3DVECTOR At(const plat::D3DLVERTEX& v)
{
    return {v.x, v.y, v.z};
}

// The text printer is a plain function pointer and cannot capture, so the printed lines are
// collected in this global. It outlives a test, hence a test that reads it clears it first.
std::vector<std::string> g_Printed;
void RecordText(int x, int y, const char* text)
{
    // The position and the text go into one string, as in "10,5 Number of Particles : 0 ", so that
    // a single comparison covers where a line stands and what it says.
    g_Printed.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
}

// The manager, the hooks, the line emitter record and the INI folder are global state. SetUp and
// TearDown both reset the manager and the hooks, so a test starts from an empty, enabled manager
// whatever ran before, and leaves nothing behind when it stops at a failed ASSERT.
class ParticleSystems : public EffectsCalls {
protected:
    void SetUp() override
    {
        EffectsCalls::SetUp();
        ParticleManager::Instance().Clear();
        ParticleManager::Instance().SetEnabled(true);
        // Empty hooks cut the game's callers off from the manager; a test that wants them
        // connected calls install_particle_system_hooks itself.
        set_particle_system_hooks({});
    }
    void TearDown() override
    {
        // The systems are dropped before the base class takes down what it set up, in the reverse
        // order of SetUp.
        ParticleManager::Instance().Clear();
        ParticleManager::Instance().SetEnabled(true);
        ParticleManager::SetTextPrinter(nullptr);
        set_particle_system_hooks({});
        line_emitter_record() = LineEmitterRecord{};
        CQuorSettings::SetIniFolder("Ini");
        EffectsCalls::TearDown();
    }

    // Particles.ini with one section of the given keys, each time in a folder of its own
    // (the INI layer keeps a file it has read), which becomes the settings' INI folder.
    void Ini(const std::string& section, std::initializer_list<std::string> keys) { Ini(section, keys, {}); }
    // A still particle: no spread, no speed, no gravity, born at the emitter point.
    static std::initializer_list<std::string> Still()
    {
        // The list has to be static: an initializer_list does not own its strings, and the array
        // behind a local one would end with this function. Particles live exactly 2 seconds here,
        // and a system lifetime of -1 keeps rebirth going without end.
        static const std::initializer_list<std::string> keys = {
            "SystemGenerationRadius=0", "SystemGravity=0",           "ParticleSpeedMinimum=0",
            "ParticleSpeedMaximum=0",   "ParticleLifeTimeMinimum=2", "ParticleLifeTimeMaximum=2",
            "SystemLifeTimeMinimum=-1", "SystemLifeTimeMaximum=-1"};
        return keys;
    }
    // The keys in b override those in a. With Still() as a and "ParticleLifeTimeMinimum=0.5" as b,
    // the file holds the key twice and the 0.5, written first, is the one read.
    void Ini(const std::string& section, std::initializer_list<std::string> a, std::initializer_list<std::string> b)
    {
        std::string text = "[" + section + "]\r\n";
        // The first of two equal keys counts: the case's own keys go before the shared ones.
        for (const std::string& k : b)
            text += k + "\r\n";
        for (const std::string& k : a)
            text += k + "\r\n";
        // The counter goes up before use, so the folders of one test are Particles1, Particles2
        // and so on. Reusing a name would hand back the file already read instead of the new text.
        const std::string folder = "Particles" + std::to_string(++m_IniFiles);
        testsupport::write_text(std::filesystem::path(folder) / kParticlesIni, text);
        CQuorSettings::SetIniFolder(folder);
    }
    // Also read by DamagedValuesOfASection, which needs the current folder's number to build the
    // message it expects. The count restarts with each test because gtest makes a new fixture
    // object for it.
    int m_IniFiles = 0;
    // The fans one Draw hands the device.
    std::vector<plat::RecordedDraw> DrawnFans(ParticleSystem& system)
    {
        // Clearing first limits the record to this one Draw. The calls stay in the recorder after
        // the return, so a test can go on to examine the render states set around the fans.
        m_Recorder->clear();
        // Keeping draws is switched on just around this scene; the vertices compared by the tests
        // come from the draws stored meanwhile.
        m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        system.Draw();
        d3d_device.end_scene();
        m_Recorder->keep_draws = false;
        std::vector<plat::RecordedDraw> fans;
        for (const plat::RecordedDraw& d : m_Recorder->draws)
            if (d.prim == kFanCall)
                fans.push_back(d);
        return fans;
    }
    // The camera looking along +z from a point beside the car.
    void LookAlongZ()
    {
        Car();
        // The eye is at z = -30 and looks at (0, 5, 0), so the particles that tests put at that
        // point lie 30 units straight ahead, with the view's right and up along x and y.
        Camera({0.0f, 5.0f, -30.0f}, {0.0f, 5.0f, 0.0f});
    }
};

// ---- Construction ------------------------------------------------------------------------

TEST_F(ParticleSystems, AnEmptySectionGivesTheDefaults)
{
    Ini("Smoke", {});
    // Births draw on the game's rand, so a fixed seed makes the run repeatable. The checks below
    // still use ranges where a value is random and would hold for another seed.
    plat::crt_srand(1);
    // The arguments are the particle count, the emitter point, the object followed (-1 for none),
    // the kind, a further number and a custom section name. With an empty name the kind picks the
    // section: 2 reads [Smoke].
    ParticleSystem s(3, {1.0f, 2.0f, 3.0f}, -1, 2, 4, "");
    EXPECT_EQ(s.particle_count, 3);
    EXPECT_EQ(s.particles.size(), 3u);
    EXPECT_EQ(s.blend_mode, 1);
    ExpectNear(s.direction, {0.0f, 1.0f, 0.0f});
    ExpectNear(s.position, {1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(s.generation_radius, 1.0f);
    EXPECT_FLOAT_EQ(s.gravity, 9.81f);
    EXPECT_GE(s.life_total, 1.0f);
    EXPECT_LE(s.life_total, 5.0f);
    // Exact equality is right here, since no Update has run and nothing has been taken off the
    // lifetime yet.
    EXPECT_EQ(s.life_remaining, s.life_total);
    EXPECT_EQ(s.positioning, 0);
    EXPECT_FALSE(s.relative_to_camera);
    EXPECT_EQ(s.render_style, 0);
    EXPECT_EQ(s.texture_name, "S_SFX.PCX");
    EXPECT_EQ(s.texture, particle_animations().find_texture_index("S_SFX.PCX"));
    EXPECT_EQ(s.texture_rect[2], 1.0f);
    EXPECT_EQ(s.alpha_start, 255.0f);
    EXPECT_EQ(s.size_end, 5.0f);
    EXPECT_EQ(s.speed_min, 15.0f);
    EXPECT_EQ(s.angle_max, 10.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s.colour_end[c], 255);
    for (const SystemParticle& p : s.particles) {
        EXPECT_TRUE(p.alive);
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 4.0f);
        EXPECT_EQ(p.alpha, 255.0f);
        // With the default radius of 1 and the emitter at x = 1, a particle is born with x between
        // 0 and 2.
        EXPECT_LE(std::fabs(p.position.x - 1.0f), 1.0f); // inside the birth cube
    }
}

TEST_F(ParticleSystems, SectionsCountsColoursAndDisplacement)
{
    struct Case {
        const char* section;
        std::initializer_list<std::string> keys;
        int count;
        int kind;
        const char* custom;
        int particles;
        unsigned char colour[3];
        D3DVECTOR position;
    };
    // Kind 0 goes with a custom name; kinds 1, 6 and 10 read [Sparks], [Rain] and [Exhaust], and
    // 77 falls to [Custom]. The Exhaust row shows that commas and semicolons both separate colour
    // values and that empty pieces are dropped: "1;2,,3;" gives 1, 2, 3.
    const Case cases[] = {
        // A custom name without SystemParticleNumber gets 50, whatever the caller passed.
        {"Glitter", {}, 7, 0, "Glitter", 50, {255, 255, 255}, {0, 0, 0}},
        {"Glitter", {"SystemParticleNumber=4"}, 1, 0, "Glitter", 4, {255, 255, 255}, {0, 0, 0}},
        // A kind's section keeps the caller's count.
        {"Sparks", {"SystemParticleNumber=9"}, 2, 1, "", 2, {255, 255, 255}, {0, 0, 0}},
        {"Custom", {"ParticleColorStart=255,128,0"}, 1, 77, "", 1, {255, 128, 0}, {0, 0, 0}},
        {"Exhaust", {"ParticleColorStart=1;2,,3;"}, 1, 10, "", 1, {1, 2, 3}, {0, 0, 0}},
        {"Rain",
         {"SystemDisplacementX=1", "SystemDisplacementY=-2", "SystemDisplacementZ=0.5"},
         1,
         6,
         "",
         1,
         {255, 255, 255},
         {11.0f, 18.0f, 30.5f}},
    };
    for (const Case& c : cases) {
        Ini(c.section, c.keys);
        // A row with a non-zero expected x starts from (10, 20, 30). The displacement is added to
        // it: 10 + 1 = 11, 20 - 2 = 18 and 30 + 0.5 = 30.5. The other rows stay at the origin.
        const D3DVECTOR at = c.position.x != 0.0f ? D3DVECTOR{10.0f, 20.0f, 30.0f} : D3DVECTOR{0.0f, 0.0f, 0.0f};
        ParticleSystem s(c.count, at, -1, c.kind, 1, c.custom);
        EXPECT_EQ(s.particle_count, c.particles) << c.section;
        EXPECT_EQ(static_cast<int>(s.particles.size()), c.particles) << c.section;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.colour_start[i], c.colour[i]) << c.section;
        ExpectNear(s.position, c.position);
    }
}

TEST_F(ParticleSystems, InvalidValuesFailTheirChecks)
{
    // A key may hold two INI lines joined by a line break. Rows with a lone minimum work against
    // the default maximum: a speed of 30 exceeds 25, and an angle of 12 exceeds 10.
    const struct {
        std::string key;
        std::string message;
    } cases[] = {
        {"ParticleColorStart=255,128", "tokens.Count() == a_Number"},
        {"ParticleColorEnd=1,2,3,4", "tokens.Count() == a_Number"},
        {"SystemBlending=5", "Unknown blendmode: 5'."},
        {"SystemBlending=-1", "Unknown blendmode: -1'."},
        {"SystemPositioning=4", "Unknown positionmode: 4'."},
        {"SystemRendering=3", "Unknown renderstyle: 3'."},
        {"SystemLifeTimeMinimum=2\r\nSystemLifeTimeMaximum=1",
         "System lifetime invalid (min/max): 2.000000 / 1.000000'."},
        {"ParticleLifeTimeMinimum=3\r\nParticleLifeTimeMaximum=1",
         "Particle lifetime invalid (min/max): 3.000000 / 1.000000'."},
        {"ParticleSpeedMinimum=30", "Particle speed invalid (min/max): 30.000000 / 25.000000'."},
        {"ParticleAngleMinimum=12", "Particle angle invalid (min/max): 12.000000 / 10.000000'."},
    };
    for (const auto& c : cases) {
        Ini("Smoke", {c.key});
        const std::string text = AssertionOf([] { ParticleSystem s(1, {0, 0, 0}, -1, 2, 1, ""); });
        // A search rather than an equality, because the message is just one part of the assertion
        // text.
        EXPECT_NE(text.find(c.message), std::string::npos) << c.key << ": " << text;
    }
    // A value that is no number is the default; the count must be above 0.
    Ini("Smoke", {"SystemGravity=heavy"});
    EXPECT_FLOAT_EQ(ParticleSystem(1, {0, 0, 0}, -1, 2, 1, "").gravity, 9.81f);
    // This ends the process instead of raising an assertion that could be caught, so it runs in
    // gtest's child process and is judged by its exit code of 1. The empty pattern accepts any
    // output.
    EXPECT_EXIT(ParticleSystem(0, {0, 0, 0}, -1, 2, 1, ""), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(AssertionOf([] { ParticleManager::Instance().AddSystem(nullptr); }).find("newSystem"), std::string::npos);
}

// Damaged values of a section: numbers past the int range read as its end; a colour
// channel is kept as its byte; a float value that is no number is the key's default, one
// past the float range endless, "nan" read as it says. A custom section's particle number past kMaxSystemParticles
// ends the game naming the file, the section and the key (a second case checks the exit);
// the limit itself is made.
TEST_F(ParticleSystems, DamagedValuesOfASection)
{
    // Colours keep their low byte: 999 - 3 * 256 = 231, -1 gives 255, and 4294967296 is first cut
    // to 2147483647, whose low byte is also 255. The gravity of 0 in the first rows comes from
    // Still(), which a row's own SystemGravity overrides.
    struct {
        std::string key;
        int particles;
        unsigned char colour[3];
        float gravity;
    } cases[] = {
        {"SystemParticleNumber=10000", 10000, {255, 255, 255}, 0.0f},
        {"SystemParticleNumber=-5", -5, {255, 255, 255}, 0.0f},
        {"ParticleColorStart=999,-1,4294967296", 50, {231, 255, 255}, 0.0f},
        {"SystemGravity=heavy", 50, {255, 255, 255}, 9.81f},
        {"SystemGravity=nan", 50, {255, 255, 255}, NAN},
        {"SystemGravity=1e39", 50, {255, 255, 255}, HUGE_VALF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Ini("Big", Still(), {c.key});
        ParticleSystem s(1, {0, 0, 0}, -1, 0, 1, "Big");
        EXPECT_EQ(s.particle_count, c.particles);
        // A negative number is kept in particle_count as read, while the list of particles is
        // simply empty; hence the max with 0.
        EXPECT_EQ(s.particles.size(), static_cast<std::size_t>(std::max(c.particles, 0)));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.colour_start[i], c.colour[i]);
        // NaN compares unequal even to itself, so it needs its own test. The 1e39 row takes the
        // other branch: it exceeds the float range and equals infinity.
        if (std::isnan(c.gravity)) {
            EXPECT_TRUE(std::isnan(s.gravity));
        } else {
            EXPECT_EQ(s.gravity, c.gravity);
        }
    }
    // 10001 is the first number over the limit. 4294967296 does not fit an int, so the message
    // names the value it was cut to, 2147483647.
    for (const char* number : {"10001", "200000", "4294967296"}) {
        SCOPED_TRACE(number);
        Ini("Big", Still(), {std::string("SystemParticleNumber=") + number});
        // Turns the fatal error into an exception, so this loop can read the text without losing
        // the process. The hook is removed after the try block, before the next round installs it
        // again.
        throw_on_fatal_error();
        std::string text;
        try {
            ParticleSystem s(1, {0, 0, 0}, -1, 0, 1, "Big");
        } catch (const FatalErrorRaised& e) {
            text = e.text;
        }
        set_fatal_error_hook(nullptr);
        // The folder number comes from the fixture's counter: the six rows above used Particles1
        // to Particles6, so the first number tried here is reported from Particles7.
        EXPECT_EQ(text, "Particles" + std::to_string(m_IniFiles) + "\\Particles.ini, [Big] SystemParticleNumber=" +
                            (number[0] == '4' ? std::string("2147483647") : std::string(number)) +
                            ": more than 10000 particles");
    }
}

using ParticleSystemsDeathTest = ParticleSystems;

TEST_F(ParticleSystemsDeathTest, AParticleNumberPastTheLimitEndsTheGame)
{
    Ini("Big", Still(), {"SystemParticleNumber=200000"});
    // The pattern is matched against what the child process prints to its error output. The single
    // dot after the folder number stands for the path separator, and the digits are left open.
    EXPECT_EXIT(ParticleSystem(1, {0, 0, 0}, -1, 0, 1, "Big"), ::testing::ExitedWithCode(1),
                "Fout: Particles[0-9]+.Particles\\.ini, \\[Big\\] SystemParticleNumber=200000: more than 10000 "
                "particles");
}

std::vector<std::string> g_Assertions;
// Unlike the throwing handler, this one returns, so construction runs on past a failed check and
// all failures of one construction end up in the list in order.
void RecordAssertion(const char* expression, const char*, int, const std::string& message)
{
    g_Assertions.push_back(std::string(expression) + " " + message);
}

// A section asked for again, by its kind or by its name, gives what reading it gave: its
// values, a custom name's particle number, and its failed checks each time. Another file
// with the same section gives its own.
TEST_F(ParticleSystems, ASectionAskedForAgainGivesWhatReadingItGave)
{
    const AssertHandler before = GetAssertHandler();
    SetAssertHandler(RecordAssertion);
    const auto make = [](const char* custom) {
        // Emptied per construction, so that the list compared below shows the failures of this one
        // alone, not those left by the previous round.
        g_Assertions.clear();
        return std::make_unique<ParticleSystem>(2, D3DVECTOR{0, 0, 0}, -1, 2, 1, custom);
    };
    // The second round has the same section name in another folder with another gravity. If a
    // section were remembered by its name alone, it would still give 2.5 where 7 is expected.
    for (const char* gravity : {"2.5", "7"}) {
        Ini("Smoke", {"SystemParticleNumber=4", std::string("SystemGravity=") + gravity, "ParticleColorEnd=1,2",
                      "SystemRendering=3"});
        struct Case {
            const char* custom;
            int particles;
        };
        // Each way of asking comes twice in a row, so the second request repeats a section already
        // read. The last row returns to the kind after the custom name, showing that the 4
        // particles of the custom request do not replace the caller's 2.
        for (const Case& c : {Case{"", 2}, Case{"", 2}, Case{"Smoke", 4}, Case{"Smoke", 4}, Case{"", 2}}) {
            const auto s = make(c.custom);
            EXPECT_EQ(s->particle_count, c.particles) << gravity << " " << c.custom;
            EXPECT_FLOAT_EQ(s->gravity, std::stof(gravity));
            // "1,2" has too few values and fails the token check, yet the value that was given is
            // still stored and the missing third channel becomes 0.
            EXPECT_EQ(s->colour_end[0], 1);
            EXPECT_EQ(s->colour_end[2], 0);
            // The first entry ends in a space because that assertion has no message; in the
            // second, "0" is the asserted expression itself. The colour is checked before the
            // render style, and the order counts in this comparison.
            EXPECT_EQ(g_Assertions,
                      (std::vector<std::string>{"tokens.Count() == a_Number ", "0 Unknown renderstyle: 3'."}))
                << gravity << " " << c.custom;
        }
    }
    SetAssertHandler(before);
}

// The side vector is the cross product of an axis and the direction. For a direction along y the y
// axis would give zero, so z is used: z x (0, 1, 0) = (-1, 0, 0). Otherwise y serves: y x (1, 0,
// 0) = (0, 0, -1). The up vector is side x direction. The -2 row also shows the direction being
// normalised.
TEST_F(ParticleSystems, TheSideVectorComesFromTheZAxisAlongYElseFromTheYAxis)
{
    const struct {
        const char* x;
        const char* y;
        const char* z;
        D3DVECTOR direction, side, up;
    } cases[] = {
        {"0", "1", "0", {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {"0", "-2", "0", {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"1", "0", "0", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        Ini("Smoke", {std::string("SystemDirectionX=") + c.x, std::string("SystemDirectionY=") + c.y,
                      std::string("SystemDirectionZ=") + c.z});
        const ParticleSystem s(1, {0, 0, 0}, -1, 2, 1, "");
        ExpectNear(s.direction, c.direction);
        ExpectNear(s.side, c.side);
        ExpectNear(s.up, c.up);
    }
}

// ---- Simulation --------------------------------------------------------------------------

TEST_F(ParticleSystems, TheSystemLifetimeEndsRebirthNotTheSystem)
{
    // -1: endless, particles are reborn for ever.
    Ini("Smoke", Still(), {"ParticleLifeTimeMinimum=0.5", "ParticleLifeTimeMaximum=0.5"});
    // 100 steps of 0.1 are 10 seconds, about twenty lifetimes of 0.5, so the count of 4 can only
    // hold if dead particles come back.
    ParticleSystem endless(4, {0, 0, 0}, -1, 2, 1, "");
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(endless.Update(0.1f));
    EXPECT_EQ(endless.live_count, 4);
    EXPECT_EQ(endless.particles.size(), 4u);

    // 0: no particle is reborn; the dead stay uncounted and the system reports its end.
    Ini("Fruit", Still(),
        {"SystemLifeTimeMinimum=0", "SystemLifeTimeMaximum=0", "ParticleLifeTimeMinimum=0.5",
         "ParticleLifeTimeMaximum=0.5"});
    // After the first 0.3 seconds the particles have 0.2 left, and Update still returns true. The
    // second step takes them past 0.5, and with no rebirth none is live, so it returns false.
    ParticleSystem stopping(4, {0, 0, 0}, -1, 11, 1, "");
    EXPECT_TRUE(stopping.Update(0.3f));
    EXPECT_FALSE(stopping.Update(0.3f));
    EXPECT_EQ(stopping.particles.size(), 4u);

    // A positive lifetime that has run out removes the dead particles.
    Ini("Sparks", Still(),
        {"SystemLifeTimeMinimum=0.2", "SystemLifeTimeMaximum=0.2", "ParticleLifeTimeMinimum=0.5",
         "ParticleLifeTimeMaximum=0.5"});
    // The system's own 0.2 seconds are over within the first step, but it lasts until its
    // particles are dead too. The second step then erases them, unlike the zero lifetime above,
    // which leaves all 4 in the list.
    ParticleSystem ending(4, {0, 0, 0}, -1, 1, 1, "");
    EXPECT_TRUE(ending.Update(0.3f));
    EXPECT_FALSE(ending.Update(0.3f));
    EXPECT_TRUE(ending.particles.empty());
}

TEST_F(ParticleSystems, AlphaFadesOverTheLifeAndIsDrawnTruncated)
{
    LookAlongZ();
    Ini("Smoke", Still(), {"ParticleAlphaStart=255", "ParticleAlphaEnd=0", "ParticleAlphaSide=10"});
    ParticleSystem s(1, {0, 5, 0}, -1, 2, 1, "");
    // One second is half of the 2 second life, so alpha goes from 255 towards 0 as far as 127.5.
    // The drawn byte is 127, not 128.
    ASSERT_TRUE(s.Update(1.0f));
    EXPECT_FLOAT_EQ(s.particles.front().alpha, 127.5f);
    const auto fans = DrawnFans(s);
    ASSERT_EQ(fans.size(), 1u);
    // Vertex 0 is the fan's centre and carries the fading alpha; vertex 1 is a corner and takes
    // ParticleAlphaSide. Alpha is the top byte of the packed colour.
    EXPECT_EQ(fans[0].vertices[0].color >> 24, 127u);
    EXPECT_EQ(fans[0].vertices[1].color >> 24, 10u);
}

TEST_F(ParticleSystems, CameraRainFollowsTheCarsSpeed)
{
    const int car = Car();
    Ini("Rain", Still(),
        {"SystemRelativeToCamera=1", "ParticleSpeedMinimum=10", "ParticleSpeedMaximum=10", "ParticleAngleMaximum=0"});
    // The car's speed has to be set before construction, because the factor and the particles'
    // lifetimes and velocities are already settled when the constructor returns.
    main_objects[car].m_velocity = {0.0f, 0.0f, 0.0f};
    const ParticleSystem standing(1, {0, 40, 100}, car, 6, 1, "");
    EXPECT_FLOAT_EQ(standing.camera_factor, 0.01f);

    main_objects[car].m_velocity = {0.0f, 0.0f, 75.0f};
    ParticleSystem fast(1, {0, 40, 100}, car, 6, 1, "");
    EXPECT_FLOAT_EQ(fast.camera_factor, 0.99f);
    const SystemParticle& p = fast.particles.front();
    // The factor of 0.99 shortens the life to 0.505 of its 2 seconds, where 0.505 = 1 - 0.99 / 2,
    // and raises the speed by the same measure, 10 / 0.505 = 19.8. With an angle of 0 the whole
    // speed lies along y.
    EXPECT_NEAR(p.lifetime, 2.0f * 0.505f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, 10.0f / 0.505f, 1e-3f);
    fast.Update(0.01f);
    ExpectNear(fast.position, {0.0f, 30.1f, 297.9f});
}

TEST_F(ParticleSystems, AStreakKeepsItsTailAtBirthForItsStretchPart)
{
    LookAlongZ();
    Ini("Rain", Still(),
        {"SystemRendering=1", "SystemStretchPart=0.5", "ParticleSpeedMinimum=10", "ParticleSpeedMaximum=10",
         "ParticleAngleMaximum=0", "ParticleSizeStart=1", "ParticleSizeEnd=1"});
    ParticleSystem s(1, {0, 5, 0}, -1, 6, 1, "");
    // The reference stays valid through the updates below, as they cover 1.2 seconds of a 2 second
    // life and the particle is neither erased nor reborn.
    const SystemParticle& p = s.particles.front();
    for (int i = 0; i < 9; ++i)
        s.Update(0.1f);
    // The tail is held for half of the 2 second life, so at 0.9 seconds it is still at the birth
    // point while the head has risen 10 * 0.9 = 9 units, from 5 to 14. Three more steps pass the 1
    // second mark and the tail starts to follow.
    ExpectNear(p.tail_position, {0, 5, 0});
    ExpectNear(p.position, {0, 14, 0});
    for (int i = 0; i < 3; ++i)
        s.Update(0.1f);
    EXPECT_GT(p.tail_position.y, 5.5f);
    // Drawn from the lower end (the tail) to the head, half the size wider at each end.
    const auto fans = DrawnFans(s);
    ASSERT_EQ(fans.size(), 1u);
    float low = 1e9f, high = -1e9f;
    for (const auto& v : fans[0].vertices) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_NEAR(low, p.tail_position.y - 0.5f, 1e-3f);
    EXPECT_NEAR(high, p.position.y + 0.5f, 1e-3f);
    // The centre vertex lies midway between tail and head, not at the particle's own position.
    ExpectNear(At(fans[0].vertices[0]), {0.0f, (p.tail_position.y + p.position.y) / 2.0f, 0.0f});
}

TEST_F(ParticleSystems, PositioningModesPlaceParticlesUnderATurnedAndMovedObject)
{
    LookAlongZ();
    const int thing = add_main_object_mesh(0, 0, 0, 0, 0, 0, -1, -1, nullptr, 0, 0);
    // Turned a quarter about y (x to -z, z to x) and moved to (100, 0, 50).
    D3DMATRIX& m = d3d_get_object(main_objects[thing].m_object3d).world;
    // Row vectors are multiplied from the left, so (1, 2, 3) turns into (3, 2, -1) and then moves
    // to (103, 2, 49). The diagonal entries _11 and _33 must be cleared, or the identity would
    // remain mixed into the turn.
    m = d3d_identity();
    m._11 = 0;
    m._13 = -1;
    m._31 = 1;
    m._33 = 0;
    m._41 = 100;
    m._43 = 50;
    // Mode 0 ignores the object. Mode 1 stores the particle relative to the emitter and adds the
    // object's place without its turn: (1, 2, 3) + (100, 0, 50). Mode 2 stores the fully
    // transformed point at birth, while mode 3 applies the full transform when drawing.
    const struct {
        int mode;
        D3DVECTOR stored, drawn;
    } cases[] = {
        {0, {1, 2, 3}, {1, 2, 3}},
        {1, {0, 0, 0}, {101, 2, 53}},
        {2, {103, 2, 49}, {103, 2, 49}},
        {3, {0, 0, 0}, {103, 2, 49}},
    };
    for (const auto& c : cases) {
        Ini("Smoke", Still(), {"SystemPositioning=" + std::to_string(c.mode)});
        ParticleSystem s(1, {1, 2, 3}, thing, 2, 1, "");
        s.Update(0.1f);
        ExpectNear(s.particles.front().position, c.stored);
        const auto fans = DrawnFans(s);
        ASSERT_EQ(fans.size(), 1u);
        ExpectNear(At(fans[0].vertices[0]), c.drawn);
    }
}

TEST_F(ParticleSystems, AHiddenParticleNeitherMovesNorDrawsAndItsSystemStays)
{
    LookAlongZ();
    Ini("Smoke", Still(), {"SystemGravity=5"});
    ParticleSystem s(2, {0, 5, 0}, -1, 2, 1, "");
    SystemParticle& hidden = s.particles.front();
    // Clearing alive hides a particle; it does not kill it. The 5 seconds simulated below exceed
    // its 2 second life, yet it is neither moved nor reborn, and live_count still includes it,
    // which keeps the system from reporting its end.
    hidden.alive = false;
    const D3DVECTOR before = hidden.position;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(s.Update(0.1f));
    ExpectNear(hidden.position, before);
    EXPECT_EQ(s.live_count, 2);
    EXPECT_EQ(DrawnFans(s).size(), 1u);
}

// ---- Drawing on the recording device -----------------------------------------------------

TEST_F(ParticleSystems, BlendModesGoThroughTheDevice)
{
    LookAlongZ();
    const struct {
        int mode;
        bool blend;
        int src, dest;
    } cases[] = {
        {0, false, 0, 0},
        {1, true, plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_ONE},
        {2, true, plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA},
        {3, true, plat::D3DBLEND_SRCCOLOR, plat::D3DBLEND_ONE},
        {4, true, plat::D3DBLEND_ONE, plat::D3DBLEND_INVSRCCOLOR},
    };
    for (const auto& c : cases) {
        Ini("Smoke", Still(), {"SystemBlending=" + std::to_string(c.mode)});
        ParticleSystem s(1, {0, 5, 0}, -1, 2, 1, "");
        const auto fans = DrawnFans(s);
        ASSERT_EQ(fans.size(), 1u);
        EXPECT_EQ(fans[0].alpha_blend, c.blend) << c.mode;
        // With blending off the factors have no effect on the picture, so they are not compared
        // for mode 0.
        if (c.blend) {
            EXPECT_EQ(fans[0].src_blend, c.src) << c.mode;
            EXPECT_EQ(fans[0].dest_blend, c.dest) << c.mode;
        }
        EXPECT_EQ(d3d_device.alpha_blending, 0) << "blending off after the draw";
    }
    // SetBlendMode checks its argument itself, apart from the check made when a section is read.
    EXPECT_NE(AssertionOf([] { ParticleSupport::SetBlendMode(5); }).find("Unknown blendmode: 5'."), std::string::npos);
}

TEST_F(ParticleSystems, EachLiveParticleIsOneSixVertexFanLastFirstFacingTheCamera)
{
    LookAlongZ();
    Ini("Smoke", Still(),
        {"SystemGenerationRadius=3", "ParticleSizeStart=2", "ParticleSizeEnd=2", "SystemTextureTopLeftU=0.25",
         "SystemTextureTopLeftV=0.5", "SystemTextureBottomRightU=0.75", "SystemTextureBottomRightV=1"});
    // The radius of 3 scatters the particles, which makes the drawing order visible: at a shared
    // point the three fans would look alike.
    ParticleSystem s(3, {0, 5, 0}, -1, 2, 1, "");
    m_Recorder->clear();
    const auto fans = DrawnFans(s);
    ASSERT_EQ(fans.size(), 3u);
    // Depth writes go off before the first fan and on after the last.
    const auto& calls = m_Recorder->calls;
    // Starting values that cannot pass: if a call is never found, off or first stays at the list's
    // size, or on and last stay at 0, and the comparisons below fail. The loop takes the first
    // switch-off and the last switch-on.
    std::size_t off = calls.size(), first = calls.size(), last = 0, on = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == "SetRenderState 14 0" && off == calls.size())
            off = i;
        // A prefix match, since further arguments may follow. The leading 6 is the triangle fan
        // and the final 6 the number of vertices.
        if (calls[i].rfind("DrawPrimitive 6 2 6", 0) == 0) {
            first = std::min(first, i);
            last = i;
        }
        if (calls[i] == "SetRenderState 14 1")
            on = i;
    }
    EXPECT_LT(off, first);
    EXPECT_GT(on, last);
    EXPECT_EQ(d3d_device.zwrite, 1);

    // The fans come in the reverse order of the particle list, so a reverse iterator pairs each
    // fan with its particle.
    auto it = s.particles.rbegin();
    for (const auto& fan : fans) {
        ASSERT_EQ(fan.vertices.size(), 6u);
        const D3DVECTOR p = (it++)->position;
        ExpectNear(At(fan.vertices[0]), p);
        // Corners from the camera's rows: r = -right / 2, u = up / 2, times the size.
        ExpectNear(At(fan.vertices[1]), {p.x - 1, p.y - 1, p.z});
        ExpectNear(At(fan.vertices[2]), {p.x - 1, p.y + 1, p.z});
        ExpectNear(At(fan.vertices[3]), {p.x + 1, p.y + 1, p.z});
        ExpectNear(At(fan.vertices[4]), {p.x + 1, p.y - 1, p.z});
        // The sixth vertex repeats the first corner to close the fan: four corners around a centre
        // give four triangles.
        ExpectNear(At(fan.vertices[5]), At(fan.vertices[1]));
        // The centre takes the middle of the texture rectangle, (0.25 + 0.75) / 2 = 0.5 and (0.5 +
        // 1) / 2 = 0.75. V grows downwards, so the lower left corner, vertex 1, has the larger v.
        EXPECT_FLOAT_EQ(fan.vertices[0].tu, 0.5f);
        EXPECT_FLOAT_EQ(fan.vertices[0].tv, 0.75f);
        EXPECT_FLOAT_EQ(fan.vertices[1].tu, 0.25f);
        EXPECT_FLOAT_EQ(fan.vertices[1].tv, 1.0f);
        EXPECT_FLOAT_EQ(fan.vertices[3].tu, 0.75f);
        EXPECT_FLOAT_EQ(fan.vertices[3].tv, 0.5f);
    }
}

// ---- The manager -------------------------------------------------------------------------

TEST_F(ParticleSystems, TheManagerPrintsItsCountersWithTheDebugSwitch)
{
    ParticleManager::SetTextPrinter(&RecordText);
    g_Printed.clear();
    GetDebugParticleSystem().Set("1");
    ParticleManager& manager = ParticleManager::Instance();
    manager.Update(0.1f);
    manager.DrawDebugText();
    EXPECT_EQ(g_Printed, (std::vector<std::string>{"10,5 Number of Particles : 0 ", "10,20 Number of Systems   : 0 "}));
    manager.DrawDebugText(); // once a frame
    EXPECT_EQ(g_Printed.size(), 2u);

    Ini("Smoke", Still());
    // The raw pointer is handed to the manager, and nothing in the test deletes it.
    manager.AddSystem(new ParticleSystem(3, {0, 0, 0}, -1, 2, 1, ""));
    manager.AddSystem(new ParticleSystem(2, {0, 0, 0}, -1, 2, 1, ""));
    manager.Update(0.1f); // counts from the last update: none yet
    manager.DrawDebugText();
    manager.Update(0.1f);
    manager.DrawDebugText();
    // Two lines from each of the three printing rounds; the repeated call without an Update in
    // between added none. The last round counts both systems, 3 + 2 = 5 particles.
    ASSERT_EQ(g_Printed.size(), 6u);
    EXPECT_EQ(g_Printed[2], "10,5 Number of Particles : 0 ");
    EXPECT_EQ(g_Printed[4], "10,5 Number of Particles : 5 ");
    EXPECT_EQ(g_Printed[5], "10,20 Number of Systems   : 2 ");

    GetDebugParticleSystem().Set("0");
    manager.Update(0.1f);
    manager.DrawDebugText();
    EXPECT_EQ(g_Printed.size(), 6u);
    // Disabled: neither updated nor counted.
    manager.SetEnabled(false);
    // The switch is turned back on so that the silence can only come from the disabled manager.
    GetDebugParticleSystem().Set("1");
    manager.Update(0.1f);
    manager.DrawDebugText();
    GetDebugParticleSystem().Set("0");
    EXPECT_EQ(g_Printed.size(), 6u);
}

TEST_F(ParticleSystems, FinishedSystemsLeaveInTheSamePassEvenOneAfterAnother)
{
    Ini("Sparks", Still(),
        {"SystemLifeTimeMinimum=0", "SystemLifeTimeMaximum=0", "ParticleLifeTimeMinimum=0.1",
         "ParticleLifeTimeMaximum=0.1"});
    ParticleManager& manager = ParticleManager::Instance();
    manager.AddSystem(new ParticleSystem(1, {0, 0, 0}, -1, 1, 1, ""));
    manager.AddSystem(new ParticleSystem(1, {0, 0, 0}, -1, 1, 1, ""));
    Ini("Smoke", Still());
    auto* lasting = new ParticleSystem(1, {0, 0, 0}, -1, 2, 1, "");
    manager.AddSystem(lasting);
    // One step of 0.2 ends both Sparks systems, whose particles live 0.1. They stand next to each
    // other at the front, so a loop that skipped the element after an erased one would leave the
    // second behind.
    manager.Update(0.2f);
    ASSERT_EQ(manager.Systems().size(), 1u);
    EXPECT_EQ(manager.Systems().front(), lasting);
    // 2 - 0.2 = 1.8 shows that the surviving system was updated exactly once in the pass that
    // removed the other two.
    EXPECT_NEAR(lasting->particles.front().remaining, 1.8f, 1e-5f);
}

TEST_F(ParticleSystems, HiddenRainStopsAndResumesWhereItStopped)
{
    const int car = Car();
    Camera({0.0f, 5.0f, -30.0f}, {0.0f, 5.0f, 0.0f});
    Ini("Rain", Still(), {"SystemRelativeToCamera=1", "SystemGravity=9.81"});
    ParticleManager& manager = ParticleManager::Instance();
    auto* rain = new ParticleSystem(5, {0, 40, 100}, car, 6, 1, "");
    Ini("Smoke", Still(), {"SystemGravity=9.81"});
    auto* smoke = new ParticleSystem(5, {0, 0, 0}, -1, 2, 1, "");
    manager.AddSystem(rain);
    manager.AddSystem(smoke);
    manager.Update(0.1f);
    manager.HideCameraParticles();
    manager.Update(0.1f);
    // Sampled after an Update that follows the hiding, so the comparison covers steps in which the
    // rain was already hidden.
    const D3DVECTOR held = rain->particles.front().position;
    const float remaining = rain->particles.front().remaining;
    for (int i = 0; i < 10; ++i)
        manager.Update(0.1f);
    ASSERT_EQ(manager.Systems().size(), 2u);
    ExpectNear(rain->particles.front().position, held);
    EXPECT_TRUE(smoke->particles.front().alive); // only the camera's systems hide
    EXPECT_EQ(DrawnFans(*rain).size(), 0u);

    manager.ShowCameraParticles();
    manager.Update(0.1f);
    // Ten hidden steps cost no lifetime: after showing, a single step takes off just its own 0.1.
    // The rain pointer is still good here because hidden systems are not removed from the manager.
    EXPECT_NEAR(rain->particles.front().remaining, remaining - 0.1f, 1e-5f);
    EXPECT_LT(rain->particles.front().position.y, held.y);
    EXPECT_EQ(DrawnFans(*rain).size(), 5u);
}

// ---- The line emitter record -------------------------------------------------------------

TEST_F(ParticleSystems, TheLineEmitterIsSetOnlyWithParticlesAndDrawsAnEmptyLineList)
{
    g_GfxOptions.particles = 0;
    init_particle_emitters();
    EXPECT_TRUE(line_emitter_record().name.empty());
    EXPECT_EQ(line_emitter_record().draw, nullptr);
    EXPECT_EQ(line_emitter_record().position, nullptr);

    g_GfxOptions.particles = 1;
    g_GfxOptions.part_rain = 3;
    init_particle_emitters();
    LineEmitterRecord& record = line_emitter_record();
    EXPECT_EQ(record.name, "Emitter");
    EXPECT_EQ(record.rain, 3);
    EXPECT_TRUE(record.particles.empty());
    ASSERT_NE(record.draw, nullptr);
    ASSERT_NE(record.position, nullptr);

    LookAlongZ();
    record.position(&record);
    // The position callback places the record relative to the camera: the eye is at (0, 5, -30),
    // and the record ends up 20 units above it.
    EXPECT_FLOAT_EQ(record.world._41, 0.0f);
    EXPECT_NEAR(record.world._42, 25.0f, 1e-4f);
    EXPECT_NEAR(record.world._43, -30.0f, 1e-4f);

    // Done before the recorder is cleared; otherwise this call's own "SetRenderState 7 1" could be
    // the first match below and appear to come before the draw.
    d3d_device.set_zbuffer_enable(1);
    m_Recorder->clear();
    d3d_device.begin_scene();
    EXPECT_EQ(record.draw(&record), 1);
    d3d_device.end_scene();
    const auto& calls = m_Recorder->calls;
    const auto find = [&](const std::string& call) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call)
                return static_cast<int>(i);
        return -1;
    };
    // State 7 is the depth test, switched off around the draw and on again. The draw is a line
    // list with 0 vertices, because the record's particle list is empty. A missing call gives -1
    // and fails the order checks.
    const int off = find("SetRenderState 7 0"), draw = find("DrawPrimitive 2 2 0"), on = find("SetRenderState 7 1");
    ASSERT_GE(off, 0);
    EXPECT_GT(draw, off);
    EXPECT_GT(on, draw);
    EXPECT_EQ(draw_line_particles(nullptr), 0);
}

// ---- The game's callers ------------------------------------------------------------------

TEST_F(ParticleSystems, TheGamesCallersReachTheManager)
{
    const int car = Car();
    Camera({0.0f, 5.0f, -30.0f}, {0.0f, 5.0f, 0.0f});
    // SetUp left the hooks empty, so without this the calls below would not reach the manager.
    install_particle_system_hooks();
    ParticleManager& manager = ParticleManager::Instance();
    const auto last = [&] { return manager.Systems().back(); };

    // The sample stage's weather: one "Rain" system of 150 following the camera over the car.
    reset_track_triggers_for_tests();
    set_weather();
    ASSERT_EQ(manager.Systems().size(), 1u);
    ParticleSystem* rain = last();
    EXPECT_EQ(rain->particle_count, 150);
    EXPECT_TRUE(rain->relative_to_camera);
    EXPECT_EQ(rain->object, car);

    // Triggers 70 and 69 for the player hide and show it; for another object nothing.
    const int other = add_main_object_mesh(0, 0, 0, 0, 0, 0, -1, -1, nullptr, 0, 0);
    // Called first with an object that is not the player's car, to show that the handler looks at
    // who set off the trigger.
    get_trigger_handler(70)(other);
    manager.Update(0.05f);
    EXPECT_TRUE(rain->particles.front().alive);
    get_trigger_handler(70)(car);
    // Hiding and showing take effect on the particles in an Update, so one is run before their
    // flags are read.
    manager.Update(0.05f);
    for (const SystemParticle& p : rain->particles)
        EXPECT_FALSE(p.alive);
    get_trigger_handler(69)(car);
    manager.Update(0.05f);
    for (const SystemParticle& p : rain->particles)
        EXPECT_TRUE(p.alive);

    // Skid smoke and turbo exhaust; a surface's systems; a bonus's sparkles.
    seam_create_particles(2, 2, 1, car, {1, 0, -2});
    EXPECT_EQ(last()->particle_count, 2);
    EXPECT_EQ(last()->kind, 2);
    EXPECT_EQ(last()->positioning, 2);
    seam_create_particles(4, 10, 1, car, {0, 0, -2});
    EXPECT_EQ(last()->kind, 10);
    EXPECT_EQ(last()->particle_count, 4);
    const std::size_t before = manager.Systems().size();
    // One surface call adds two systems here, hence the count taken beforehand and the check that
    // follows on the last one.
    spawn_surface_particles(3, car, {0, 0, 0});
    ASSERT_EQ(manager.Systems().size(), before + 2);
    EXPECT_EQ(last()->texture_rect[1], 0.5f);
    create_bonus_particles(car, "BonusBlue");
    EXPECT_EQ(last()->particle_count, 20);

    // With the manager disabled nothing is built.
    manager.SetEnabled(false);
    // Counted after disabling and compared after all four callers have run, so a system built by
    // any of them would show.
    const std::size_t all = manager.Systems().size();
    set_weather();
    seam_create_particles(2, 2, 1, car, {1, 0, -2});
    spawn_surface_particles(7, car, {0, 0, 0});
    create_bonus_particles(car, "BonusRed");
    EXPECT_EQ(manager.Systems().size(), all);
}

} // namespace
