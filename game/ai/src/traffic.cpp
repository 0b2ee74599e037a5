// Civilian traffic: the traffic types, the pool of parked cars, their placement ahead of the
// player and the per-object handler.
#include "game/ai/traffic.hpp"
#include "engine/frame_sections.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/race_events.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/config_files.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/vehicle_data.hpp"
#include "gameini/keys.hpp"
#include "physics/objects.hpp"
#include "physics_kit/kit.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

// Cars are created once by init_traffic_cars and then reused: a car left behind is switched off
// but keeps its CAIManager entry, and a later check sets it down again at the edge of the player's
// range. The ini settings decide the type, whose flags go into the entry and shape the cruise
// speed. While a car is active its handler runs the entry's state machine, and the driving code
// works on the body's speed through the helpers at the end. Settings must be loaded before a type
// is chosen, and the player's car must exist before cars are created.
int g_TrafficRandom = 0;
int g_TrafficTypeCount = 0;
int g_MaxTrafficRight = 0;
int g_MaxTrafficLeft = 0;
// The first g_TrafficTypeCount elements are in use; a reload does not clear those past it.
traffic_type g_TrafficTypes[kMaxTrafficTypes];
// Counts the cars handed out by choose_traffic_type when shares are car counts; it stays 0 when
// shares are percentages.
int g_TrafficCarsAdded = 0;
// One horn source is shared by the cars; -1 means it has not been created yet.
int g_HornSource = -1;
// The own sound source of the car now honking, which release_traffic_horn gives back to it.
int g_HornSavedSource = -1;

namespace {

constexpr const char* kTrafficFile = "TRAFFIC.INI";
constexpr const char* kTrafficDescription = "AI Traffic Settings";
constexpr int kTrafficDebugFocus = 1;

struct TrafficCharacterName {
    const char* name;
    int value;
};
constexpr TrafficCharacterName kTrafficCharacters[] = {
    {"TOO_SLOW", TC_TOO_SLOW},
    {"TOO_FAST", TC_TOO_FAST},
    {"SPEED_FREAK", TC_SPEED_FREAK},
    {"GRANNY", TC_GRANNY},
    {"SLOPPY", TC_SLOPPY},
    {"BLIND", TC_BLIND},
    {"LEFT", TC_LEFT},
    {"RIGHT", TC_RIGHT},
    {"DRUNK", TC_DRUNK},
    {"RED_LIGHT", TC_RED_LIGHT},
    {"VLUCHTSTROOK", TC_VLUCHTSTROOK},
};

// Takes an entry number of the manager, not an index into main_objects; GetTrafficIndex turns the
// second into the first.
CAIObject* traffic_agent(int entry)
{
    return CAIManager::Instance().GetObject(entry);
}

// The waypoints of the chunk on a side (0 left, 1 right) and their number.
const int* traffic_side_waypoints(int chunk, int side, int* count)
{
    c_chunk& k = g_road.chunk(chunk);
    *count = side == 0 ? k.m_left_count : k.m_right_count;
    return side == 0 ? k.m_left_waypoints : k.m_right_waypoints;
}

// Switches the car off: not handled, out of the simulation, collision detection off.
void switch_traffic_car_off(int object)
{
    release_traffic_horn(object);
    ai_seam_stop_object_sound(object);
    c_obj_main& o = main_objects[object];
    o.m_active = 0;
    set_physical_object_active(o.m_physics, false);
}

} // namespace

// Fills the type table for the current stage. A bad count, a short line, a wrong name length or a
// share out of range ends in fatal_error.
void load_traffic_settings()
{
    select_config_file(kGameSettings);
    // The stage number is read while the game settings are still selected; the reads after the
    // next select go to the traffic file.
    const int stage = read_ini_value_setting(gameini::kEtappe, gameini::kEtappeNumber);
    config_files().Register(kTrafficFile, kTrafficDescription);
    select_config_file(kTrafficDescription);
    const std::string section = FormatString("Traffic Track %d", stage);
    g_TrafficRandom = read_ini_value_setting(section.c_str(), "RANDOM");
    g_TrafficTypeCount = read_ini_value_setting(section.c_str(), "COUNT");
    g_MaxTrafficRight = read_ini_value_setting(section.c_str(), "MAX_TRAFFIC_RIGHT");
    g_MaxTrafficLeft = read_ini_value_setting(section.c_str(), "MAX_TRAFFIC_LEFT");
    // The table holds 20 types.
    if (g_TrafficTypeCount < 0 || g_TrafficTypeCount > kMaxTrafficTypes)
        fatal_error("(%s):%d Traffic type count %d in section %s is outside 0..%d", __FILE__, __LINE__,
                    g_TrafficTypeCount, section.c_str(), kMaxTrafficTypes);
    // Starts the count again, so that choose_traffic_type begins with the first type.
    g_TrafficCarsAdded = 0;
    for (int i = 0; i < g_TrafficTypeCount; ++i) {
        traffic_type& t = g_TrafficTypes[i];
        t = traffic_type{};
        const std::string line = ReadIniString(section, std::to_string(i));
        // The arguments are any number of character names, then the vehicle, then the share. With
        // n = 4, arguments 0 and 1 are characters, 2 is the vehicle and 3 the share.
        const int n = get_ini_arguments_online(line.c_str(), nullptr);
        if (n < 2)
            fatal_error("(%s):%d Not enough parameters used to describe traffic type", __FILE__, __LINE__);
        // The values are added, not or-ed, so a line must name a character at most once for the
        // sum to stand for a set of flags.
        for (int k = 0; k < n - 2; ++k)
            t.flags += get_traffic_character(GetIniArgumentString(k).c_str());
        const std::string vehicle = GetIniArgumentString(n - 2);
        const int length = static_cast<int>(vehicle.size());
        // At most 31 characters, so that with the closing zero no more than 32 bytes are copied.
        if (length < 1 || length > 31)
            fatal_error("%s (%d) Incorrect length or argument not found!Argument: %d, length: %d", __FILE__, __LINE__,
                        n - 2, length);
        std::memcpy(t.vehicle, vehicle.c_str(), static_cast<std::size_t>(length) + 1);
        // The share is a percentage or a number of cars: 0..100 fits its 8 bits.
        const int share = get_ini_argument_value(n - 1);
        if (share < 0 || share > 100)
            fatal_error("(%s):%d Traffic type share %d in section %s line %d is outside 0..100", __FILE__, __LINE__,
                        share, section.c_str(), i);
        t.share = static_cast<signed char>(share);
    }
}

// The comparison is exact, including case. An unknown name gives 0, which leaves the sum of flags
// as it was, so a misspelt character is dropped without a message.
int get_traffic_character(const char* name)
{
    for (const TrafficCharacterName& c : kTrafficCharacters)
        if (std::strcmp(c.name, name) == 0)
            return c.value;
    return 0;
}

// Returns an index into g_TrafficTypes. With g_TrafficRandom set, shares are percentages and the
// type is drawn; otherwise they are numbers of cars, handed out in table order.
int choose_traffic_type()
{
    if (g_TrafficRandom != 0) {
        // r lies in 0..99 and is compared with the running sum of shares. Shares 30 and 70 give
        // sums 30 and 100, so r = 50 passes the first type and picks the second.
        const int r = plat::crt_rand() % 100;
        int sum = 0;
        for (int i = 0; i < g_TrafficTypeCount; ++i) {
            sum += g_TrafficTypes[i].share;
            if (sum >= r)
                return i;
        }
        fatal_error("(%s):%d Total traffic types do not sum 100 percent", __FILE__, __LINE__);
    }
    int sum = 0;
    for (int i = 0; i < g_TrafficTypeCount; ++i) {
        if (i > 0)
            write_debug_log("Trying new entry\n");
        sum += g_TrafficTypes[i].share;
        // With shares 2 and 3, cars 0 and 1 get type 0, cars 2 to 4 get type 1, and a sixth call
        // ends in fatal_error. The shares must therefore sum to at least the number of cars
        // created on both sides.
        if (sum > g_TrafficCarsAdded) {
            ++g_TrafficCarsAdded;
            write_debug_log("Added %d cars\n", g_TrafficCarsAdded);
            return i;
        }
    }
    fatal_error("(%s):%d Total traffic types do not sum total of cars", __FILE__, __LINE__);
}

// The sign picks a row and the driver's flags a column. Signs other than 4, 5 and 6 use the
// default row.
float get_traffic_cruise_speed(int sign, int flags)
{
    const float s60 = g_AIDifficulty.max_speed60;
    const float s80 = g_AIDifficulty.max_speed80;
    const float s120 = g_AIDifficulty.max_speed120;
    // Columns: too slow, too fast, speed freak, none.
    float row[4];
    switch (sign) {
    case 4:
        row[0] = s60 - 5, row[1] = s60 + 5, row[2] = s120, row[3] = s60;
        break;
    case 5:
        row[0] = s80 - 10, row[1] = s80 + 10, row[2] = s120 + 20, row[3] = s80;
        break;
    case 6:
        row[0] = s120 - 15, row[1] = s120 + 15, row[2] = s120 + 35, row[3] = s120;
        break;
    default:
        row[0] = s60 - 5, row[1] = s80, row[2] = s120 + 20, row[3] = s80;
        break;
    }
    // The offsets are fixed (m/s): with the limits lowered a slow driver's speed falls towards
    // nothing (60 km/h for the 120 zone leaves it 1.7 m/s, and the cars behind it crawl along
    // the road behind it). No driver cruises below half the sign's own speed.
    const int column = (flags & TC_TOO_SLOW) != 0      ? 0
                       : (flags & TC_TOO_FAST) != 0    ? 1
                       : (flags & TC_SPEED_FREAK) != 0 ? 2
                                                       : 3;
    // The flags are tested in order, so too slow wins over too fast, and that over speed freak.
    // With the 120 limit lowered to 16.7 m/s a slow driver's 1.7 is raised to 8.3, half of the
    // last column.
    return std::max(row[column], 0.5f * row[3]);
}

// Resets the traffic entries, then creates the pool.
void init_traffic_cars()
{
    load_traffic_settings();
    // This comes before the test of the traffic option, so the entries have a state machine and
    // count as free even when no pool is created.
    for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e) {
        CAIObject* a = traffic_agent(e);
        a->CreateFSM(DRIVING);
        a->SetObjectIndex(-1);
        a->m_AgentKind = AI_KIND_TRAFFIC;
    }
    if (g_RaceOptions.traffic == 0) {
        write_debug_log("Traffic is disabled!, not creating traffic\n");
        return;
    }
    int left = g_MaxTrafficLeft;
    int right = g_MaxTrafficRight;
    while (left > 0 || right > 0) {
        const int coin = plat::crt_rand() & 1;
        // The coin chooses the side while both have cars left; once one side is used up, the other
        // takes the rest. With left = 2 and right = 0, both remaining cars go left whatever the
        // coin shows.
        if ((coin == 1 && left > 0) || right <= 0)
            create_traffic_car(1, left--);
        else
            create_traffic_car(0, right--);
    }
}

// n is the number of cars still to create on that side, counting down to 1, and sets how far back
// the car starts. The car is left switched off until place_traffic_car brings it into play.
void create_traffic_car(int left, int n)
{
    const int side = left != 0 ? 0 : 1;
    // The two sides get opposite directions, and the race direction decides which side gets 1.
    const int direction = left != 0 ? (g_RaceInfo.direction != 0 ? 1 : 0) : (g_RaceInfo.direction == 0 ? 1 : 0);
    // Behind the start and beyond the visible range, three chunks apart on a side. With start
    // chunk 100 and 20 visible chunks, n = 1 gives 72 and n = 2 gives 69.
    const int chunk = rceng_wrap_chunk(g_RaceInfo.start_chunk - 3 * n - g_RaceInfo.visible_chunks - 5);
    const int type = choose_traffic_type();

    car_creation_record r;
    r.name = g_TrafficTypes[type].vehicle;
    r.chunk = chunk;
    r.lane = 0;
    r.side = side;
    r.direction = direction;
    r.handler = &traffic_car_handler;
    r.callback = nullptr;
    r.kind = CK_TRAFFIC;
    r.argument = 0;
    r.agent = -1;
    const int car = init_car_object(r);

    AddTrafficObject(car, type, DRIVING, side, 0);
    // The result of AddTrafficObject is not looked at; a full list shows here as an entry of -1.
    const int e = CAIManager::Instance().GetTrafficIndex(car);
    AI_ASSERT(e >= 0 && e < AI_NUM_FSM_ENTRIES, "IsValidObjectIndex(a_Index)",
              FormatString("Invalid object index (%d)", e));

    // Parked at its own height above the player, out of play.
    c_obj_main& o = main_objects[car];
    o.m_active = 0;
    o.m_flags |= 3;
    D3DVECTOR p = ai_car_position(player_info.object);
    // The height comes from the entry number, so no two parked cars share a place: entry 4 waits
    // 500 units above the player, entry 5 at 600.
    p.y += static_cast<float>(e + 1) * 100.0f;
    if (o.m_physics != nullptr) {
        o.m_physics->MoveTo(p, {0, 0, 0});
        set_physical_object_active(o.m_physics, false);
    }
    d3d_get_object(o.m_object3d).position = p;

    c_mesh& mesh = d3d_get_mesh(o.get_mesh());
    mesh.compute_bounds();
    const D3DVECTOR& a = mesh.bounds.corners[0];
    const D3DVECTOR& b = mesh.bounds.corners[6];
    if (o.m_physics != nullptr)
        o.m_physics->AddConstantForce({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f});
    const int v = g_VehicleDataList.FindVehicleIndex(r.name);
    init_car_lights(g_VehicleDataList.GetVehicle(v).m_CarType, car);
}

// Gives the object the first free entry and returns false when none is left. The object must
// already have its chunk and waypoint data, which are read here.
bool AddTrafficObject(int object, int type, int state, int side, int path)
{
    for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e) {
        CAIObject* a = traffic_agent(e);
        if (a->GetObjectIndex() != -1)
            continue;
        a->SetObjectIndex(object);
        // traffic_driving_step looks for exits and speed signs when the chunk differs from this
        // one, so the starting chunk is not searched; the cruise speed is set below instead.
        a->m_TrafficChunk = main_objects[object].m_chunk;
        a->m_AgentKind = AI_KIND_TRAFFIC;
        // The low two bits tell the kind of car: 1 a pool car, 2 one that crosses on a path, 3 one
        // that merges from a path. A type outside the table, such as -1, gives a plain pool car
        // without character.
        a->m_TrafficFlags = type >= 0 && type < kMaxTrafficTypes ? g_TrafficTypes[type].flags : 1;
        a->m_TrafficTime = 0;
        a->m_PathPoint = 0;
        a->m_PathIndex = path;
        a->m_TrafficSide = side;
        a->ChangeState(state);
        main_objects[object].m_ai_flag = 1;
        // Sign 8 selects the default row of get_traffic_cruise_speed if the search back along the
        // road leaves it unchanged.
        int sign = 8;
        int lane = 0;
        backtrack_speed_trigger(object, &sign, &lane);
        a->m_CruiseSpeed = get_traffic_cruise_speed(sign, a->m_TrafficFlags);
        if (g_HornSource == -1)
            g_HornSource = seam_create_3d_source("TOETER");
        return true;
    }
    if (ai_debug_on())
        LogDebug("Warning in AddTrafficObject: traffic list is already full.");
    return false;
}

// Frees the entry but neither switches off nor deletes the object; that is up to the caller. A
// second call for the same car finds no entry and ends in fatal_error.
bool DeleteTrafficObject(int object)
{
    for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e) {
        CAIObject* a = traffic_agent(e);
        if (a->GetObjectIndex() != object)
            continue;
        a->ChangeState(DRIVING);
        a->m_TrafficFlags = 0;
        a->m_PathIndex = 0;
        // Index -1 is what AddTrafficObject looks for as a free entry.
        a->SetObjectIndex(-1);
        return true;
    }
    fatal_error("object %d not found in DeleteTrafficObject", object);
}

// Offers each switched-off pool car a new place near the edge of the player's range.
void ai_check_cars_outside_handling_range(int player)
{
    const FrameSectionScope timing(kFrameSectionAi);
    if (!CAIManager::Exists() || !ai_valid_object(player))
        return;
    const int v = g_RaceInfo.visible_chunks;
    const int c = main_objects[player].m_chunk;
    for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e) {
        const CAIObject* a = traffic_agent(e);
        const int car = a->GetObjectIndex();
        // Cars of kinds 2 and 3 are passed over, as they belong to paths.
        if (car == -1 || (a->m_TrafficFlags & 3) != 1 || main_objects[car].m_active != 0)
            continue;
        // One chunk inside the range, on the side the player faces. With the player in chunk 100
        // and 20 visible chunks this is 119 or 81, a distance of 19, which traffic_car_handler
        // does not yet treat as left behind.
        const int target = car_on_forward_side(player) == 1 ? c + v - 1 : c - v + 1;
        place_traffic_car(car, rceng_wrap_chunk(target));
    }
}

// Every refusal returns before anything is changed, so the car stays parked and can be tried again
// on a later call.
void place_traffic_car(int object, int chunk)
{
    // Eight of the ten remainders give up, so about one call in five goes on and the cars appear
    // spread out in time.
    if (plat::crt_rand() % 10 < 8)
        return;
    const int e = CAIManager::Instance().GetTrafficIndex(object);
    if (e == -1)
        return;
    chunk = rceng_wrap_chunk(chunk);
    c_obj_main& o = main_objects[object];
    const int s = o.m_side;
    const int dir = g_RaceInfo.direction;
    const int drive = g_RaceInfo.driving_flag;
    // The travel direction of the left side; the right side has the opposite one. With race
    // direction 0 and driving flag 0, left gets 0 and right gets 1.
    const int left_direction = (dir != 0 && drive != 1) || (dir == 0 && drive == 1) ? 1 : 0;
    const int direction = s == 0 ? left_direction : 1 - left_direction;
    int lanes = 0;
    traffic_side_waypoints(chunk, s, &lanes);
    // A side with a single lane gets no pool cars.
    if (lanes <= 1)
        return;
    const int lane = plat::crt_rand() % lanes;
    const int w = rceng_get_waypoint_index(chunk, lane, s);
    // Bit 4 marks a waypoint closed to traffic; the lane search in the driving code refuses it
    // too.
    if ((g_driver_map[w].m_type & 4) != 0)
        return;
    for (int d = -4; d <= 4; ++d) {
        const int c = rceng_wrap_chunk(chunk + d);
        const bool near = d >= -1 && d <= 1;
        // Within one chunk any other object on this side blocks the place. Two to four chunks away
        // just objects without an agent do, such as the player's car, so traffic may stand closer
        // to other traffic than to him. Inactive objects count as well, as long as they are listed
        // on a waypoint.
        if (near ? waypoint_has_car_on_side(c, object) != 0 : waypoint_has_foreign_object_on_side(c, object) != 0)
            return;
    }

    // The object leaves the obstacle lists while m_waypoint still names its old place, and is
    // entered again below once the new chunk and waypoint are set.
    rceng_remove_object_from_waypoint(object);
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, chunk, lane, s);
    p.y += 2.0f;
    const float heading = rceng_get_chunk_heading(chunk, direction);
    c_3dobject& o3 = d3d_get_object(o.m_object3d);
    if (o.m_physics != nullptr) {
        o.m_physics->MoveTo(p, {0, heading, 0});
        o3.position = o.m_physics->GetPosition();
        o3.world = o.m_physics->GetMatrix();
    } else {
        o3.position = p;
    }
    o.m_chunk = chunk;
    o.m_prev_chunk = chunk;
    o.m_waypoint = w;
    rceng_add_object_to_waypoint(object, 0);
    o.m_active = 1;
    set_physical_object_active(o.m_physics, true);
    CAIObject* a = traffic_agent(e);
    // m_TrafficChunk keeps its old value, so the next driving step in a different chunk looks
    // there for exits and speed signs.
    a->ChangeState(DRIVING);
    a->m_TrafficTime = 0;
}

namespace {

// Whether an obstacle of the chunk's waypoints on the object's side (the object itself
// aside) passes the test.
template <class Test>
int traffic_side_has(int chunk, int object, Test test)
{
    int count = 0;
    const int* list = traffic_side_waypoints(chunk, main_objects[object].m_side, &count);
    for (int i = 0; i < count; ++i) {
        const c_waypoint& w = g_driver_map[list[i]];
        for (int k = 0; k < w.m_obstacle_count && k < kMaxObstacles; ++k) {
            const int other = w.m_obstacles[k];
            if (other != object && other >= 0 && test(other))
                return 1;
        }
    }
    return 0;
}

} // namespace

int waypoint_has_car_on_side(int chunk, int object)
{
    return traffic_side_has(chunk, object, [](int) { return true; });
}

// An object is foreign when the manager has no entry for it.
int waypoint_has_foreign_object_on_side(int chunk, int object)
{
    return traffic_side_has(chunk, object, [](int other) { return CAIManager::GetFSMIndex(other) == -1; });
}

// Runs one frame of a car: switches it off when it is too far from the player, otherwise lets its
// agent drive it.
int traffic_car_handler(int object)
{
    const FrameSectionScope timing(kFrameSectionAi);
    c_obj_main& o = main_objects[object];
    const int player = player_info.object;
    // Without a valid player the car's own chunk is used, so the distance is 0 and the car keeps
    // driving.
    const int player_chunk = ai_valid_object(player) ? main_objects[player].m_chunk : o.m_chunk;
    if (std::abs(signed_chunk_difference(player_chunk, o.m_chunk)) > g_RaceInfo.visible_chunks) {
        // Left behind, no agent drives it: where the player does not see it, it is switched
        // off at once. Slowed to a stop there within a second or two, far harder than any car
        // brakes, it was run into by a car still driven close behind it, and the two, pressed
        // together on a slope, crept on without ever coming to rest. Where the player may see
        // it, its last drive force would keep it going: it is let come to rest.
        if (o.m_physics != nullptr)
            o.m_physics->SetConstantForce({0, 0, 0});
        slow_traffic_body(object, 3.0f, ai_frame_time());
        if (o.m_physics == nullptr || !o.m_physics->IsActive() || ai_out_of_player_sight(object))
            switch_traffic_car_off(object);
    } else {
        const int e = CAIManager::Exists() ? CAIManager::Instance().GetTrafficIndex(object) : -1;
        if (e == -1) {
            print_text(kTrafficDebugFocus, 100, 100, "Object %d not active", object);
        } else {
            CAIObject* a = traffic_agent(e);
            a->HandleFrame();
            // A state handler may have given the car up (the end of an exit): its entry
            // drives another car or none now.
            if (a->GetObjectIndex() == object) {
                // HandleFrame acts on the current state; this step then decides which state comes
                // next. It may free the car, and DeleteTrafficObject then clears the flags, so the
                // police test below fails.
                handle_traffic_state(e);
                if ((a->m_TrafficFlags & TC_COP_WATCH) != 0)
                    cop_look_for_target(object);
                update_traffic_light_glow(object, 1);
            }
        }
    }
    ai_seam_handle_object_sound(object, 1);
    for (int i = 0; i < o.m_sub_count && i < kMaxSubObjects; ++i)
        if (o.m_sub_objects[i] >= 0)
            d3d_get_object(o.m_sub_objects[i]).update_matrix();
    return 1;
}

// Takes the fraction rate * dt off the ground speed and the turning speed in each call. A resting
// body is left alone.
void slow_traffic_body(int object, float rate, float dt)
{
    if (!ai_valid_object(object) || main_objects[object].m_physics == nullptr)
        return;
    kit::Object* k = main_objects[object].m_physics->GetKitObject();
    if (k == nullptr || k->IsResting())
        return;
    // At rate 3 a frame of 0.02 s keeps 0.94 of the speed. A frame of 0.5 s would give -0.5, which
    // the lower bound turns into 0, so a long frame stops the car instead of throwing it
    // backwards.
    const double keep = std::max(0.0, 1.0 - static_cast<double>(rate) * static_cast<double>(dt));
    const kit::Vec3 v = k->CentreVelocity();
    // The fall keeps its speed: only the motion along the road slows.
    k->SetCentreVelocity({v.x * keep, v.y, v.z * keep});
    const kit::Vec3 w = k->RotationSpeed();
    k->SetRotationSpeed({w.x, w.y * keep, w.z});
}

namespace {

// The body's heading on the ground (its forward axis without its height, of length 1) in
// the kit's axes.
kit::Vec3 kit_forward(const RealObject& body)
{
    const D3DMATRIX m = body.GetMatrix();
    const double x = m.m(2, 0), z = m.m(2, 2);
    const double l = std::sqrt(x * x + z * z);
    // A body pointing straight up or down has no heading and yields a zero vector: its forward
    // speed then reads 0, and setting a speed leaves its velocity unchanged.
    return l > 0.0 ? kit::Vec3{x / l, 0.0, z / l} : kit::Vec3{};
}

} // namespace

// The part of the body's velocity along its heading, negative when it rolls backwards. The heading
// has no height, so falling does not count.
float traffic_body_forward_speed(int object)
{
    if (!ai_valid_object(object) || main_objects[object].m_physics == nullptr)
        return 0.0f;
    const RealObject& body = *main_objects[object].m_physics;
    const kit::Object* k = body.GetKitObject();
    if (k == nullptr)
        return 0.0f;
    const kit::Vec3 f = kit_forward(body);
    const kit::Vec3 v = k->CentreVelocity();
    return static_cast<float>(v.x * f.x + v.y * f.y + v.z * f.z);
}

// Changes just the part of the velocity along the heading; sideways slip and fall remain.
void set_traffic_forward_speed(int object, float speed)
{
    if (!ai_valid_object(object) || main_objects[object].m_physics == nullptr)
        return;
    RealObject& body = *main_objects[object].m_physics;
    kit::Object* k = body.GetKitObject();
    // A car on its side or roof has no wheels on the ground to hold a speed with.
    if (k == nullptr || !(body.GetMatrix().m(1, 1) >= 0.9f))
        return;
    if (k->IsResting())
        k->Wake();
    const kit::Vec3 f = kit_forward(body);
    const kit::Vec3 v = k->CentreVelocity();
    // The missing speed along the heading. Heading along z with velocity x = 3, z = 10 and a
    // wanted speed of 12 gives 2, so the result is x = 3, z = 12.
    const double change = static_cast<double>(speed) - (v.x * f.x + v.y * f.y + v.z * f.z);
    k->SetCentreVelocity({v.x + f.x * change, v.y + f.y * change, v.z + f.z * change});
    // Keeps the object's own forward speed in step with the body.
    main_objects[object].m_velocity.z = speed;
}
