#include "game/cars/ai_link.hpp"

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
CarAiLink g_Link;
}

void set_car_ai_link(const CarAiLink& link)
{
    // The whole table is replaced, not merged: a pointer left null in the new table returns its
    // function to the fallback, even if the old table had it set.
    g_Link = link;
}

const CarAiLink& car_ai_link()
{
    // This refers to the live table, so a caller who wants to put the old links back later must
    // take a copy before calling set_car_ai_link.
    return g_Link;
}

void seam_ai_set_vehicle(int agent, int vehicle)
{
    if (g_Link.set_vehicle != nullptr)
        g_Link.set_vehicle(agent, vehicle);
    else
        record_car_call(FormatString("set vehicle %d %d", agent, vehicle));
}

std::uint32_t seam_ai_collision_group(int agent)
{
    return g_Link.collision_group != nullptr ? g_Link.collision_group(agent) : car_seam_values().agent_group;
}

int seam_ai_dynamics_type(int agent)
{
    return g_Link.dynamics_type != nullptr ? g_Link.dynamics_type(agent) : -1;
}

int seam_ai_fsm_index(int object)
{
    // car_level takes a negative result as a car without an agent and 0 to 7 as a racer number, so
    // this value decides which upgrade level a car gets.
    return g_Link.fsm_index != nullptr ? g_Link.fsm_index(object) : dynamics_seam_values().fsm_index;
}

int seam_agent_object(int agent)
{
    if (g_Link.agent_object != nullptr)
        return g_Link.agent_object(agent);
    return stand_in_value_or(player_seam_values().agent_objects, agent, -1);
}

void ai_link_init_agents()
{
    if (g_Link.init_agents != nullptr)
        g_Link.init_agents();
    else
        record_car_call("ai agents");
}

void ai_link_init_supercop()
{
    if (g_Link.init_supercop != nullptr)
        g_Link.init_supercop();
    else
        record_car_call("super cop");
}

void ai_link_init_traffic_cars()
{
    if (g_Link.init_traffic_cars != nullptr)
        g_Link.init_traffic_cars();
    else
        record_car_call("traffic cars");
}

void ai_link_update_race_positions()
{
    // The fallback goes to the player record, as in ai_link_agent_collision; the other commands
    // here use the car record.
    if (g_Link.update_race_positions != nullptr)
        g_Link.update_race_positions();
    else
        record_player_call("race positions");
}

void seam_ai_set_object_index(int agent, int object)
{
    if (g_Link.set_object_index != nullptr)
        g_Link.set_object_index(agent, object);
    else
        record_car_call(FormatString("agent %d object %d", agent, object));
}

void seam_ai_set_own_object(int agent, int object)
{
    if (g_Link.set_own_object != nullptr)
        g_Link.set_own_object(agent, object);
    else
        record_car_call(FormatString("agent %d own object %d", agent, object));
}

void seam_ai_set_start_position(int agent, const D3DVECTOR& position)
{
    // The record rounds each coordinate to a whole number, so 12.6 appears as 13; the linked
    // function gets the exact position.
    if (g_Link.set_start_position != nullptr)
        g_Link.set_start_position(agent, position);
    else
        record_car_call(FormatString("agent %d start %.0f %.0f %.0f", agent, static_cast<double>(position.x),
                                     static_cast<double>(position.y), static_cast<double>(position.z)));
}

void seam_ai_set_dynamics_type(int agent, int type)
{
    if (g_Link.set_dynamics_type != nullptr)
        g_Link.set_dynamics_type(agent, type);
    else
        record_car_call(FormatString("agent %d dynamics %d", agent, type));
}

void seam_ai_reset_racer_distance(int object)
{
    if (g_Link.reset_racer_distance != nullptr)
        g_Link.reset_racer_distance(object);
    else
        record_car_call(FormatString("racer distance %d", object));
}

int (*seam_racer_car_handler())(int)
{
    // Null when no handler is linked, so the caller must test the result before calling through
    // it.
    return g_Link.racer_car_handler;
}

int (*seam_local_cop_handler())(int)
{
    return g_Link.local_cop_handler;
}

int (*seam_supercop_handler())(int)
{
    return g_Link.supercop_handler;
}

void ai_link_agent_collision(int object, int other, float strength, const D3DVECTOR& point)
{
    // Only the linked function receives the contact point; the record leaves it out.
    if (g_Link.agent_collision != nullptr)
        g_Link.agent_collision(object, other, strength, point);
    else
        record_player_call(FormatString("agent collision %d %d %.0f", object, other, static_cast<double>(strength)));
}
