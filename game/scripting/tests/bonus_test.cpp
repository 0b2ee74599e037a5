// Bonus items, the timed bonus effects and the 14 bonus kinds on main objects of a small
// engine table.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "bonus_fixture.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/player.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_freeze.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_ins.hpp"

using bonustest::Fatal;

namespace {

// Drives bonus items through pick-up, fade and respawn by setting the game time by hand and
// handling one frame at a time. The fixture makes the player's car and three opponents, and the
// tests decide through the seam values who is in range and how much damage a car has. Effects are
// then read back from the item's fields, the race timers, the player's state and the recorded seam
// calls. Game time starts at 100 seconds, so the times in the tests are 100 plus an offset. At
// must be called before the handler whose time it sets.
class Bonus : public bonustest::World {
protected:
    // World::SetUp comes first because it builds the object table and resets the seam values;
    // Racers would otherwise have no table to put its cubes in, or lose its list of opponents.
    void SetUp() override
    {
        World::SetUp();
        Racers();
        m_player = g_player_object;
        m_opponent = bonus_seam_values().racer_objects;
    }
    // The racers in range of every item.
    void InRange(std::set<int> racers)
    {
        // The set is captured by value because the function is called later, when the argument of
        // InRange is gone. The item's index is ignored, so a racer is in range of all items at
        // once.
        bonus_seam_values().in_range = [racers](int, int racer) { return racers.count(racer) != 0; };
    }
    int Item(const char* name, const D3DVECTOR& p = {})
    {
        // The cube has to exist before its set-up, which changes its position and stores the
        // kind's times in the main object.
        const int item = Cube(p);
        init_bonus_item(item, name);
        return item;
    }
    // The expected height above the resting place, between 0 and 12. The phase depends on the last
    // digit of the index: index 0 and index 10 both get 0.2 pi, index 9 gets 2 pi.
    static float Bob(float t, int index)
    {
        const float phase = static_cast<float>(index % 10 + 1) * 3.1415927f * 0.2f;
        return (std::sin(2.0f * t + phase) + 1.0f) * 6.0f;
    }

    int m_player = -1;
    std::vector<int> m_opponent;
};
using BonusDeathTest = Bonus;

// One item's whole life with the pick-up at 101 seconds: the fade ends at 104, the effect at 105
// and the respawn comes at 106. All three count from the pick-up, which is why each end is tested
// just before or at its own time.
TEST_F(Bonus, AnItemBobsIsTakenByTheLowestOpponentInRangeFadesAndRespawnsFromThePickUp)
{
    const int item = Item("pw_reps_ANIM", {0, 10, 0});
    EXPECT_EQ(Obj3d(item).position.y, 15.0f) << "raised by 5 at its set-up";
    // For a bonus item this field holds the respawn time in seconds, not an inverse mass; in the
    // same way m_restitution below holds the effect duration.
    EXPECT_EQ(main_objects[item].m_inv_mass, 5.0f);
    EXPECT_EQ(main_objects[item].m_fade_time, 3.0f);
    EXPECT_EQ(main_objects[item].m_restitution, 4.0f);

    // Idle: scale and height follow the bobbing, without a jump from one step to the next.
    for (float t : {100.0f, 100.3f}) {
        At(t);
        handle_bonus_item(item);
        const float s = Bob(t, item);
        // With s between 0 and 12 the scale runs from 0.49 to 0.91.
        EXPECT_NEAR(Obj3d(item).scale.x, s * 0.035f + 0.49f, 1e-5f);
        EXPECT_EQ(Obj3d(item).scale.y, Obj3d(item).scale.x);
        EXPECT_NEAR(Obj3d(item).position.y, 15.0f + s, 1e-4f);
    }

    // Opponents 1 and 2 and the player are in range: opponent 1 (the lowest number) gets it.
    bonus_seam_values().damage = {{m_opponent[1], 500}, {m_opponent[2], 500}, {m_player, 500}};
    // Opponent 0 is left out, so the test shows that the lowest racer in range wins, and not just
    // the first in the list.
    InRange({m_opponent[1], m_opponent[2], m_player});
    At(101.0f);
    handle_bonus_item(item);
    EXPECT_EQ(main_objects[item].m_bonus_state, BONUS_STATE_FADEOUT);
    // This repair takes off 55 points, 500 - 55 = 445; the other two cars in range keep their 500.
    EXPECT_EQ(seam_get_car_damage(m_opponent[1]), 445);
    EXPECT_EQ(seam_get_car_damage(m_opponent[2]), 500);
    EXPECT_EQ(seam_get_car_damage(m_player), 500);
    EXPECT_TRUE(bonus_item_effect_running(item));

    // Fading: 40 % smaller each frame until the fade-out time has passed.
    const float before = Obj3d(item).scale.x;
    // Half a second passes but only one frame is handled, so the item shrinks once, by the factor
    // 0.6. The shrinking goes by frames, the end of the fade by time.
    At(101.5f);
    handle_bonus_item(item);
    EXPECT_NEAR(Obj3d(item).scale.x, before * 0.6f, 1e-6f);
    // Exactly 101 + 3, the fade-out time; the item is hidden at the limit itself, not one frame
    // later.
    At(104.0f);
    handle_bonus_item(item);
    EXPECT_EQ(main_objects[item].m_bonus_state, BONUS_STATE_DEAD);
    EXPECT_EQ(main_objects[item].m_drawn, 0);
    // The effect ends 4 s after the pick-up, whatever the item's state.
    At(104.9f);
    handle_bonus_item(item);
    EXPECT_TRUE(bonus_item_effect_running(item));
    // Exactly 101 + 4, the effect duration; the item has been dead for a second by then and still
    // has to be handled for its effect to end.
    At(105.0f);
    handle_bonus_item(item);
    EXPECT_FALSE(bonus_item_effect_running(item));
    At(105.9f);
    handle_bonus_item(item);
    EXPECT_EQ(main_objects[item].m_bonus_state, BONUS_STATE_DEAD) << "5 s after the pick-up, not after the fade";
    // Exactly 101 + 5, the respawn time. Counted from the end of the fade it would be 109.
    At(106.0f);
    handle_bonus_item(item);
    EXPECT_EQ(main_objects[item].m_bonus_state, BONUS_STATE_IDLE);
    EXPECT_EQ(main_objects[item].m_drawn, 1);
}

TEST_F(Bonus, ThePlayerGetsAnItemOnlyWithoutAnOpponentInRangeAndANeverRespawningItemStaysHidden)
{
    const int item = Item("pw_repc_ANIM");
    bonus_seam_values().damage = {{m_player, 300}};
    // No opponent is in range here, which is the only case in which the player gets the item.
    InRange({m_player});
    handle_bonus_item(item);
    EXPECT_EQ(seam_get_car_damage(m_player), 0) << "the setter clamps 300 - 1100";
    // The first step passes the end of the fade; the later ones go far beyond the respawn times of
    // ordinary items, and the item must stay dead.
    for (float t : {104.0f, 200.0f, 10000.0f}) {
        At(t);
        handle_bonus_item(item);
    }
    EXPECT_EQ(main_objects[item].m_bonus_state, BONUS_STATE_DEAD);
    EXPECT_EQ(main_objects[item].m_drawn, 0);
}

// Eleven items are needed for a pair ten indexes apart. With the four cars they make 15 objects,
// just inside the 16 the fixture asks for, so a larger loop needs a larger table.
TEST_F(Bonus, ItemsTenIndexesApartBobInStep)
{
    std::vector<int> items;
    for (int i = 0; i < 11; ++i)
        items.push_back(Item("pw_1pts_ANIM"));
    At(103.7f);
    for (int item : items)
        handle_bonus_item(item);
    EXPECT_EQ(Obj3d(items[0]).position.y, Obj3d(items[10]).position.y);
    // Neighbours differ by 0.2 pi in phase, so equal heights here would mean that the index is not
    // used at all.
    EXPECT_NE(Obj3d(items[0]).position.y, Obj3d(items[1]).position.y);
}

// The first effect would end at 120. The second pick-up at 115 makes the duration 20 + 20 = 40 and
// restarts the timer, so the end is 155 and not 135 or 140.
TEST_F(Bonus, ASecondInvulnerabilityAddsToTheDurationFromTheSecondPickUp)
{
    start_invulnerable_bonus(20.0f);
    At(115.0f);
    start_invulnerable_bonus(20.0f);
    At(154.9f);
    handle_bonus_timers();
    EXPECT_TRUE(get_player_invulnerable()) << "40 s from the second pick-up";
    At(155.0f);
    handle_bonus_timers();
    EXPECT_FALSE(get_player_invulnerable());
    // The end must clear the duration, because a new pick-up adds to what is there: a leftover 40
    // would turn the next 20 seconds into 60.
    EXPECT_EQ(RaceTimers[kInvulnerableTimer].duration, 0) << "the next effect starts from nothing";
}

// A freeze has two states, requested by the bonus and active once a racer's frame has stepped it,
// so both its beginning and its end need a call of step_racer_freeze.
TEST_F(Bonus, FrozenRacersAndTheFastForwardEndOnTheirTimers)
{
    reset_racer_freeze();
    start_freeze_racers_bonus(6.0f);
    EXPECT_TRUE(is_penalty_bonus_requested());
    EXPECT_FALSE(is_penalty_bonus_active()) << "until a racer's frame applies it";
    EXPECT_EQ(step_racer_freeze(false), RacerFreezeChange::Began);
    EXPECT_TRUE(is_penalty_bonus_active());
    // Started at 100 for 6 seconds: still on at 105.9 and over at 106.
    At(105.9f);
    handle_bonus_timers();
    EXPECT_TRUE(is_penalty_bonus_requested());
    At(106.0f);
    handle_bonus_timers();
    EXPECT_FALSE(is_penalty_bonus_requested());
    // The timer only withdraws the request; this step is what ends the active freeze.
    EXPECT_EQ(step_racer_freeze(false), RacerFreezeChange::Ended);
    EXPECT_FALSE(is_penalty_bonus_active());

    // A negative number of seconds gives duration 0: over in the next pass, which also
    // ends the fast-forward sound state.
    set_player_turbo_state(1);
    // The pending flag and the turbo state are set by hand so that the end of the effect has
    // something to clear.
    set_fast_forward_pending(true);
    start_fast_forward_bonus(-3.0f, 60000.0f);
    EXPECT_TRUE(get_fast_forward_active());
    handle_bonus_timers();
    EXPECT_FALSE(get_fast_forward_active());
    EXPECT_FALSE(get_fast_forward_pending());
    EXPECT_EQ(get_player_turbo_state(), 0);
    EXPECT_FALSE(is_turbo_boost_active());
    // The asked force of 60000 arrives as 50000, the upper limit, and the end of the effect adds
    // the stop.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"turbo boost 50000", "turbo boost stop"}));
}

// The fixture has already prepared the timer, so the timers are reset first; otherwise the test
// would pass without the set-up step it is about.
TEST_F(Bonus, TheRaceSetUpPreparesTheFastForwardTimer)
{
    reset_race_timers_for_tests();
    init_bonus_items(); // the track-object kinds' set-up step of the race load
    start_fast_forward_bonus(2.0f, 100.0f);
    EXPECT_TRUE(get_fast_forward_active());
    At(102.0f);
    handle_bonus_timers();
    EXPECT_FALSE(get_fast_forward_active());
}

TEST_F(Bonus, ASwitchedOffCategoryDisablesItsObjectsByExactName)
{
    // GAME.INI: money off, invulnerability not named (off), repair and turbo on.
    // BONUS.INI: money "pw_1pts_ANIM", "pw_5pts_anim"; invulnerable "pw_godm_ANIM" and a
    // second entry that has no key.
    const int one = Item("pw_1pts_ANIM");
    // BONUS.INI spells this name with a small "anim", so the two differ only in case.
    const int five = Item("pw_5pts_ANIM");
    const int godm = Item("pw_godm_ANIM");
    const int reps = Item("pw_reps_ANIM");
    const int unnamed = Cube();
    // The empty name is what makes this object match the entry without a key.
    main_objects[unnamed].m_name.clear();
    init_bonus_settings();
    EXPECT_EQ(main_objects[unnamed].m_active, 0) << "a Count beyond the keys adds an empty name";
    EXPECT_EQ(main_objects[one].m_active, 0);
    EXPECT_EQ(main_objects[five].m_active, 1) << "a name differing in case does not match";
    EXPECT_EQ(main_objects[godm].m_active, 0) << "a category missing from GAME.INI is off";
    EXPECT_EQ(main_objects[reps].m_active, 1);
    // The names are kept in the order of the categories and of their entries, and a name that
    // matches no object is listed too.
    EXPECT_EQ(g_DisabledBonusNames, (std::vector<std::string>{"pw_1pts_ANIM", "pw_5pts_anim", "pw_godm_ANIM", ""}));
    EXPECT_FALSE(testsupport::read_text("Ini/GAME.INI").find("InvulnerableBonus") != std::string::npos)
        << "nothing is written back";
}

TEST_F(BonusDeathTest, AnItemNamedLikeNoKindEndsTheGame)
{
    const int item = Cube();
    // The right letters in the wrong case: kinds are found by exact name. The exit happens in a
    // child process, so the running test goes on.
    EXPECT_EXIT(init_bonus_item(item, "PW_REPS_ANIM"), ::testing::ExitedWithCode(1),
                Fatal("Unknown bonus! (PW_REPS_ANIM)"));
}

TEST_F(BonusDeathTest, TheBaseKindHasNoSetUpOrPickUp)
{
    CBonus plain("plain");
    const int item = Cube();
    EXPECT_EXIT(plain.Init(item), ::testing::ExitedWithCode(1),
                Fatal("A virtual function of CBonus isn't overloaded!"));
    // A second exit check can follow the first because neither changes this process.
    EXPECT_EXIT(plain.PickUp(item, item), ::testing::ExitedWithCode(1),
                Fatal("A virtual function of CBonus isn't overloaded!"));
}

TEST_F(Bonus, BirdsFlyOncePerTouch)
{
    const int birds = Cube();
    bool touching = false;
    // The flag is captured by reference, so the loop below changes the answer without setting the
    // function again.
    bonus_seam_values().touches = [&](int, int player) { return touching && player == m_player; };
    // Only a change from not touching to touching sends the birds off: that happens at the second
    // and the fifth step, so two calls are expected for three touching frames.
    for (bool t : {false, true, true, false, true}) {
        touching = t;
        tob_handle_birds(birds);
    }
    const std::string call = "birds " + std::to_string(birds) + " " + std::to_string(m_player);
    EXPECT_EQ(Calls(), (std::vector<std::string>{call, call}));
}

// What each kind gives the player and an opponent. The player starts with 300 damage
// points, turbo 20 and money 1000; an opponent with 300 damage points.
struct KindCase {
    // The rows below fill these fields by position, so a new field must go in at the same place in
    // all of them.
    const char* key;
    // The state after the pick-up, not the change; a message of -1 means that no overlay text is
    // shown.
    int player_damage, player_turbo, player_money, message;
    std::vector<std::string> player_calls; // after the pick-up's own
    std::vector<std::string> opponent_calls;
    int opponent_damage;
};

// Runs all kinds twice, once for the player and once for an opponent. The opponent's run also
// checks that the player's turbo, money and overlay text stay as they were.
TEST_F(Bonus, EachKindGivesItsEffectToThePlayerAndToAnOpponent)
{
    const std::string o = "@"; // stands for the opponent's index in the expected calls
    // The results come from the starting values: 300 - 55 = 245 for pw_reps_ANIM, 20 + 50 = 70 for
    // pw_turbb_ANIM, 1000 + 500 = 1500 for pw_1pts_ANIM. Two meet a limit: the damage of
    // pw_repc_ANIM stops at 0 and the turbo of pw_nitro_ANIM at 100.
    const std::vector<KindCase> cases = {
        {"pw_reps_ANIM", 245, 20, 1000, 26, {"particles BonusBlue", "sample PW_REPS"}, {"particles BonusBlue"}, 245},
        {"pw_repb_ANIM",
         190,
         20,
         1000,
         27,
         {"particles BonusYellow", "sample PW_REPB"},
         {"particles BonusYellow"},
         190},
        {"pw_repc_ANIM", 0, 20, 1000, 28, {"particles BonusRed", "say 10 9"}, {"particles BonusRed"}, 0},
        {"pw_turbs_ANIM",
         300,
         30,
         1000,
         22,
         {"particles BonusBlue", "sample PW_TURBS"},
         {"ai turbo @ 10", "particles BonusBlue"},
         300},
        {"pw_turbb_ANIM",
         300,
         70,
         1000,
         23,
         {"particles BonusYellow", "sample PW_TURBB"},
         {"ai turbo @ 50", "particles BonusYellow"},
         300},
        {"pw_nitro_ANIM",
         300,
         100,
         1000,
         24,
         {"particles BonusSilver", "say 10 10"},
         {"ai nitro @ 1", "ai turbo @ 100", "particles BonusSilver"},
         300},
        {"pw_1pts_ANIM", 300, 20, 1500, 18, {"particles BonusBlue", "sample PW_1PTS"}, {"particles BonusBlue"}, 300},
        {"pw_5pts_ANIM",
         300,
         20,
         2000,
         19,
         {"particles BonusYellow", "sample PW_5PTS"},
         {"particles BonusYellow"},
         300},
        {"pw_10pts_ANIM", 300, 20, 6000, 20, {"particles BonusRed", "say 10 9"}, {"particles BonusRed"}, 300},
        {"pw_20pts_ANIM", 300, 20, 11000, 21, {"particles BonusSilver", "say 10 9"}, {"particles BonusSilver"}, 300},
        {"pw_godm_ANIM",
         300,
         20,
         1000,
         16,
         {"particles BonusBlue", "sample PW_INV"},
         {"ai invulnerable @ 20", "particles BonusBlue"},
         300},
        {"pw_gods_ANIM",
         300,
         20,
         1000,
         17,
         {"particles BonusSilver", "say 10 10"},
         {"ai invulnerable @ 1e+06", "particles BonusSilver"},
         300},
        {"pw_fastf_ANIM", 300, 100, 1000, 25, {"particles BonusRed", "say 10 9"}, {"particles BonusRed"}, 300},
        {"pw_stop_ANIM", 300, 20, 1000, -1, {"sample PW_FREEZ"}, {}, 300},
    };
    // A kind added to the manager without a row here stops the test.
    ASSERT_EQ(CBonusManager::Instance().Kinds().size(), cases.size());
    const int item = Cube();
    // Bonus calls come first and race calls after them, so the expected lists are ordered by
    // recorder and not by time.
    const auto calls = [&]() {
        std::vector<std::string> out;
        for (std::string c : Calls()) {
            // The particle calls name the item and its place: keep the system's name.
            if (c.rfind("particles ", 0) == 0)
                c = c.substr(0, c.find(' ', 10));
            out.push_back(c);
        }
        for (const std::string& c : race_seam_calls())
            out.push_back(c);
        return out;
    };
    // Puts the opponent's index in place of the mark, which the table can't know in advance. It
    // works on a copy and replaces one mark per call.
    const auto with_opponent = [&](std::vector<std::string> v) {
        for (std::string& c : v)
            if (const auto at = c.find(o); at != std::string::npos)
                c.replace(at, 1, std::to_string(m_opponent[0]));
        return v;
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.key);
        for (bool player : {true, false}) {
            SCOPED_TRACE(player ? "player" : "opponent");
            // The same item and cars serve all runs, so timers, calls and player state are put
            // back before each one; a leftover invulnerability would add to the next duration.
            reset_bonus_seams_for_tests();
            reset_race_seams_for_tests();
            reset_race_timers_for_tests();
            reset_bonus_for_tests();
            reset_racer_freeze();
            // After the timer reset, since this step prepares the fast-forward timer again.
            init_bonus_items();
            // The reset of the bonus seams above takes the list of opponents with it, so it is
            // restored here.
            bonus_seam_values().racer_objects = m_opponent;
            g_PendingOverlayText = -1;
            reset_player_for_tests();
            set_player_money(1000);
            set_player_turbo(20);
            bonus_seam_values().damage = {{m_player, 300}, {m_opponent[0], 300}};
            init_bonus_item(item, k.key);
            const int racer = player ? m_player : m_opponent[0];
            // Just one racer is in range, because an opponent in range would take the item from
            // the player.
            InRange({racer});
            handle_bonus_item(item);
            if (player) {
                EXPECT_EQ(seam_get_car_damage(m_player), k.player_damage);
                EXPECT_EQ(get_player_turbo(), k.player_turbo);
                EXPECT_EQ(get_player_money(), k.player_money);
                EXPECT_EQ(player_info.turbo_bonus, std::string(k.key) == "pw_nitro_ANIM" ? 1 : 0);
                EXPECT_EQ(g_PendingOverlayText, k.message);
                EXPECT_EQ(calls(), k.player_calls);
            } else {
                EXPECT_EQ(seam_get_car_damage(m_opponent[0]), k.opponent_damage);
                EXPECT_EQ(get_player_turbo(), 20);
                EXPECT_EQ(get_player_money(), 1000);
                EXPECT_EQ(player_info.turbo_bonus, 0);
                EXPECT_EQ(g_PendingOverlayText, -1);
                EXPECT_EQ(calls(), with_opponent(k.opponent_calls));
            }
            // The timed effects a pick-up starts.
            const std::string key = k.key;
            EXPECT_EQ(get_player_invulnerable(), player && (key == "pw_godm_ANIM" || key == "pw_gods_ANIM"));
            if (player && key == "pw_godm_ANIM") {
                // Timer durations are in milliseconds: 20 seconds give 20000, and the 1e6 seconds
                // of pw_gods_ANIM below give 1000000000.
                EXPECT_EQ(RaceTimers[kInvulnerableTimer].duration, 20000);
            }
            if (player && key == "pw_gods_ANIM") {
                EXPECT_EQ(RaceTimers[kInvulnerableTimer].duration, 1000000000);
            }
            EXPECT_EQ(get_fast_forward_pending(), player && key == "pw_fastf_ANIM");
            // Holds for both runs: the freeze is asked for whoever picks the item up.
            EXPECT_EQ(is_penalty_bonus_requested(), key == "pw_stop_ANIM") << "the racers' freeze asked for";
            if (key == "pw_stop_ANIM") {
                EXPECT_EQ(RaceTimers[kFreezeTimer].duration, 6000) << "the item's effect duration";
            }
        }
    }
}

TEST_F(Bonus, AKindsSetUpSetsItsTimesAndTheItemsLook)
{
    g_timer.m_frame_time = 0.05f;
    const int item = Cube();
    // A value no kind would set, so that an unchanged 9 proves the set-up left the field alone.
    main_objects[item].m_restitution = 9.0f;
    main_objects[item].m_angular_speed = D3DVECTOR{1, 2, 3};
    init_bonus_item(item, "pw_godm_ANIM");
    EXPECT_EQ(main_objects[item].m_restitution, 9.0f) << "the invulnerability kinds keep the effect duration";
    EXPECT_EQ(main_objects[item].m_inv_mass, 5.0f);
    EXPECT_NEAR(main_objects[item].m_angular_speed.y, 30.0f, 1e-4f);
    // Only the y component of the turning speed is replaced; x keeps the 1 given above.
    EXPECT_EQ(main_objects[item].m_angular_speed.x, 1.0f);
    EXPECT_EQ(Obj3d(item).alpha, 1);
    // A second set-up on the same item replaces the times of the first: the respawn time goes from
    // 5 to 15, the effect duration from 9 to 6.
    init_bonus_item(item, "pw_stop_ANIM");
    EXPECT_EQ(main_objects[item].m_inv_mass, 15.0f);
    EXPECT_EQ(main_objects[item].m_restitution, 6.0f);
}

} // namespace
