// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/race/stand_in_ai.hpp"

#include <string>

#include "game/race/racer_info.hpp"
#include "game/race/stand_ins.hpp"

int seam_get_racer_object(int racer)
{
    if (racer >= 0 && racer < static_cast<int>(g_RacerInfo.size()) &&
        g_RacerInfo[static_cast<std::size_t>(racer)].object >= 0)
        return g_RacerInfo[static_cast<std::size_t>(racer)].object;
    const auto& objects = bonus_seam_values().racer_objects;
    if (racer < 0 || racer >= static_cast<int>(objects.size()))
        return -1;
    return objects[static_cast<std::size_t>(racer)];
}

void seam_ai_add_turbo(int object, int amount)
{
    record_bonus_call("ai turbo " + std::to_string(object) + " " + std::to_string(amount));
}

void seam_ai_give_nitro(int object, int value)
{
    record_bonus_call("ai nitro " + std::to_string(object) + " " + std::to_string(value));
}

void seam_ai_make_invulnerable(int object, unsigned, float seconds)
{
    record_bonus_call("ai invulnerable " + std::to_string(object) + " " + stand_in_number(seconds));
}

void seam_set_penalty_bonus_active(bool on)
{
    bonus_seam_values().penalty_active = on;
    record_bonus_call(std::string("penalty ") + (on ? "1" : "0"));
}

bool seam_is_penalty_bonus_active()
{
    return bonus_seam_values().penalty_active;
}

void seam_ai_debug_display_off()
{
}
