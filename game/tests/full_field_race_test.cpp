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
#include <ostream>
#include <string>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/car_damage.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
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
constexpr int kStepsPerSecond = 20;
// How far below the ground under it a car's reference point may be: a body rests on the
// ground with its reference point on it or above.
constexpr float kSink = 3.0f;
// The longest a racer may be off the road before it is back on it.
constexpr float kLongestOffRoad = 15.0f;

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
        float grid_moved = 0;         // how far the car moved off its grid slot before the start
        int off_stretch = 0;          // steps off the road since it last was on it
        int longest_off = 0;          // the longest such stretch before its finish
        float longest_off_at[3] = {}; // where it began
        int finish_step = -1;
        int place = -1;
    } racer[kMaxRacers];
    int player_finish_step = -1;
    int player_place = -1;
    int player_still_from = -1; // the step from which the player's car stood to the end
    float player_at[3] = {};    // where it was at the end
    // Every car of the field (the player's, the racers', every agent's, the parked police cars
    // and the stage's path cars) over the stage's ground at every sampled second.
    int car_samples = 0;
    int off_ground = 0;
    int off_ground_object = -1;
    int off_ground_second = -1;
    float off_ground_at[3] = {};
    // The traffic cars that take an exit, every step: how hard they slowed, and the cars of
    // them with no ground under them.
    int exit_steps = 0;
    // The most an exit car slowed (metres a second, each second) in a step while its exit
    // drove it: in the player's sight, a chunk within its edge (a car left behind beyond it
    // is brought to rest, as the car's chunk and the player's were at its handler's turn),
    // and with no other car beside it.
    float exit_braking = 0.0f;
    int exit_braking_step = -1;
    float exit_braking_from = 0.0f;
    float exit_hit_drop = 0.0f; // speed lost in a step with another car beside it (a collision)
    int exit_hit_step = -1;
    int exit_hit_by = -1;
    int exit_off_land = 0;
    int exit_off_land_step = -1;
    float exit_off_land_at[3] = {};
    // Every part that came off a car, at every step while it is in play.
    racewatch::PartDepths parts;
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
    D3DVECTOR off_from[kMaxRacers] = {}; // where a racer's stretch off the road began
    bool drove[kMaxObjects] = {};
    bool left_road[kMaxObjects] = {};
    bool was_on_road[kMaxObjects] = {}; // seen over the road while an agent drove it
    float exit_speed[kMaxObjects] = {}; // a car's speed in the step before, while it takes an exit (-1: not)
    bool exit_off[kMaxObjects] = {};
    racewatch::PartWatch parts;
};
Watch* g_Watch = nullptr;

using racewatch::over_road;

void copy(const D3DVECTOR& p, float (&out)[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

bool used_car(int object)
{
    return object >= 0 && object < main_objects.size() && main_objects.get_used(object) &&
           main_objects[object].m_physics != nullptr;
}

// Over the stage's ground: a road, land or extra plane under it and the body not sunk below
// it.
bool over_ground(const D3DVECTOR& p, int chunk)
{
    float h = 0.0f;
    return racewatch::ground_height(p, chunk, h) && p.y >= h - kSink;
}

// Every car of the field that is switched on is over the ground.
void check_field(Figures& f, int second)
{
    static bool seen[4096];
    if (main_objects.size() > 4096)
        return;
    std::fill(std::begin(seen), std::end(seen), false);
    racewatch::for_each_field_car([&](int car, int) {
        if (!used_car(car) || seen[car] || main_objects[car].m_active == 0)
            return;
        seen[car] = true;
        ++f.car_samples;
        const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
        if (!over_ground(p, main_objects[car].m_chunk) && f.off_ground++ == 0) {
            f.off_ground_object = car;
            f.off_ground_second = second;
            copy(p, f.off_ground_at);
        }
    });
}

// Another car of the field within a car's length (6 m) of the car: the one that hit it, or
// that it hit, when it lost speed; -1 for none.
int car_beside(int car)
{
    const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
    int found = -1;
    racewatch::for_each_field_car([&](int other, int) {
        if (found >= 0 || other == car || !used_car(other) || main_objects[other].m_active == 0)
            return;
        const D3DVECTOR q = main_objects[other].m_physics->GetPosition();
        if (std::hypot(q.x - p.x, q.z - p.z) < 60.0f)
            found = other;
    });
    return found;
}

// The traffic cars that take an exit: their loss of speed from one step to the next (apart
// from the steps in which another car was beside one: a collision), and the ground under
// them.
void watch_exits(Watch& w, int step)
{
    Figures& f = w.f;
    CAIManager& ai = CAIManager::Instance();
    bool exiting[kMaxObjects] = {};
    for (int e = AI_FIRST_LOCALCOP; e < ai.GetObjectCount(); ++e) {
        const CAIObject* a = ai.GetObject(e);
        const int car = a->GetObjectIndex();
        if (car < 0 || car >= kMaxObjects || !used_car(car) || main_objects[car].m_active == 0 ||
            a->GetFSM() == nullptr || a->GetFSM()->GetCurrentState() != AFSLAG)
            continue;
        exiting[car] = true;
        ++f.exit_steps;
        const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
        const float speed = std::hypot(v.x, v.z); // metres a second
        const float drop = w.exit_speed[car] >= 0.0f ? w.exit_speed[car] - speed : 0.0f;
        const float braking = drop / g_timer.get_frame_time();
        const bool in_sight = std::abs(signed_chunk_difference(main_objects[player_info.object].m_chunk,
                                                               main_objects[car].m_chunk)) < g_RaceInfo.visible_chunks;
        // Below the exit's least speed (5 m/s, which the exit gives it each frame) only an
        // obstacle holds a car.
        const bool driven = in_sight && w.exit_speed[car] >= 5.0f;
        const int near = driven && braking > f.exit_braking ? car_beside(car) : -1;
        if (near >= 0 && drop > f.exit_hit_drop) {
            f.exit_hit_drop = drop;
            f.exit_hit_step = step;
            f.exit_hit_by = near;
        } else if (driven && near < 0 && braking > f.exit_braking) {
            f.exit_braking = braking;
            f.exit_braking_step = step;
            f.exit_braking_from = w.exit_speed[car];
        }
        w.exit_speed[car] = speed;
        const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
        float h = 0.0f;
        if (!racewatch::ground_height(p, main_objects[car].m_chunk, h) && !w.exit_off[car]) {
            w.exit_off[car] = true;
            if (f.exit_off_land++ == 0) {
                f.exit_off_land_step = step;
                copy(p, f.exit_off_land_at);
            }
        }
    }
    for (int car = 0; car < kMaxObjects; ++car)
        if (!exiting[car])
            w.exit_speed[car] = -1.0f;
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
            if (out.off_stretch++ == 0)
                w.off_from[r] = p;
            if (out.off_stretch > out.longest_off) {
                out.longest_off = out.off_stretch;
                copy(w.off_from[r], out.longest_off_at);
            }
        } else {
            out.off_stretch = 0;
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
        out.place = g_RacerInfo[static_cast<std::size_t>(r)].position;
        if (out.finished != 0 && out.finish_step < 0)
            out.finish_step = step;
    }
    f.player_finished = g_PlayerFinished;
    f.player_place = player_info.race_position;
    {
        const RealObject* body = main_objects[player_info.object].m_physics;
        const D3DVECTOR v = body->GetVelocity();
        if (std::hypot(v.x, v.z) >= 1.0f)
            f.player_still_from = -1;
        else if (f.player_still_from < 0)
            f.player_still_from = step;
        copy(body->GetPosition(), f.player_at);
    }
    if (f.player_finished != 0 && f.player_finish_step < 0)
        f.player_finish_step = step;
    watch_exits(w, step);
    w.parts.step(f.parts, step);
    if (step % kStepsPerSecond == 0)
        check_field(f, step / kStepsPerSecond);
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
    bool tweak_mode = false;     // RACER.INI [HELPDESK] tweak_mode=1 (the keys polled on another clock)
    bool limits_lowered = false; // the speed limits lowered to 60 km/h: the driven car speeds
};

// With the horn held, Return at 400 s of the script's clock ends the finish's wait; without,
// at 330 s.
constexpr const char* kHornScript =
    "frame_ms 50\ndrive\nkey 1000 32 down\nkey 400000 13 down\nkey 400300 13 up\nquit 6000\n";
constexpr const char* kScript = "frame_ms 50\ndrive\nkey 330000 13 down\nkey 330300 13 up\nquit 6000\n";

// The product as it comes, with the horn held, in two copies; and the races with the player
// on the run script's driver and no other key held: as it comes, with the super cop or the
// European cops added, in tweak mode, with the speed limits lowered.
constexpr FieldRace kAsGenerated{"AsGenerated", nullptr, 2, true, true, kHornScript};
constexpr FieldRace kWithoutTheHorn{"WithoutTheHorn", nullptr, 1, false, false, kScript};
constexpr FieldRace kWithTheSuperCop{"WithTheSuperCop", "SuperCops", 1, false, true, kScript};
constexpr FieldRace kWithEuroCops{"WithEuroCops", "EuroCops", 1, false, true, kScript};
constexpr FieldRace kInTweakMode{"InTweakMode", nullptr, 1, false, false, kScript, true};
constexpr FieldRace kWithTheSpeedLimitsLowered{
    "WithTheSpeedLimitsLowered", nullptr, 1, false, false, kScript, false, true};

void PrintTo(const FieldRace& race, std::ostream* out)
{
    *out << race.name;
}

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
            Set(c.game, "RACER.INI", "HELPDESK", "tweak_mode", race.tweak_mode ? "1" : "0");
            if (race.limits_lowered)
                for (const char* key : {"MaxSpeed120", "NoMaxSpeed"})
                    Set(c.game, "INTEL.INI", "VIOLATIONS", key, "60");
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
class FullFieldDriven : public FullFieldRace {};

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

// The races with the player on the run script's driver alone: the player and every racer
// finish (every place taken once, GAME.INI's finished=1), every car of the field stays over
// the stage's ground (the road's or the land's triangles) at every sampled second, every part
// that came off a car is at most 10 cm below the ground at every step from its break-off
// until it fades out, a racer off the road is back on it within 15 s; the traffic cars that
// take an exit keep over the land to the exit's end and slow no harder than a car braking
// firmly. The finish times, the longest time a racer spent off the road, the hardest an exit
// car slowed and the most speed one lost in a collision are printed.
TEST_P(FullFieldDriven, ThePlayerAndEveryRacerFinishAndEveryCarKeepsToTheStage)
{
    const Copy& c = Race().front();
    const Figures& f = c.f;
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_EQ(f.racers, 3);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    const auto at = [&](int step) { return static_cast<double>(step < 0 ? -1.0f : Seconds(step - f.racing_from)); };
    std::printf("%s: the player finished at %.1f s in place %d;", GetParam().name, at(f.player_finish_step),
                f.player_place + 1);
    int longest = 0, longest_racer = 0;
    for (int r = 0; r < f.racers; ++r) {
        std::printf(" racer %d at %.1f s in place %d;", r, at(f.racer[r].finish_step), f.racer[r].place + 1);
        if (f.racer[r].longest_off > longest) {
            longest = f.racer[r].longest_off;
            longest_racer = r;
        }
    }
    std::printf(" longest off the road: %.2f s (racer %d from (%.0f, %.0f, %.0f))\n",
                static_cast<double>(Seconds(longest)), longest_racer,
                static_cast<double>(f.racer[longest_racer].longest_off_at[0]),
                static_cast<double>(f.racer[longest_racer].longest_off_at[1]),
                static_cast<double>(f.racer[longest_racer].longest_off_at[2]));
    std::printf("%d car samples; %d exit steps, the hardest an exit car slowed %.1f m/s2 (from %.1f m/s at %.1f s)\n",
                f.car_samples, f.exit_steps, static_cast<double>(f.exit_braking),
                static_cast<double>(f.exit_braking_from), at(f.exit_braking_step));
    std::printf("the most an exit car lost in a step with another car beside it: %.2f m/s (at %.1f s, car %d)\n",
                static_cast<double>(f.exit_hit_drop), at(f.exit_hit_step), f.exit_hit_by);

    EXPECT_EQ(f.player_finished, 1) << "the player's car stood from " << at(f.player_still_from) << " s at ("
                                    << f.player_at[0] << ", " << f.player_at[1] << ", " << f.player_at[2] << ")";
    EXPECT_EQ(racetest::ini_value(c.game, "GAME.INI", "PLAYER", "finished"), "1");
    std::vector<int> places = {f.player_place};
    for (int r = 0; r < f.racers; ++r) {
        SCOPED_TRACE("racer " + std::to_string(r));
        EXPECT_EQ(f.racer[r].finished, 1);
        places.push_back(f.racer[r].place);
        EXPECT_LT(Seconds(f.racer[r].longest_off), kLongestOffRoad)
            << "off the road from (" << f.racer[r].longest_off_at[0] << ", " << f.racer[r].longest_off_at[1] << ", "
            << f.racer[r].longest_off_at[2] << ")";
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3})) << "every place once";

    EXPECT_GT(f.car_samples, 0);
    EXPECT_EQ(f.off_ground, 0) << "car " << f.off_ground_object << " off the stage at " << f.off_ground_second
                               << " s of the run (" << f.off_ground_at[0] << ", " << f.off_ground_at[1] << ", "
                               << f.off_ground_at[2] << ")";
    // An exit car slows as a car braking firmly does (2 m/s2 of a slope's pull allowed).
    EXPECT_LE(f.exit_braking, kTrafficExitBraking + 2.0f)
        << "from " << f.exit_braking_from << " m/s at " << at(f.exit_braking_step) << " s";
    std::printf("%d parts came off, %d samples of them, %d more than %.1f below the ground; the deepest: %s\n",
                f.parts.parts, f.parts.samples, f.parts.sunk, static_cast<double>(racewatch::kPartSink),
                racewatch::describe(f.parts, kStepS).c_str());
    EXPECT_EQ(f.parts.sunk, 0) << "the deepest: " << racewatch::describe(f.parts, kStepS);
    EXPECT_EQ(f.exit_off_land, 0) << "first at " << at(f.exit_off_land_step) << " s (" << f.exit_off_land_at[0] << ", "
                                  << f.exit_off_land_at[1] << ", " << f.exit_off_land_at[2] << ")";
}

const auto kRowName = [](const ::testing::TestParamInfo<FieldRace>& p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(Field, FullFieldResult, ::testing::Values(kAsGenerated, kWithTheSuperCop, kWithEuroCops),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(Field, FullFieldWatch, ::testing::Values(kWithoutTheHorn), kRowName);
INSTANTIATE_TEST_SUITE_P(Field, FullFieldDriven,
                         ::testing::Values(kWithoutTheHorn, kWithTheSuperCop, kWithEuroCops, kInTweakMode,
                                           kWithTheSpeedLimitsLowered),
                         kRowName);

} // namespace
