// Stand-ins for the AI parts not built yet; see ai_seams.hpp.
#include "game/ai/ai_seams.hpp"

#include <string>

#include "engine/obj_main.hpp"
#include "game/ai/ai_object.hpp"
#include "game/cars/stand_in_racers.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_sound.hpp"

int ai_seam_angle_to_position(const CAIObject&, const D3DVECTOR&)
{
    return 0;
}

int ai_seam_compare_target_lane(const CAIObject&)
{
    return 0;
}

int ai_seam_waypoint_successor(int, int)
{
    return -1;
}

void ai_seam_cop_look_for_target(int)
{
}

bool ai_seam_is_penalty_bonus_active()
{
    return seam_is_penalty_bonus_active();
}

int ai_seam_tactic_stage_entry(const CAIObject&)
{
    return -1;
}

int ai_seam_give_up_chunk_distance()
{
    return 20;
}

void ai_seam_set_cop_active(int, int)
{
}

void ai_seam_update_cop_blink(int)
{
}

int ai_seam_car_damage(int object)
{
    return seam_get_car_damage(object);
}

void ai_seam_handle_object_sound(int object, int value)
{
    seam_handle_object_sound(object, value);
}

void ai_seam_stop_object_sound(int)
{
}

int ai_seam_racer_country(int racer)
{
    return seam_racer_country(racer);
}

int ai_seam_racer_position(int racer)
{
    return racer;
}

bool ai_seam_racer_finished(int)
{
    return false;
}

namespace {
bool g_Recording = false;

void record(const char* what, const CAIObject& agent)
{
    if (g_Recording && ai_seam_log().size() < 100000)
        ai_seam_log().push_back(std::string(what) + " " + std::to_string(agent.GetFSMIndex()));
}
} // namespace

void set_ai_seam_recording(bool on)
{
    g_Recording = on;
    ai_seam_log().clear();
}

std::vector<std::string>& ai_seam_log()
{
    static std::vector<std::string> log;
    return log;
}

void ai_seam_track_agent_chunk(CAIObject& agent)
{
    record("chunk", agent);
}

void ai_seam_racer_road_events(CAIObject& agent)
{
    record("racer events", agent);
}

void ai_seam_cop_road_events(CAIObject& agent)
{
    record("cop events", agent);
}
