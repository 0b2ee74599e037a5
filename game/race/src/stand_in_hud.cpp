// The HUD: stand-ins; see stand_in_hud.hpp.
#include "game/race/stand_in_hud.hpp"

#include <string>

#include "game/race/overlay_state.hpp"
#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_race_overlay_set_state(int state)
{
    if (state == OS_FADE_OUT)
        state = OS_GAME_PLAYING;
    if (state == race_seam_values().overlay_state)
        return;
    race_seam_values().overlay_state = state;
    record_race_call("overlay " + std::to_string(state));
}

int seam_race_overlay_get_state()
{
    return race_seam_values().overlay_state;
}

void seam_race_overlay_send_message(int message)
{
    record_trigger_call(FormatString("arrow message %d", message));
}
