#pragma once
// Main objects for the bonus and script tests: the engine started on a small table over
// the generated D3DTEST container (the cube mesh), a manual clock for the race timers, the
// game time set by hand, and the bonus and script stand-ins back to the start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/damage.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/bonus.hpp"
#include "game/bonus_seams.hpp"
#include "game/config_files.hpp"
#include "game/game_state.hpp"
#include "game/race_seams.hpp"
#include "game/race_setup.hpp"
#include "game/race_timers.hpp"
#include "game/script_binding.hpp"
#include "physics/world.hpp"
#include "plat/clock.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/singleton.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace bonustest {

// A fatal text as the message box writes it to stderr, escaped for a death-test regex.
inline std::string Fatal(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (std::strchr("[](){}.*+?^$|\\", c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

class World : public ::testing::Test {
protected:
    static constexpr int kObjects = 16;

    void SetUp() override
    {
        plat::set_clock(&m_clock);
        quor_detail::reset_debug_log_for_tests();
        SetAssertHandler(ThrowAssertion);
        set_config_folder("Ini");
        CQuorSettings::SetIniFolder("Ini");
        // Three opponents; every bonus category on except the money bonuses, and
        // "InvulnerableBonus" not named (so off).
        std::filesystem::create_directories("Ini");
        testsupport::write_text("Ini/GAME.INI", "[Options]\r\nopponents=1\r\nNrOpponents=3\r\n[BONUS]\r\n"
                                                "RepairBonus=1\r\nMoneyBonus=0\r\nTurboBonus=2\r\n");
        testsupport::write_text("Ini/BONUS.INI", "[MoneyBonus]\r\nCount=2\r\n0=pw_1pts_ANIM\r\n1=pw_5pts_anim\r\n"
                                                 "[InvulnerableBonus]\r\nCount=1\r\n0=pw_godm_ANIM\r\n"
                                                 "[RepairBonus]\r\nCount=1\r\n0=pw_reps_ANIM\r\n");
        config_files().Clear();
        config_files().Register("GAME.INI", kGameSettings);
        reset_race_setup_for_tests();
        d3d_init_math(4096);
        const auto res = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_meshes(20);
        d3d_init_objects(200);
        m_cube = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");
        PhysicalWorld::ResetUniqueCollisionIDs();
        reset_main_object_names_for_tests();
        rceng_init_engine(kObjects, 0, 1, 2, 3);
        reset_race_timers_for_tests();
        reset_race_seams_for_tests();
        reset_bonus_seams_for_tests();
        reset_bonus_for_tests();
        reset_script_handles_for_tests();
        g_PendingOverlayText = -1;
        g_timer.m_time = 100.0f;
        g_timer.m_frame_time = 0.05f;
        init_bonus_items();
    }
    void TearDown() override
    {
        CSingletonKiller::FreeInstance();
        exit_script_engine();
        rceng_exit_engine();
        FactoryManager<RealObject>& f = g_PhysicalWorld.GetFactory();
        while (f.Objects().Count() > 0)
            f.RemoveObject(0);
        f.ClearCreators();
        free_damage_objects();
        d3d_exit_objects();
        _d3d_mesh_ptr.destroy();
        xvga_exit_fileio();
        config_files().Clear();
        plat::set_clock(nullptr);
    }

    int Cube(const D3DVECTOR& p = {}) const
    {
        return add_main_object_mesh(p.x, p.y, p.z, 0, 0, 0, m_cube, -1, nullptr, 0, 0);
    }
    // The player's car and the three opponents' cars, as main objects.
    void Racers()
    {
        rceng_set_player_object(Cube({0, 0, 100}));
        for (int i = 0; i < 3; ++i) {
            bonus_seam_values().racer_objects.push_back(Cube({static_cast<float>(10 * i), 0, 200}));
        }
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
    testsupport::ScratchDir m_dir;
    int m_cube = -1;
};

} // namespace bonustest
