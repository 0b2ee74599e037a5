// The generated race with its full field in the test's own code: the game's start-up, race
// frame and shut-down run in child processes of the test (the game's state is program-wide)
// on fresh copies of the product's Game folder, the recording 3D backend and no sound device
// (the driven rows capture their sound through OpenAL Soft's loopback device), the player on
// the run script's driver. A watch on the end of every physics step of the race looks at the
// cars as they are: each racer's car over the road's triangles, its placements back on the
// road, every car of the field over the ground and on its wheels, the traffic cars and police
// cars that drove, the cars' damage, the collision bits taken. Times are the game's clock
// (a run script's frame is 50 ms, but its key polls move the clock on too). The figures come
// back to the test through a pipe.
//
// Each race (a row of FullFieldRace) is run once per test process and shared by every check
// on it: a check is a TEST_P of a suite derived from FullFieldRace, instantiated with the rows
// it holds for, that reads Race() (the copies' Game folders with their INI files and debug
// logs, what the watch saw in each, the capture). ctest runs the checks of each row together
// in one process, the test full_field_race_tests.<row> (SHARED_RUNS in game/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dx3d/mesh.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/car_damage.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game_run.hpp"
#include "gen/sounds.hpp"
#include "physics/objects.hpp"
#include "physics/units.hpp"
#include "physics/world.hpp"
#include "plat/clock.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"
#include "race_result.hpp"
#include "race_watch.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxRacers = 8;
constexpr int kMaxObjects = 1024;
// A car that moves further than this in one step was put back on the road.
constexpr float kPlacementJump = 35.0f;
// Slower than this (units a second), a traffic or police car stands.
constexpr float kDrivingSpeed = 2.0f;
// How far below the ground under it a car's reference point may be: a body rests on the
// ground with its reference point on it or above.
constexpr float kSink = 3.0f;
// The longest a racer may be off the road before it is back on it (the game's seconds).
constexpr float kLongestOffRoad = 15.0f;
// The longest a car may lie on its side or roof (the game's seconds).
constexpr float kLongestOver = 5.0f;
// The latest a racer may finish after the first of the race (the game's seconds).
constexpr float kFinishSpread = 30.0f;
// Slower than this (metres a second), the player's car past the line stands; from where it
// first stood it may move at most kPlayerHeldMoves metres to the end of the wait.
constexpr float kStandingSpeed = 0.5f;
constexpr float kPlayerHeldMoves = 1.0f;
// Two cars closer than this (game units) stand in contact.
constexpr float kContactGap = 2.0f;
// The longest two cars may stay in contact (the game's seconds).
constexpr float kLongestContact = 5.0f;
// The longest a traffic car may stand behind a finished car (the game's seconds).
constexpr float kLongestQueued = 30.0f;
// Slower than this (metres a second) a traffic car moving along an open road crawls; the
// longest it may crawl so (the game's seconds).
constexpr float kCrawlSpeed = 3.0f;
constexpr float kLongestCrawl = 30.0f;
// The longest a traffic car set back on its wheels while the player races may stand before
// it drives on (the game's seconds).
constexpr float kLongestStanding = 30.0f;
// The longest the player's car, driven on, may stand while it races (the game's seconds).
constexpr float kLongestPlayerHeld = 30.0f;
// The way ahead of a honking car (game units, from its nose) in which the car that holds it
// up stands.
constexpr float kHornWayAhead = 600.0f;

using racewatch::game_ms;

// What the watch saw, handed from the child to the test. Times are the game's clock in
// milliseconds, -1 for none.
struct Figures {
    int exit_code = -1;
    int steps = 0;        // physics steps with the cars on the road
    int racing_from = -1; // the step the race started (driving enabled while racing)
    std::int64_t racing_from_ms = -1;
    std::int64_t last_step_ms = -1; // the race's last step: the end of the finish's wait
    std::int64_t end_ms = -1;       // the game's end (its capture ends then)
    int racers = 0;                 // the racers' cars watched
    int collision_bits = 0;         // the most collision bits taken
    std::int64_t player_damage_ms = -1;
    int player_finished = 0;
    struct Racer {
        int off_road = 0;               // steps off the road's triangles
        std::int64_t first_off_ms = -1; // and when the first was
        float first_off[3] = {};
        int placements = 0;
        int damage = 0;              // at the end
        std::int64_t damage_ms = -1; // the first step with damage
        float damage_at[3] = {};     // and where the car was then
        int finished = 0;
        float grid_moved = 0;            // how far the car moved off its grid slot before the start
        std::int64_t off_since_ms = -1;  // off the road since then (-1: on it)
        std::int64_t longest_off_ms = 0; // the longest stretch off the road before its finish
        float longest_off_at[3] = {};    // where it began
        std::int64_t finish_ms = -1;
        int place = -1;
    } racer[kMaxRacers];
    std::int64_t player_finish_ms = -1;
    int player_place = -1;
    int player_car = -1;                    // the player's car's object
    std::int64_t player_still_from_ms = -1; // the player's car stood from then to the end
    float player_at[3] = {};                // where it was at the end
    // The player's car past the line: when and where it first stood, and the most it moved
    // away from there (metres) after, with when; when it first moved more than a tenth of
    // that, and the car beside it then (-1: none) with that car's agent.
    std::int64_t player_stood_ms = -1;
    float player_stood_at[3] = {};
    float player_moved = 0.0f;
    std::int64_t player_moved_ms = -1;
    std::int64_t player_moves_ms = -1;
    int player_moves_beside = -1, player_moves_beside_entry = -1;
    // While the player races, the longest its car stood (slower than 1 m/s): from when, where,
    // and the car of the field nearest ahead of it then (within 45 degrees of its heading)
    // with that car's agent and the agent's state.
    struct Held {
        std::int64_t from_ms = -1, longest_ms = 0;
        float at[3] = {};
        int car = -1, entry = -1, state = -1;
        float apart = 0.0f; // metres from the player's car
    } player_held;
    // The horn after the player's finish from a car in contact with the player's car: the
    // steps, the first and the car.
    int pushed_horn_steps = 0;
    std::int64_t pushed_horn_ms = -1;
    int pushed_horn_car = -1;
    // After the player's finish, the last stretch of the horn (a gap of more than a second
    // ends a stretch): the honking car, its agent and that agent's state, the car standing
    // nearest in its way as the stretch began (-1: none) with its agent, from when to when
    // and where.
    struct Horn {
        int car = -1, entry = -1, state = -1;
        int in_way = -1, in_way_entry = -1;
        int in_way_player = 0; // the car in its way is the player's
        std::int64_t from_ms = -1, last_ms = -1;
        float at[3] = {};
    } horn;
    // Every car of the field (the player's, the racers', every agent's, the parked police cars
    // and the stage's path cars) over the stage's ground at every physics step.
    int car_samples = 0;
    int off_ground = 0;
    int off_ground_object = -1;
    int off_ground_entry = -1;     // its agent
    int off_ground_found = 0;      // a ground was found under it
    float off_ground_under = 0.0f; // and its height there
    std::int64_t off_ground_ms = -1;
    float off_ground_at[3] = {};
    // The cars of the field that lay on their side or roof, each with its longest stretch.
    racewatch::OverFigures over;
    // The traffic cars that take an exit, every step: how hard they slowed, and the cars of
    // them with no ground under them.
    int exit_steps = 0;
    // The most an exit car slowed (metres a second, each second) in a step while its exit
    // drove it: in the player's sight, a chunk within its edge (a car left behind beyond it
    // is brought to rest, as the car's chunk and the player's were at its handler's turn),
    // and with no other car beside it.
    float exit_braking = 0.0f;
    std::int64_t exit_braking_ms = -1;
    float exit_braking_from = 0.0f;
    float exit_hit_drop = 0.0f; // speed lost in a step with another car beside it (a collision)
    std::int64_t exit_hit_ms = -1;
    int exit_hit_by = -1;
    int exit_off_land = 0;
    std::int64_t exit_off_land_ms = -1;
    float exit_off_land_at[3] = {};
    // Every part that came off a car, at every step while it is in play.
    racewatch::PartDepths parts;
    // The pairs of cars of the field that stayed in contact (outlines within kContactGap)
    // longer than kLongestContact, each with its longest stretch: the cars, their agents
    // (-1: none) and those agents' states as it began, from when, how long, where and how
    // fast the first car went (metres a second) as it passed kLongestContact; and the
    // longest stretch of any pair.
    struct Contact {
        int car[2] = {-1, -1};
        int entry[2] = {-1, -1};
        int state[2] = {-1, -1};
        std::int64_t from_ms = -1;
        std::int64_t longest_ms = 0;
        float at[3] = {};
        float speed = 0.0f;
    };
    static constexpr int kMaxContacts = 16;
    int contacts = 0;
    Contact contact[kMaxContacts];
    Contact longest_contact;
    int drove = 0;          // traffic and police cars seen driving
    int drove_off_road = 0; // of those, the ones that left the road while driving
    int first_off_object = -1;
    std::int64_t first_off_ms = -1;
    float first_off[3] = {};
    // The police and traffic cars taken out of play (switched off) that the player saw in the
    // step before: in the chunks drawn then and within the camera's view.
    struct Vanished {
        int cars = 0;
        int object = -1; // the first
        int state = -1;  // its agent's state in the step before
        std::int64_t ms = -1;
        float at[3] = {};
    } vanished;
    // The longest a traffic car stood behind a finished racer's car (or the player's past the
    // line), which car and from when.
    std::int64_t queued_ms = 0;
    int queued_car = -1;
    std::int64_t queued_from_ms = -1;
    float queued_at[3] = {};
    int queued_state = -1;          // its agent's state then
    int queued_behind = -1;         // the finished car ahead of it
    float queued_behind_at[3] = {}; // where that car stood
    float queued_turn = 0.0f;       // and how far it was turned from the traffic car's heading (degrees)
    int queued_beside = -1;         // the car of the field nearest that finished car (the player's: -2)
    float queued_beside_at[3] = {}; // where it stood
    // The longest a traffic car drove along at a crawl with no car of the field in its way:
    // which car, from when, where it began and its speed then.
    std::int64_t crawl_ms = 0;
    int crawl_car = -1;
    std::int64_t crawl_from_ms = -1;
    float crawl_at[3] = {};
    float crawl_speed = 0.0f;
    // Before the player's finish, the longest a traffic car stood once set back on its wheels
    // (from then until it first drove, or to the player's finish): which car, from when,
    // where, how far it was turned from the road's way there (degrees) and how far from the
    // player's car (game units) then.
    struct Standing {
        int car = -1, entry = -1;
        std::int64_t from_ms = -1, longest_ms = 0;
        float at[3] = {};
        float turn = 0.0f;
        float from_player = 0.0f;
    } standing;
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
    racewatch::OverWatch over;
    // The pairs of cars in contact at the last step (the lower car first), with their stretch.
    std::map<std::pair<int, int>, Figures::Contact> touching;
    std::int64_t queued_since[kMaxObjects] = {}; // standing behind a finished car since (0: not)
    std::int64_t crawl_since[kMaxObjects] = {};  // crawling with its way clear since (0: not)
    D3DVECTOR crawl_from[kMaxObjects] = {};
    bool lay_over[kMaxObjects] = {};         // on its side or roof at the last step
    Figures::Standing standing[kMaxObjects]; // set back on its wheels and not yet driven (from_ms -1: none)
    std::int64_t player_held_since_ms = -1;  // the player's car standing while it races since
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

int agent_state(int entry)
{
    const CAIObject* a = entry >= 0 ? CAIManager::Instance().GetObject(entry) : nullptr;
    return a != nullptr && a->GetFSM() != nullptr ? a->GetFSM()->GetCurrentState() : NO_STATE;
}

// Every car of the field that is switched on, at every step: over the stage's ground (a
// road, land or extra plane under it and the body not sunk below it) and on its wheels.
void check_field(Watch& w)
{
    Figures& f = w.f;
    static bool seen[4096];
    if (main_objects.size() > 4096)
        return;
    std::fill(std::begin(seen), std::end(seen), false);
    const std::int64_t now = game_ms();
    racewatch::for_each_field_car([&](int car, int entry) {
        if (!used_car(car) || seen[car] || main_objects[car].m_active == 0)
            return;
        seen[car] = true;
        ++f.car_samples;
        const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
        const D3DMATRIX m = main_objects[car].m_physics->GetMatrix();
        float h = 0.0f;
        D3DVECTOR normal{0.0f, 1.0f, 0.0f};
        const bool ground = racewatch::ground_under(p, main_objects[car].m_chunk, h, normal);
        if ((!ground || p.y < h - kSink) && f.off_ground++ == 0) {
            f.off_ground_object = car;
            f.off_ground_entry = entry;
            f.off_ground_found = ground ? 1 : 0;
            f.off_ground_under = h;
            f.off_ground_ms = now;
            copy(p, f.off_ground_at);
        }
        w.over.car(f.over, car, entry, agent_state(entry), p, {m._21, m._22, m._23}, normal);
    });
}

// A car's outline on the ground (game units): its model's bounds turned and placed as the
// car's body is, the centre, the unit axes across and along it and the half sizes.
struct Outline {
    float cx = 0.0f, cz = 0.0f;
    float rx = 1.0f, rz = 0.0f; // across, to the right
    float fx = 0.0f, fz = 1.0f; // along, forward
    float half_across = 0.0f, half_along = 0.0f;
};

bool outline_of(int car, Outline& out)
{
    const int mesh = main_objects[car].get_mesh();
    if (mesh < 0 || mesh >= _d3d_mesh_ptr.size() || !_d3d_mesh_ptr.get_used(mesh))
        return false;
    c_mesh& m = _d3d_mesh_ptr[mesh];
    if (!m.bounds.computed)
        m.compute_bounds();
    const D3DVECTOR lo = m.bounds.corners[0], hi = m.bounds.corners[6];
    const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
    const D3DMATRIX w = main_objects[car].m_physics->GetMatrix();
    const float rl = std::hypot(w._11, w._13), fl = std::hypot(w._31, w._33);
    if (rl <= 0.0f || fl <= 0.0f)
        return false;
    out.rx = w._11 / rl;
    out.rz = w._13 / rl;
    out.fx = w._31 / fl;
    out.fz = w._33 / fl;
    const float mx = 0.5f * (lo.x + hi.x), mz = 0.5f * (lo.z + hi.z);
    out.cx = p.x + out.rx * mx + out.fx * mz;
    out.cz = p.z + out.rz * mx + out.fz * mz;
    out.half_across = 0.5f * std::fabs(hi.x - lo.x);
    out.half_along = 0.5f * std::fabs(hi.z - lo.z);
    return true;
}

// Whether two outlines come within `gap` of each other (separating axes).
bool outlines_meet(const Outline& a, const Outline& b, float gap)
{
    const float dx = b.cx - a.cx, dz = b.cz - a.cz;
    const float axes[4][2] = {{a.rx, a.rz}, {a.fx, a.fz}, {b.rx, b.rz}, {b.fx, b.fz}};
    for (const auto& n : axes) {
        const auto reach = [&](const Outline& o) {
            return o.half_across * std::fabs(o.rx * n[0] + o.rz * n[1]) +
                   o.half_along * std::fabs(o.fx * n[0] + o.fz * n[1]);
        };
        if (std::fabs(dx * n[0] + dz * n[1]) > reach(a) + reach(b) + gap)
            return false;
    }
    return true;
}

// The way ahead of a car: as wide as the car, from its nose `length` on.
Outline way_ahead(const Outline& o, float length)
{
    Outline w = o;
    w.cx += o.fx * (o.half_along + 0.5f * length);
    w.cz += o.fz * (o.half_along + 0.5f * length);
    w.half_along = 0.5f * length;
    return w;
}

// The cars of the field in play now (each once), with their outlines and agents.
struct FieldCar {
    int car;
    int entry;
    Outline outline;
};

std::vector<FieldCar> field_cars()
{
    std::vector<FieldCar> cars;
    racewatch::for_each_field_car([&](int car, int entry) {
        if (!used_car(car) || main_objects[car].m_active == 0)
            return;
        for (const FieldCar& c : cars)
            if (c.car == car)
                return;
        FieldCar c{car, entry, {}};
        if (outline_of(car, c.outline))
            cars.push_back(c);
    });
    return cars;
}

// After the player's finish, the car honking (the horn has one source, on one car at a
// time): whether it is in contact with the player's car (its outline within kContactGap),
// and which car stands nearest in its way.
void watch_horn(Watch& w)
{
    Figures& f = w.f;
    if (f.player_finished == 0 || g_HornSource == -1)
        return;
    const std::int64_t now = game_ms();
    const std::vector<FieldCar> cars = field_cars();
    const FieldCar* player = nullptr;
    for (const FieldCar& c : cars)
        if (c.car == player_info.object)
            player = &c;
    for (const FieldCar& c : cars) {
        if (c.car == player_info.object || main_objects[c.car].m_sound_source != g_HornSource)
            continue;
        if (player != nullptr && outlines_meet(c.outline, player->outline, kContactGap) && f.pushed_horn_steps++ == 0) {
            f.pushed_horn_ms = now;
            f.pushed_horn_car = c.car;
        }
        Figures::Horn& h = f.horn;
        if (h.car == c.car && now - h.last_ms <= 1000) {
            h.last_ms = now;
            continue;
        }
        const Outline way = way_ahead(c.outline, kHornWayAhead);
        float nearest = 0.0f;
        h = {c.car, c.entry, agent_state(c.entry), -1, -1, 0, now, now, {}};
        copy(main_objects[c.car].m_physics->GetPosition(), h.at);
        for (const FieldCar& o : cars) {
            const float d = std::hypot(o.outline.cx - c.outline.cx, o.outline.cz - c.outline.cz);
            if (o.car == c.car || !outlines_meet(way, o.outline, 0.0f) || (h.in_way >= 0 && d >= nearest))
                continue;
            h.in_way = o.car;
            h.in_way_entry = o.entry;
            h.in_way_player = o.car == player_info.object ? 1 : 0;
            nearest = d;
        }
    }
}

// The super cop and the player's car while its chase is on: it drives at him by design (its
// gas eases off only where he is, and its bash stages steer into him).
bool super_cop_pursuing(const FieldCar& a, const FieldCar& b)
{
    const FieldCar& cop = a.entry == AI_SUPERCOP ? a : b;
    const FieldCar& other = a.entry == AI_SUPERCOP ? b : a;
    return cop.entry == AI_SUPERCOP && other.car == player_info.object && agent_state(AI_SUPERCOP) != SUPERCOP_INACTIVE;
}

// Every pair of cars of the field in play whose outlines come within kContactGap of each
// other, at every step: how long each stretch of contact lasts. A stretch ends in the first
// step the two are apart (or one is out of play). The super cop's pursuit of the player's car
// is no such contact.
void watch_contacts(Watch& w)
{
    Figures& f = w.f;
    const std::int64_t now = game_ms();
    const std::vector<FieldCar> cars = field_cars();
    std::map<std::pair<int, int>, Figures::Contact> touching;
    for (std::size_t i = 0; i < cars.size(); ++i)
        for (std::size_t j = i + 1; j < cars.size(); ++j) {
            const FieldCar* a = &cars[i];
            const FieldCar* b = &cars[j];
            if (super_cop_pursuing(*a, *b))
                continue;
            const float reach = std::hypot(a->outline.half_across, a->outline.half_along) +
                                std::hypot(b->outline.half_across, b->outline.half_along) + kContactGap;
            if (std::hypot(b->outline.cx - a->outline.cx, b->outline.cz - a->outline.cz) > reach ||
                !outlines_meet(a->outline, b->outline, kContactGap))
                continue;
            if (b->car < a->car)
                std::swap(a, b);
            const std::pair<int, int> key{a->car, b->car};
            const auto open = w.touching.find(key);
            Figures::Contact c;
            if (open != w.touching.end()) {
                c = open->second;
            } else {
                c.car[0] = a->car;
                c.car[1] = b->car;
                c.entry[0] = a->entry;
                c.entry[1] = b->entry;
                c.state[0] = agent_state(a->entry);
                c.state[1] = agent_state(b->entry);
                c.from_ms = now;
                copy(main_objects[a->car].m_physics->GetPosition(), c.at);
            }
            const std::int64_t lasted = now - c.from_ms, longest = static_cast<std::int64_t>(kLongestContact * 1000);
            if (lasted > longest && c.longest_ms <= longest) {
                const D3DVECTOR v = main_objects[a->car].m_physics->GetVelocity();
                c.speed = std::hypot(v.x, v.z);
            }
            c.longest_ms = lasted;
            touching[key] = c;
            if (lasted > f.longest_contact.longest_ms)
                f.longest_contact = c;
            if (lasted <= longest)
                continue;
            // The pair's record: its longest stretch.
            Figures::Contact* r = nullptr;
            for (int k = 0; k < std::min(f.contacts, Figures::kMaxContacts); ++k)
                if (f.contact[k].car[0] == a->car && f.contact[k].car[1] == b->car)
                    r = &f.contact[k];
            if (r == nullptr && f.contacts++ < Figures::kMaxContacts)
                r = &f.contact[f.contacts - 1];
            if (r != nullptr && lasted >= r->longest_ms)
                *r = c;
        }
    w.touching = std::move(touching);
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
void watch_exits(Watch& w)
{
    Figures& f = w.f;
    const std::int64_t now = game_ms();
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
            f.exit_hit_ms = now;
            f.exit_hit_by = near;
        } else if (driven && near < 0 && braking > f.exit_braking) {
            f.exit_braking = braking;
            f.exit_braking_ms = now;
            f.exit_braking_from = w.exit_speed[car];
        }
        w.exit_speed[car] = speed;
        const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
        float h = 0.0f;
        if (!racewatch::ground_height(p, main_objects[car].m_chunk, h) && !w.exit_off[car]) {
            w.exit_off[car] = true;
            if (f.exit_off_land++ == 0) {
                f.exit_off_land_ms = now;
                copy(p, f.exit_off_land_at);
            }
        }
    }
    for (int car = 0; car < kMaxObjects; ++car)
        if (!exiting[car])
            w.exit_speed[car] = -1.0f;
}

// Each police and traffic car that goes out of play: whether it was on the screen in the step
// before (its chunk among those drawn, from the draw's start chunk the frame takes with its
// lead of 2, and in front of the camera within 60 degrees of its view), where a car that
// vanishes is seen to. A car that has come to the end of its exit or crossing path leaves
// there as the path has it, and is not counted.
void watch_cars_leaving_play(Figures::Vanished& out)
{
    struct Seen {
        bool in_view = false;
        bool path_end = false;
        int state = -1;
        float at[3] = {};
    };
    static Seen seen[kMaxObjects];
    // A car taken out of play may leave the agents' table with it: each car seen in the step
    // before is looked at by its own index.
    for (int car = 0; car < kMaxObjects; ++car) {
        Seen& s = seen[car];
        if (s.in_view && !s.path_end && (!used_car(car) || main_objects[car].m_active == 0) && out.cars++ == 0) {
            out.object = car;
            out.state = s.state;
            out.ms = game_ms();
            std::copy(std::begin(s.at), std::end(s.at), std::begin(out.at));
        }
        s.in_view = false;
    }
    const c_camera& camera = active_camera();
    const D3DVECTOR view{camera.m_orientation._31, camera.m_orientation._32, camera.m_orientation._33};
    const float view_length = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
    const int start = get_draw_start_chunk(2);
    CAIManager& ai = CAIManager::Instance();
    for (int e = AI_FIRST_LOCALCOP; e < ai.GetObjectCount(); ++e) {
        const CAIObject* a = ai.GetObject(e);
        const int car = a != nullptr ? a->GetObjectIndex() : -1;
        if (car < 0 || car >= kMaxObjects || !used_car(car) || main_objects[car].m_active == 0)
            continue;
        Seen& s = seen[car];
        const c_obj_main& o = main_objects[car];
        const D3DVECTOR p = o.m_physics->GetPosition();
        const D3DVECTOR d{p.x - camera.m_position.x, p.y - camera.m_position.y, p.z - camera.m_position.z};
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const bool in_front = distance < 1.0f || view_length <= 0.0f ||
                              (d.x * view.x + d.y * view.y + d.z * view.z) > 0.5f * distance * view_length;
        const int from_start = signed_chunk_difference(o.m_chunk, start);
        s.in_view = o.m_drawn != 0 && in_front && from_start >= 0 && from_start <= g_RaceInfo.visible_chunks;
        s.state = agent_state(e);
        s.path_end = (s.state == AFSLAG || s.state == PATH_CROSS) && a->m_PathIndex >= 0 &&
                     a->m_PathIndex < g_path_count && a->m_PathPoint >= g_paths[a->m_PathIndex].point_count;
        copy(p, s.at);
    }
}

// The traffic cars driving (their agents in DRIVING) at a crawl, above 1 m/s and below
// kCrawlSpeed, with no car of the field in their way (their outline carried on 50 m along
// their heading): the longest such stretch of any of them. A car held by another ahead of it
// moves at that car's pace; one with its way clear crawls by its own choice.
void watch_crawling_traffic(Watch& w)
{
    Figures& f = w.f;
    const std::int64_t now = game_ms();
    const std::vector<FieldCar> cars = field_cars();
    for (const FieldCar& c : cars) {
        if (c.entry < AI_FIRST_TRAFFIC || agent_state(c.entry) != DRIVING)
            continue;
        const RealObject& body = *main_objects[c.car].m_physics;
        const D3DVECTOR v = body.GetVelocity();
        const float speed = std::hypot(v.x, v.z);
        const Outline way = way_ahead(c.outline, 500.0f);
        const bool held = std::any_of(cars.begin(), cars.end(), [&](const FieldCar& o) {
            return o.car != c.car && outlines_meet(way, o.outline, 0.0f);
        });
        if (speed <= 1.0f || speed >= kCrawlSpeed || held) {
            w.crawl_since[c.car] = 0;
            continue;
        }
        if (w.crawl_since[c.car] == 0) {
            w.crawl_since[c.car] = now;
            w.crawl_from[c.car] = body.GetPosition();
        }
        if (now - w.crawl_since[c.car] > f.crawl_ms) {
            f.crawl_ms = now - w.crawl_since[c.car];
            f.crawl_car = c.car;
            f.crawl_from_ms = w.crawl_since[c.car];
            copy(w.crawl_from[c.car], f.crawl_at);
            f.crawl_speed = speed;
        }
    }
}

// The traffic cars that stand (below 1 m/s) with a finished racer's car or the player's past
// the line ahead of them, up to 50 m along their heading, in their lane (less than 2.5 m
// across the road from them) or in their way (its outline meeting theirs carried on 50 m
// along their heading): the first of a queue behind it or one further back. The longest such
// stretch of any of them. Across is measured along the road, not the traffic car's heading: a
// car turned a few degrees from the lanes would count a car 50 m on in the lane beside. A car
// in the lane beside does not hold it, unless it reaches into the way: a racer turned round
// and standing 2.9 m across the road, its outline in the way of a traffic car 28 m behind it,
// held that car there.
void watch_traffic_behind_finished_racers(Watch& w)
{
    Figures& f = w.f;
    const std::int64_t now = game_ms();
    CAIManager& ai = CAIManager::Instance();
    for (int e = AI_FIRST_TRAFFIC; e < ai.GetObjectCount(); ++e) {
        const int car = ai.GetObject(e)->GetObjectIndex();
        if (car < 0 || car >= kMaxObjects || !used_car(car))
            continue;
        const RealObject& body = *main_objects[car].m_physics;
        const D3DVECTOR v = body.GetVelocity(), p = body.GetPosition();
        const D3DMATRIX m = body.GetMatrix();
        const float fl = std::hypot(m._31, m._33);
        Outline outline;
        const bool has_way = outline_of(car, outline);
        const Outline way = way_ahead(outline, 500.0f);
        // The nearest finished car ahead in its lane or way is the one it stands behind.
        bool queued = false;
        int behind = -1;
        float nearest_along = 500.0f;
        const auto ahead_of_it = [&](int finished) {
            if (fl <= 0.0f || !used_car(finished))
                return;
            const D3DVECTOR q = main_objects[finished].m_physics->GetPosition();
            const float along = ((q.x - p.x) * m._31 + (q.z - p.z) * m._33) / fl;
            const int chunk = main_objects[finished].m_chunk;
            if (chunk < 0 || chunk >= g_road.chunk_count())
                return;
            const D3DVECTOR& lateral = g_road.chunk(chunk).m_lateral;
            const float across = (q.x - p.x) * lateral.x + (q.z - p.z) * lateral.z;
            Outline o;
            const bool in_way = has_way && outline_of(finished, o) && outlines_meet(way, o, 0.0f);
            if (along > 0.0f && along < nearest_along && (std::fabs(across) < 25.0f || in_way)) {
                queued = true;
                nearest_along = along;
                behind = finished;
            }
        };
        for (std::size_t r = 0; r < g_RacerInfo.size(); ++r)
            if (g_RacerInfo[r].finished != 0)
                ahead_of_it(g_RacerInfo[r].object);
        if (g_PlayerFinished != 0)
            ahead_of_it(player_info.object);
        queued = queued && main_objects[car].m_active != 0 && std::hypot(v.x, v.z) < 1.0f;
        if (!queued) {
            w.queued_since[car] = 0;
            continue;
        }
        if (w.queued_since[car] == 0)
            w.queued_since[car] = now;
        if (now - w.queued_since[car] > f.queued_ms) {
            f.queued_ms = now - w.queued_since[car];
            f.queued_car = car;
            f.queued_from_ms = w.queued_since[car];
            copy(p, f.queued_at);
            f.queued_state = agent_state(e);
            f.queued_behind = behind;
            const RealObject& ahead = *main_objects[behind].m_physics;
            copy(ahead.GetPosition(), f.queued_behind_at);
            const D3DMATRIX n = ahead.GetMatrix();
            const float nl = std::hypot(n._31, n._33);
            const float cosine = nl > 0.0f ? (m._31 * n._31 + m._33 * n._33) / (fl * nl) : 1.0f;
            f.queued_turn = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
            const D3DVECTOR b = ahead.GetPosition();
            float nearest = 400.0f;
            f.queued_beside = -1;
            racewatch::for_each_field_car([&](int other, int) {
                if (other == behind || other == car || !used_car(other) || main_objects[other].m_active == 0)
                    return;
                const D3DVECTOR o = main_objects[other].m_physics->GetPosition();
                const float d = std::hypot(o.x - b.x, o.z - b.z);
                if (d < nearest) {
                    nearest = d;
                    f.queued_beside = other == player_info.object ? -2 : other;
                    copy(o, f.queued_beside_at);
                }
            });
        }
    }
}

// The traffic cars while the player races: each car that lay on its side or roof and is on
// its wheels again, from then until it first drives (kDrivingSpeed), and the longest such
// stretch.
void watch_righted_traffic(Watch& w)
{
    Figures& f = w.f;
    const std::int64_t now = game_ms();
    CAIManager& ai = CAIManager::Instance();
    for (int e = AI_FIRST_TRAFFIC; e < ai.GetObjectCount(); ++e) {
        const int car = ai.GetObject(e)->GetObjectIndex();
        if (car < 0 || car >= kMaxObjects)
            continue;
        Figures::Standing& s = w.standing[car];
        if (f.racing_from < 0 || f.player_finished != 0 || !used_car(car) || main_objects[car].m_active == 0) {
            s.from_ms = -1;
            w.lay_over[car] = false;
            continue;
        }
        const RealObject& body = *main_objects[car].m_physics;
        const D3DMATRIX m = body.GetMatrix();
        const D3DVECTOR v = body.GetVelocity();
        if (m._22 < racewatch::kLiesOverCosine) {
            w.lay_over[car] = true;
            s.from_ms = -1;
            continue;
        }
        if (w.lay_over[car]) {
            w.lay_over[car] = false;
            s = {car, e, now, 0, {}, 0.0f, 0.0f};
            copy(body.GetPosition(), s.at);
            const int chunk = main_objects[car].m_chunk;
            if (chunk >= 0 && chunk < g_road.chunk_count()) {
                const D3DVECTOR& d = g_road.chunk(chunk).m_direction;
                const float l = std::hypot(d.x, d.z) * std::hypot(m._31, m._33);
                const float cosine = l > 0.0f ? std::fabs(d.x * m._31 + d.z * m._33) / l : 1.0f;
                s.turn = std::acos(std::clamp(cosine, 0.0f, 1.0f)) * 180.0f / 3.14159265f;
            }
            const D3DVECTOR pp = main_objects[player_info.object].m_physics->GetPosition();
            s.from_player = std::hypot(pp.x - s.at[0], pp.z - s.at[2]);
        }
        if (s.from_ms < 0)
            continue;
        s.longest_ms = now - s.from_ms;
        if (s.longest_ms > f.standing.longest_ms)
            f.standing = s;
        if (std::hypot(v.x, v.z) >= kDrivingSpeed)
            s.from_ms = -1; // it drives on
    }
}

// While the player races, the longest its car stands and the car nearest it then.
void watch_player_held(Watch& w)
{
    Figures& f = w.f;
    const RealObject* body = main_objects[player_info.object].m_physics;
    const D3DVECTOR v = body->GetVelocity();
    if (f.racing_from < 0 || f.player_finished != 0 || g_GameState != GS_RACING || std::hypot(v.x, v.z) >= 1.0f) {
        w.player_held_since_ms = -1;
        return;
    }
    const std::int64_t now = game_ms();
    if (w.player_held_since_ms < 0)
        w.player_held_since_ms = now;
    Figures::Held& h = f.player_held;
    if (now - w.player_held_since_ms <= h.longest_ms)
        return;
    h.longest_ms = now - w.player_held_since_ms;
    h.from_ms = w.player_held_since_ms;
    const D3DVECTOR p = body->GetPosition();
    copy(p, h.at);
    h.car = -1;
    Outline own;
    if (!outline_of(player_info.object, own))
        return;
    for (const FieldCar& c : field_cars()) {
        const float dx = c.outline.cx - own.cx, dz = c.outline.cz - own.cz;
        const float apart = std::hypot(dx, dz) * kInputUnitsScale;
        const bool ahead = dx * own.fx + dz * own.fz > std::hypot(dx, dz) * std::cos(std::numbers::pi_v<float> / 4);
        if (c.car == player_info.object || !ahead || (h.car >= 0 && apart >= h.apart))
            continue;
        h.car = c.car;
        h.entry = c.entry;
        h.state = agent_state(c.entry);
        h.apart = apart;
    }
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
    const std::int64_t now = game_ms();
    f.last_step_ms = now;
    f.racers = racers;
    f.collision_bits = std::max(f.collision_bits, PhysicalWorld::CountUniqueCollisionIDs());
    if (f.racing_from < 0 && g_GameState == GS_RACING && g_DrivingEnabled != 0) {
        f.racing_from = step;
        f.racing_from_ms = now;
    }
    if (f.player_damage_ms < 0 && car_damage_manager().GetDamagePoints(player_info.object) > 0)
        f.player_damage_ms = now;
    for (int r = 0; r < racers; ++r) {
        const int car = g_RacerInfo[static_cast<std::size_t>(r)].object;
        const c_obj_main& o = main_objects[car];
        const D3DVECTOR p = o.m_physics->GetPosition();
        Figures::Racer& out = f.racer[r];
        // Its race ends at its finish: then it stops with the handbrake on, turned toward
        // its grid slot, wherever that leaves it.
        if (out.finished == 0 && !over_road(p, o.m_chunk)) {
            if (out.off_road++ == 0) {
                out.first_off_ms = now;
                copy(p, out.first_off);
            }
            if (out.off_since_ms < 0) {
                out.off_since_ms = now;
                w.off_from[r] = p;
            }
            if (now - out.off_since_ms > out.longest_off_ms) {
                out.longest_off_ms = now - out.off_since_ms;
                copy(w.off_from[r], out.longest_off_at);
            }
        } else {
            out.off_since_ms = -1;
        }
        if (step == 0)
            w.slot[r] = p;
        if (f.racing_from < 0)
            out.grid_moved = std::max(out.grid_moved, std::hypot(p.x - w.slot[r].x, p.z - w.slot[r].z));
        if (step > 0 && std::hypot(p.x - w.last[r].x, p.z - w.last[r].z) > kPlacementJump)
            ++out.placements;
        w.last[r] = p;
        out.damage = car_damage_manager().GetDamagePoints(car);
        if (out.damage_ms < 0 && out.damage > 0) {
            out.damage_ms = now;
            copy(p, out.damage_at);
        }
        out.finished = g_RacerInfo[static_cast<std::size_t>(r)].finished;
        out.place = g_RacerInfo[static_cast<std::size_t>(r)].position;
        if (out.finished != 0 && out.finish_ms < 0)
            out.finish_ms = now;
    }
    f.player_finished = g_PlayerFinished;
    f.player_car = player_info.object;
    f.player_place = player_info.race_position;
    {
        const RealObject* body = main_objects[player_info.object].m_physics;
        const D3DVECTOR v = body->GetVelocity();
        if (std::hypot(v.x, v.z) >= 1.0f)
            f.player_still_from_ms = -1;
        else if (f.player_still_from_ms < 0)
            f.player_still_from_ms = now;
        copy(body->GetPosition(), f.player_at);
        if (f.player_finished != 0 && f.player_stood_ms < 0 && std::hypot(v.x, v.z) < kStandingSpeed) {
            f.player_stood_ms = now;
            copy(body->GetPosition(), f.player_stood_at);
        }
        if (f.player_stood_ms >= 0) {
            const D3DVECTOR p = body->GetPosition();
            const float moved = std::hypot(p.x - f.player_stood_at[0], p.z - f.player_stood_at[2]) * kInputUnitsScale;
            if (moved > f.player_moved) {
                f.player_moved = moved;
                f.player_moved_ms = now;
            }
            if (moved > 0.1f * kPlayerHeldMoves && f.player_moves_ms < 0) {
                f.player_moves_ms = now;
                f.player_moves_beside = car_beside(player_info.object);
                racewatch::for_each_field_car([&](int car, int entry) {
                    if (car == f.player_moves_beside && entry >= 0)
                        f.player_moves_beside_entry = entry;
                });
            }
        }
    }
    if (f.player_finished != 0 && f.player_finish_ms < 0)
        f.player_finish_ms = now;
    watch_player_held(w);
    watch_horn(w);
    watch_contacts(w);
    watch_exits(w);
    watch_cars_leaving_play(f.vanished);
    watch_traffic_behind_finished_racers(w);
    watch_crawling_traffic(w);
    watch_righted_traffic(w);
    w.parts.step(f.parts);
    check_field(w);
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
                f.first_off_ms = now;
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
    watch.over.finish(watch.f.over);
    watch.f.exit_code = code;
    watch.f.end_ms = game_ms();
    return watch.f;
}

// The races of the generated stage with its full field: the player, three racers, local
// cops, civilian traffic and the stage's cars on their paths, three laps. A row's race is run
// once per test process and read by every check on it.
struct FieldRace {
    const char* name;
    const char* options; // GAME.INI [OPTIONS] keys set, "Key=value" apart by spaces, or null
    int copies;          // 2: a second copy races beside the first (and must end the same)
    bool horn;           // the horn held from the first second
    bool log;            // the debug log written (a third of the race's time)
    const char* script;
    bool tweak_mode = false;     // RACER.INI [HELPDESK] tweak_mode=1 (the keys polled on another clock)
    bool limits_lowered = false; // the speed limits lowered to 60 km/h: the driven car speeds
    bool capture = false;        // the sound captured (OpenAL Soft's loopback device, no sound card)
    int opponents = 3;           // GAME.INI [OPTIONS] NrOpponents
};

// With the horn held, Return at 400 s of the script's clock ends the finish's wait; without,
// at 330 s.
constexpr const char* kHornScript =
    "frame_ms 50\ndrive\nkey 1000 32 down\nkey 400000 13 down\nkey 400300 13 up\nquit 6000\n";
constexpr const char* kScript = "frame_ms 50\ndrive\nkey 330000 13 down\nkey 330300 13 up\nquit 6000\n";
// The player's car at 25 km/h over one lap: Return at 520 s.
constexpr const char* kCrawlScript =
    "frame_ms 50\ndrive\ndrive_speed 0 25\nkey 520000 13 down\nkey 520300 13 up\nquit 9000\n";
// The player's car at 60 km/h (its race takes longer): Return at 470 s.
constexpr const char* kSlowScript =
    "frame_ms 50\ndrive\ndrive_speed 0 60\nkey 470000 13 down\nkey 470300 13 up\nquit 8000\n";

// The product as it comes, with the horn held, in two copies; and the races with the player
// on the run script's driver and no other key held, each with its sound captured: as it
// comes, with the super cop, the European cops or both added, in tweak mode, with the speed
// limits lowered, without the local cops, without the traffic; with four opponents and both
// kinds of cops, with the player at 60 km/h, alone and with both kinds of cops.
constexpr FieldRace kAsGenerated{"AsGenerated", nullptr, 2, true, true, kHornScript};
constexpr FieldRace kWithoutTheHorn{"WithoutTheHorn", nullptr, 1, false, false, kScript, false, false, true};
constexpr FieldRace kWithTheSuperCop{"WithTheSuperCop", "SuperCops=1", 1, false, true, kScript, false, false, true};
constexpr FieldRace kWithEuroCops{"WithEuroCops", "EuroCops=1", 1, false, true, kScript, false, false, true};
constexpr FieldRace kWithBothCops{
    "WithBothCops", "SuperCops=1 EuroCops=1", 1, false, false, kScript, false, false, true};
constexpr FieldRace kInTweakMode{"InTweakMode", nullptr, 1, false, false, kScript, true, false, true};
constexpr FieldRace kWithTheSpeedLimitsLowered{
    "WithTheSpeedLimitsLowered", nullptr, 1, false, false, kScript, false, true, true};
// The speed limits lowered over one lap in the 320 x 200 window: a slow driver cruising at a
// crawl held the cars behind it, and a police car out of its chase stood waiting to pass just
// ahead of the player's held car.
constexpr FieldRace kWithTheSpeedLimitsLoweredOverOneLap{
    "WithTheSpeedLimitsLoweredOverOneLap", "NRLAPS=1 RESOLUTION=0", 1, false, false, kScript, false, true, true};
constexpr FieldRace kWithoutLocalCops{"WithoutLocalCops", "LocalCops=0", 1, false, false, kScript, false, false, true};
constexpr FieldRace kWithoutTraffic{"WithoutTraffic", "Traffic=0", 1, false, false, kScript, false, false, true};
constexpr FieldRace kWithFourOpponentsAndBothCops{"WithFourOpponentsAndBothCops",
                                                  "SuperCops=1 EuroCops=1 NrOpponents=4",
                                                  1,
                                                  false,
                                                  false,
                                                  kScript,
                                                  false,
                                                  false,
                                                  true,
                                                  4};
// The product as it comes over one lap, in the 320 x 200 window, with the debug log written.
constexpr FieldRace kInOneLap{"InOneLap", "NRLAPS=1 RESOLUTION=0", 1, false, true, kScript, false, false, true};
// The product as it comes over one lap in the 320 x 200 window, the player's car at 25 km/h.
constexpr FieldRace kInOneLapWithThePlayerAt25{
    "InOneLapWithThePlayerAt25", "NRLAPS=1 RESOLUTION=0", 1, false, false, kCrawlScript, false, false, true};
constexpr FieldRace kWithThePlayerAt60{"WithThePlayerAt60", nullptr, 1, false, false, kSlowScript, false, false, true};
// The player's car at 60 km/h with both kinds of cops: the exits' traffic slows beside the
// chase at its slower pace.
constexpr FieldRace kWithThePlayerAt60AndBothCops{
    "WithThePlayerAt60AndBothCops", "SuperCops=1 EuroCops=1", 1, false, false, kSlowScript, false, false, true};

void PrintTo(const FieldRace& race, std::ostream* out)
{
    *out << race.name;
}

// One race as it ended in each copy: its Game folder (kept until the test process ends), what
// the watch saw there and its capture (the first copy's, when the row captures).
struct Copy {
    fs::path game;
    fs::path capture;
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
            std::istringstream options(race.options != nullptr ? race.options : "");
            for (std::string option; options >> option;) {
                const std::size_t eq = option.find('=');
                Set(c.game, "GAME.INI", "OPTIONS", option.substr(0, eq).c_str(), option.substr(eq + 1).c_str());
            }
            Set(c.game, "RACER.INI", "HELPDESK", "tweak_mode", race.tweak_mode ? "1" : "0");
            if (race.limits_lowered)
                for (const char* key : {"MaxSpeed120", "NoMaxSpeed"})
                    Set(c.game, "INTEL.INI", "VIOLATIONS", key, "60");
            copies.push_back(std::move(c));
        }
        bench::set_headless_environment();
        std::string script = race.script;
        if (race.capture) {
            copies.front().capture = root / "race.wav";
            script += "sound_capture " + copies.front().capture.string() + "\n";
        }
        EXPECT_TRUE(bench::use_run_script(copies.front().game, script.c_str()));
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

// Seconds of the race by the game's clock (from its start), -1 for none.
double RaceSeconds(const Figures& f, std::int64_t ms)
{
    return ms < 0 || f.racing_from_ms < 0 ? -1.0 : static_cast<double>(ms - f.racing_from_ms) / 1000.0;
}

// The checks of a race's result and of what was watched, each on its own rows.
class FullFieldResult : public FullFieldRace {};
class FullFieldWatch : public FullFieldRace {};
class FullFieldDriven : public FullFieldRace {};
class FullFieldHeld : public FullFieldRace {};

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
        constexpr std::int64_t kFirstSeconds = 3000;
        ASSERT_GT(f.last_step_ms, f.racing_from_ms + kFirstSeconds);
        const auto untouched = [&](std::int64_t ms) { return ms < 0 || ms >= f.racing_from_ms + kFirstSeconds; };
        EXPECT_TRUE(untouched(f.player_damage_ms))
            << "the player's car at " << RaceSeconds(f, f.player_damage_ms) << " s";
        for (int r = 0; r < f.racers; ++r) {
            SCOPED_TRACE("racer " + std::to_string(r));
            EXPECT_LT(f.racer[r].grid_moved, 5.0f) << "held its slot";
            EXPECT_TRUE(untouched(f.racer[r].damage_ms)) << RaceSeconds(f, f.racer[r].damage_ms) << " s";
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
        std::printf("collision bits taken: %d of 32; %d steps in %.1f s of the game's clock; %d traffic and police "
                    "cars drove\n",
                    f.collision_bits, f.steps, static_cast<double>(f.last_step_ms - f.racing_from_ms) / 1000.0,
                    f.drove);
        EXPECT_LE(f.collision_bits, 32);
        EXPECT_EQ(f.player_finished, 1);
        for (int r = 0; r < f.racers; ++r) {
            SCOPED_TRACE("racer " + std::to_string(r));
            const Figures::Racer& o = f.racer[r];
            std::printf(
                "racer %d: damage %d, first at %.1f s (%.0f, %.0f, %.0f), placements %d, %d steps off the road\n", r,
                o.damage, RaceSeconds(f, o.damage_ms), static_cast<double>(o.damage_at[0]),
                static_cast<double>(o.damage_at[1]), static_cast<double>(o.damage_at[2]), o.placements, o.off_road);
            EXPECT_EQ(o.finished, 1);
            EXPECT_EQ(o.off_road, 0) << "first off the road at " << RaceSeconds(f, o.first_off_ms) << " s ("
                                     << o.first_off[0] << ", " << o.first_off[1] << ", " << o.first_off[2] << ")";
            EXPECT_LE(o.placements, 2) << "put back on the road at most twice";
            EXPECT_LT(o.damage, MAX_DAMAGE_VALUE) << "no total loss";
        }
        EXPECT_GT(f.drove, 0) << "traffic and police drove";
        EXPECT_EQ(f.drove_off_road, 0) << "car " << f.first_off_object << " left the road at "
                                       << RaceSeconds(f, f.first_off_ms) << " s (" << f.first_off[0] << ", "
                                       << f.first_off[1] << ", " << f.first_off[2] << ")";
    }
}

// What an agent's entry is, for the printout.
std::string entry_name(int entry)
{
    if (entry < 0)
        return "no agent";
    const char* kind = entry < AI_FIRST_LOCALCOP  ? "racer"
                       : entry < AI_FIRST_EUROCOP ? "local cop"
                       : entry < AI_SUPERCOP      ? "European cop"
                       : entry == AI_SUPERCOP     ? "super cop"
                                                  : "traffic";
    return std::string(kind) + " (agent " + std::to_string(entry) + ")";
}

// A tone (of one of the generated sounds) in the race's capture, which ends with the game (a
// clock time lies that long before its end): the loudest after the player's finish and in
// the last 10 s of the finish's wait, each with when (race seconds; -1: none).
struct FinishTone {
    double after = 0.0, after_s = -1.0;
    double end = 0.0, end_s = -1.0;
    double length = 0.0; // the capture's, seconds
};

void finish_tone(const Copy& c, const char* wav, FinishTone& out)
{
    const Figures& f = c.f;
    ASSERT_FALSE(c.capture.empty()) << "the row captures its sound";
    const soundtest::Pcm pcm = soundtest::read_wav_file(c.capture.string());
    ASSERT_GT(pcm.rate, 0) << c.capture;
    out.length = static_cast<double>(pcm.frames()) / pcm.rate;
    const double tone = gen::tone_frequency(wav);
    ASSERT_GT(tone, 0.0) << wav;
    const auto in_capture = [&](std::int64_t ms) { return out.length - static_cast<double>(f.end_ms - ms) / 1000.0; };
    const auto race_s = [&](double at) { return at < 0.0 ? -1.0 : at - in_capture(f.racing_from_ms); };
    double after_at = -1.0, end_at = -1.0;
    out.after = f.player_finish_ms < 0 ? 0.0
                                       : racewatch::loudest_tone(pcm, tone, in_capture(f.player_finish_ms),
                                                                 in_capture(f.last_step_ms), &after_at);
    out.end =
        racewatch::loudest_tone(pcm, tone, in_capture(f.last_step_ms - 10000), in_capture(f.last_step_ms), &end_at);
    out.after_s = race_s(after_at);
    out.end_s = race_s(end_at);
}

// The races with the player on the run script's driver alone, each row as a person may set
// the game up: the player and every racer finish (every place taken once, GAME.INI's
// finished=1), every racer within 30 s of the first to finish; a racer off the road is back
// on it within 15 s; at every physics step every car of the field is over the stage's ground
// (the road's or the land's triangles, not sunk below them) and none lies on its side or roof
// (its up axis more than 60 degrees from the ground's) for more than 5 s; every part that came
// off a car is at most 10 cm below the ground at every step from its break-off until it fades
// out; the traffic cars that take an exit keep over the land to the exit's end and slow no
// harder than a car braking firmly; no police or traffic car is taken out of play while the
// player sees it (it vanished there); the capture holds no siren (its tone) in the last 10 s of
// the finish's wait: every chase and siren ends with the player's race. The finish times, the
// longest time a racer spent off the road, each car that went over and for how long, the
// hardest an exit car slowed, the most speed one lost in a collision and the siren after the
// player's finish are printed.
// All times are the game's clock from the race's start.
TEST_P(FullFieldDriven, ThePlayerAndEveryRacerFinishAndEveryCarKeepsToTheStageOnItsWheels)
{
    const Copy& c = Race().front();
    const Figures& f = c.f;
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_EQ(f.racers, GetParam().opponents);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    std::printf("%s: the player finished at %.1f s in place %d;", GetParam().name, at(f.player_finish_ms),
                f.player_place + 1);
    std::int64_t longest = 0, first_finish = f.player_finish_ms;
    int longest_racer = 0;
    for (int r = 0; r < f.racers; ++r) {
        std::printf(" racer %d at %.1f s in place %d;", r, at(f.racer[r].finish_ms), f.racer[r].place + 1);
        if (f.racer[r].longest_off_ms > longest) {
            longest = f.racer[r].longest_off_ms;
            longest_racer = r;
        }
        if (f.racer[r].finish_ms >= 0 && (first_finish < 0 || f.racer[r].finish_ms < first_finish))
            first_finish = f.racer[r].finish_ms;
    }
    std::printf(" longest off the road: %.2f s (racer %d from (%.0f, %.0f, %.0f))\n",
                static_cast<double>(longest) / 1000.0, longest_racer,
                static_cast<double>(f.racer[longest_racer].longest_off_at[0]),
                static_cast<double>(f.racer[longest_racer].longest_off_at[1]),
                static_cast<double>(f.racer[longest_racer].longest_off_at[2]));
    std::printf("%d steps in %.1f s; %d car samples; %d exit steps, the hardest an exit car slowed %.1f m/s2 (from "
                "%.1f m/s at %.1f s)\n",
                f.steps, at(f.last_step_ms), f.car_samples, f.exit_steps, static_cast<double>(f.exit_braking),
                static_cast<double>(f.exit_braking_from), at(f.exit_braking_ms));
    std::printf("the most an exit car lost in a step with another car beside it: %.2f m/s (at %.1f s, car %d)\n",
                static_cast<double>(f.exit_hit_drop), at(f.exit_hit_ms), f.exit_hit_by);
    std::printf("%d cars went over (on the side or roof):", f.over.cars);
    std::int64_t longest_over = 0;
    int longest_over_car = -1;
    for (int i = 0; i < std::min(f.over.cars, racewatch::kMaxOverRecords); ++i) {
        const racewatch::OverRecord& o = f.over.car[i];
        std::printf("\n  car %d, %s in %s: from %.1f s for %.2f s%s at (%.0f, %.0f, %.0f)", o.object,
                    entry_name(o.entry).c_str(), o.state >= 0 ? ai_state_name(o.state) : "-", at(o.from_ms),
                    static_cast<double>(o.longest_ms) / 1000.0, o.to_the_end != 0 ? " (to the end)" : "",
                    static_cast<double>(o.at[0]), static_cast<double>(o.at[1]), static_cast<double>(o.at[2]));
        if (o.longest_ms > longest_over) {
            longest_over = o.longest_ms;
            longest_over_car = i;
        }
    }
    std::printf("\n");

    EXPECT_EQ(f.player_finished, 1) << "the player's car stood from " << at(f.player_still_from_ms) << " s at ("
                                    << f.player_at[0] << ", " << f.player_at[1] << ", " << f.player_at[2] << ")";
    EXPECT_EQ(racetest::ini_value(c.game, "GAME.INI", "PLAYER", "finished"), "1");
    std::vector<int> places = {f.player_place};
    for (int r = 0; r < f.racers; ++r) {
        SCOPED_TRACE("racer " + std::to_string(r));
        EXPECT_EQ(f.racer[r].finished, 1);
        places.push_back(f.racer[r].place);
        EXPECT_LE(f.racer[r].finish_ms - first_finish, static_cast<std::int64_t>(kFinishSpread * 1000))
            << "finished at " << at(f.racer[r].finish_ms) << " s, the first at " << at(first_finish) << " s";
        EXPECT_LT(static_cast<double>(f.racer[r].longest_off_ms) / 1000.0, kLongestOffRoad)
            << "off the road from (" << f.racer[r].longest_off_at[0] << ", " << f.racer[r].longest_off_at[1] << ", "
            << f.racer[r].longest_off_at[2] << ")";
    }
    std::sort(places.begin(), places.end());
    std::vector<int> every_place(static_cast<std::size_t>(f.racers) + 1);
    for (std::size_t p = 0; p < every_place.size(); ++p)
        every_place[p] = static_cast<int>(p);
    EXPECT_EQ(places, every_place) << "every place once";

    EXPECT_GT(f.car_samples, 0);
    EXPECT_EQ(f.off_ground, 0) << "car " << f.off_ground_object << " (" << entry_name(f.off_ground_entry)
                               << ") off the stage at " << at(f.off_ground_ms) << " s (" << f.off_ground_at[0] << ", "
                               << f.off_ground_at[1] << ", " << f.off_ground_at[2] << "), "
                               << (f.off_ground_found != 0
                                       ? "the ground under it at " + std::to_string(f.off_ground_under)
                                       : std::string("no ground under it"));
    EXPECT_LE(static_cast<double>(longest_over) / 1000.0, kLongestOver)
        << "car " << (longest_over_car >= 0 ? f.over.car[longest_over_car].object : -1)
        << " lay on its side or roof the longest (all are printed above)";
    // An exit car slows as a car braking firmly does (2 m/s2 of a slope's pull allowed).
    EXPECT_LE(f.exit_braking, kTrafficBraking + 2.0f)
        << "from " << f.exit_braking_from << " m/s at " << at(f.exit_braking_ms) << " s";
    std::printf("%d parts came off, %d samples of them, %d more than %.1f below the ground; the deepest: %s\n",
                f.parts.parts, f.parts.samples, f.parts.sunk, static_cast<double>(racewatch::kPartSink),
                racewatch::describe(f.parts).c_str());
    EXPECT_EQ(f.parts.sunk, 0) << "the deepest: " << racewatch::describe(f.parts);
    EXPECT_EQ(f.vanished.cars, 0) << "cars taken out of play on the screen; the first, car " << f.vanished.object
                                  << " in " << (f.vanished.state >= 0 ? ai_state_name(f.vanished.state) : "-") << " at "
                                  << at(f.vanished.ms) << " s (" << f.vanished.at[0] << ", " << f.vanished.at[1] << ", "
                                  << f.vanished.at[2] << ")";
    EXPECT_EQ(f.exit_off_land, 0) << "first at " << at(f.exit_off_land_ms) << " s (" << f.exit_off_land_at[0] << ", "
                                  << f.exit_off_land_at[1] << ", " << f.exit_off_land_at[2] << ")";

    FinishTone siren;
    ASSERT_NO_FATAL_FAILURE(finish_tone(c, "sirene.wav", siren));
    std::printf("the siren after the player's finish: loudest %.4f (at %.1f s); in the last 10 s of the finish's "
                "wait: %.4f (at %.1f s); the capture %.1f s\n",
                siren.after, siren.after_s, siren.end, siren.end_s, siren.length);
    EXPECT_LT(siren.end, 0.01) << "the siren at " << siren.end_s << " s, in the last 10 s of the finish's wait";
}

// After the player's finish the road stays quiet: no car honks while in contact with the
// player's car, and the capture holds no horn (its tone) in the last 10 s of the finish's
// wait. The last car heard honking is printed with the car standing in its way.
TEST_P(FullFieldDriven, AfterTheFinishNoCarHonksAtTheEndOfTheWaitOrAgainstThePlayersCar)
{
    const Copy& c = Race().front();
    const Figures& f = c.f;
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    FinishTone horn;
    ASSERT_NO_FATAL_FAILURE(finish_tone(c, "toeter.wav", horn));
    std::ostringstream last;
    const Figures::Horn& h = f.horn;
    if (h.car < 0)
        last << "none";
    else
        last << "car " << h.car << ", " << entry_name(h.entry) << " " << (h.state >= 0 ? ai_state_name(h.state) : "-")
             << ", from " << at(h.from_ms) << " s to " << at(h.last_ms) << " s at (" << h.at[0] << ", " << h.at[1]
             << ", " << h.at[2] << "), in its way car " << h.in_way
             << (h.in_way < 0           ? std::string()
                 : h.in_way_player != 0 ? " (the player's)"
                                        : " " + entry_name(h.in_way_entry));
    std::printf("%s: the horn after the player's finish: loudest %.4f (at %.1f s); in the last 10 s of the finish's "
                "wait: %.4f (at %.1f s); the last car honking: %s\n",
                GetParam().name, horn.after, horn.after_s, horn.end, horn.end_s, last.str().c_str());
    EXPECT_EQ(f.pushed_horn_steps, 0) << "car " << f.pushed_horn_car << " honked in contact with the player's car from "
                                      << at(f.pushed_horn_ms) << " s";
    EXPECT_LT(horn.end, 0.01) << "the horn at " << horn.end_s
                              << " s, in the last 10 s of the finish's wait; the last car honking: " << last.str();
}

// The player's car, held once the player's race is over, moves less than a metre from where
// it first stood past the line to the end of the finish's wait.
TEST_P(FullFieldDriven, ThePlayersCarStaysWhereItStoodPastTheLine)
{
    const Figures& f = Race().front().f;
    ASSERT_EQ(f.exit_code, 0);
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    std::printf("%s: the player's car stood past the line at %.1f s (finished at %.1f s), then moved at most %.2f m "
                "(at %.1f s)\n",
                GetParam().name, at(f.player_stood_ms), at(f.player_finish_ms), static_cast<double>(f.player_moved),
                at(f.player_moved_ms));
    ASSERT_GE(f.player_stood_ms, 0) << "the player's car stood past the line";
    EXPECT_LT(f.player_moved, kPlayerHeldMoves)
        << "from where it stood at " << at(f.player_stood_ms) << " s, the most at " << at(f.player_moved_ms)
        << " s; it began to move at " << at(f.player_moves_ms) << " s with car " << f.player_moves_beside << " ("
        << entry_name(f.player_moves_beside_entry) << ") beside it";
}

// The watch on the cars' attitude: a car that lies on its side to the end of the watch is
// printed "(to the end)"; one taken out of play while on its side (no longer looked at) and
// one back on its wheels are not.
TEST(OverWatch, OnlyACarStillInPlayAndOverAtTheLastStepLiesOverToTheEnd)
{
    plat::ManualClock clock{1000};
    plat::set_clock(&clock);
    racewatch::OverWatch watch;
    racewatch::OverFigures out;
    const D3DVECTOR p{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f}, side{1.0f, 0.0f, 0.0f};
    for (int step = 0; step < 10; ++step) {
        watch.car(out, 1, AI_FIRST_TRAFFIC, DRIVING, p, side, up);
        if (step < 4)
            watch.car(out, 2, AI_FIRST_TRAFFIC + 1, DRIVING, p, side, up);
        watch.car(out, 3, AI_FIRST_TRAFFIC + 2, DRIVING, p, step < 5 ? side : up, up);
        clock.advance_ms(56);
    }
    watch.finish(out);
    plat::set_clock(nullptr);
    ASSERT_EQ(out.cars, 3);
    const int want[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.car[i].to_the_end, want[i]) << "car " << out.car[i].object;
}

// No two cars of the field stay in contact (their outlines on the ground within 20 cm) for
// more than 5 s: a car pressed against another, by its own driving or by the other's, is
// driven apart again. Each pair that stayed longer is printed with its cars' kinds, their
// states as the stretch began, from when, how long, where and how fast the first went; the
// longest stretch of any pair is printed too. The super cop pursuing the player's car is not
// counted: it drives at him by design until his race is over.
TEST_P(FullFieldDriven, NoTwoCarsStayInContactForMoreThanFiveSeconds)
{
    const Figures& f = Race().front().f;
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    const auto describe = [&](const Figures::Contact& c) {
        std::ostringstream out;
        for (int i = 0; i < 2; ++i)
            out << (i == 0 ? "car " : " and car ") << c.car[i] << " ("
                << (c.car[i] == f.player_car
                        ? std::string("the player's")
                        : entry_name(c.entry[i]) + " " + (c.state[i] >= 0 ? ai_state_name(c.state[i]) : "-"))
                << ")";
        out << " from " << at(c.from_ms) << " s for " << static_cast<double>(c.longest_ms) / 1000.0 << " s at ("
            << c.at[0] << ", " << c.at[1] << ", " << c.at[2] << "), the first at " << c.speed * 3.6f << " km/h";
        return out.str();
    };
    std::printf("%s: the longest contact: %s\n", GetParam().name,
                f.longest_contact.car[0] < 0 ? "none" : describe(f.longest_contact).c_str());
    std::ostringstream all;
    for (int i = 0; i < std::min(f.contacts, Figures::kMaxContacts); ++i)
        all << "\n  " << describe(f.contact[i]);
    EXPECT_EQ(f.contacts, 0) << "pairs of cars in contact for more than " << kLongestContact << " s:" << all.str();
}

// No traffic car stands for more than 30 s behind a finished car (a finished racer's, the
// player's past the line): it passes it through the lane beside. The longest stretch is
// printed with the finished car, how far that was turned from the traffic car's heading and
// the car of the field nearest it (two finished cars at rest abreast close both lanes).
TEST_P(FullFieldDriven, NoTrafficCarStandsMoreThanThirtySecondsBehindAFinishedCar)
{
    const Figures& f = Race().front().f;
    ASSERT_EQ(f.exit_code, 0);
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    std::printf("%s: the longest a traffic car stood behind a finished car: %.1f s (car %d in %s from %.1f s at (%.0f, "
                "%.0f, %.0f), behind car %d at (%.0f, %.0f, %.0f) turned %.0f degrees from it)\n",
                GetParam().name, static_cast<double>(f.queued_ms) / 1000.0, f.queued_car,
                f.queued_state >= 0 ? ai_state_name(f.queued_state) : "-", at(f.queued_from_ms),
                static_cast<double>(f.queued_at[0]), static_cast<double>(f.queued_at[1]),
                static_cast<double>(f.queued_at[2]), f.queued_behind, static_cast<double>(f.queued_behind_at[0]),
                static_cast<double>(f.queued_behind_at[1]), static_cast<double>(f.queued_behind_at[2]),
                static_cast<double>(f.queued_turn));
    std::printf("  the car nearest that car: %d at (%.0f, %.0f, %.0f)\n", f.queued_beside,
                static_cast<double>(f.queued_beside_at[0]), static_cast<double>(f.queued_beside_at[1]),
                static_cast<double>(f.queued_beside_at[2]));
    EXPECT_LE(f.queued_ms, static_cast<std::int64_t>(kLongestQueued * 1000))
        << "car " << f.queued_car << " stood from " << at(f.queued_from_ms) << " s behind car " << f.queued_behind
        << (f.queued_behind == f.player_car ? " (the player's)" : "") << " at (" << f.queued_behind_at[0] << ", "
        << f.queued_behind_at[1] << ", " << f.queued_behind_at[2] << "); the car nearest that one: " << f.queued_beside;
}

// No traffic car crawls (above 1 m/s, below 3 m/s) for more than 30 s along the road with no
// car in its way: the cars behind it crawl after it and stand waiting to pass. (With the
// speed limits lowered a slow driver in the 120 zone cruised at 6 km/h, and a police car out
// of its chase stood 24 s just ahead of the player's held car until the crawling cars ahead in
// the lane beside had gone by.) The longest stretch is printed with where it began.
TEST_P(FullFieldDriven, NoTrafficCarCrawlsAlongAnOpenRoadForMoreThanThirtySeconds)
{
    const Figures& f = Race().front().f;
    ASSERT_EQ(f.exit_code, 0);
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    std::printf("%s: the longest a traffic car crawled with its way clear: %.1f s (car %d from %.1f s at (%.0f, %.0f, "
                "%.0f), at %.1f m/s)\n",
                GetParam().name, static_cast<double>(f.crawl_ms) / 1000.0, f.crawl_car, at(f.crawl_from_ms),
                static_cast<double>(f.crawl_at[0]), static_cast<double>(f.crawl_at[1]),
                static_cast<double>(f.crawl_at[2]), static_cast<double>(f.crawl_speed));
    EXPECT_LE(f.crawl_ms, static_cast<std::int64_t>(kLongestCrawl * 1000))
        << "car " << f.crawl_car << " crawled from " << at(f.crawl_from_ms) << " s";
}

// While the player races, a traffic car set back on its wheels after it lay on its side or
// roof drives on within 30 s (one set on its wheels across the road, its way behind its side,
// stood there for good, a car behind it in the lane and the player's car behind both). The
// longest a car stood so is printed with how far it was turned from the road's way and from
// the player's car.
TEST_P(FullFieldDriven, ATrafficCarSetBackOnItsWheelsWhileThePlayerRacesDrivesOnWithinThirtySeconds)
{
    const Figures& f = Race().front().f;
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    const auto at = [&](std::int64_t ms) { return RaceSeconds(f, ms); };
    const Figures::Standing& s = f.standing;
    std::ostringstream what;
    what << "car " << s.car << " (" << entry_name(s.entry) << ") from " << at(s.from_ms) << " s at (" << s.at[0] << ", "
         << s.at[1] << ", " << s.at[2] << "), turned " << s.turn << " degrees from the road's way, " << s.from_player
         << " from the player's car";
    std::printf("%s: the longest a traffic car stood once set back on its wheels while the player raced: %.1f s (%s)\n",
                GetParam().name, static_cast<double>(s.longest_ms) / 1000.0, what.str().c_str());
    EXPECT_LE(s.longest_ms, static_cast<std::int64_t>(kLongestStanding * 1000)) << what.str();
}

// The player's car, driven on at its pace, never stands for long while it races: no car
// stands in its way for good (a police car at the end of its path stood in the lane, and
// the car behind it for minutes). The longest stretch is printed with the car nearest it.
TEST_P(FullFieldHeld, ThePlayersCarDrivenOnNeverStandsLongWhileItRaces)
{
    const Figures& f = Race().front().f;
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    const Figures::Held& h = f.player_held;
    std::ostringstream what;
    what << "from " << RaceSeconds(f, h.from_ms) << " s at (" << h.at[0] << ", " << h.at[1] << ", " << h.at[2]
         << "), the nearest car ahead " << h.car << " ("
         << (h.entry >= 0 ? entry_name(h.entry) + " " + (h.state >= 0 ? ai_state_name(h.state) : "-")
                          : std::string("no agent"))
         << ") " << h.apart << " m away";
    std::printf("%s: the longest the player's car stood while it raced: %.1f s (%s)\n", GetParam().name,
                static_cast<double>(h.longest_ms) / 1000.0, what.str().c_str());
    EXPECT_LE(h.longest_ms, static_cast<std::int64_t>(kLongestPlayerHeld * 1000)) << what.str();
}

const auto kRowName = [](const ::testing::TestParamInfo<FieldRace>& p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(Field, FullFieldResult, ::testing::Values(kAsGenerated, kWithTheSuperCop, kWithEuroCops),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(Field, FullFieldWatch, ::testing::Values(kWithoutTheHorn), kRowName);
INSTANTIATE_TEST_SUITE_P(Field, FullFieldDriven,
                         ::testing::Values(kWithoutTheHorn, kWithTheSuperCop, kWithEuroCops, kWithBothCops,
                                           kInTweakMode, kWithTheSpeedLimitsLowered,
                                           kWithTheSpeedLimitsLoweredOverOneLap, kWithoutLocalCops, kWithoutTraffic,
                                           kWithThePlayerAt60, kWithFourOpponentsAndBothCops,
                                           kWithThePlayerAt60AndBothCops, kInOneLap, kInOneLapWithThePlayerAt25),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(Field, FullFieldHeld,
                         ::testing::Values(kWithoutTheHorn, kWithTheSuperCop, kWithEuroCops, kWithBothCops,
                                           kInTweakMode, kWithTheSpeedLimitsLowered,
                                           kWithTheSpeedLimitsLoweredOverOneLap, kWithoutLocalCops, kWithoutTraffic,
                                           kWithThePlayerAt60, kWithFourOpponentsAndBothCops,
                                           kWithThePlayerAt60AndBothCops, kInOneLap, kInOneLapWithThePlayerAt25),
                         kRowName);

} // namespace
