#pragma once
// Steps of start-up, the main loop and shut-down that belong to parts of the game not
// built yet. Each is one small function that does nothing yet (or gives the neutral
// value); the part that owns the step replaces its body with the real call.
// docs/ARCHITECTURE.md lists them under "What ruzi still stands in for". The race's
// timed actions have theirs in race_seams.hpp.
#include <string>

#include "game/race/race_seams.hpp"
#include "plat/d3dtypes.hpp"

struct GameBody;
class VehicleObject;

// init_main
void seam_create_ai_bonus_set();
void seam_cop_radio_init();
void seam_ai_bonus_set_reset();
void seam_particle_manager_enable(bool on);
void seam_progress_bar_handle();
void seam_progress_bar_end();

// init_game, one per step of a part not built yet (in the load's order)
// Palette mode: the picture loaded as the accumulator texture 0 (d3d_add_accumulator_texture),
// which waits for the 8-bit device.
void seam_add_accumulator_texture(const char* name);
void seam_texture_detail_manager_instance();
void seam_init_game_info();
void seam_init_color_key_bufferscreen();
void seam_load_anim_config();
void seam_progress_bar_start();
void seam_race_overlay_init_and_wait_screen();
void seam_init_moving_sky();
void seam_init_sound_fx_engine();
void seam_apply_sound_settings();
void seam_car_damage_read_settings();
void seam_upgrade_manager_init();
void seam_init_player_car_sound();
void seam_load_animation_types();
void seam_take_shared_collision_group();
void seam_create_ai_manager();
void seam_create_sound_voices_and_store_racer_positions();
void seam_init_track_object_types();
void seam_init_all_triggers();
void seam_init_car_shadow_object();
void seam_init_shadow_handler();
void seam_load_vehicle_dynamics_data();
// load_etappe_animations with the stage's base name, before the stage loads, and
// free_etappe_animations after it.
void seam_load_etappe_animations(const char* stage);
void seam_free_etappe_animations();
// CTextureDetailManager::GetDetailLevel for a texture name; stand-in -1 (the picture's size).
int seam_texture_detail_level(const char* name);
void seam_init_ai_waypoints();
void seam_init_ai_car_class_forces();
void seam_find_start_chunk();
void seam_init_particle_emitters();
void seam_init_radar();
void seam_init_sparks();
void seam_init_clouds();
void seam_init_finish_flag();
void seam_init_skidmarks();
void seam_init_bkg();
void seam_init_game_cars();
void seam_ai_debug_bind_keys();
void seam_set_fog();
void seam_race_overlay_load_race_overlays();
void seam_start_music();

// start_game and the game states
void seam_set_weather();
void seam_create_force_feedback_effects();

// The main loop
// The player's drive in an unattended run: with the run script's drive line, while driving
// is enabled, the stand-in player moves along the road by the frame time.
void seam_drive_player(int index);
void seam_cop_radio_handle();

// The window pump's restore after an inactive window
void seam_force_feedback_reacquire();

// Shut-down and exit_game
void seam_exit_sound();
void seam_delete_particle_systems();
void seam_stop_player_engine_sound();
void seam_stop_force_feedback();
void seam_release_anim_config();
void seam_exit_paths();
void seam_exit_moving_sky();
void seam_race_overlay_release();
void seam_free_connected_object_types();
void seam_delete_texture_detail_manager();
void seam_free_racer_positions();

// Race options and results
void seam_set_pedestrians_enabled(bool on);
void seam_ai_debug_display_off();
void seam_compute_unfinished_race_times();
bool seam_force_feedback_on();

// The drive of the alternative data root
std::string seam_alternative_data_drive();

// The palette-mode half of debug_dump_textures: PICTURE.PCX of the accumulator texture
// (its 8-bit surface, RLE rows and the 2D layer's palette), which needs the 8-bit device.
void seam_dump_accumulator_picture();

// What the vehicle data and the car controls ask of parts built later
// The car of racer r (0 .. get_nr_opponents()-1); stand-in: the race set-up's racer list.
int seam_get_racer_car(int racer);
// The ghost car's main object at a position: its car type's model with its car parts,
// sub-objects, wheels and damage entry; stand-in: a main object with the player object's
// model, or -1 without one. The parts follow the ghost's matrix each frame.
int seam_add_ghost_car(int car_type, const D3DVECTOR& position);
void seam_update_ghost_car_parts(int object);
// Wheels of a physics car touching the ground (0..4); stand-in: 4.
int seam_wheels_on_ground(const VehicleObject* vehicle);
