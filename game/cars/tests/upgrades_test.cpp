// The upgrade manager: the levels GAME.INI gives the player's and the racers' cars, the
// assertions of a bad race set-up, stepping a package, and raising and lowering a car,
// which puts the record's values of the new level on its physics vehicle.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "car_stage_fixture.hpp"
#include "fixture.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/upgrades.hpp"
#include "game/race/config_files.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "physics/vehicle.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using gametest::ini;

// The key is apart from the car: racer(2, 3) drives car 2 but takes its level from the line
// Racer3.
racer_info racer(int car, int key)
{
    racer_info r;
    r.car = car;
    r.racer_key = key;
    return r;
}

class UpgradesInit : public gametest::GameFolder {
protected:
    void TearDown() override
    {
        // The levels, the player's car and the race set-up are globals, so one test's values would
        // reach the next without this.
        set_upgrade_levels_for_tests(0, 0);
        player_info.car_type = 0;
        reset_race_setup_for_tests();
    }
    // A race of these racers on a DAMAGE.INI of `models` models and these [UPGRADES] lines.
    void Race(int models, int player, const std::vector<racer_info>& racers, const std::vector<std::string>& upgrades)
    {
        // Only the set-up is made here. Init is left to the caller, which has to catch its
        // assertion in some cases.
        new_case();
        quor_detail::reset_debug_log_for_tests();
        write_ini("DAMAGE.INI", ini({"[Damage Models]", "count=" + std::to_string(models)}));
        // [UPGRADES] comes last so that the lines appended below fall under it.
        std::string game =
            ini({"[Options]", "opponents=1", "NrOpponents=" + std::to_string(racers.size()), "[UPGRADES]"});
        for (const std::string& line : upgrades)
            game += line + "\r\n";
        write_ini("GAME.INI", game);
        config_files().Register("GAME.INI", kGameSettings);
        config_files().Register("DAMAGE.INI", kCarDamageSettings);
        player_info.car_type = player;
        g_RacerInfo = racers;
    }
};

TEST_F(UpgradesInit, GameIniGivesEachCarItsLevelOrItsAssertion)
{
    // In the first row racer(2, 3) and Racer3=3 put car 2 at level 3, while car 3 belongs to
    // nobody and stays at 0. With 4 models the cars run from 0 to 3, so car 4 is the first one
    // refused, for a racer and for the player alike.
    const struct {
        const char* what;
        int models;
        int player;
        std::vector<racer_info> racers;
        std::vector<std::string> upgrades;
        std::string error;                       // the assertion's text; empty: none
        std::vector<std::pair<int, int>> levels; // car, level (current and purchased)
    } cases[] = {
        {"every key",
         4,
         0,
         {racer(1, 0), racer(2, 3)},
         {"Player=2", "Racer0=1", "Racer3=3"},
         "",
         {{0, 2}, {1, 1}, {2, 3}, {3, 0}}},
        {"a racer without a key", 4, 2, {racer(1, 0)}, {"Player=1"}, "", {{2, 1}, {1, 0}}},
        {"a level above 4", 4, 0, {racer(3, 0)}, {"Racer0=7"}, "", {{0, 0}, {3, 4}}},
        {"a negative level", 4, 0, {racer(1, 0)}, {"Racer0=-1"}, "Invalid upgrade level for Racer0", {}},
        {"a negative player's level", 4, 0, {}, {"Player=-3"}, "Invalid upgrade level for Player", {}},
        {"a racer on the player's model",
         4,
         1,
         {racer(1, 0)},
         {},
         "racer_info_car(racer) != (player_info.car_type)",
         {}},
        {"a racer's car past the models", 4, 0, {racer(4, 0)}, {}, "racer_info_car(racer) < nrModels", {}},
        {"the player's car past the models", 4, 4, {}, {}, "(player_info.car_type) < nrModels", {}},
    };
    for (const auto& c : cases) {
        Race(c.models, c.player, c.racers, c.upgrades);
        if (!c.error.empty()) {
            // The inner catch checks the text and throws again, because EXPECT_THROW fails when no
            // exception reaches it.
            EXPECT_THROW(
                {
                    try {
                        upgrade_manager.Init();
                    } catch (const CQuorException& e) {
                        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << e.what();
                        throw;
                    }
                },
                CQuorException)
                << c.what;
            continue;
        }
        upgrade_manager.Init();
        // One handler more than there are models: the player's is number 0 and car n has number n
        // + 1, so 4 models give 5.
        EXPECT_EQ(upgrade_manager.Count(), c.models + 1) << c.what;
        for (const auto& [car, level] : c.levels) {
            EXPECT_EQ(get_car_upgrade_level(car), level) << c.what << " car " << car;
            EXPECT_EQ(get_car_max_upgrade_level(car), level) << c.what << " car " << car;
            // True at level 0 as well: it tells that the car has an entry, not that it was raised.
            EXPECT_TRUE(has_car_upgrade(car)) << c.what << " car " << car;
        }
    }
    // The limited level is logged with its key.
    Race(4, 0, {racer(3, 0)}, {"Racer0=7"});
    upgrade_manager.Init();
    EXPECT_NE(testsupport::read_text("debug.txt").find("Upgrade level 7 for Racer0 is above 4; 4 used"),
              std::string::npos);
}

TEST_F(UpgradesInit, LookupsOutsideTheHandlersAndBeforeARace)
{
    // Three handlers, all at level 3, so a level of 0 below can't have come from one of them.
    set_upgrade_levels_for_tests(3, 3, 3); // the player's handler and cars 0 and 1
    player_info.car_type = 5;
    // Car 5 by its own number would need handler 6; being the player's car, it reads handler 0
    // instead.
    EXPECT_EQ(get_car_upgrade_level(5), 3) << "the player's car: handler 0";
    // Car -1 plus one would be index 0, the player's handler at level 3. The 0 shows that a
    // negative car isn't looked up that way.
    EXPECT_EQ(get_car_upgrade_level(-1), 0);
    EXPECT_FALSE(has_car_upgrade(2)) << "car 2 has no handler";
    try {
        get_upgrade_package(2);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "car 2 is outside the handlers";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("Unknown car (2) index (3) in upgrade manager."), std::string::npos)
            << e.what();
    }
    // No race has set the upgrades up: every car at 0, without an entry, nothing to raise.
    upgrade_manager.Clear();
    EXPECT_EQ(get_car_upgrade_level(5), 0);
    EXPECT_FALSE(has_car_upgrade(5));
    EXPECT_FALSE(raise_car_upgrade(5));
}

TEST(UpgradePackage, StepsWrapOrStopAtTheEnds)
{
    // max is the number of levels, so the highest is max - 1. Without wrap the sum is held within
    // the ends: 2 + 10 gives 4. With wrap it goes round: 0 - 1 gives 4, and 1 + 10 = 11 comes back
    // to 1, which counts as unchanged although the step wasn't zero.
    const struct {
        int level, max;
        bool wrap;
        int delta, result;
        bool changed;
    } cases[] = {
        {0, 5, false, 1, 1, true},  {4, 5, false, 1, 4, false},    {0, 5, false, -1, 0, false},
        {2, 5, false, 10, 4, true}, {3, 5, false, -1000, 0, true}, {4, 5, true, 1, 0, true},
        {0, 5, true, -1, 4, true},  {1, 5, true, 10, 1, false},
    };
    for (const auto& c : cases) {
        CCarUpgradeHandler h{c.level, 4};
        // The handler is stepped in place; the return value only tells whether its level differs
        // from before.
        EXPECT_EQ(change_upgrade_package(h, c.max, c.wrap, c.delta), c.changed) << c.level << " " << c.delta;
        EXPECT_EQ(h.m_UpgradePackage, c.result) << c.level << " " << c.delta << " wrap " << c.wrap;
    }
}

// Raising and lowering the player's car puts the record's values of the new level on its
// vehicle; a car without a main object changes its level only.
class UpgradeCars : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        // The index has to reach player_info before a level is changed, since the vehicle of the
        // player's car is found through its main object.
        m_index = init_car_object(Record(CK_PLAYER));
        player_info.object = m_index;
        // Type 0 selects the record filled in below; with another type the vehicle would get
        // values this test doesn't know.
        player_info.controls.SetDynamicsType(0);
        // A reference, so the writes land in the record itself and not in a copy.
        vehicle_dynamics_data& d = get_vehicle_dynamics(0);
        for (int L = 0; L < kUpgradeLevels; ++L) {
            // Each level gets its own value, ratios 1 to 5 and factors 0.5 to 1.0, so values of a
            // wrong level show up.
            d.gear_ratio[static_cast<std::size_t>(L)][1] = 1.0f + static_cast<float>(L);
            d.front_factor[static_cast<std::size_t>(L)] = 0.5f + 0.125f * static_cast<float>(L);
        }
        // Five handlers at level 0, the player's and those of cars 0 to 3; car 2 needs its own for
        // the last checks of the test.
        set_upgrade_levels_for_tests(0, 4, 5);
    }
    void TearDown() override
    {
        set_upgrade_levels_for_tests(0, 0);
        CarStage::TearDown();
    }
    // Valid only once SetUp has stored the index, and only while that main object's physics is a
    // VehicleObject.
    VehicleObject& Vehicle() const { return *dynamic_cast<VehicleObject*>(main_objects[m_index].m_physics); }
    int m_index = -1;
};

TEST_F(UpgradeCars, RaisingAndLoweringApplyTheLevelsValuesWithinZeroToFour)
{
    // The steps build on each other: each starts at the level the one before left. The fifth and
    // the last are refused at the ends and must leave level and vehicle as they were.
    const struct {
        bool raise;
        bool changed;
        int level;
    } steps[] = {
        {true, true, 1},  {true, true, 2},  {true, true, 3},  {true, true, 4},  {true, false, 4},
        {false, true, 3}, {false, true, 2}, {false, true, 1}, {false, true, 0}, {false, false, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.raise ? raise_car_upgrade(0) : lower_car_upgrade(0), s.changed) << s.level;
        EXPECT_EQ(get_car_upgrade_level(0), s.level);
        // At level 3, for example, the ratio is 4.0 and the tyre value 0.875.
        EXPECT_FLOAT_EQ(Vehicle().GetGearRatio(1), 1.0f + static_cast<float>(s.level)) << s.level;
        EXPECT_FLOAT_EQ(Vehicle().GetTyreValue(4), 0.5f + 0.125f * static_cast<float>(s.level)) << s.level;
    }
    // Car 2 has no main object: its level changes, no vehicle is touched.
    EXPECT_TRUE(raise_car_upgrade(2));
    EXPECT_EQ(get_car_upgrade_level(2), 1);
    // Still the ratio of level 0, where the steps above ended; level 1 on this vehicle would give
    // 2.0.
    EXPECT_FLOAT_EQ(Vehicle().GetGearRatio(1), 1.0f);
}

} // namespace
