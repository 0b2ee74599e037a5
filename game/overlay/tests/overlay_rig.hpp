#pragma once
// The race overlay's test rig: the HUD's rig (2D layer, 3D library with the recording or the
// GL device, the generated HUD container and its animations) with the count-down's
// animations added, a scratch Ini folder copied from the generated product, the language
// texts, a throwing assertion handler, the frame clock set by hand and the overlay's two
// singletons made anew for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/timer.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/overlay/ovl_events.hpp"
#include "game/overlay/ovl_player.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/bonus.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/language.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_ins.hpp"
#include "hud/hud_manager.hpp"
#include "hud_rig.hpp"
#include "plat/clock.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

namespace overlay_test {

namespace fs = std::filesystem;

// The overlay's singletons, deleted when they exist (the killer forgets them).
inline void free_overlay_singletons()
{
    if (CRaceOverlay::Exists())
        delete &CRaceOverlay::Instance();
    if (COvlEvents::Exists())
        delete &COvlEvents::Instance();
}

// The text of the assertion the call raises ("" when none): its expression and message.
inline std::string assertion_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CQuorException& e) {
        const std::string text = e.what();
        return text.substr(text.find('\n') + 1);
    }
    return std::string();
}

struct RaceAnim {
    const char* anim;
    const char* mesh;
    const char* texture;
};
inline constexpr RaceAnim kRaceAnims[] = {
    {"HUD_METER", "HUDMETER.D3D", "HUDSHEET.PCX"},           {"HUD_METER_BACK", "HUDMBACK.D3D", "HUDSHEET.PCX"},
    {"HUD_NEEDLE", "HUDNEEDL.D3D", "HUDSHEET.PCX"},          {"HUD_DIAL", "HUDDIAL.D3D", "HUDDIAL.TGA"},
    {"HUD_ARROW_TURN", "HUDARRT.D3D", "HUDSHEET.PCX"},       {"HUD_ARROW_LEFT", "HUDARRL.D3D", "HUDSHEET.PCX"},
    {"HUD_ARROW_RIGHT", "HUDARRR.D3D", "HUDSHEET.PCX"},      {"HUD_ARROW_BOTH", "HUDARRB.D3D", "HUDSHEET.PCX"},
    {"HUD_ARROW_ZIGZAG", "HUDARRZ.D3D", "HUDSHEET.PCX"},     {"HUD_TIMELINE", "HUDTLPAN.D3D", "HUDTLINE.TGA"},
    {"HUD_CHECKPOINT", "HUDTLCP.D3D", "HUDTLINE.TGA"},       {"HUD_FINISH", "HUDTLFIN.D3D", "HUDTLINE.TGA"},
    {"HUD_TL_POINTER_L", "HUDTLPTL.D3D", "HUDTLINE.TGA"},    {"HUD_TL_POINTER_R", "HUDTLPTR.D3D", "HUDTLINE.TGA"},
    {"HUD_PORTRAIT_BORDER", "HUDTLBRD.D3D", "HUDTLINE.TGA"}, {"HUD_BACKING", "HUDBACK.D3D", "HUDSHEET.PCX"},
};
// The timeline's flags: one frame a country, cop kind or ghost group.
inline constexpr int kFlagFrames = 9;

// The player's car as the HUD reads it, set by the tests.
struct FakePlayer {
    int forward = 1;
    bool has_vehicle = true;
    float rpm = 0.0f;
    int damage = 0;
};
inline FakePlayer g_FakePlayer;
inline void install_fake_player()
{
    g_FakePlayer = FakePlayer();
    OverlayPlayerSource source;
    source.forward_side = [] { return g_FakePlayer.forward; };
    source.engine_rpm = [](float& rpm) {
        rpm = g_FakePlayer.rpm;
        return g_FakePlayer.has_vehicle;
    };
    source.damage_points = [] { return g_FakePlayer.damage; };
    set_overlay_player_source(source);
}

class OverlayRig : public ::testing::Test {
protected:
    explicit OverlayRig(bool gl = false, int width = 640, int height = 480) : m_Rig(gl, width, height)
    {
        for (const auto& [anim, mesh] : {std::pair{"HUD_DIGIT2", "HUDDIG2.D3D"}, std::pair{"HUD_DIGIT3", "HUDDIG3.D3D"},
                                         std::pair{"HUD_GO", "HUDGO.D3D"}})
            m_Rig.anims.add_frame(m_Rig.anims.add_anim(anim, 1), mesh, "FONT.PCX", -1);
        // The dashboard's and the arrows' animations, as ANIMGEN.INI names them.
        for (const auto& [anim, mesh, texture] : kRaceAnims)
            m_Rig.anims.add_frame(m_Rig.anims.add_anim(anim, 1), mesh, texture, -1);
        const int flags = m_Rig.anims.add_anim("HUD_FLAG", kFlagFrames);
        for (int f = 0; f < kFlagFrames; ++f)
            m_Rig.anims.add_frame(flags, ("HUDFLAG" + std::to_string(f) + ".D3D").c_str(), "HUDTLINE.TGA", -1);
        fs::copy(testsupport::product_dir() / "Game" / "Ini", "Ini", fs::copy_options::recursive);
        SetAssertHandler(ThrowAssertion);
        set_config_folder("Ini");
        config_files().Clear();
        config_files().RegisterDefaults();
        init_language();
        reset_race_setup_for_tests();
        g_RaceInfo = RaceInfo();
        g_GfxOptions = GfxOptions();
        g_GfxOptions.overlay_detail = 1;
        g_HiColourMode = true; // a textured display: the HUD's colours count
        g_timer = c_timer();
        g_StartSequenceStep = 0;
        set_debug_overlay(false);
        free_overlay_singletons();
        reset_race_seams_for_tests();
        reset_bonus_seams_for_tests();
        set_stand_in_recording(true);
        install_fake_player();
        reset_player_info_for_tests();
        reset_race_timers_for_tests();
        g_PendingOverlayText = -1;
        g_PlayerLapCount = 0;
        g_PlayerFinished = 0;
        g_RaceResult = RaceResult();
        set_fast_forward_pending(false);
        // The race's timers the statistics and the dashboard read, on the test clock: the lap
        // (counting up), fast forward (not running) and the chase time (counting down).
        plat::set_clock(&m_Clock);
        clock_init_timer(0, 100 * 60 * 1000, 0);
        clock_init_timer(17, 0, 1);
        clock_init_timer(18, 10 * 60 * 1000, 1);
    }
    ~OverlayRig() override
    {
        free_overlay_singletons();
        set_overlay_player_source(OverlayPlayerSource());
        reset_race_timers_for_tests();
        plat::set_clock(nullptr);
        set_stand_in_recording(false);
        set_debug_overlay(false);
        config_files().Clear();
        g_HiColourMode = false;
    }

    static void set_debug_overlay(bool on)
    {
        GetDebugOverlay().Set(on ? "1" : "0");
        quor_detail::reset_debug_log_for_tests();
        std::error_code ec;
        fs::remove("debug.txt", ec);
    }
    static std::string debug_text()
    {
        return fs::exists("debug.txt") ? testsupport::read_text("debug.txt") : std::string();
    }
    // The overlay as the race's start-up leaves it: fonts, wait screen, race overlays.
    static CRaceOverlay& loaded_overlay()
    {
        CRaceOverlay& overlay = CRaceOverlay::Instance();
        overlay.Init(OS_GAME_INIT);
        overlay.LoadWaitScreen();
        overlay.LoadRaceOverlays();
        return overlay;
    }
    // The overlay as a race of three laps shows it while the player races: its race overlays
    // loaded, playing, the player in `position` with the race time at `race_ms`.
    CRaceOverlay& racing_overlay(int position, int race_ms)
    {
        CRaceOverlay& overlay = CRaceOverlay::Instance();
        g_RaceInfo.nr_laps = 3;
        overlay.Init(OS_GAME_INIT);
        overlay.LoadRaceOverlays();
        overlay.SetState(OS_GAME_PLAYING);
        player_info.race_position = position;
        clock_start_timer(0);
        m_Clock.advance_ms(race_ms);
        return overlay;
    }
    // The overlay's render in a scene, as the race frame calls it.
    static void render()
    {
        ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
        CRaceOverlay::Instance().Render();
        d3d_device.end_scene();
    }
    // One frame of the given length on the frame clock.
    static void tick(float seconds)
    {
        g_timer.m_frame_time = seconds;
        g_timer.m_time += seconds;
    }

    hud_test::Rig m_Rig;
    plat::ManualClock m_Clock;
};

} // namespace overlay_test
