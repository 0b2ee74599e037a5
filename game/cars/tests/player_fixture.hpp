#pragma once
// The player's car on the generated stage, held at the start until a test starts the race:
// the car stage with the player's record, the stand-ins' answers, the bonuses and the race
// timers back at their start, a manual clock and a frame time of 20 ms.
#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/bonus.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_ins.hpp"
#include "plat/clock.hpp"

namespace gametest {

class PlayerCar : public CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        reset_player_for_tests();
        reset_player_seams_for_tests();
        reset_bonus_seams_for_tests();
        reset_bonus_for_tests();
        reset_race_timers_for_tests();
        reset_camera_seams_for_tests();
        plat::set_clock(&m_clock);
        player_info.car_type = 0;
        StageRecord stage;
        stage.circuit = 1;
        g_RaceInfo.stages = {stage};
        g_RaceInfo.etappe = 0;
        g_RaceInfo.start_chunk = 5;
        g_PlayerSetup.start_position = 0;
        g_timer.m_frame_time = 0.02f;
        m_state = g_GameState;
        g_GameState = GS_START; // held, no input, until a test starts the race
        g_PlayerControlsEnabled = 0;
        g_DrivingEnabled = 0;
    }
    void TearDown() override
    {
        g_GameState = m_state;
        g_PlayerControlsEnabled = 0;
        g_DrivingEnabled = 0;
        g_timer.m_frame_time = 0.0f;
        plat::set_clock(nullptr);
        stop_turbo_boost();
        reset_player_for_tests();
        reset_player_seams_for_tests();
        reset_bonus_seams_for_tests();
        reset_bonus_for_tests();
        reset_camera_seams_for_tests();
        CarStage::TearDown();
    }
    // One frame of the race: the world steps and copies back, then the car's handler.
    void Frame()
    {
        update_physics_objects();
        player_car_handler(player_info.object);
    }
    const c_obj_main& Car() const { return main_objects[player_info.object]; }

    plat::ManualClock m_clock{100000};
    int m_state = 0;
};

} // namespace gametest
