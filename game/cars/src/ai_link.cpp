#include "game/cars/ai_link.hpp"

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
CarAiLink g_Link;
}

void set_car_ai_link(const CarAiLink& link)
{
    g_Link = link;
}

const CarAiLink& car_ai_link()
{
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

void ai_link_init_traffic_cars()
{
    if (g_Link.init_traffic_cars != nullptr)
        g_Link.init_traffic_cars();
    else
        record_car_call("traffic cars");
}

void ai_link_update_race_positions()
{
    if (g_Link.update_race_positions != nullptr)
        g_Link.update_race_positions();
    else
        record_player_call("race positions");
}
