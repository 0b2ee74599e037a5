#pragma once
// The engine started over the generated stage E00 (128 chunks; triggers 13 and 14 on chunk
// 0, 15 on 64, 17 on 20 and 90, 48 on 40, 72 on 100), with the frame clock, the race seams,
// the game state and the run script back to their start.
#include "engine/timer.hpp"
#include "engine_fixture.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/game_state.hpp"
#include "game/race/stand_ins.hpp"
#include "plat/run_script.hpp"

namespace gametest {

class Stage : public engine_test::Engine {
protected:
    void SetUp() override
    {
        Engine::SetUp();
        rceng_load_etappe((testsupport::product_dir() / "Game" / "E00").string().c_str());
        ASSERT_EQ(g_road.chunk_count(), 128);
        reset_camera_seams_for_tests();
        reset_race_seams_for_tests();
        g_timer.m_frame_time = 0.02f;
        g_GameState = GS_START;
        g_DrivingEnabled = 0;
    }
    void TearDown() override
    {
        plat::remove_run_script();
        g_timer.m_frame_time = 0.0f;
        g_player_object = -1;
        g_DrivingEnabled = 0;
        g_GameState = GS_START;
        reset_camera_seams_for_tests();
        reset_race_seams_for_tests();
        Engine::TearDown();
    }
    static void InstallScript(const char* text)
    {
        plat::RunScript s;
        plat::RunScriptError e;
        ASSERT_TRUE(plat::parse_run_script(text, s, e)) << e.text;
        plat::install_run_script(s);
    }
    static D3DVECTOR Waypoint(int chunk)
    {
        D3DVECTOR p;
        rceng_get_waypoint_position(&p, chunk, 0, 1);
        return p;
    }
    static const D3DVECTOR& Position(int object) { return d3d_get_object(main_objects[object].m_object3d).position; }
};

} // namespace gametest
