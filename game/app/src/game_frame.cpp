// The race frame, its keys, its 3D frame and the screen update.
#include "game/app/game_frame.hpp"
#include "game/ai/ai_debug.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/effects/backdrop.hpp"
#include "game/effects/clouds.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "game/effects/shadows.hpp"
#include "game/effects/skidmarks.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/track_triggers.hpp"

#include <algorithm>
#include <exception>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "engine/obj_main.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/app/stand_in_display.hpp"
#include "game/app/stand_in_effects.hpp"
#include "game/app/stand_in_force_feedback.hpp"
#include "game/app/stand_in_sound.hpp"
#include "game/cars/player.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/upgrades.hpp"
#include "game/controls/input.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_console.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "game/race/stand_in_damage.hpp"
#include "input/input_manager.hpp"
#include "physics/world.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

int g_Wireframe = 0;
bool g_FrameRateDisplay = false;
int g_CameraWatch = 0;

namespace {

constexpr int kDrawLead = 2;
constexpr int kInvulnerableText = 15;
constexpr int kPlacedOnRoadText = 29;
constexpr int kAirTimeText = 30;
constexpr float kFovStepUp = 1.1f;
constexpr float kFovStepDown = 0.9090909f;
constexpr float kSmallestFov = 0.01f;
constexpr float kFpsMultStep = 0.01f;
constexpr float kFpsMultMax = 10.0f;
constexpr float kFpsMultMin = -1.0f;

bool key(int vk)
{
    return get_key_state(vk) != 0;
}

// A command of the keyboard device by name, with its value of the poll before; 0 while
// no keyboard is attached.
float keyboard_command(const char* command, float* previous = nullptr)
{
    CInputManager* input = CInputManager::Instance();
    if (!input->HasDevice("keyboard0")) {
        if (previous != nullptr)
            *previous = 0.0f;
        return 0.0f;
    }
    return input->GetCommandValue(command, "keyboard0", previous);
}

// Pressed this poll and not the one before: one toggle per press.
bool keyboard_command_pressed(const char* command)
{
    float previous = 0.0f;
    const float value = keyboard_command(command, &previous);
    return value > previous;
}

bool tweak_mode()
{
    return g_RaceInfo.tweak_mode != 0;
}

// The chunk the player's car is on; a car not (yet) on the road counts as the start chunk.
int player_chunk(int player)
{
    if (player >= 0 && player < main_objects.size() && main_objects.get_used(player) &&
        main_objects[player].m_chunk >= 0)
        return main_objects[player].m_chunk;
    return g_road.chunk_count() > 0 ? rceng_wrap_chunk(g_RaceInfo.start_chunk) : 0;
}

void change_fov(float factor)
{
    // The factor never goes below 0.01 (a near plane of 50): smaller ones, and zero or
    // negative ones, give no usable projection.
    g_FovFactor *= factor;
    if (g_FovFactor < kSmallestFov)
        g_FovFactor = kSmallestFov;
    set_fov_projection(g_FovFactor);
}

// Ctrl+W+F: waits (pumping the window's messages) until all three are released.
void toggle_wireframe()
{
    while (key(plat::VK_CONTROL) || key('W') || key('F'))
        seam_pump_window_messages();
    g_Wireframe = g_Wireframe == 0 ? 1 : 0;
    d3d_device.set_fill_mode(g_Wireframe != 0 ? plat::D3DFILL_WIREFRAME : plat::D3DFILL_SOLID);
}

void begin_scene()
{
    const plat::HRESULT r = d3d_device.begin_scene();
    if (r != plat::D3D_OK)
        fatal_error(" %s(%d) : D3DError Begin Scene : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void end_scene()
{
    const plat::HRESULT r = d3d_device.end_scene();
    if (r != plat::D3D_OK)
        fatal_error(" %s(%d) : D3DError End Scene : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// Palette mode: the accumulator texture (texture 0) on the race material, current on the
// device.
void use_accumulator_texture()
{
    d3d_device.set_texture(0);
}

void draw_frame_rate()
{
    const int focus = get_render_focus();
    const float smoothed = g_timer.m_frame_time;
    const float step = g_timer.get_frame_time();
    print_text(focus, 10, 80, "frameRate: %f Real: %f", smoothed > 0.0f ? 1.0f / smoothed : 0.0f,
               step > 0.0f ? 1.0f / step : 0.0f);
    print_text(focus, 10, 100, "vchunks: %d  FPSMULT:%f", g_RaceInfo.visible_chunks, FPSMULT);
    print_text(focus, 10, 120, "road tris/verts: [%d]/[%d]", g_road.m_drawn_triangles, g_road.m_drawn_indices);
    print_text(focus, 10, 140, "object tris/verts: [%d]/[%d]", get_drawn_triangle_count(), get_drawn_vertex_count());
}

void draw_tweak_text(int player)
{
    if (keyboard_command("CM_KEYB_C") > 0.0f)
        print_text(get_render_focus(), 0, 100, "Player Chunk=%d", player_chunk(player));
    else if (keyboard_command("CM_KEYB_B") > 0.0f)
        print_text(get_render_focus(), 0, 100, "Upgrade Pack = %d", get_car_upgrade_level(player_info.car_type));
}

} // namespace

void camera_watch_next()
{
    ++g_CameraWatch;
    if (g_CameraWatch > kCameraWatchEntries)
        g_CameraWatch = 0;
    for (; g_CameraWatch < kCameraWatchEntries; ++g_CameraWatch) {
        const int object = ai_watch_object(g_CameraWatch);
        if (object != -1) {
            set_player_camera_object(object);
            return;
        }
    }
    set_player_camera_object(player_info.object);
}

void check_game_keys()
{
    if (tweak_mode()) {
        const bool comma = keyboard_command("CM_KEYB_COMMA") > 0.0f;
        if (comma)
            FPSMULT = std::min(FPSMULT + kFpsMultStep, kFpsMultMax);
        if (!comma && keyboard_command("CM_KEYB_PERIOD") > 0.0f)
            FPSMULT = std::max(FPSMULT - kFpsMultStep, kFpsMultMin);
        if (keyboard_command_pressed("CM_KEYB_M"))
            camera_watch_next();
        if (key(plat::VK_ADD))
            change_fov(kFovStepUp);
        if (key(plat::VK_SUBTRACT))
            change_fov(kFovStepDown);
    }
    if (key(plat::VK_CONTROL) && key(plat::VK_SPACE) && key('I')) {
        g_PendingOverlayText = kInvulnerableText;
        g_RaceOptions.invulnerable = 1;
    }
    if (key(plat::VK_CONTROL) && key('W') && key('F'))
        toggle_wireframe();
    if (key(plat::VK_CONTROL) && key(plat::VK_SPACE) && key('B')) {
        if (reposition_on_road(player_info.object, rceng_wrap_chunk(g_RaceInfo.start_chunk + 1), 1))
            g_PendingOverlayText = kPlacedOnRoadText;
    }
    // Once the player's race is over its car is held where it stopped: the key that ends
    // the finish's wait (Return, also the reset's) put it back into a lane among the cars
    // there as the race ended.
    const bool over = g_GameState == GS_PLAYER_FINISHED || g_GameState == GS_GAME_OVER || g_GameState == GS_REFUSED;
    if (!over && CGameInputManager::Instance()->IsActionActive("Reset")) {
        if (reposition_on_road(player_info.object, player_chunk(player_info.object), 1))
            g_PendingOverlayText = kPlacedOnRoadText;
    }
    if (keyboard_command_pressed("CM_KEYB_D"))
        CRaceOverlay::Instance().ToggleDetailLevel();
    if (tweak_mode())
        ai_debug_handle_keys();
    check_pause_keys();
}

void render_game()
{
    const int player = player_info.object;
    if (g_RaceInfo.wait_vbl != 0)
        seam_wait_for_vertical_blank();
    if (g_Wireframe != 0)
        clear_screen(1, 0);
    if (g_PaletteMode)
        draw_moving_sky();
    // While the palette modes' sky strip is on, only the z-buffer is cleared (clearing the
    // target would erase the strip just drawn). Without it (GAME.INI's BACKGROUND, or no
    // sky picture) nothing else covers the rows above the horizon, so the target is cleared
    // as in the textured modes, where it is cleared also when the backdrop covers every
    // pixel: a clear of the whole target tells the 3D device that nothing of the frame shown
    // before stays, so the device keeps that frame for the screen without copying it (a copy
    // that waits for the renderer to finish the frame).
    const bool sky_strip = g_PaletteMode && moving_sky().on;
    d3d_clear_viewport(sky_strip ? 0u : static_cast<std::uint32_t>(plat::D3DCLEAR_TARGET));
    if (g_PaletteMode)
        use_accumulator_texture();
    begin_scene();
    fog_off();
    d3d_device.set_zbuffer_enable(0);
    draw_bkg();
    d3d_device.set_zbuffer_enable(1);
    set_fog();
    const int start = get_draw_start_chunk(kDrawLead);
    const int count = g_RaceInfo.visible_chunks;
    g_road.draw(start, count);
    if (g_PaletteMode)
        use_accumulator_texture();
    draw_main_objects(start, count);
    DrawParticleSystems(particle_player_matrix(player));
    ai_debug_draw(start, count);
    draw_skidmarks();
    draw_clouds();
    fog_off();
    ParticleManager::Instance().Draw();
    draw_finish_flag();
    CRaceOverlay::Instance().Render();
    set_fog();
    end_scene();
    ParticleManager::Instance().DrawDebugText();
    ai_debug_draw_info();
    if (tweak_mode()) {
        if (key('Y'))
            g_PhysicalWorld.Report();
        if (keyboard_command_pressed("CM_KEYB_F12"))
            g_FrameRateDisplay = !g_FrameRateDisplay;
        if (g_FrameRateDisplay)
            draw_frame_rate();
    }
    seam_draw_debug_lines();
}

void update_game_screen()
{
    switch (get_render_focus()) {
    case 1:
        flip_screen();
        break;
    case 2:
        clip_blit(2, 1, 0, 0, xvga_screen_width, xvga_screen_height, 0, 0, xvga_screen_width, xvga_screen_height, 0);
        flip_screen();
        break;
    default:
        fatal_error("%s(%d) - (winmain) - Illegal renderfocus.\n", __FILE__, __LINE__);
    }
}

void handle_game()
{
    write_debug_log("handle_game()\n");
    write_debug_log("calling -> gt_update_timer()\n");
    g_timer.UpdateTimes();
    const float frame_time = g_timer.get_frame_time();
    CGameInputManager::Instance()->Update();
    const int player = player_info.object;
    write_debug_log("calling -> rceng_handle_objects()\n");
    rceng_handle_objects(player_chunk(player), 2 * g_RaceInfo.visible_chunks);
    write_debug_log("calling -> ai_check_cars_outside_handling_range()\n");
    ai_check_cars_outside_handling_range(player);
    write_debug_log("calling -> handle_game_cameras()\n");
    handle_game_cameras();
    seam_update_sound(frame_time);
    UpdateParticleSystems(frame_time, particle_player_matrix(player));
    ParticleManager::Instance().Update(frame_time);
    seam_update_sound_voices();
    update_camera_fov();
    handle_player_car_effects();
    handle_skidmarks(player, player_info.controls.m_SkidLevel);
    write_debug_log("calling -> check_game_keys()\n");
    check_game_keys();
    car_damage_manager().UpdateDamageClouds();
    check_player_wreck(car_damage_manager().GetDamagePoints(player));
    if (player_info.controls.GetAirTime() > kAirTimeMessageSeconds)
        g_PendingOverlayText = kAirTimeText;
    write_debug_log("calling -> render_game()\n");
    render_game();
    if (g_RaceInfo.ghost_car)
        ghost_car_update();
    try {
        update_physics_objects();
    } catch (const std::exception& e) {
        write_debug_log("physics step dropped for this frame: %s\n", e.what());
    } catch (...) {
        write_debug_log("physics step dropped for this frame\n");
    }
    respawn_cars();
    trigger_paths();
    handle_active_paths();
    write_debug_log("calling -> handle_game_actions()\n");
    handle_game_actions();
    seam_handle_racer_voices();
    update_car_surface_particles(player);
    if (seam_force_feedback_on())
        seam_force_feedback_frame(frame_time);
    check_chase_timer();
    write_debug_log("calling -> check_player_damage()\n");
    if (g_GfxOptions.disable_overlay == 0)
        write_debug_log("calling -> draw_2d_display()\n");
    if (tweak_mode())
        draw_tweak_text(player);
    race_console_frame();
    write_debug_log("calling -> update_game_screen()\n");
    update_game_screen();
    // The smoothed frame time before the step's 0.1 s ceiling: slow frames show as slow.
    adapt_view_distance(g_timer.m_frame_time);
    if (g_PauseRequest != 0) {
        update_game_screen();
        update_game_screen();
        write_debug_log("calling -> handle_pause_request()\n");
        handle_pause_request();
        g_PauseRequest = 0;
    }
    write_debug_log("end of handle_game()\n");
}

void reset_game_frame_for_tests()
{
    g_Wireframe = 0;
    g_FrameRateDisplay = false;
    g_CameraWatch = 0;
}
