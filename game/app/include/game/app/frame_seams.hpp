#pragma once
// Stand-ins for what the race frame, its drawing and its keys call of parts not built yet
// (AI, sound, particles, effects, skidmarks, clouds, the race overlay and console, force
// feedback, the ghost car). Each is one function that does
// nothing yet or gives the neutral answer; the owning part replaces its body.
// docs/ARCHITECTURE.md lists them. Tests script a few answers and read what was asked.
#include <string>
#include <vector>

// ---- handle_game ----
void seam_ai_check_cars_outside_handling_range(int player);
// update_sound_listener, and the sound system's update while the sound engine is on.
void seam_update_sound(float frame_time);
// UpdateParticleSystems with the player's object matrix, the particle manager's update.
void seam_update_particles(int player, float frame_time);
void seam_update_sound_voices();
void seam_handle_skidmarks();
void seam_update_damage_clouds();
void seam_respawn_cars();
void seam_trigger_paths();
void seam_handle_racer_voices();
void seam_update_car_surface_particles(int player);
// The force-feedback step of a frame (its clock, the engine, surface and spring effects).
void seam_force_feedback_frame(float frame_time);
// The player's upgrade pack (tweak-mode text); stand-in 0.
int seam_player_upgrade_pack();

// ---- check_game_keys ----
// The main object of CAIManager entry `entry` (0 .. 51) when the camera watch may follow
// it (its object set, active, a racer entry below the number of opponents); -1 otherwise.
int seam_ai_watch_object(int entry);
void seam_toggle_overlay_detail_level();
void seam_ai_debug_handle_keys();

// ---- render_game ----
// IDirectDraw::WaitForVerticalBlank (end of the blank) when [GFX OPTIONS] WaitVBL is on.
void seam_wait_for_vertical_blank();
void seam_draw_moving_sky();
void seam_fog_off();
void seam_draw_bkg();
void seam_draw_particle_systems(int player);
// The AI debug drawing over the drawn chunks (waypoints in tweak mode, chunk objects,
// lines, polygons) and its text after the scene.
void seam_ai_debug_draw(int chunk, int count);
void seam_ai_debug_draw_info();
void seam_draw_skidmarks();
void seam_draw_clouds();
void seam_particle_manager_draw();
void seam_draw_finish_flag();
// CRaceOverlay::Render: shows the pending language text (logs "overlay text %d\n") and
// sets g_PendingOverlayText to -1.
void seam_race_overlay_render();
void seam_draw_debug_lines();

// Tests: scripted answers and the calls that record.
struct FrameSeams {
    std::vector<int> watch_objects; // per AI entry; missing entries give -1
    std::vector<std::string> calls;
};
FrameSeams& frame_seams();
void reset_frame_seams_for_tests();
