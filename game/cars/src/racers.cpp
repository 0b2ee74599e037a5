/*
 * Sets up the opponents' cars on the starting grid and lets racers speak when the player gains or
 * loses a place. Setup gives each racer a grid position, from which chunk and lane follow, then
 * creates the car object and links it to the AI, its parts and its subobjects. The voice check
 * compares current race positions with those kept at the last store, and acts only when the
 * player's own position has changed. The stored positions live in file-level state, so they carry
 * over between calls until freed or reset.
 */
#include "game/cars/racers.hpp"

#include <vector>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

constexpr int kOvertakeEvent = 2;
constexpr int kIsOvertakenEvent = 3;

// The positions at the previous check; empty until stored.
std::vector<int> g_StoredPositions;
bool g_PositionsStored = false;
int g_StoredPlayerPosition = 0;
// Tells a position that was really taken from the initial 0, so the first check has a valid
// starting point.
bool g_PlayerPositionTaken = false;

} // namespace

// Driving side and direction each flip the result: driving_flag 1 gives 0 for direction 0 and 1
// otherwise; any other driving_flag gives 1 for direction 0 and 0 otherwise.
int racer_side_flag()
{
    const bool left_driving = g_RaceInfo.driving_flag == 1;
    return g_RaceInfo.direction == 0 ? (left_driving ? 0 : 1) : (left_driving ? 1 : 0);
}

void init_racer_cars()
{
    const int count = get_nr_opponents();
    if (count > 0)
        get_racer_info(0); // the list matches the opponent count
    const int side = racer_side_flag();
    // Grid slots 0 .. N: the player takes the last one, racer i slot i.
    for (int i = 0; i < count; ++i)
        get_racer_info(i).position = i;
    init_racer_timers();

    for (int i = 0; i < count; ++i) {
        racer_info& r = get_racer_info(i);
        // Each position starts one chunk further back. With start_chunk 2, position 3 gives -1,
        // which is why the result has to be wrapped.
        const int chunk = rceng_wrap_chunk(g_RaceInfo.start_chunk - r.position);
        // Even positions take lane 0 and odd ones lane 1, so the grid is staggered.
        const int lane = r.position & 1;
        const std::string name = racer_name(r.car);
        const CVehicleData& data = g_VehicleDataList.FindVehicle(name);

        car_creation_record c;
        c.name = name;
        c.chunk = chunk;
        c.lane = lane;
        c.side = side;
        c.direction = 1;
        c.handler = seam_racer_car_handler();
        c.callback = mesh_damage_collision_func;
        c.kind = CK_RACER;
        c.argument = 0;
        c.agent = i;
        const int object = init_car_object(c);

        seam_ai_set_object_index(i, object);
        if (GetDebugAISystem().GetInt() != 0)
            LogDebugString(FormatString("AIManager adding %d", object));
        const int agent = seam_ai_fsm_index(object);
        // Only AI indices 0 to 7 are given a start position; a car outside that range is still
        // created and set up in full.
        if (agent >= 0 && agent <= 7) {
            D3DVECTOR start;
            rceng_get_waypoint_position(&start, chunk, lane, side);
            seam_ai_set_start_position(agent, start);
        }
        seam_ai_reset_racer_distance(object);

        c_obj_main& o = main_objects[object];
        o.m_player_value = 0;
        o.m_flags |= 3;
        connected_objects().AddCarParts(object, name, &connected_part_handler);
        init_car_subobjects(data.m_CarType, object);
        o.m_always_handle = 1;

        seam_ai_set_dynamics_type(i, g_VehicleDataList.FindVehicle(name).m_DynamicsType);
        r.object = object;
        r.finished = 0;
        r.unused = 0;
        write_debug_log("racer car added, object nr. = %d.\n", object);
    }
}

void store_racer_positions()
{
    g_StoredPositions.clear();
    for (const racer_info& r : g_RacerInfo)
        g_StoredPositions.push_back(r.position);
    g_PositionsStored = true;
}

void free_racer_positions()
{
    g_StoredPositions.clear();
    g_StoredPositions.shrink_to_fit();
    g_PositionsStored = false;
}

// When the player climbs from 4 to 3, a racer that dropped from 3 to 4 says the is-overtaken
// event; when the player falls back, racers whose number went down say the overtake event. The
// first call only takes the player's position as a baseline and returns.
void handle_racer_voices()
{
    if (!g_PlayerPositionTaken) {
        g_StoredPlayerPosition = player_info.race_position;
        g_PlayerPositionTaken = true;
    }
    const int player = player_info.race_position;
    // Returning here leaves the racers' stored positions alone, so the next comparison covers
    // everything since the last store.
    if (player == g_StoredPlayerPosition)
        return;
    const int count = static_cast<int>(g_RacerInfo.size());
    // Racers added since the last store compare with their own position.
    if (!g_PositionsStored || static_cast<int>(g_StoredPositions.size()) != count)
        store_racer_positions();
    const bool moved_up = player < g_StoredPlayerPosition;
    for (int r = 0; r < count; ++r) {
        const int now = g_RacerInfo[static_cast<std::size_t>(r)].position;
        const int before = g_StoredPositions[static_cast<std::size_t>(r)];
        const bool speaks = moved_up ? now > before : now < before;
        if (!speaks)
            continue;
        // A negative speaker means the country has no voice to use, and the racer stays silent.
        const int speaker = speaker_of_country(g_RacerInfo[static_cast<std::size_t>(r)].country);
        if (speaker >= 0)
            seam_voices_say(speaker, moved_up ? kIsOvertakenEvent : kOvertakeEvent);
    }
    // Both baselines move on together, so one change of place is announced once.
    g_StoredPlayerPosition = player;
    store_racer_positions();
}

void reset_racers_for_tests()
{
    free_racer_positions();
    g_StoredPlayerPosition = 0;
    g_PlayerPositionTaken = false;
}
