// The HUD: stand-ins; see stand_in_hud.hpp.
#include "game/app/stand_in_hud.hpp"

#include "game/app/stand_ins.hpp"
#include "game/race/game_state.hpp"
#include "quorsupport/debuglog.hpp"

// Leaves the overlay's load and release steps empty, records a detail-level toggle, and logs a
// pending overlay text.
void seam_race_overlay_init_and_wait_screen()
{
}

void seam_race_overlay_load_race_overlays()
{
}

void seam_race_overlay_release()
{
}

void seam_toggle_overlay_detail_level()
{
    record_frame_call("overlay detail level");
}

void seam_race_overlay_render()
{
    if (g_PendingOverlayText == -1)
        return;
    write_debug_log("overlay text %d\n", g_PendingOverlayText);
    // Back to -1, the mark for no pending text, so each text is logged once and not on every
    // frame.
    g_PendingOverlayText = -1;
}
