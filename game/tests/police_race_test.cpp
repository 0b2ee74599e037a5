// The whole field of the generated race with its police, watched in the test's own code: the
// game's start-up, race frame and shut-down run in a child process of the test on a fresh
// copy of the product's Game folder, the player on the run script's driver, the recording
// 3D backend, the sound captured by the run script. A watch at the end of every physics
// step looks at every car of the field: the player's, the racers', the police cars (parked,
// chasing, on their paths, the super cop), the traffic and the stage's path cars, and at
// every step at the parts that came off them. The figures come back to the test through a pipe; the
// capture is a WAV file the test measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../platform/sound/tests/sound_test_util.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/fsm.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects_damage.hpp"
#include "game/race/cameras.hpp"
#include "game/race/cop_car_types.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_info.hpp"
#include "game_run.hpp"
#include "gen/sounds.hpp"
#include "physics/objects.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "plat/window.hpp"
#include "race_watch.hpp"
#include "screenshot.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kStepsPerSecond = 20; // the run script's 50 ms frames
constexpr int kMaxRacers = 8;
// How far below the ground under it a car's reference point may be: a body rests on the
// ground with its reference point on it or above (the parts that came off have their own
// bound, racewatch::kPartSink).
constexpr float kSink = 3.0f;
// A standing car (metres a second).
constexpr float kStands = 1.0f;
// A cop this near the standing player has stopped him.
constexpr float kStopDistance = 200.0f;

// A car found off the stage: out of the stage's ground (no ground under it) or sunk below
// it.
struct Miss {
    int object = -1;
    int entry = -1; // the agent that drives it, -1 for none
    int state = -1; // that agent's state
    int second = -1;
    float at[3] = {};
    float ground = 0.0f;
    int no_ground = 0;
};

struct Figures {
    int exit_code = -1;
    int seconds = 0; // sampled seconds of the race
    // The result.
    int racers = 0;
    int player_finished = 0;
    int player_place = -1;
    int racer_finished[kMaxRacers] = {};
    int racer_place[kMaxRacers] = {};
    // Every car of the field over the stage's ground at every sampled second.
    int car_samples = 0;
    int misses = 0;
    Miss first_miss;
    // Every part that came off a car, at every step while it is in play.
    racewatch::PartDepths parts;
    // The first parked police car sent after a speeder (the player or a racer), until it
    // catches it or gives up.
    int cop_entry = -1;
    int cop_target = -1;
    int cop_from = -1;
    int cop_until = -1;
    int cop_end_state = -1;
    int cop_samples = 0;
    int cop_off_road = 0;
    Miss cop_first_off;
    int player_stopped = -1; // the second its target stood beside it
    // The super cop.
    int supercop = 0;
    int supercop_chase = -1; // the second it reached CHASE
    // The police cars whose siren is due (chasing, or on their path), by the game's clock.
    std::uint64_t siren_from_ms = 0;
    std::uint64_t siren_until_ms = 0;
    std::uint64_t last_step_ms = 0; // the race's last step: the end of the finish's wait
    std::uint64_t end_ms = 0;
};

// The child's watch state.
struct Watch {
    Figures f;
    int steps = 0;
    racewatch::PartWatch parts;
};
Watch* g_Watch = nullptr;

bool used_car(int object)
{
    return object >= 0 && object < main_objects.size() && main_objects.get_used(object) &&
           main_objects[object].m_physics != nullptr;
}

int agent_state(const CAIObject* a)
{
    return a != nullptr && a->GetFSM() != nullptr ? a->GetFSM()->GetCurrentState() : NO_STATE;
}

void note(Miss& m, int object, int entry, int state, int second, const D3DVECTOR& p, bool ground, float h)
{
    m.object = object;
    m.entry = entry;
    m.state = state;
    m.second = second;
    m.at[0] = p.x;
    m.at[1] = p.y;
    m.at[2] = p.z;
    m.ground = h;
    m.no_ground = ground ? 0 : 1;
}

// Over the stage's ground: a ground under it and the body not sunk below it.
bool over_ground(const D3DVECTOR& p, int chunk, float& h)
{
    h = 0.0f;
    return racewatch::ground_height(p, chunk, h) && p.y >= h - kSink;
}

// One car: switched on, it is over the ground; switched off it is back in its pool (or
// parked out of play) and not looked at.
void check_car(Figures& f, int car, int entry, int second, bool seen[])
{
    if (!used_car(car) || seen[car])
        return;
    seen[car] = true;
    const c_obj_main& o = main_objects[car];
    const CAIObject* a = entry >= 0 ? CAIManager::Instance().GetObject(entry) : nullptr;
    if (o.m_active != 0) {
        ++f.car_samples;
        const D3DVECTOR p = o.m_physics->GetPosition();
        float h = 0.0f;
        if (!over_ground(p, o.m_chunk, h) && f.misses++ == 0)
            note(f.first_miss, car, entry, agent_state(a), second, p, racewatch::ground_height(p, o.m_chunk, h), h);
    }
}

// Every car of the field: the player's, the racers', every agent's (cops, the super cop,
// traffic), the parked police cars and the stage's path cars, through `check`.
template <class Check>
void for_every_car(Figures& f, int second, Check check)
{
    bool seen[4096] = {};
    if (main_objects.size() > 4096)
        return;
    racewatch::for_each_field_car([&](int car, int entry) { check(f, car, entry, second, seen); });
}

// The first parked police car sent after a speeder: on the road (over its triangles and
// over its ground) while it chases, until it catches its target or gives up.
void watch_cop(Figures& f, int second)
{
    CAIManager& ai = CAIManager::Instance();
    if (f.cop_entry < 0) {
        for (int e = AI_FIRST_LOCALCOP; e < AI_SUPERCOP && f.cop_entry < 0; ++e) {
            const CAIObject* a = ai.GetObject(e);
            if (a->GetObjectIndex() >= 0 && a->GetObjectIndex() == a->m_OwnObject && used_car(a->m_TargetObject)) {
                f.cop_entry = e;
                f.cop_from = second;
                f.cop_target = a->m_TargetObject;
            }
        }
        if (f.cop_entry < 0)
            return;
    }
    if (f.cop_until >= 0)
        return;
    const CAIObject* a = ai.GetObject(f.cop_entry);
    const int car = a->m_OwnObject;
    const int state = a->GetObjectIndex() == car ? agent_state(a) : NO_STATE;
    const bool chasing = state == COP_WAIT || state == SPEED_UP || state == FOLLOW_TACTIC || state == BREAK_FREE ||
                         state == HANDBRAKE_TURN;
    if (!chasing) {
        f.cop_until = second;
        f.cop_end_state = state;
        return;
    }
    ++f.cop_samples;
    const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
    float h = 0.0f;
    const bool ground = racewatch::ground_height(p, main_objects[car].m_chunk, h);
    if ((!racewatch::over_road(p, main_objects[car].m_chunk) || !ground || p.y < h - kSink) && f.cop_off_road++ == 0)
        note(f.cop_first_off, car, f.cop_entry, state, second, p, ground, h);
    // Its target stands beside it: stopped by the police.
    const RealObject* player = main_objects[f.cop_target].m_physics;
    const D3DVECTOR q = player->GetPosition();
    const D3DVECTOR v = player->GetVelocity();
    if (f.player_stopped < 0 && g_GameState == GS_RACING && std::hypot(v.x, v.z) < kStands * 10.0f &&
        std::hypot(q.x - p.x, q.z - p.z) < kStopDistance) {
        f.player_stopped = second;
        f.cop_until = second;
        f.cop_end_state = state;
    }
}

// Whether a police car's siren is due now: a cop that chases (any state but the ones in
// which it drives on as traffic, has finished or stands at its path's end), or a police car
// on its path while it drives it.
bool siren_due()
{
    CAIManager& ai = CAIManager::Instance();
    for (int e = AI_FIRST_LOCALCOP; e < ai.GetObjectCount(); ++e) {
        const CAIObject* a = ai.GetObject(e);
        const int car = a->GetObjectIndex();
        if (!used_car(car) || main_objects[car].m_active == 0)
            continue;
        const int state = agent_state(a);
        if (e <= AI_SUPERCOP) {
            if (state == FOLLOW_PATH) {
                const path_info& path = g_paths[a->m_PathIndex];
                if (a->m_PathState.pathPoint < std::min(path.point_count, kMaxPathPoints))
                    return true;
            } else if (state != FINISHED && state != ACT_LIKE_TRAFFIC && state != NO_STATE &&
                       state != SUPERCOP_INACTIVE && state != SUPERCOP_TOTAL_LOSS) {
                return true;
            }
        } else if (a->m_PathIndex >= 0 && a->m_PathIndex < g_path_count) {
            const path_info& path = g_paths[a->m_PathIndex];
            if (path.object == car && path.type >= 13 && path.type <= 18 &&
                a->m_PathPoint < std::min(path.point_count, kMaxPathPoints))
                return true;
        }
    }
    return false;
}

void watch_step()
{
    Watch& w = *g_Watch;
    Figures& f = w.f;
    if (!used_car(player_info.object) || !CAIManager::Exists())
        return;
    const int racers = std::min(static_cast<int>(g_RacerInfo.size()), kMaxRacers);
    for (int r = 0; r < racers; ++r)
        if (g_RacerInfo[static_cast<std::size_t>(r)].object < 0)
            return;
    const int step = w.steps++;
    f.last_step_ms = plat::clock().now_ms();
    w.parts.step(f.parts);
    if (siren_due()) {
        const std::uint64_t now = plat::clock().now_ms();
        if (f.siren_from_ms == 0)
            f.siren_from_ms = now;
        f.siren_until_ms = now;
    }
    CAIManager& ai = CAIManager::Instance();
    const CAIObject* super = ai.GetObject(AI_SUPERCOP);
    if (used_car(super->GetObjectIndex())) {
        f.supercop = 1;
        if (f.supercop_chase < 0 && agent_state(super) == CHASE)
            f.supercop_chase = step / kStepsPerSecond;
    }
    if (step % kStepsPerSecond != 0)
        return;
    const int second = step / kStepsPerSecond;
    f.seconds = second + 1;
    for_every_car(f, second, check_car);
    watch_cop(f, second);
    f.racers = racers;
    f.player_finished = g_PlayerFinished;
    f.player_place = player_info.race_position;
    for (int r = 0; r < racers; ++r) {
        f.racer_finished[r] = g_RacerInfo[static_cast<std::size_t>(r)].finished;
        f.racer_place[r] = g_RacerInfo[static_cast<std::size_t>(r)].position;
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
    watch.f.end_ms = plat::clock().now_ms();
    return watch.f;
}

// A row of the table: the race's settings and what it shows.
struct Row {
    const char* name;
    const char* tweak_mode; // RACER.INI [HELPDESK] tweak_mode
    bool zone_lowered;      // the speed limits lowered to 60 km/h: the driven car speeds
    bool super_cop;         // GAME.INI [OPTIONS] SuperCops=1
    bool capture;           // the sound captured
};

class PoliceRace : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Game" / "Ini" / "GAME.INI")) << "the generated product";
        m_game = m_scratch.path() / "Game";
        bench::copy_game(product, m_game);
        bench::set_headless_environment();
        soundtest::use_null_sound_card();
        Set("RACER.INI", "HELPDESK", "DEBUGON", "0");
    }
    void Set(const char* file, const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(bench::set_ini(m_game, file, section, key, value)) << file << " " << key;
    }
    std::string Get(const char* file, const char* section, const char* key) const
    {
        return plat::get_private_profile_string(section, key, "", (m_game / "Ini" / file).string().c_str());
    }
    fs::path Capture() const { return m_scratch.path() / "race.wav"; }

    testsupport::ScratchDir m_scratch;
    fs::path m_game;
};

std::string describe(const Miss& m)
{
    char text[256];
    std::snprintf(text, sizeof text, "car %d (agent %d in %s) at %d s at (%.0f, %.0f, %.0f), %s %.1f", m.object,
                  m.entry, m.state >= 0 ? ai_state_name(m.state) : "-", m.second, static_cast<double>(m.at[0]),
                  static_cast<double>(m.at[1]), static_cast<double>(m.at[2]),
                  m.no_ground != 0 ? "no ground under it, last ground" : "ground at", static_cast<double>(m.ground));
    return text;
}

// The generated race with the player, three racers, the local police, the traffic and the
// stage's paths, three laps driven by the run script with the horn held from the first
// second (Return ends the finish wait). Every row: at every second every car of the field,
// traffic and path cars included, whatever its state, is over the stage's ground (not sunk
// below it, not beyond the land's edge) or switched off (back in its pool); every part that
// came off a car is over the ground and at most 10 cm below its surface at every step from
// its break-off until it fades out (parts falling off used to pass through the road and
// come back up); the race ends with every place taken once and the player's car whole. By
// row:
// - the generated race, sound captured: once the last police car stops or leaves play, the
//   capture holds no siren (its 340 Hz tone), which it held while they chased;
// - the same in tweak mode (which changes the clock the keys are polled on);
// - the speed limits lowered to 60 km/h, so that the driven car speeds past every parked
//   police car: a parked police car sets off after a speeder (the player or a racer, whichever
//   passes it first) and keeps to the road (its triangles, on its ground) at every second
//   until it stops its target or gives up;
// - with the super cop, sound captured: it reaches its chase (and, as every car, stays on the
//   stage: it used to drive off the land once the player had got away from it in one of its
//   behaviours), and its chase and siren end with the player's race: no siren in the last
//   10 s of the finish's wait (it used to sound to the end).
// Every captured row: no siren in the last 10 s of the finish's wait.
TEST_P(PoliceRace, EveryCarOfTheFieldStaysOnTheStageOrGoesBackToItsPool)
{
    const Row& row = GetParam();
    Set("RACER.INI", "HELPDESK", "tweak_mode", row.tweak_mode);
    if (row.zone_lowered) {
        for (const char* key : {"MaxSpeed120", "NoMaxSpeed"})
            Set("INTEL.INI", "VIOLATIONS", key, "60");
    }
    if (row.super_cop)
        Set("GAME.INI", "OPTIONS", "SuperCops", "1");
    std::string script =
        "draw_3d off\nframe_ms 50\ndrive\nkey 1000 32 down\nkey 400000 13 down\nkey 400300 13 up\nquit 6000\n";
    if (row.capture)
        script += "sound_capture " + Capture().string() + "\n";
    Figures f;
    ASSERT_TRUE(bench::use_run_script(m_game, script.c_str()));
    ASSERT_TRUE(bench::run_in_child(f, [&] { return run_watched(m_game); })) << "the race ran and reported";
    ASSERT_EQ(f.exit_code, 0);
    std::printf("%d s watched: %d car samples; %d parts came off, %d samples of them (every step), %d more than "
                "%.1f below the ground; the deepest: %s\n",
                f.seconds, f.car_samples, f.parts.parts, f.parts.samples, f.parts.sunk,
                static_cast<double>(racewatch::kPartSink), racewatch::describe(f.parts).c_str());

    EXPECT_EQ(f.misses, 0) << "first: " << describe(f.first_miss);
    EXPECT_EQ(f.parts.sunk, 0) << "the deepest: " << racewatch::describe(f.parts);

    // Every place taken once, the player's car not lost.
    ASSERT_EQ(f.racers, 3);
    EXPECT_EQ(f.player_finished, 1);
    std::vector<int> places = {f.player_place};
    for (int r = 0; r < f.racers; ++r) {
        EXPECT_EQ(f.racer_finished[r], 1) << "racer " << r;
        places.push_back(f.racer_place[r]);
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Get("GAME.INI", "PLAYER", "total_loss"), "0");

    if (row.zone_lowered) {
        ASSERT_GE(f.cop_entry, 0) << "a parked police car set off after a speeder";
        std::printf("police car (agent %d) after car %d from %d s to %d s (%s)\n", f.cop_entry, f.cop_target,
                    f.cop_from, f.cop_until, f.cop_end_state >= 0 ? ai_state_name(f.cop_end_state) : "-");
        EXPECT_GT(f.cop_samples, 0);
        EXPECT_EQ(f.cop_off_road, 0) << "first off the road: " << describe(f.cop_first_off);
        EXPECT_TRUE(f.player_stopped >= 0 || f.cop_end_state == GIVE_UP || f.cop_end_state == ACT_LIKE_TRAFFIC)
            << "the chase ended in " << (f.cop_end_state >= 0 ? ai_state_name(f.cop_end_state) : "nothing");
    }
    if (row.super_cop) {
        ASSERT_EQ(f.supercop, 1);
        EXPECT_GE(f.supercop_chase, 0) << "the super cop reached CHASE";
        std::printf("the super cop chased from %d s\n", f.supercop_chase);
    }
    if (row.capture) {
        const soundtest::Pcm pcm = soundtest::read_wav_file(Capture().string());
        ASSERT_GT(pcm.rate, 0);
        const double length = static_cast<double>(pcm.frames()) / pcm.rate;
        const double siren = gen::tone_frequency("sirene.wav");
        ASSERT_GT(siren, 0.0);
        ASSERT_GT(f.siren_until_ms, 0u) << "police cars chased";
        // The capture ends with the game: a clock time is that long before its end.
        const auto at = [&](std::uint64_t ms) { return length - static_cast<double>(f.end_ms - ms) / 1000.0; };
        const double from = at(f.siren_from_ms), until = at(f.siren_until_ms);
        double loudest_at = -1.0;
        const double heard = racewatch::loudest_tone(pcm, siren, from, until);
        const double loudest_after = racewatch::loudest_tone(pcm, siren, until + 1.0, length, &loudest_at);
        std::printf("siren due from %.1f s to %.1f s of %.1f s; loudest %.4f while due, %.4f after (at %.1f s)\n", from,
                    until, length, heard, loudest_after, loudest_at);
        EXPECT_GT(heard, 0.01) << "the siren is heard while police cars chase";
        EXPECT_LT(loudest_after, 0.01) << "the siren after the last police car stopped, at " << loudest_at << " s";
        // The last 10 s of the finish's wait: every chase is over.
        const double loudest_end = racewatch::loudest_tone(pcm, siren, at(f.last_step_ms - 10000), at(f.last_step_ms));
        std::printf("the siren in the last 10 s of the finish's wait: %.4f\n", loudest_end);
        EXPECT_LT(loudest_end, 0.01) << "the siren in the last 10 s of the finish's wait";
    }
}

// ---- the chases on the screen ----

// A police car chasing its target, seen from the camera that follows it: the watch turns
// the player's camera onto the police car once it is at most kShotChunks behind its target,
// and writes the screen after kShotSteps steps (the camera has come round behind it).
constexpr int kShotChunks = 5;
constexpr int kShotSteps = 10;
constexpr std::uint32_t kRoadGrey = 0x808080u; // the generated road texture's

struct Shot {
    int taken = 0;
    int second = -1;
    int car = -1;
    char model[32] = {}; // the police car's vehicle
    int state = -1;      // its agent's state when the screen was written
    int gap = 0;         // the player's chunks ahead of it then
    int camera_at = -1;  // the step the camera turned onto it
};

struct ShotFigures {
    int exit_code = -1;
    Shot shot[2]; // the parked police car's chase, the super cop's CHASE
};

struct ShotWatch {
    ShotFigures f;
    Watch race; // the first parked police car sent after a speeder
    int steps = 0;
    int shooting = -1; // the shot whose camera is on its car
};
ShotWatch* g_ShotWatch = nullptr;

constexpr const char* kShotFiles[2] = {"police_chase.bmp", "supercop_chase.bmp"};

void shot_step()
{
    ShotWatch& w = *g_ShotWatch;
    if (!used_car(player_info.object) || !CAIManager::Exists())
        return;
    const int step = w.steps++;
    CAIManager& ai = CAIManager::Instance();
    // The first parked police car sent after a speeder, and the super cop.
    if (w.race.f.cop_entry < 0)
        for (int e = AI_FIRST_LOCALCOP; e < AI_SUPERCOP && w.race.f.cop_entry < 0; ++e) {
            const CAIObject* a = ai.GetObject(e);
            if (a->GetObjectIndex() >= 0 && a->GetObjectIndex() == a->m_OwnObject && used_car(a->m_TargetObject))
                w.race.f.cop_entry = e;
        }
    const int agents[2] = {w.race.f.cop_entry, AI_SUPERCOP};
    for (int k = 0; k < 2; ++k) {
        Shot& shot = w.f.shot[k];
        if (shot.taken != 0 || agents[k] < 0 || (w.shooting >= 0 && w.shooting != k))
            continue;
        const CAIObject* a = ai.GetObject(agents[k]);
        const int car = a->GetObjectIndex();
        if (!used_car(car))
            continue;
        const int state = agent_state(a);
        const bool chasing = k == 0 ? state == SPEED_UP || state == FOLLOW_TACTIC : state == CHASE;
        const int target = used_car(a->m_TargetObject) ? a->m_TargetObject : player_info.object;
        const int gap = signed_chunk_difference(main_objects[target].m_chunk, main_objects[car].m_chunk);
        if (w.shooting < 0) {
            if (!chasing || gap < 0 || gap > kShotChunks)
                continue;
            w.shooting = k;
            shot.camera_at = step;
            set_player_camera_object(car);
            continue;
        }
        if (step - shot.camera_at < kShotSteps)
            continue;
        save_bmp(kShotFiles[k]);
        shot.taken = 1;
        shot.second = step / kStepsPerSecond;
        shot.car = car;
        std::string model;
        init_cop_car_types(k == 0 ? TOB_LOCAL_COP_CAR : TOB_SUPER_COP_CAR, model);
        std::snprintf(shot.model, sizeof shot.model, "%s", model.c_str());
        shot.state = state;
        shot.gap = gap;
        w.shooting = -1;
        set_player_camera_object(player_info.object);
    }
    if (w.f.shot[0].taken != 0 && w.f.shot[1].taken != 0)
        plat::note_quit_signal();
}

ShotFigures run_shots(const fs::path& game)
{
    static ShotWatch watch;
    g_ShotWatch = &watch;
    racewatch::watch_physics_steps(&shot_step);
    const int code = bench::run_game(game);
    racewatch::watch_physics_steps(nullptr);
    watch.f.exit_code = code;
    return watch.f;
}

// The number of the vehicle of that name in CARS.INI's [cars] list, "" for none.
std::string car_number(const fs::path& game, const std::string& name)
{
    const std::string ini = (game / "Ini" / "CARS.INI").string();
    const int count = std::atoi(plat::get_private_profile_string("cars", "COUNT", "0", ini.c_str()).c_str());
    for (int i = 0; i < count; ++i) {
        const std::string line = plat::get_private_profile_string("cars", std::to_string(i).c_str(), "", ini.c_str());
        if (line.substr(0, line.find(',')) == name)
            return std::to_string(i);
    }
    return {};
}

// The speed limits lowered to 60 km/h and the super cop on, the race on the OpenGL device: a
// parked police car chasing a speeder (the player or a racer) and the super cop in its CHASE,
// each seen from the camera turned onto it while it is at most five chunks behind its target.
// Each picture
// (kept beside the test as police_chase.bmp and supercop_chase.bmp) shows the police car in
// the middle of its lower half (its body's colour) on the road (the road's grey round it),
// its target ahead of it.
TEST(PoliceRaceOnScreen, ThePoliceCarsChaseOnTheRoadBehindThePlayer)
{
    const fs::path keep = fs::current_path();
    testsupport::ScratchDir scratch;
    const fs::path game = scratch.path() / "Game";
    bench::copy_game(testsupport::product_dir(), game);
    bench::set_headless_environment();
    soundtest::use_null_sound_card();
    for (const auto& [file, section, key, value] : {std::array<const char*, 4>{"RACER.INI", "HELPDESK", "DEBUGON", "0"},
                                                    {"INTEL.INI", "VIOLATIONS", "MaxSpeed120", "60"},
                                                    {"INTEL.INI", "VIOLATIONS", "NoMaxSpeed", "60"},
                                                    {"GAME.INI", "OPTIONS", "SuperCops", "1"}})
        ASSERT_TRUE(bench::set_ini(game, file, section, key, value)) << key;
    ASSERT_TRUE(bench::use_run_script(game, "frame_ms 50\ndrive\nkey 1000 32 down\nquit 2400\n"));
    ShotFigures f;
    ASSERT_TRUE(bench::run_in_child(f, [&] { return run_shots(game); })) << "the race ran and reported";
    ASSERT_EQ(f.exit_code, 0);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(kShotFiles[k]);
        const Shot& shot = f.shot[k];
        ASSERT_EQ(shot.taken, 1) << "the chase came within " << kShotChunks << " chunks";
        std::printf("%s: car %d in %s at %d s, %d chunks behind its target\n", kShotFiles[k], shot.car,
                    ai_state_name(shot.state), shot.second, shot.gap);
        EXPECT_GE(shot.gap, 0) << "its target ahead of it";
        ASSERT_TRUE(fs::exists(game / kShotFiles[k]));
        fs::copy_file(game / kShotFiles[k], keep / kShotFiles[k], fs::copy_options::overwrite_existing);
        const screenshots::Screenshot picture = screenshots::read_screenshot(game / kShotFiles[k]);
        ASSERT_GT(picture.width, 0);
        const std::uint32_t police = screenshots::car_body_colour(game, car_number(game, shot.model));
        ASSERT_NE(police, 0u) << "the police car's colour";
        const double body = screenshots::share_of_colour(picture, police, 0.4, 0.6, 0.6, 0.85);
        const double road = screenshots::share_of_colour(picture, kRoadGrey, 0.0, 0.5, 1.0, 1.0);
        std::printf("  the police car's colour %06x: %.3f of the middle of the lower half; the road's grey: %.3f "
                    "of the lower half\n",
                    police, body, road);
        EXPECT_GT(body, 0.3) << "the police car in the middle of the lower half";
        EXPECT_GT(road, 0.1) << "on the road";
    }
}

INSTANTIATE_TEST_SUITE_P(Field, PoliceRace,
                         ::testing::Values(Row{"TheGeneratedRace", "0", false, false, true},
                                           Row{"TheGeneratedRaceInTweakMode", "1", false, false, false},
                                           Row{"TheSpeedLimitsLowered", "0", true, false, false},
                                           Row{"WithTheSuperCop", "0", false, true, true}),
                         [](const ::testing::TestParamInfo<Row>& p) { return p.param.name; });

} // namespace
