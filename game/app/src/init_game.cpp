// The race load: every step of one race's loading in its fixed order, between the steps
// of the loading progress bar. Steps of subsystems not built yet call their stand-ins
// (stand_in_*.hpp).
#include <array>
#include <string>

#include "dx3d/device.hpp"
#include "engine/models.hpp"
#include "engine/rceng.hpp"
#include "game/ai/ai_debug.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/curve_data.hpp"
#include "game/ai/path_objects.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/app/game_frame.hpp"
#include "game/app/stand_in_car_sound.hpp"
#include "game/app/stand_in_display.hpp"
#include "game/app/stand_in_effects.hpp"
#include "game/app/stand_in_sound.hpp"
#include "game/app/stand_in_trackobjects.hpp"
#include "game/app/winmain.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/effects/backdrop.hpp"
#include "game/effects/clouds.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "game/effects/progress_bar.hpp"
#include "game/effects/radar.hpp"
#include "game/effects/shadows.hpp"
#include "game/effects/skidmarks.hpp"
#include "game/effects/texture_detail.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_display.hpp"
#include "game/race/menuanim.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/paths.hpp"
#include "game/race/race_console.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/track_triggers.hpp"
#include "game/trackobjects/anim_check.hpp"
#include "game/trackobjects/anim_types.hpp"
#include "game/trackobjects/etappe_anims.hpp"
#include "game/trackobjects/tob_handlers.hpp"
#include "game/trackobjects/track_objects.hpp"
#include "hud/hud_env.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// The name the track-object loader recorded for a collided object.
std::string collided_object_name(int object)
{
    // The object number is used directly as the entry number, so the string list has to be filled
    // in the same numbering.
    return get_string_list_entry(object);
}

// One step of the loading progress bar.
void progress_step()
{
    write_debug_log("CProgressBar::Instance().Handle()");
    CProgressBar::Instance().Handle();
}

// Wraps the singleton's method in a free function whose address init_game can hand to the progress
// bar as a hook.
void render_race_overlay()
{
    CRaceOverlay::Instance().Render();
}

// A custom texture memory above what the device reports is lowered to it.
void limit_texture_memory()
{
    // The setting is only ever lowered: with 64 reported, a setting of 128 becomes 64 while 32
    // stays 32. init_game calls this after init_3d_library, so the device is set up by the time
    // its figure is read.
    const int real = d3d_device.texture_memory;
    if (g_GfxOptions.custom_texture_memory > real)
        g_GfxOptions.custom_texture_memory = real;
    write_debug_log("Available texture memory: %d   (Real texture memory: %d)\n", g_GfxOptions.custom_texture_memory,
                    real);
}

// The stage's road textures in the engine's order: the record's first, second, fourth
// and third.
std::array<const char*, 4> road_texture_names(const StageRecord& stage)
{
    // For a record holding A, B, C, D the result is A, B, D, C. The pointers borrow the strings
    // inside the stage record, so they stay valid only while that record is neither changed nor
    // moved.
    return {stage.textures[0].c_str(), stage.textures[1].c_str(), stage.textures[3].c_str(), stage.textures[2].c_str()};
}

} // namespace

// Runs from init_main once the settings, the input, the 3D library's device and the object manager
// are set up, and before the game timer starts. It returns nothing; an exception thrown in a step
// travels up to WinMain, which reports it as a fatal error.
void init_game()
{
    seam_texture_detail_manager_instance();
    install_texture_detail_hooks();
    // The bar gets its two functions long before Start() below, so they are in place for its first
    // step.
    install_progress_bar_hooks({&render_race_overlay, &update_game_screen});
    install_ai_debug_link();
    write_debug_log("==== Entry init_game ====\n");
    write_debug_log("set_game_display ( )\n");
    set_game_display();
    write_debug_log("ini_load_all ( )\n");
    load_etappe_info();
    init_race_result_from_setup();
    // The sound card opens while the pictures, meshes and overlays load.
    seam_prepare_sound_fx_engine();
    // An etappe outside the list makes at() throw; a negative one does too, because the cast turns
    // it into a huge index. The reference is used until the ambient light is set near the end, so
    // the steps between must not resize the stage list.
    const StageRecord& stage = g_RaceInfo.stages.at(static_cast<std::size_t>(g_RaceInfo.etappe));
    write_debug_log("init_3d_library ( )\n");
    init_3d_library();
    limit_texture_memory();
    d3d_device.mipmapping = g_GfxOptions.mipmapping ? 1 : 0;
    write_debug_log("set_game_render_states ( )\n");
    set_game_render_states();
    set_race_projection();
    write_debug_log("init_game_info()\n");
    g_PlayerLapCount = 0;
    init_game_info();
    write_debug_log("init_2d_graphics ( )\n");
    init_2d_graphics();
    CTextureDetailManager::Instance().CalculateDetailLevels();
    write_debug_log("init_color_key_bufferscreen()\n");
    seam_init_color_key_bufferscreen();
    write_debug_log("init_3d_anim_config ( )\n");
    write_debug_log("load_anim_config\n");
    load_anim_config();
    load_general_animations();
    CProgressBar::Instance().Start();
    // The HUD gets the address of the global animation system, after the configuration and the
    // general animations have been loaded and before the overlay is initialised.
    HudSetAnimSystem(&g_AnimSys);
    HudSetAlphaBlendingOption(g_GfxOptions.alpha_blending != 0);
    link_race_overlay();
    CRaceOverlay::Instance().Init(OS_GAME_INIT);
    // The wait screen has to be loaded before the first progress step, because the bar's hook
    // draws through this same overlay.
    CRaceOverlay::Instance().LoadWaitScreen();
    progress_step();
    init_race_console();
    write_debug_log("init_moving_sky( )\n");
    init_moving_sky();
    write_debug_log("init_game_actions()\n");
    init_game_actions();
    write_debug_log("InitSndFxEngine()\n");
    // Second half of the sound start: the card began opening near the top of the load, and this
    // call installs the game's sound hooks before it initialises the engine.
    seam_init_sound_fx_engine();
    progress_step();
    // Sets volume and room type for the engine just initialised. The same call comes again after
    // the player car's sound is set up and once more before the music starts.
    seam_apply_sound_settings();
    car_damage_manager().ReadSettings();
    set_car_damage_hooks({&collided_object_name, nullptr});
    write_debug_log("upgrade_manager.Init()\n");
    upgrade_manager.Init();
    // Files registered during the load leave the list again when exit_game clears it.
    config_files().Register("CAR_SND.INI", kCarSoundSettings);
    seam_init_player_car_sound();
    seam_apply_sound_settings();
    config_files().Register("ANMTYPES.INI", kAnimationDefinitions);
    anm_type_load(kAnimationDefinitions);
    write_debug_log("rceng_init_engine ( )\n");
    const std::array<const char*, 4> road = road_texture_names(stage);
    int textures[4] = {};
    // Slot i of the numbers belongs to slot i of the names, so the engine and surface set-up below
    // receive their textures in the same order.
    for (std::size_t i = 0; i < road.size(); ++i)
        textures[i] = get_texture_by_name(road[i], g_HiColourMode ? 1 : 0, 1, seam_texture_detail_level(road[i]));
    write_debug_log("rceng_init_engine ( )\n");
    rceng_init_engine(kRaceMainObjects, textures[0], textures[1], textures[2], textures[3]);
    write_debug_log("rceng_init_surface ( )\n");
    rceng_init_surface(road[0], road[1], road[2], road[3]);
    write_debug_log("CProgressBar::Instance().Handle()\n");
    CProgressBar::Instance().Handle();
    take_wheel_collision_group();
    progress_step();
    write_debug_log("CAIManager::CreateInstance()\n");
    create_ai_manager();
    set_traffic_links({&traffic_light_state, nullptr});
    progress_step();
    // Needs the sound engine initialised above, since the racers' voices are created here.
    seam_create_sound_voices_and_store_racer_positions();
    progress_step();
    write_debug_log("init_track_object_types()\n");
    init_track_object_types();
    progress_step();
    write_debug_log("init_all_triggers()\n");
    init_all_triggers();
    write_debug_log("init_car_shadow_object()\n");
    init_car_shadow_object();
    write_debug_log("init_shadow_handler()\n");
    init_shadow_handler();
    progress_step();
    write_debug_log("LoadVehicleDynamicsData()\n");
    LoadVehicleDynamicsData();
    write_debug_log("rceng_load_etappe ( )\n");
    // The stage's animations are held just for the engine's stage load: they must be there before
    // rceng_load_etappe and are freed straight after it.
    load_etappe_animations(stage.name.c_str());
    rceng_load_etappe(stage.name.c_str());
    free_etappe_animations();
    init_ai_waypoints();
    CAICurveData::Instance().Init();
    progress_step();
    init_ai_car_class_forces();
    find_start_chunk();
    // The setting is an off switch while the engine takes an on flag, so it is inverted:
    // collision_off 0 passes 1, and any other value passes 0.
    rceng_set_option_flag(g_RaceInfo.collision_off == 0 ? 1 : 0);
    // The hooks go in ahead of the emitters, sparks and finish flag, so those steps already find
    // them installed.
    install_particle_burst_hooks();
    install_particle_system_hooks();
    install_finish_flag_hook();
    write_debug_log("init_particle_emitters()\n");
    init_particle_emitters();
    // With the radar option at 0 nothing is set up for it. Otherwise the first argument is true
    // outside palette mode, and the second tells whether the race has opponents.
    if (g_GfxOptions.radar != 0) {
        write_debug_log("init_radar()\n");
        init_radar(!g_PaletteMode, opponents_enabled());
    }
    write_debug_log("init_sparks()\n");
    init_sparks();
    write_debug_log("init_clouds()\n");
    init_clouds();
    progress_step();
    write_debug_log("init_finish_flag()\n");
    init_finish_flag();
    write_debug_log("init_skidmarks()\n");
    init_skidmarks();
    progress_step();
    write_debug_log("init_bkg ()\n");
    init_bkg();
    write_debug_log("init_game_cars ( )\n");
    init_game_cars();
    // The path objects' types are installed before init_3d_paths, so they are known when the paths
    // are set up.
    install_path_object_types();
    write_debug_log("init_3d_paths()\n");
    init_3d_paths();
    write_debug_log("init_etappe_timer()\n");
    init_etappe_timer();
    // Calls the bar directly instead of through progress_step, so this step writes no log line of
    // its own.
    CProgressBar::Instance().Handle();
    write_debug_log("init_game_cameras ( )\n");
    init_game_cameras();
    ai_debug_bind_keys();
    set_fog();
    // The stage's colour parts are converted to float without scaling: a stored 128 is passed as
    // 128.0.
    rceng_set_ambient_light(static_cast<float>(stage.ambient_r), static_cast<float>(stage.ambient_g),
                            static_cast<float>(stage.ambient_b));
    // The race's own overlays come near the end, while the wait screen is still in use; init_main
    // ends the bar and sets the overlay to OS_FADE_OUT after this function returns.
    CRaceOverlay::Instance().LoadRaceOverlays();
    seam_apply_sound_settings();
    seam_start_music();
    progress_step();
}
