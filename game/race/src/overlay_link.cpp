// The race's way to the race overlay; see overlay_link.hpp.
#include "game/race/overlay_link.hpp"

#include <string>

#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
RaceOverlayLink g_OverlayLink;
} // namespace

void set_race_overlay_link(const RaceOverlayLink& link)
{
    g_OverlayLink = link;
}

// Goes to the linked overlay if it has this entry. Otherwise the state is kept in the seam values,
// and only a real change is recorded: setting the same state twice leaves one record.
void race_overlay_set_state(int state)
{
    if (g_OverlayLink.set_state) {
        g_OverlayLink.set_state(state);
        return;
    }
    if (state == race_seam_values().overlay_state)
        return;
    race_seam_values().overlay_state = state;
    record_race_call("overlay " + std::to_string(state));
}

// Each entry is tested separately, so a link with only one of set_state and get_state would write
// one state and read another.
int race_overlay_get_state()
{
    return g_OverlayLink.get_state ? g_OverlayLink.get_state() : race_seam_values().overlay_state;
}

void race_overlay_send_message(int event)
{
    if (g_OverlayLink.send_message) {
        g_OverlayLink.send_message(event);
        return;
    }
    record_trigger_call(FormatString("arrow message %d", event));
}
