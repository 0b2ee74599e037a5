// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/cars/stand_in_ai.hpp"

#include <cstdint>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_ai_set_vehicle(int agent, int vehicle)
{
    record_car_call(FormatString("set vehicle %d %d", agent, vehicle));
}

std::uint32_t seam_ai_collision_group(int)
{
    return car_seam_values().agent_group;
}

int seam_ai_dynamics_type(int)
{
    return -1;
}

int seam_path_car_dynamics_type(int)
{
    return -1;
}

void seam_init_traffic_cars()
{
    record_car_call("traffic cars");
}

void seam_init_ai_agents()
{
    record_car_call("ai agents");
}

void seam_init_active_cops()
{
    record_car_call("active cops");
}

void seam_init_supercop()
{
    record_car_call("super cop");
}

int seam_ai_fsm_index(int)
{
    return dynamics_seam_values().fsm_index;
}

void seam_racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR&)
{
    record_player_call(FormatString("agent collision %d %d %.0f", object, other, static_cast<double>(strength)));
}

int seam_agent_object(int agent)
{
    return stand_in_value_or(player_seam_values().agent_objects, agent, -1);
}
