// Stand-ins for the steps of parts not built yet; see seams.hpp.
#include "game/app/seams.hpp"

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/player.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/controls/input.hpp"
#include "game/race/anim_main.hpp"
#include "game/race/bonus.hpp"
#include "game/race/bonus_seams.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_state.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_player.hpp"
#include "game/race/track_triggers.hpp"
#include "plat/clock.hpp"
#include "plat/msgbox.hpp"
#include "plat/process.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

// Gives the program's seam functions their bodies, so callers can keep the full order of loading,
// frame and exit steps. Many bodies are empty, some pass the call straight to the game's own
// function, and a few return a fixed answer. The ghost car, the racer's car and the scripted drive
// do a little work of their own on the global object table, the race setup and the timer. Nothing
// is stored here between calls, so any order the steps need is the one their callers keep.
void seam_create_ai_bonus_set()
{
}

void seam_cop_radio_init()
{
}

void seam_ai_bonus_set_reset()
{
}

void seam_particle_manager_enable(bool)
{
}

void seam_progress_bar_handle()
{
}

void seam_progress_bar_end()
{
}

void seam_add_accumulator_texture(const char*)
{
}

void seam_texture_detail_manager_instance()
{
}

void seam_init_game_info()
{
}

void seam_init_color_key_bufferscreen()
{
}

void seam_load_anim_config()
{
    // The configuration is loaded before the general animations, the same order init_game uses.
    load_anim_config();
    load_general_animations();
}

void seam_progress_bar_start()
{
}

void seam_race_overlay_init_and_wait_screen()
{
}

void seam_init_moving_sky()
{
}

void seam_init_sound_fx_engine()
{
}

void seam_apply_sound_settings()
{
}

void seam_car_damage_read_settings()
{
}

void seam_upgrade_manager_init()
{
}

void seam_init_player_car_sound()
{
}

void seam_load_animation_types()
{
}

void seam_take_shared_collision_group()
{
}

void seam_create_ai_manager()
{
}

void seam_create_sound_voices_and_store_racer_positions()
{
}

void seam_init_track_object_types()
{
    // The track-object kinds' set-up prepares the bonus items' tables and race timer 17,
    // which the fast-forward boost extends without initialising it.
    init_bonus_items();
}

void seam_init_all_triggers()
{
    init_all_triggers();
}

void seam_init_car_shadow_object()
{
    init_car_shadow_object();
}

void seam_init_shadow_handler()
{
}

void seam_load_vehicle_dynamics_data()
{
    LoadVehicleDynamicsData();
}

void seam_load_etappe_animations(const char*)
{
}

void seam_free_etappe_animations()
{
}

int seam_texture_detail_level(const char*)
{
    // The name is ignored and each texture gets the same answer. init_game passes it on as the
    // last argument of get_texture_by_name.
    return -1;
}

void seam_init_ai_waypoints()
{
}

void seam_init_ai_car_class_forces()
{
}

void seam_find_start_chunk()
{
    find_start_chunk();
}

void seam_init_particle_emitters()
{
}

void seam_init_radar()
{
}

void seam_init_sparks()
{
}

void seam_init_clouds()
{
}

void seam_init_finish_flag()
{
}

void seam_init_skidmarks()
{
}

void seam_init_bkg()
{
}

void seam_init_game_cars()
{
    init_game_cars();
}

void seam_ai_debug_bind_keys()
{
}

void seam_set_fog()
{
    set_fog();
}

void seam_race_overlay_load_race_overlays()
{
}

void seam_start_music()
{
}

void seam_set_weather()
{
    set_weather();
}

void seam_create_force_feedback_effects()
{
}

void seam_drive_player(int index)
{
    if (plat::run_script_drive() && g_DrivingEnabled != 0)
        move_stand_in_player(index, g_timer.get_frame_time());
}

void seam_cop_radio_handle()
{
}

void seam_force_feedback_reacquire()
{
}

void seam_exit_sound()
{
}

void seam_delete_particle_systems()
{
}

void seam_stop_player_engine_sound()
{
}

void seam_stop_force_feedback()
{
}

void seam_release_anim_config()
{
    release_anim_config();
}

void seam_exit_paths()
{
}

void seam_exit_moving_sky()
{
}

void seam_race_overlay_release()
{
}

void seam_free_connected_object_types()
{
}

void seam_delete_texture_detail_manager()
{
}

void seam_free_racer_positions()
{
}

void seam_set_pedestrians_enabled(bool)
{
}

void seam_ai_debug_display_off()
{
}

void seam_compute_unfinished_race_times()
{
}

bool seam_force_feedback_on()
{
    // A caller that tests this first, as exit_game does, then skips the stop and reacquire calls,
    // which are empty here too.
    return false;
}

std::string seam_alternative_data_drive()
{
    return std::string(); // no alternative data root: the current drive
}

int seam_get_racer_car(int racer)
{
    // With three racers, 2 returns that racer's car type, while 3 and -1 both return -1. The size
    // is cast to int so that a negative number is compared as signed.
    if (racer < 0 || racer >= static_cast<int>(g_RacerSetup.size()))
        return -1;
    return g_RacerSetup[static_cast<std::size_t>(racer)].car_type;
}

// Builds the ghost from the player's current model, placed at p with the other placement values at
// zero. Returns what the add call gives, or -1 when there is no player model to copy; the first
// parameter is not used.
int seam_add_ghost_car(int, const D3DVECTOR& p)
{
    const int player = g_player_object;
    // The tests run from left to right, so the index is known to be in range before the table is
    // asked about it, and the entry is known to be used before its model number is read.
    if (player < 0 || player >= main_objects.size() || !main_objects.get_used(player) ||
        main_objects[player].m_object3d < 0)
        return -1;
    const c_3dobject& model = d3d_get_object(main_objects[player].m_object3d);
    // A model of kind 1 is described by a mesh and a texture, any other kind by an animation and a
    // frame, so each needs its own add call.
    if (model.kind == 1)
        return add_main_object_mesh(p.x, p.y, p.z, 0, 0, 0, model.mesh, model.texture, nullptr, 0, 0);
    return add_main_object(p.x, p.y, p.z, 0, 0, 0, model.animation, model.frame, nullptr, 0, 0);
}

void seam_update_ghost_car_parts(int)
{
}

int seam_wheels_on_ground(const VehicleObject*)
{
    // The vehicle is not looked at, so each one counts as standing on four wheels, and a null
    // pointer gives the same answer.
    return 4;
}

void seam_dump_accumulator_picture()
{
}
