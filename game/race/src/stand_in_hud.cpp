// The HUD: stand-ins; see stand_in_hud.hpp.
#include "game/race/stand_in_hud.hpp"

#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_race_overlay_send_message(int message)
{
    record_trigger_call(FormatString("arrow message %d", message));
}
