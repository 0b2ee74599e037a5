// The AI's answers to the cars' questions (game/cars/ai_link.hpp).
#include <algorithm>

#include "engine/obj_main.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/supercop.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/ai_link.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"

namespace {

// A missing manager, a negative index or one past the last agent gives null, so the callbacks
// below can answer neutrally instead of running into the fatal error of CAIManager::GetObject.
CAIObject* agent_or_null(int agent)
{
    if (!CAIManager::Exists() || agent < 0 || agent >= CAIManager::Instance().GetObjectCount())
        return nullptr;
    return CAIManager::Instance().GetObject(agent);
}

// Goes in two steps, from the main object to the agent index it carries and from there to the
// agent. A car marked -1 has no agent and ends as null.
CAIObject* agent_of_car(int object)
{
    return CAIManager::Exists() ? agent_or_null(CAIManager::GetFSMIndex(object)) : nullptr;
}

} // namespace

// Builds two tables of callbacks and hands them over, one for the cars and one for the racers'
// bonuses. The lambdas capture nothing and look the agent up at the time of the call, so they can
// be installed before the manager exists and stay valid after it is gone.
void install_ai_links()
{
    CarAiLink link;
    link.set_vehicle = [](int agent, int vehicle) {
        if (CAIObject* a = agent_or_null(agent))
            a->SetVehicle(vehicle);
    };
    link.collision_group = [](int agent) -> std::uint32_t {
        const CAIObject* a = agent_or_null(agent);
        return a != nullptr ? a->m_CollisionID : 0u;
    };
    link.dynamics_type = [](int agent) {
        const CAIObject* a = agent_or_null(agent);
        return a != nullptr ? static_cast<int>(a->m_Controls.m_DynamicsType) : -1;
    };
    link.fsm_index = [](int object) { return CAIManager::GetFSMIndex(object); };
    link.agent_object = [](int agent) {
        const CAIObject* a = agent_or_null(agent);
        return a != nullptr ? a->GetObjectIndex() : -1;
    };
    link.init_agents = &init_ai_agents;
    link.update_race_positions = &update_race_positions;
    link.init_traffic_cars = &init_traffic_cars;
    // Goes through SetObjectIndex so that the main object's m_ai_index follows; set_own_object
    // below writes the agent's field alone.
    link.set_object_index = [](int agent, int object) {
        if (CAIObject* a = agent_or_null(agent))
            a->SetObjectIndex(object);
    };
    link.set_own_object = [](int agent, int object) {
        if (CAIObject* a = agent_or_null(agent))
            a->m_OwnObject = object;
    };
    link.set_start_position = [](int agent, const D3DVECTOR& position) {
        if (CAIObject* a = agent_or_null(agent))
            a->m_StartPosition = position;
    };
    link.set_dynamics_type = [](int agent, int type) {
        if (CAIObject* a = agent_or_null(agent))
            a->m_Controls.SetDynamicsType(type);
    };
    link.reset_racer_distance = &reset_racer_distance;
    link.racer_car_handler = &racer_car_handler;
    link.local_cop_handler = &handle_local_cop;
    link.supercop_handler = &handle_supercop;
    link.init_supercop = &init_supercop;
    link.agent_collision = &racer_cop_collision_handler;
    set_car_ai_link(link);
    RacerAgentLink racers;
    racers.travelled_chunks = [](int racer) {
        const CAIObject* a = agent_or_null(racer);
        return a != nullptr ? a->m_Distance : 0;
    };
    // The bonuses' effects on a racer's agent.
    racers.add_turbo = [](int object, int amount) {
        // Turbo stops at 100: 80 units and a bonus of 30 give 100, not 110.
        if (CAIObject* a = agent_of_car(object))
            a->m_TurboUnits = std::min(a->m_TurboUnits + amount, 100);
    };
    racers.give_nitro = [](int object, int value) {
        if (CAIObject* a = agent_of_car(object))
            a->m_Nitro = value;
    };
    racers.make_invulnerable = [](int object, unsigned tick, float seconds) {
        if (CAIObject* a = agent_of_car(object)) {
            a->m_Invulnerable = 1;
            a->m_InvulnerableStart = tick;
            a->m_InvulnerableTime = seconds;
        }
    };
    set_racer_agent_link(racers);
}

void create_ai_manager()
{
    install_ai_links();
    CAIManager::CreateInstance();
}

int ai_watch_object(int entry)
{
    const CAIObject* a = agent_or_null(entry);
    if (a == nullptr)
        return -1;
    const int object = a->GetObjectIndex();
    // The order matters: the array is indexed last, after the sign, the status and the size have
    // been checked.
    if (object < 0 || main_objects.status() == 0 || object >= main_objects.size() || main_objects[object].m_active == 0)
        return -1;
    // Slots 0 to 7 hold racer agents even when fewer race. With 3 opponents, entries 3 to 7 answer
    // -1.
    if (entry < 8 && entry >= get_nr_opponents())
        return -1;
    return object;
}
