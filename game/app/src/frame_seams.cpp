// Stand-ins for the race frame's calls into parts not built yet; see frame_seams.hpp.
#include "game/app/frame_seams.hpp"

#include "game/cars/car_objects.hpp"
#include "game/race/game_state.hpp"
#include "game/race/track_triggers.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

void record(std::string call)
{
    auto& calls = frame_seams().calls;
    // Once 100000 calls are stored, later ones are dropped, so a long run keeps its earliest calls
    // and memory stays bounded.
    if (calls.size() < 100000)
        calls.push_back(std::move(call));
}

} // namespace

FrameSeams& frame_seams()
{
    // Built on the first call, so use during another file's static initialisation is fine.
    static FrameSeams seams;
    return seams;
}

void reset_frame_seams_for_tests()
{
    // Assigns into the same object: references from frame_seams() stay valid, but those to list
    // elements do not.
    frame_seams() = FrameSeams();
}

void seam_ai_check_cars_outside_handling_range(int)
{
}

void seam_update_sound(float)
{
}

void seam_update_particles(int, float)
{
}

void seam_update_sound_voices()
{
}

void seam_handle_skidmarks()
{
}

void seam_update_damage_clouds()
{
}

void seam_respawn_cars()
{
    respawn_cars();
}

void seam_trigger_paths()
{
}

void seam_handle_racer_voices()
{
}

void seam_update_car_surface_particles(int player)
{
    update_car_surface_particles(player);
}

void seam_force_feedback_frame(float)
{
}

int seam_player_upgrade_pack()
{
    return 0;
}

int seam_ai_watch_object(int entry)
{
    const auto& objects = frame_seams().watch_objects;
    // With watch_objects {7, -1}, entry 0 gives 7, entry 1 its scripted -1 and entry 2 the -1 for
    // a missing entry. Negative entries must stop here, as the cast below would turn them into
    // huge indexes.
    if (entry < 0 || entry >= static_cast<int>(objects.size()))
        return -1;
    return objects[static_cast<std::size_t>(entry)];
}

void seam_toggle_overlay_detail_level()
{
    record("overlay detail level");
}

void seam_ai_debug_handle_keys()
{
}

void seam_wait_for_vertical_blank()
{
}

void seam_draw_moving_sky()
{
}

void seam_fog_off()
{
    fog_off();
}

void seam_draw_bkg()
{
}

void seam_draw_particle_systems(int)
{
}

void seam_ai_debug_draw(int, int)
{
}

void seam_ai_debug_draw_info()
{
}

void seam_draw_skidmarks()
{
}

void seam_draw_clouds()
{
}

void seam_particle_manager_draw()
{
}

void seam_draw_finish_flag()
{
}

void seam_race_overlay_render()
{
    if (g_PendingOverlayText == -1)
        return;
    write_debug_log("overlay text %d\n", g_PendingOverlayText);
    // Cleared only after the log has read it; each text set is thus logged by one render, not
    // every frame.
    g_PendingOverlayText = -1;
}

void seam_draw_debug_lines()
{
}
