#include "game/app/winmain.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/paths.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "engine/damage.hpp"
#include "engine/rceng.hpp"
#include "engine/texture_cache.hpp"
#include "engine/timer.hpp"
#include "game/app/game_frame.hpp"
#include "game/app/stand_in_car_sound.hpp"
#include "game/app/stand_in_effects.hpp"
#include "game/app/stand_in_force_feedback.hpp"
#include "game/app/stand_in_racers.hpp"
#include "game/app/stand_in_sound.hpp"
#include "game/app/stand_in_trackobjects.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/tweak_menus.hpp"
#include "game/controls/input.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "game/effects/progress_bar.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/bonus.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/language.hpp"
#include "game/race/menuanim.hpp"
#include "game/race/race_console.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "game/race/trick_counter.hpp"
#include "game/scripting/script_binding.hpp"
#include "input/input_manager.hpp"
#include "plat/path.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/object.hpp"
#include "shared/settings.hpp"
#include "shared/singleton.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr int kVkBack = 0x08;
constexpr int kVkControl = 0x11;

int g_ScreenshotCounter = 0;
bool g_LogToggle = false;
bool g_QuitPosted = false;

// True until the main loop starts: the game is loading.
std::atomic<bool> g_QuitAtOnce{true};

// While the game loads, a terminate request ends the program at once: a load step can
// run for long without pumping messages, and a half-loaded race holds nothing to save.
// So does one while a fatal error's box waits for a person: nothing pumps the messages
// then, and the program ends after the box anyway. The exit code is the shell's for a
// program ended by that signal. Otherwise the main loop turns the request into WM_QUIT.
void on_quit_signal(int signal)
{
    if (g_QuitAtOnce.load(std::memory_order_relaxed) || fatal_box_waits()) {
        flush_debug_log_in_signal_handler();
        _exit(128 + signal);
    }
    plat::note_quit_signal();
}

} // namespace

void handle_debug_keys()
{
    if (g_RaceInfo.tweak_mode == 0)
        return;
    if (get_key_state(kVkBack) != 0) {
        const std::string name = FormatString("lvl%2.2d_%2.2d.bmp", g_RaceInfo.etappe, g_ScreenshotCounter);
        save_bmp(name.c_str());
        plat::run_script_stamp_file(name); // an unattended run's shots carry its clock
        ++g_ScreenshotCounter;
    }
    if (get_key_state(kVkControl) != 0 && get_key_state('D') != 0) {
        g_LogToggle = !g_LogToggle;
        set_debug_output(0, g_LogToggle ? 1 : 0);
    }
}

void reset_debug_keys_for_tests()
{
    g_ScreenshotCounter = 0;
    g_LogToggle = false;
}

namespace {

// One pass of the main loop; false when the message pump saw WM_QUIT.
bool main_loop_pass()
{
    write_debug_log("Calling 'handle_game'\n");
    handle_game();
    write_debug_log("Calling 'handle_bonus_timers'\n");
    handle_bonus_timers();
    write_debug_log("Calling 'handle_framecount_timing'\n");
    handle_framecount_timing();
    write_debug_log("Calling 'CObjectManager::Instance().FrameCall()'\n");
    CObjectManager::Instance().FrameCall();
    write_debug_log("Calling 'my_handle_win_msg'\n");
    if (my_handle_win_msg() == 1)
        return false;
    handle_debug_keys();
    write_debug_log("Calling 'g_VocalSystem.Handle ()'\n");
    seam_cop_radio_handle();
    return true;
}

void shut_down()
{
    write_debug_log("Exiting main loop");
    write_debug_log("Calling 'exit main'\n");
    exit_main();
    write_debug_log("Exiting game\n");
    exit_game();
    write_debug_log("CSingletonKiller::FreeInstance()\n");
    CSingletonKiller::FreeInstance();
    seam_exit_sound();
    write_debug_log("Exiting race engine lib\n");
    write_debug_log("Exiting objects\n");
    d3d_exit_objects();
    write_debug_log("Exiting 3d lib\n");
    exit_d3dlib();
    write_debug_log("Exiting 2d skelet\n");
    skelet2d_exit();
    // The script unloads (running "OnUnLoad") before its natives go.
    exit_script_engine();
    write_debug_log("Ready\n");
}

} // namespace

namespace {

// While a tweak menu waits inside a frame: the window's messages, the system's request to
// close, and the debug keys (Backspace writes the screen with the menu on it).
bool tweak_menu_pump()
{
    const bool quit = handle_win_messages() != 0 || plat::quit_signal_noted();
    handle_debug_keys();
    return quit;
}

// The game's heap, set up before the start-up fills it. It keeps what the game frees
// instead of giving large blocks back to the system at once: the start-up decodes one
// picture, sound and mesh after another into buffers of like sizes, and memory given back
// comes again as fresh pages. And its first 30 MB are asked for in huge pages where the
// system offers them on request: each first touch of a fresh page is a fault and a clear
// in the kernel, and the start-up touches thousands of small ones.
void prepare_heap()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // blocks above 32 MB are mapped on their own
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_ARENA_MAX, 1); // the sound card's thread allocates from this heap too
    constexpr std::size_t kHeap = std::size_t{30} << 20, kHuge = std::size_t{2} << 20;
    const auto align = [](std::uintptr_t a) { return (a + kHuge - 1) & ~(kHuge - 1); };
    void* block = std::malloc(kHeap);
    if (!block)
        return;
    // The heap's part before the next 2 MB boundary is held (never touched), so what follows
    // starts on a huge page of its own.
    static void* s_pad = nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    if (!s_pad && align(start) - start > 64) {
        std::free(block);
        s_pad = std::malloc(align(start) - start - 32); // less two chunk headers
        block = std::malloc(kHeap);
        if (!block)
            return;
    }
    // Grown once and freed, the block stays in the heap as its free top.
    const auto begin = align(reinterpret_cast<std::uintptr_t>(block));
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + kHeap) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
}

} // namespace

void install_quit_signals()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        std::signal(signal, on_quit_signal);
}

void quit_signals_post_from_now()
{
    g_QuitAtOnce.store(false, std::memory_order_relaxed);
}

void init_main(void* instance, int show_command)
{
    write_debug_log("Init ScriptEngine\n");
    init_script_engine();
    read_body_settings(kSystemSettings);
    set_debug_output(0, get_helpdesk_debug() != 0 ? 1 : 0);
    init_language();
    clear_player_finished();
    load_gfx_options();
    write_debug_log("Initing 2d skelet\n");
    skelet2d_init_2d_lib(instance, show_command);
    load_input_general();
    CInputManager::Instance()->SetForceFeedback(g_RaceInfo.force_feedback == 1);
    CGameInputManager::Instance()->Init(instance);
    const int focus = get_render_focus();
    if (focus == 1 || focus == 2)
        init_d3dlib(focus, 10, 10, 4096);
    else
        fatal_error("%s(%d) - (init_main) - Illegal renderfocus.\n", __FILE__, __LINE__);
    CObjectManager::CreateInstance();
    CAIBonusSet::CreateInstance();
    write_debug_log("Initing game\n");
    init_game();
    write_debug_log("Initing game timer.\n");
    g_timer.init();
    write_debug_log("Calling 'start_framecount_timing'\n");
    start_framecount_timing();
    write_debug_log("Init CopRadio\n");
    seam_cop_radio_init();
    init_bonus_settings();
    CAIBonusSet::Instance().Reset();
    if (g_RaceInfo.ghost_car)
        init_ghost_car();
    create_trick_counter();
    ParticleManager::Instance().SetEnabled(g_GfxOptions.particles != 0);
    CObjectManager::Instance().Lock();
    CObjectManager::Instance().Init();
    write_debug_log("Calling 'handle_progress_bar'\n");
    CProgressBar::Instance().Handle();
    write_debug_log("Calling 'end_progress_bar'\n");
    CProgressBar::Instance().End();
    CRaceOverlay::Instance().SetState(OS_FADE_OUT);
}

int my_handle_win_msg()
{
    plat::run_script_main_loop_pump();
    bool waited = false;
    for (;;) {
        if (plat::quit_signal_noted() && !g_QuitPosted) {
            g_QuitPosted = true;
            plat::post_quit_message(0);
        }
        plat::Msg msg;
        const bool handled = plat::peek_message(msg, true);
        if (handled) {
            if (msg.message == plat::WM_QUIT)
                return 1;
            plat::translate_message(msg);
            plat::dispatch_message(msg);
        }
        const bool inactive = xvga_app_active == 0;
        if (inactive) {
            plat::wait_message();
            waited = true;
        }
        if (!handled && !inactive)
            break;
    }
    if (waited) {
        for (int focus = 0; focus < 3; ++focus) {
            if (plat::DDSurface* surface = xvga_focus_surface(focus))
                restore_surface(surface);
        }
        d3d_restore_textures();
        d3d_restore_zbuffer();
        texture_cache_reset();
        if (seam_force_feedback_on())
            seam_force_feedback_reacquire();
    }
    return 0;
}

void exit_game()
{
    DeleteParticleSystems();
    seam_stop_player_engine_sound();
    if (seam_force_feedback_on())
        seam_stop_force_feedback();
    take_player_finished();
    write_game_result();
    free_damage_objects();
    write_debug_log("release_anim_config\n");
    release_anim_config();
    free_2d_graphics();
    exit_paths();
    free_car_shadow_object();
    clear_game_actions();
    if (g_RaceInfo.background == 0)
        exit_moving_sky();
    config_files().Clear();
    delete_race_console();
    CGameInputManager::Instance()->Exit();
    CRaceOverlay::Instance().Release();
    seam_free_connected_object_types();
    seam_delete_texture_detail_manager();
    seam_free_racer_positions();
    rceng_exit_engine();
}

int WinMain(void* instance, void*, const char*, int show_command)
{
    prepare_heap();
    SetAssertHandler(ThrowAssertion);
    set_config_folder("Ini");
    set_ini_path("Ini");
    CQuorSettings::SetIniFolder("Ini");
    try {
        config_files().RegisterDefaults();
        set_tweak_menu_pump(&tweak_menu_pump);
        init_main(instance, show_command);
        write_debug_log("'init_main' completed.\n");
        write_debug_log("Calling 'start_game'");
        start_game();
        quit_signals_post_from_now();
        write_debug_log("Entering main loop\n");
        while (g_MainLoopRunning != 0) {
            if (!main_loop_pass())
                break;
        }
        shut_down();
    } catch (const std::exception& e) {
        fatal_error("%s (%d) : %s", __FILE__, __LINE__, e.what());
    } catch (...) {
        fatal_error("%s (%d) : Unhandled exception!", __FILE__, __LINE__);
    }
    return 0;
}
