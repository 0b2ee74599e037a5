// The generated race with its full field in the test's own code: the game's start-up, race
// frame and shut-down run in child processes of the test (the game's state is program-wide)
// on fresh copies of the product's Game folder, the recording 3D backend and no sound device,
// the player on the run script's driver. A watch on the end of every physics step of the
// race looks at the cars as they are: each racer's car over the road's triangles, its
// placements back on the road, the traffic cars and police cars that drove, the cars' damage,
// the collision bits taken. The figures come back to the test through a pipe.
//
// Each race (a row of FullFieldRace) is run once per test process and shared by every check
// on it: a check is a TEST_P of a suite derived from FullFieldRace, instantiated with the rows
// it holds for, that reads Race() (the copies' Game folders with their INI files and debug
// logs, and what the watch saw in each). ctest runs the checks of each row together in one
// process, the test full_field_race_tests.<row> (SHARED_RUNS in game/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/cars/car_damage.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_info.hpp"
#include "game_run.hpp"
#include "physics/objects.hpp"
#include "physics/world.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"
#include "race_result.hpp"
#include "race_watch.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxRacers = 8;
constexpr int kMaxObjects = 1024;
constexpr float kStepS = 0.05f; // the run script's frame
// A car that moves further than this in one step was put back on the road.
constexpr float kPlacementJump = 35.0f;
// Slower than this (units a second), a traffic or police car stands.
constexpr float kDrivingSpeed = 2.0f;

// What the watch saw, handed from the child to the test.
struct Figures {
    int exit_code = -1;
    int steps = 0;          // physics steps with the cars on the road
    int racing_from = -1;   // the step the race started (driving enabled while racing)
    int racers = 0;         // the racers' cars watched
    int collision_bits = 0; // the most collision bits taken
    int player_damage_step = -1;
    int player_finished = 0;
    struct Racer {
        int off_road = 0;        // steps off the road's triangles
        int first_off_step = -1; // and where the first was
        float first_off[3] = {};
        int placements = 0;
        int damage = 0;          // at the end
        int damage_step = -1;    // the first step with damage
        float damage_at[3] = {}; // and where the car was then
        int finished = 0;
        float grid_moved = 0; // how far the car moved off its grid slot before the start
    } racer[kMaxRacers];
    int drove = 0;          // traffic and police cars seen driving
    int drove_off_road = 0; // of those, the ones that left the road while driving
    int first_off_object = -1;
    int first_off_step = -1;
    float first_off[3] = {};
};

// The child's watch state.
struct Watch {
    Figures f;
    D3DVECTOR last[kMaxRacers] = {};
    D3DVECTOR slot[kMaxRacers] = {};
    bool drove[kMaxObjects] = {};
    bool left_road[kMaxObjects] = {};
    bool was_on_road[kMaxObjects] = {}; // seen over the road while an agent drove it
};
Watch* g_Watch = nullptr;

using racewatch::over_road;

void copy(const D3DVECTOR& p, float (&out)[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

void watch_step()
{
    Watch& w = *g_Watch;
    Figures& f = w.f;
    const int racers = std::min(static_cast<int>(g_RacerInfo.size()), kMaxRacers);
    if (player_info.object < 0 || main_objects[player_info.object].m_physics == nullptr)
        return;
    for (int r = 0; r < racers; ++r)
        if (g_RacerInfo[static_cast<std::size_t>(r)].object < 0)
            return;
    const int step = f.steps++;
    f.racers = racers;
    f.collision_bits = std::max(f.collision_bits, PhysicalWorld::CountUniqueCollisionIDs());
    if (f.racing_from < 0 && g_GameState == GS_RACING && g_DrivingEnabled != 0)
        f.racing_from = step;
    if (f.player_damage_step < 0 && car_damage_manager().GetDamagePoints(player_info.object) > 0)
        f.player_damage_step = step;
    for (int r = 0; r < racers; ++r) {
        const int car = g_RacerInfo[static_cast<std::size_t>(r)].object;
        const c_obj_main& o = main_objects[car];
        const D3DVECTOR p = o.m_physics->GetPosition();
        Figures::Racer& out = f.racer[r];
        // Its race ends at its finish: then it stops with the handbrake on, turned toward
        // its grid slot, wherever that leaves it.
        if (out.finished == 0 && !over_road(p, o.m_chunk)) {
            if (out.off_road++ == 0) {
                out.first_off_step = step;
                copy(p, out.first_off);
            }
        }
        if (step == 0)
            w.slot[r] = p;
        if (f.racing_from < 0)
            out.grid_moved = std::max(out.grid_moved, std::hypot(p.x - w.slot[r].x, p.z - w.slot[r].z));
        if (step > 0 && std::hypot(p.x - w.last[r].x, p.z - w.last[r].z) > kPlacementJump)
            ++out.placements;
        w.last[r] = p;
        out.damage = car_damage_manager().GetDamagePoints(car);
        if (out.damage_step < 0 && out.damage > 0) {
            out.damage_step = step;
            copy(p, out.damage_at);
        }
        out.finished = g_RacerInfo[static_cast<std::size_t>(r)].finished;
    }
    f.player_finished = g_PlayerFinished;
    // The police cars and the traffic, while an agent drives them.
    CAIManager& ai = CAIManager::Instance();
    for (int entry = AI_FIRST_LOCALCOP; entry < ai.GetObjectCount(); ++entry) {
        const CAIObject* a = ai.GetObject(entry);
        const int car = a != nullptr ? a->GetObjectIndex() : -1;
        if (car < 0 || car >= kMaxObjects || car >= main_objects.size() || !main_objects.get_used(car) ||
            main_objects[car].m_active == 0 || main_objects[car].m_physics == nullptr)
            continue;
        const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
        if (std::hypot(v.x, v.z) < kDrivingSpeed)
            continue;
        if (!w.drove[car]) {
            w.drove[car] = true;
            ++f.drove;
        }
        // A car on one of the stage's paths drives where the path goes: in from the land
        // onto the road, off it at an exit. It counts from when it drove on the road, and
        // not while it takes such a path.
        const int state = a->GetFSM() != nullptr ? a->GetFSM()->GetCurrentState() : NO_STATE;
        if (state == FOLLOW_PATH || state == PATH_CROSS || state == INVOEGEN || state == AFSLAG)
            continue;
        const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
        const bool on_road = over_road(p, main_objects[car].m_chunk);
        w.was_on_road[car] = w.was_on_road[car] || on_road;
        if (!on_road && w.was_on_road[car] && !w.left_road[car]) {
            w.left_road[car] = true;
            ++f.drove_off_road;
            if (f.first_off_object < 0) {
                f.first_off_object = car;
                f.first_off_step = step;
                copy(p, f.first_off);
            }
        }
    }
}

Figures run_watched(const fs::path& game)
{
    racewatch::use_recording_3d_device();
    static Watch watch;
    g_Watch = &watch;
    racewatch::watch_physics_steps(&watch_step);
    const int code = bench::run_game(game);
    racewatch::watch_physics_steps(nullptr);
    watch.f.exit_code = code;
    return watch.f;
}

float Seconds(int steps)
{
    return static_cast<float>(steps) * kStepS;
}

// The races of the generated stage with its full field: the player, three racers, local
// cops, civilian traffic and the stage's cars on their paths, three laps. A row's race is run
// once per test process and read by every check on it.
struct FieldRace {
    const char* name;
    const char* key; // a GAME.INI [OPTIONS] key set to 1, or null
    int copies;      // 2: a second copy races beside the first (and must end the same)
    bool horn;       // the horn held from the first second
    bool log;        // the debug log written (a third of the race's time)
    const char* script;
};

// With the horn held, Return at 400 s of the script's clock ends the finish's wait; without,
// at 330 s.
constexpr const char* kHornScript =
    "frame_ms 50\ndrive\nkey 1000 32 down\nkey 400000 13 down\nkey 400300 13 up\nquit 6000\n";
constexpr const char* kScript = "frame_ms 50\ndrive\nkey 330000 13 down\nkey 330300 13 up\nquit 6000\n";

// The product as it comes, with the horn held, in two copies; with the super cop or the
// European cops added; and as it comes without the horn, watched.
constexpr FieldRace kAsGenerated{"AsGenerated", nullptr, 2, true, true, kHornScript};
constexpr FieldRace kWithTheSuperCop{"WithTheSuperCop", "SuperCops", 1, true, true, kHornScript};
constexpr FieldRace kWithEuroCops{"WithEuroCops", "EuroCops", 1, true, true, kHornScript};
constexpr FieldRace kWithoutTheHorn{"WithoutTheHorn", nullptr, 1, false, false, kScript};

// One race as it ended in each copy: its Game folder (kept until the test process ends) and
// what the watch saw there.
struct Copy {
    fs::path game;
    Figures f;
    int exit_code = -1;
    std::string stderr_text; // the child's stderr is the test's own: nothing to add
};

class FullFieldRace : public ::testing::TestWithParam<FieldRace> {
protected:
    // The race of this case's row, run when a check of the process first asks for it. A race
    // that could not run or report leaves its copies without figures (exit code -1).
    static const std::vector<Copy>& Race()
    {
        const FieldRace& race = GetParam();
        static Races races;
        const auto known = races.by_name.find(race.name);
        if (known != races.by_name.end())
            return known->second;
        std::vector<Copy>& copies = races.by_name[race.name];
        const fs::path root = races.folder() / race.name;
        const fs::path product = testsupport::product_dir();
        for (int i = 0; i < race.copies; ++i) {
            Copy c;
            c.game = root / std::to_string(i) / "Game";
            bench::copy_game(product, c.game);
            // The product's settings: the full field.
            for (const char* key : {"LocalCops", "Traffic"})
                EXPECT_EQ(racetest::ini_value(c.game, "GAME.INI", "OPTIONS", key), "1") << key;
            EXPECT_EQ(racetest::ini_value(c.game, "GAME.INI", "OPTIONS", "NrOpponents"), "3");
            Set(c.game, "RACER.INI", "HELPDESK", "DEBUGON", race.log ? "1" : "0");
            Set(c.game, "GAME.INI", "PLAYER", "finished", "1");
            if (race.key != nullptr)
                Set(c.game, "GAME.INI", "OPTIONS", race.key, "1");
            copies.push_back(std::move(c));
        }
        bench::set_headless_environment();
        EXPECT_TRUE(bench::use_run_script(copies.front().game, race.script));
        std::vector<Figures> figures;
        const bool reported = bench::run_in_children(
            figures, race.copies, [&](int i) { return run_watched(copies[static_cast<std::size_t>(i)].game); });
        EXPECT_TRUE(reported) << "the race ran and reported in every copy";
        for (std::size_t i = 0; reported && i < copies.size(); ++i) {
            copies[i].f = figures[i];
            copies[i].exit_code = figures[i].exit_code;
        }
        return copies;
    }

private:
    static void Set(const fs::path& game, const char* file, const char* section, const char* key, const char* value)
    {
        EXPECT_TRUE(bench::set_ini(game, file, section, key, value)) << file << " " << key;
    }
    // The races made in this process, in a folder of the process's own that goes when it ends.
    struct Races {
        std::map<std::string, std::vector<Copy>> by_name;
        fs::path root;
        const fs::path& folder()
        {
            if (root.empty()) {
                const char* run = std::getenv("RUZI_TEST_RUN_ID");
                root = fs::temp_directory_path() / ("ruzi-" + std::string(run ? run : "0") + "-FullFieldRace");
                fs::remove_all(root);
            }
            return root;
        }
        ~Races()
        {
            std::error_code ec;
            if (!root.empty())
                fs::remove_all(root, ec);
        }
    };
};

// The checks of a race's result and of what was watched, each on its own rows.
class FullFieldResult : public FullFieldRace {};
class FullFieldWatch : public FullFieldRace {};

// Every copy ended normally, the player and every racer finished by their own laps (no
// estimate, as its debug log shows), every place is taken once, the player's car is no total
// loss; a second copy wrote the same result.
TEST_P(FullFieldResult, TheRaceFinishesWithEveryPlaceOnce)
{
    const std::vector<Copy>& copies = Race();
    std::vector<fs::path> games;
    for (const Copy& c : copies)
        games.push_back(c.game);
    racetest::expect_three_racers_finished(games, copies, [](const fs::path& game, const std::string&) {
        EXPECT_EQ(racetest::ini_value(game, "GAME.INI", "PLAYER", "total_loss"), "0");
    });
}

// The start of the race: through the start sequence each racer's car holds its grid slot
// (which lies on a slope down towards the player's car at the back), and in the first seconds
// of the race no car, the player's or a racer's, takes damage.
TEST_P(FullFieldWatch, TheCarsHoldTheirSlotsThroughTheStartSequenceAndDriveOffUntouched)
{
    for (const Copy& c : Race()) {
        const Figures& f = c.f;
        ASSERT_EQ(f.exit_code, 0);
        ASSERT_EQ(f.racers, 3);
        ASSERT_GE(f.racing_from, 0) << "the race started";
        constexpr int kFirstSeconds = static_cast<int>(3.0f / kStepS);
        ASSERT_GT(f.steps, f.racing_from + kFirstSeconds);
        const auto untouched = [&](int step) { return step < 0 || step >= f.racing_from + kFirstSeconds; };
        EXPECT_TRUE(untouched(f.player_damage_step))
            << "the player's car at " << Seconds(f.player_damage_step - f.racing_from) << " s";
        for (int r = 0; r < f.racers; ++r) {
            SCOPED_TRACE("racer " + std::to_string(r));
            EXPECT_LT(f.racer[r].grid_moved, 5.0f) << "held its slot";
            EXPECT_TRUE(untouched(f.racer[r].damage_step)) << Seconds(f.racer[r].damage_step - f.racing_from) << " s";
        }
    }
}

// Each racer's car keeps over the road's triangles (the lanes and the shoulders up to the
// barriers) until its finish, is put back on the road at most twice and finishes whole; the
// traffic and police cars that drove stayed on the road once on it (a path takes some in from
// the land or off at an exit); the collision bits the race takes are printed. A racer's lane
// change at 35 to 40 m/s overshoots the new lane by about 20, and in the outer lane of a bend
// beside a slower car in the next lane its avoidance takes it wide: both onto the shoulder,
// which is road.
TEST_P(FullFieldWatch, EveryRacerKeepsToTheRoadAndTheTrafficAndPoliceThatDroveStayedOnIt)
{
    for (const Copy& c : Race()) {
        const Figures& f = c.f;
        ASSERT_EQ(f.exit_code, 0);
        ASSERT_EQ(f.racers, 3);
        std::printf("collision bits taken: %d of 32; %d steps of %.2f s; %d traffic and police cars drove\n",
                    f.collision_bits, f.steps, static_cast<double>(kStepS), f.drove);
        EXPECT_LE(f.collision_bits, 32);
        EXPECT_EQ(f.player_finished, 1);
        for (int r = 0; r < f.racers; ++r) {
            SCOPED_TRACE("racer " + std::to_string(r));
            const Figures::Racer& o = f.racer[r];
            std::printf(
                "racer %d: damage %d, first at %.1f s (%.0f, %.0f, %.0f), placements %d, %d steps off the road\n", r,
                o.damage, static_cast<double>(Seconds(o.damage_step - f.racing_from)),
                static_cast<double>(o.damage_at[0]), static_cast<double>(o.damage_at[1]),
                static_cast<double>(o.damage_at[2]), o.placements, o.off_road);
            EXPECT_EQ(o.finished, 1);
            EXPECT_EQ(o.off_road, 0) << "first off the road at step " << o.first_off_step << " (" << o.first_off[0]
                                     << ", " << o.first_off[1] << ", " << o.first_off[2] << ")";
            EXPECT_LE(o.placements, 2) << "put back on the road at most twice";
            EXPECT_LT(o.damage, MAX_DAMAGE_VALUE) << "no total loss";
        }
        EXPECT_GT(f.drove, 0) << "traffic and police drove";
        EXPECT_EQ(f.drove_off_road, 0) << "car " << f.first_off_object << " left the road at step " << f.first_off_step
                                       << " (" << f.first_off[0] << ", " << f.first_off[1] << ", " << f.first_off[2]
                                       << ")";
    }
}

const auto kRowName = [](const ::testing::TestParamInfo<FieldRace>& p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(Field, FullFieldResult, ::testing::Values(kAsGenerated, kWithTheSuperCop, kWithEuroCops),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(Field, FullFieldWatch, ::testing::Values(kWithoutTheHorn), kRowName);

} // namespace
