#pragma once
// Main objects for the bonus and script tests: the engine's test fixture (a small table over
// the generated D3DTEST container's cube mesh), a manual clock for the race timers, the
// game time set by hand, GAME.INI and BONUS.INI in the scratch folder, and the bonus and
// script stand-ins back to the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/timer.hpp"
#include "engine_fixture.hpp"
#include "game/race/bonus.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_ins.hpp"
#include "game/scripting/script_binding.hpp"
#include "plat/clock.hpp"
#include "shared/settings.hpp"
#include "shared/singleton.hpp"

namespace bonustest {

// A fatal text after its source path, as the message box writes it, for a death-test regex.
inline std::string Fatal(const std::string& text)
{
    return "Fout: .*" + engine_test::Fatal(text).substr(6);
}

class World : public engine_test::Engine {
protected:
    int objects() const override { return 16; }

    void SetUp() override
    {
        plat::set_clock(&m_clock);
        set_config_folder("Ini");
        CQuorSettings::SetIniFolder("Ini");
        // Three opponents; every bonus category on except the money bonuses, and
        // "InvulnerableBonus" not named (so off).
        std::filesystem::create_directories("Ini");
        testsupport::write_text("Ini/GAME.INI", "[Options]\r\nopponents=1\r\nNrOpponents=3\r\n[BONUS]\r\n"
                                                "RepairBonus=1\r\nMoneyBonus=0\r\nTurboBonus=2\r\n");
        testsupport::write_text("Ini/BONUS.INI", "[MoneyBonus]\r\nCount=2\r\n0=pw_1pts_ANIM\r\n1=pw_5pts_anim\r\n"
                                                 "[InvulnerableBonus]\r\nCount=2\r\n0=pw_godm_ANIM\r\n"
                                                 "[RepairBonus]\r\nCount=1\r\n0=pw_reps_ANIM\r\n");
        config_files().Clear();
        config_files().Register("GAME.INI", kGameSettings);
        reset_race_setup_for_tests();
        Engine::SetUp();
        reset_race_timers_for_tests();
        reset_race_seams_for_tests();
        reset_bonus_seams_for_tests();
        reset_bonus_for_tests();
        reset_script_handles_for_tests();
        reset_cameras_for_tests();
        g_PendingOverlayText = -1;
        g_timer.m_time = 100.0f;
        g_timer.m_frame_time = 0.05f;
        init_bonus_items();
    }
    void TearDown() override
    {
        CSingletonKiller::FreeInstance();
        exit_script_engine();
        Engine::TearDown();
        config_files().Clear();
        plat::set_clock(nullptr);
    }

    // The player's car and the three opponents' cars, as main objects.
    void Racers()
    {
        rceng_set_player_object(Cube({0, 0, 100}));
        for (int i = 0; i < 3; ++i)
            bonus_seam_values().racer_objects.push_back(Cube({static_cast<float>(10 * i), 0, 200}));
    }
    // Game time in seconds; race timers move with it.
    void At(float seconds)
    {
        const float step = seconds - g_timer.m_time;
        if (step > 0)
            m_clock.advance_ms(static_cast<std::uint64_t>(step * 1000.0f + 0.5f));
        g_timer.m_time = seconds;
    }
    static c_3dobject& Obj3d(int index) { return d3d_get_object(main_objects[index].m_object3d); }
    static std::vector<std::string>& Calls() { return bonus_seam_calls(); }

    plat::ManualClock m_clock{5000};
};

} // namespace bonustest
