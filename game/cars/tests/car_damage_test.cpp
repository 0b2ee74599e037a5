// The car damage model on a DAMAGE.INI of the test's own, with the manual clock and the
// seeded rand: damage points from impulses, the 60 ms rule, sparks and car parts, the
// limits, the settings' assertions and the collision sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/upgrades.hpp"
#include "game/race/bonus.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/particle_bursts.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_ins.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

using gametest::ini;

constexpr int kPlayer = 7;
constexpr int kRacer = 8;
constexpr int kCone = 30;

// Limits 10 .. 110 points; the model "M": others 1000 .. 2000, the player 500 .. 1500,
// factor 1.5; armor level 1 halves the damage, level 2 quarters it.
std::string damage_ini(const std::string& model = "M,1000,2000,500,1500,BODY,1,1.5",
                       const std::string& limits = "Min=10\r\nMax=110", const std::string& levels = "clouds=50")
{
    return ini({"[Damage Limits]", limits, "[Damage Levels]", levels, "wheels=1000", "[Armor Levels]", "0=1.0", "1=0.5",
                "2=0.25", "[Damage Models]", "count=2", "0=Other,1,2,1,2,BODY,1,1.0", "1=" + model, "[Damageable Cars]",
                "count=1", "0=BODY,1101,1101"});
}

std::string cars_ini()
{
    return ini({"[cars]", "COUNT=2", "0=A,A_Anim,-,ENGINE,1200,0,0,0,Other,1.0,0,1",
                "1=B,B_Anim,-,ENGINE,1200,1,0,1,M,1.0,0,1"});
}

int g_CarPartBursts = 0;
int count_car_parts(int, int)
{
    return ++g_CarPartBursts;
}

std::string cone_name(int object)
{
    return object == kCone ? "PILON" : "";
}

class CarDamage : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        plat::set_clock(&m_clock);
        plat::crt_srand(1);
        reset_player_seams_for_tests();
        reset_dynamics_seams_for_tests();
        reset_bonus_for_tests();
        reset_bonus_seams_for_tests();
        m_player = player_info.object;
        player_info.object = kPlayer;
        m_state = g_GameState;
        g_GameState = GS_RACING;
        g_RaceOptions.invulnerable = 0;
        g_CarPartBursts = 0;
        ParticleBurstHooks bursts;
        bursts.carpart = &count_car_parts;
        set_particle_burst_hooks(bursts);
        player_seam_values().sources = {{"SCHUUR", 1},        {"SOFT_CAR_HIT1", 2}, {"SOFT_CAR_HIT2", 3},
                                        {"MID_CAR_HIT1", 4},  {"MID_CAR_HIT2", 5},  {"HARD_CAR_HIT1", 6},
                                        {"HARD_CAR_HIT2", 7}, {"PION_HIT_CAR", 9}};
        set_car_damage_hooks({&cone_name, nullptr});
    }
    void TearDown() override
    {
        car_damage_manager().Reset();
        set_car_damage_hooks({});
        set_particle_burst_hooks({});
        player_info.object = m_player;
        g_GameState = m_state;
        plat::set_clock(nullptr);
        reset_player_seams_for_tests();
        reset_dynamics_seams_for_tests();
        reset_bonus_for_tests();
        reset_bonus_seams_for_tests();
    }

    // A fresh folder with these files, the settings read and the player's car (kind 1) and a
    // racer's car (kind 3) of model M added.
    void Load(const std::string& damage = damage_ini())
    {
        new_case();
        player_info.object = kPlayer;
        write_ini("DAMAGE.INI", damage);
        write_ini("CARS.INI", cars_ini());
        write_ini("Snd_coll.ini", ini({"[CollisionSamples]", "PILON=0.0,default;1.2,PION_HIT_CAR", "ODD=0.0,X,1.0"}));
        // One opponent, whose car is kRacer.
        write_ini("GAME.INI", ini({"[Options]", "opponents=1", "NrOpponents=1"}));
        config_files().Register("GAME.INI", kGameSettings);
        bonus_seam_values().racer_objects = {kRacer};
        config_files().Register("CARS.INI", kCarConfigurations);
        car_damage_manager().ReadSettings();
        ASSERT_TRUE(car_damage_manager().AddCar(kPlayer, DCK_PLAYER, "M"));
        ASSERT_TRUE(car_damage_manager().AddCar(kRacer, DCK_RACER, "M"));
    }
    void Hit(int object, float impulse, int other = -1, int kind = DCK_PLAYER, bool scrape = false)
    {
        car_damage_manager().HandleCollision(object, other, kind, impulse, {}, scrape);
    }
    static int Points(int object) { return car_damage_manager().GetDamagePoints(object); }
    // The particle systems of kind `kind` made since the last clear, by their count.
    static std::vector<int> Particles(int kind)
    {
        std::vector<int> out;
        for (const std::string& c : player_seam_calls()) {
            int k = 0, n = 0;
            if (std::sscanf(c.c_str(), "particles %d %d", &n, &k) == 2 && k == kind)
                out.push_back(n);
        }
        return out;
    }
    // The sources started at a car since the last clear.
    static std::vector<int> Sounds()
    {
        std::vector<int> out;
        for (const std::string& c : player_seam_calls()) {
            int s = 0, o = 0, p = 0;
            if (std::sscanf(c.c_str(), "sound start %d %d %d", &s, &o, &p) == 3)
                out.push_back(s);
        }
        return out;
    }
    void Next(std::uint64_t ms = 1000)
    {
        m_clock.advance_ms(ms);
        player_seam_calls().clear();
        player_seam_values().playing.clear();
    }

    plat::ManualClock m_clock{100000};
    int m_player = 0;
    int m_state = 0;
};

TEST_F(CarDamage, AnImpulseBecomesPointsByTheModelTheArmorAndTheLimits)
{
    Load();
    EXPECT_EQ(car_damage_manager().GetDamageEntry(kPlayer).m_MinImpulse, 500.0f) << "the player's pair";
    EXPECT_EQ(car_damage_manager().GetDamageEntry(kRacer).m_MinImpulse, 1000.0f) << "every other car's pair";
    EXPECT_EQ(car_damage_manager().GetDamageEntry(kRacer).m_MaxImpulse, 2000.0f);
    EXPECT_EQ(car_damage_manager().GetDamageEntry(99).m_Key, -1) << "a car without an entry";
    EXPECT_EQ(car_damage_manager().GetDamageEntry(99).m_DamageFactor, 1.0f);

    const struct {
        int object;
        float impulse;
        int armor;
        int points;
    } cases[] = {
        {kPlayer, 500.0f, 0, 0},     // at the minimum: nothing
        {kPlayer, 500.5f, 0, 16},    // ceil(1.5 x (0.05 + 10)) = ceil(15.075)
        {kPlayer, 1500.0f, 0, 165},  // the maximum: 1.5 x 110
        {kPlayer, 99999.0f, 0, 165}, // counted as the maximum
        {kPlayer, 500.5f, 1, 8},     // armor 0.5: ceil(7.5375)
        {kPlayer, 500.5f, 2, 4},     // armor 0.25 of key 2: ceil(3.76875)
        {kRacer, 1500.0f, 2, 23},    // the racer's car at level 2: 90 x 0.25, rounded up
        {kRacer, 1000.0f, 0, 0},     // the racer's own minimum
        {kRacer, 1500.0f, 0, 90},    // (500 x 0.1 + 10) x 1.5
        {kRacer, 600.0f, 0, 0},      // damages the player, not the racer
    };
    g_RacerInfo.resize(1);
    g_RacerInfo[0].car = 3; // the racer's car model: its upgrade level is its armor
    g_RacerInfo[0].object = kRacer;
    for (const auto& c : cases) {
        car_damage_manager().SetDamagePoints(c.object, 0);
        set_upgrade_levels_for_tests(c.armor, 4);
        Next();
        Hit(c.object, c.impulse, -1, c.object == kPlayer ? DCK_PLAYER : DCK_RACER);
        EXPECT_EQ(Points(c.object), c.points) << c.object << " " << c.impulse << " armor " << c.armor;
    }

    // Points never pass 1100, and the setter clamps; the race reads the manager's points.
    for (int k = 0; k < 10; ++k) {
        Next();
        Hit(kPlayer, 1500.0f);
    }
    EXPECT_EQ(Points(kPlayer), MAX_DAMAGE_VALUE);
    car_damage_manager().SetDamagePoints(kPlayer, -5);
    EXPECT_EQ(seam_get_car_damage(kPlayer), 0);
    seam_set_car_damage(kPlayer, 5000);
    EXPECT_EQ(Points(kPlayer), 1100);
}

TEST_F(CarDamage, AHitWithin60msOfThePreviousCountsAsNoneUnlessTheCarCannotTakeDamage)
{
    Load();
    Next();
    Hit(kPlayer, 600.0f);
    const int first = Points(kPlayer);
    EXPECT_EQ(first, 30); // 1.5 x (100 x 0.1 + 10)
    EXPECT_EQ(Particles(1), std::vector<int>{10});
    EXPECT_EQ(g_CarPartBursts, 1);

    // 59 ms later: no damage, no sparks, no parts, and the sound of a zero impulse (soft).
    m_clock.advance_ms(59);
    player_seam_calls().clear();
    player_seam_values().playing.clear();
    Hit(kPlayer, 600.0f);
    EXPECT_EQ(Points(kPlayer), first);
    EXPECT_TRUE(Particles(1).empty());
    EXPECT_EQ(g_CarPartBursts, 1);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_TRUE(Sounds()[0] == 2 || Sounds()[0] == 3) << Sounds()[0];

    // 60 ms after that one it counts again.
    Next(60);
    Hit(kPlayer, 600.0f);
    EXPECT_EQ(Points(kPlayer), 2 * first);

    // The player's invulnerability (bonus or switch), and any game state but racing: no
    // damage, and the impulse is never zeroed, so every hit makes its sparks.
    const struct {
        const char* what;
        void (*set)();
    } guards[] = {
        {"bonus", [] { start_invulnerable_bonus(100.0f); }},
        {"switch", [] { g_RaceOptions.invulnerable = 1; }},
        {"start", [] { g_GameState = GS_START; }},
        {"finished", [] { g_GameState = GS_PLAYER_FINISHED; }},
    };
    for (const auto& g : guards) {
        reset_bonus_for_tests();
        g_RaceOptions.invulnerable = 0;
        g_GameState = GS_RACING;
        g.set();
        const int before = Points(kPlayer);
        Next();
        Hit(kPlayer, 600.0f);
        m_clock.advance_ms(10);
        Hit(kPlayer, 600.0f);
        EXPECT_EQ(Points(kPlayer), before) << g.what;
        EXPECT_EQ(Particles(1), (std::vector<int>{10, 10})) << g.what;
    }
}

TEST_F(CarDamage, SparksFollowTheImpulse)
{
    Load();
    const struct {
        float impulse;
        std::vector<int> sparks;
    } cases[] = {
        {500.0f, {}}, {501.0f, {10}}, {35000.0f, {11}}, {700000.0f, {30}}, {9e9f, {30}}, {0.0f, {}},
    };
    for (const auto& c : cases) {
        Next();
        Hit(kRacer, c.impulse, -1, DCK_RACER);
        EXPECT_EQ(Particles(1), c.sparks) << c.impulse;
    }
    // Kind 4 makes the effects without sounds; other kinds only record the hit.
    Next();
    Hit(kRacer, 501.0f, -1, DCK_COP);
    EXPECT_EQ(Particles(1), std::vector<int>{10});
    EXPECT_TRUE(Sounds().empty());
    Next();
    Hit(kRacer, 501.0f, -1, DCK_TRAFFIC);
    EXPECT_TRUE(Particles(1).empty());
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(CarDamage, DamageSmokeAboveItsLevelAtMostEvery200ms)
{
    Load();
    Next();
    car_damage_manager().UpdateDamageClouds();
    EXPECT_TRUE(Particles(3).empty()) << "no damage: no smoke";
    car_damage_manager().SetDamagePoints(kPlayer, 51);
    car_damage_manager().UpdateDamageClouds();
    EXPECT_EQ(Particles(3), std::vector<int>{3});
    m_clock.advance_ms(200);
    car_damage_manager().UpdateDamageClouds();
    EXPECT_EQ(Particles(3), std::vector<int>{3}) << "200 ms is not more than 200 ms";
    m_clock.advance_ms(1);
    car_damage_manager().UpdateDamageClouds();
    EXPECT_EQ(Particles(3), (std::vector<int>{3, 3}));
}

TEST_F(CarDamage, BadSettingsAreReportedWithTheirTexts)
{
    const struct {
        std::string damage;
        std::string model;
        const char* text;
    } cases[] = {
        {damage_ini("M,1000,2000,700,700,BODY,1,1.5"), "M",
         "Impulse values invalid. Max.impulse should be > min.impulse"},
        {damage_ini("M,1000,2000,-1,700,BODY,1,1.5"), "M", "Impulse values invalid"},
        {damage_ini(), "Nobody", "The damage model Nobody was not found."},
        {damage_ini("M,1000,2000,500,BODY,1,1.5"), "M", "The damage model M has an invalid number of parameters (1. "},
        {damage_ini("M,1000,2000,500,1500,NOBODY,1,1.5"), "M", "Could not load car objects for damageable car M."},
    };
    for (const auto& c : cases) {
        new_case();
        write_ini("DAMAGE.INI", c.damage);
        write_ini("CARS.INI", cars_ini());
        config_files().Register("CARS.INI", kCarConfigurations);
        car_damage_manager().ReadSettings();
        try {
            car_damage_manager().AddCar(kPlayer, DCK_PLAYER, c.model);
            ADD_FAILURE() << c.text;
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    // With a handler that goes on, an invalid pair leaves the car with zero limits.
    SetAssertHandler([](const char*, const char*, int, const std::string&) {});
    new_case();
    write_ini("DAMAGE.INI", damage_ini("M,1000,2000,700,700,BODY,1,1.5"));
    write_ini("CARS.INI", cars_ini());
    config_files().Register("CARS.INI", kCarConfigurations);
    car_damage_manager().ReadSettings();
    EXPECT_TRUE(car_damage_manager().AddCar(kPlayer, DCK_PLAYER, "M"));
    EXPECT_EQ(car_damage_manager().GetDamageEntry(kPlayer).m_MinImpulse, 0.0f);
    EXPECT_EQ(car_damage_manager().GetDamageEntry(kPlayer).m_MaxImpulse, 0.0f);
    SetAssertHandler(ThrowAssertion);

    const struct {
        std::string limits;
        std::string levels;
        const char* text;
    } settings[] = {
        {"Min=-1\r\nMax=10", "clouds=5", "Limit values invalid. Max.points should be > min.points"},
        {"Min=20\r\nMax=10", "clouds=5", "Limit values invalid"},
        {"Min=1\r\nMax=10", "clouds=1101",
         "Damage level for clouds or wheels is invalid. Value should be between 0 and 1100"},
        {"Min=1\r\nMax=10", "clouds=-1", "Damage level for clouds or wheels is invalid"},
    };
    for (const auto& s : settings) {
        new_case();
        write_ini("DAMAGE.INI", damage_ini("M,1,2,1,2,BODY,1,1", s.limits, s.levels));
        try {
            car_damage_manager().ReadSettings();
            ADD_FAILURE() << s.text;
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find(s.text), std::string::npos) << e.what();
        }
    }
}

TEST_F(CarDamage, TheHitSoundFollowsTheStrengthAndWhatWasHit)
{
    Load();
    // Ratio against the player's 500 .. 1500: below 1 soft, 1 .. 1.5 mid, from 1.5 hard.
    const struct {
        float impulse;
        int other;
        std::vector<int> sounds; // either of these
    } cases[] = {
        {250.0f, -1, {2, 3}},    // 0.5
        {500.0f, -1, {4, 5}},    // 1.0: no damage, but a mid hit
        {999.0f, -1, {4, 5}},    // 1.499
        {1250.0f, -1, {6, 7}},   // 1.75
        {600.0f, 12, {4, 5}},    // another car: no name, the generic sounds
        {500.0f, kCone, {4, 5}}, // the cone at 1.0: its default sample
        {700.0f, kCone, {9}},    // 1.2: its own sample
        {2000.0f, kCone, {9}},
    };
    for (const auto& c : cases) {
        Next();
        Hit(kPlayer, c.impulse, c.other);
        ASSERT_EQ(Sounds().size(), 1u) << c.impulse;
        EXPECT_NE(std::find(c.sounds.begin(), c.sounds.end(), Sounds()[0]), c.sounds.end())
            << c.impulse << " " << c.other << " gave " << Sounds()[0];
    }
    // Both variants of a pair play.
    std::vector<int> seen;
    for (int k = 0; k < 20; ++k) {
        Next();
        Hit(kPlayer, 100.0f);
        seen.push_back(Sounds().at(0));
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 2), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 3), seen.end());

    // A sound already playing is not started again; an unknown one (-1) is skipped.
    Next();
    player_seam_values().playing = {{9, true}};
    Hit(kPlayer, 700.0f, kCone);
    EXPECT_TRUE(Sounds().empty());
    player_seam_values().sources.clear();
    Load();
    Next();
    Hit(kPlayer, 1250.0f);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(CarDamage, TheScrapeSoundsForLightContactSoonAfterAHitWhenAllowed)
{
    Load();
    // Light: below a third of the minimum (500 x 0.33333334 = 166.67).
    const struct {
        std::uint64_t after_ms;
        float impulse;
        bool allowed;
        int object;
        bool scrapes;
    } cases[] = {
        {100, 100.0f, true, kPlayer, true},   {299, 100.0f, true, kPlayer, true},  {300, 100.0f, true, kPlayer, false},
        {100, 100.0f, false, kPlayer, false}, {100, 170.0f, true, kPlayer, false}, {100, 100.0f, true, kRacer, false},
    };
    for (const auto& c : cases) {
        Next();
        Hit(c.object, 0.0f, -1, c.object == kPlayer ? DCK_PLAYER : DCK_RACER);
        m_clock.advance_ms(c.after_ms);
        player_seam_calls().clear();
        player_seam_values().playing.clear();
        Hit(c.object, c.impulse, -1, c.object == kPlayer ? DCK_PLAYER : DCK_RACER, c.allowed);
        const std::vector<int> s = Sounds();
        EXPECT_EQ(std::find(s.begin(), s.end(), 1) != s.end(), c.scrapes)
            << c.after_ms << " ms " << c.impulse << " allowed " << c.allowed << " object " << c.object;
    }
}

TEST_F(CarDamage, CollisionSamplesAreReadOncePerObjectAndTheDefaultIsWrittenBack)
{
    Load();
    const CollisionSampleSet& cone = car_damage_manager().GetCollisionSamples(kCone, "PILON");
    ASSERT_EQ(cone.samples.size(), 2u);
    EXPECT_EQ(cone.samples[0].source, -1) << "default in any case";
    EXPECT_FLOAT_EQ(cone.samples[1].threshold, 1.2f);
    EXPECT_EQ(cone.samples[1].source, 9);
    EXPECT_EQ(&car_damage_manager().GetCollisionSamples(kCone, "PILON"), &cone) << "kept by object";

    // A name without a line gets the default set, written back into the file.
    const CollisionSampleSet& box = car_damage_manager().GetCollisionSamples(31, "CRATE");
    ASSERT_EQ(box.samples.size(), 1u);
    EXPECT_EQ(box.samples[0].source, -1);
    EXPECT_NE(read_ini("Snd_coll.ini").find("CRATE=0.0,DEFAULT"), std::string::npos) << read_ini("Snd_coll.ini");

    try {
        car_damage_manager().GetCollisionSamples(32, "ODD");
        ADD_FAILURE() << "an odd line was taken";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("Odd number of arguments in file \"Snd_coll.ini\" for entry \"ODD\""),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("( ( tokens.Count() % 2 ) == 0 )"), std::string::npos);
    }
}

} // namespace
