#pragma once
// Steps of start-up, the main loop and shut-down that belong to parts of the game not
// built yet. Each is one small function that does nothing yet (or gives the neutral
// value); the part that owns the step replaces its body with the real call.
// docs/ARCHITECTURE.md lists them under "What ruzi still stands in for". The race's
// timed actions have theirs in race_seams.hpp.
#include <string>

#include "game/race_seams.hpp"

struct GameBody;
class VehicleObject;

// init_main
void seam_create_ai_bonus_set();
void seam_cop_radio_init();
void seam_ai_bonus_set_reset();
void seam_init_ghost_car();
void seam_create_trick_counter();
void seam_particle_manager_enable(bool on);
void seam_progress_bar_handle();
void seam_progress_bar_end();

// init_game (everything of one race except the race set-up loaders)
void seam_texture_detail_manager_instance();
void seam_init_game_after_setup();

// start_game and the game states
void seam_apply_damage_meshes();
void seam_set_weather();
void seam_create_force_feedback_effects();

// The main loop
void seam_handle_game();
void seam_cop_radio_handle();

// The window pump's restore after an inactive window
void seam_texture_cache_reset();
void seam_force_feedback_reacquire();

// Shut-down and exit_game
void seam_exit_sound();
void seam_delete_particle_systems();
void seam_stop_player_engine_sound();
void seam_stop_force_feedback();
void seam_release_anim_config();
void seam_free_2d_graphics();
void seam_exit_paths();
void seam_free_car_shadow_object();
void seam_exit_moving_sky();
void seam_delete_race_console();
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
// The car of the stored ghost; stand-in: -1 (no ghost stored).
int seam_get_ghost_car_type();
// The player's car; stand-in: the race set-up's player car.
int seam_player_car_type();
// Wheels of a physics car touching the ground (0..4); stand-in: 4.
int seam_wheels_on_ground(const VehicleObject* vehicle);
