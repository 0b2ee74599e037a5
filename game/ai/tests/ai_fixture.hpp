#pragma once
// A scratch game folder holding the generated AI files, GAME.INI with three opponents of
// the sample race's countries, and a clean AI: the manager and curve data freed, the
// collision bits and the goal tick reset, the frame time fixed, the game before the race.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "fixture.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "physics/world.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "shared/singleton.hpp"
#include "testsupport/testsupport.hpp"

namespace aitest {

inline constexpr float kDt = 0.1f; // the fixture's AI frame time

// The text of the assertion that `f` raises ("no assertion" when it returns).
inline std::string assertion_text(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CQuorException& e) {
        return e.what();
    }
    return "no assertion";
}

// The lines the AI's debug pages print, "x,y text" each, while record_printed is the debug
// printer (set_ai_debug_printer).
inline std::vector<std::string> g_Printed;
inline void record_printed(int x, int y, const char* text)
{
    g_Printed.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
}

inline const char* const kAiFiles[] = {"BEHAVIOR.INI", "statetable.ini", "aigoals.ini",
                                       "persons.ini",  "curvedata.ini",  "COPS.INI"};

class AiFolder : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        start_case();
    }
    void TearDown() override { clean(); }

    // A fresh folder with the generated AI files and a GAME.INI of `opponents` racers.
    void start_case(int opponents = 3)
    {
        clean();
        new_case();
        const auto ini = testsupport::product_dir() / "Game" / "Ini";
        for (const char* f : kAiFiles) {
            ASSERT_TRUE(std::filesystem::exists(ini / f)) << f;
            std::filesystem::copy_file(ini / f, std::filesystem::path("Ini") / f,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        write_ini("GAME.INI", gametest::ini({"[Options]", "opponents=1", "NrOpponents=" + std::to_string(opponents)}));
        config_files().Register("GAME.INI", kGameSettings);
        player_seam_values().racer_countries = {{0, 0}, {1, 3}, {2, 5}};
        init_active_cops(); // as the race's car set-up leaves the active-cop list
        make_bonus_set();
    }

    // The racers need the AI's bonus set, which the program makes at start-up.
    static void make_bonus_set()
    {
        if (!CAIBonusSet::Exists())
            CAIBonusSet::CreateInstance();
    }

    static void clean()
    {
        CSingletonKiller::FreeInstance();
        free_main_objects();
        _d3d_objects.destroy();
        PhysicalWorld::ResetUniqueCollisionIDs();
        CAIGoal::ResetTick();
        set_ai_frame_time_for_tests(kDt);
        player_seam_values() = PlayerSeamValues();
        g_DrivingEnabled = 0;
        g_MainLoopRunning = 0;
        g_RaceStopped = 0;
        // Before the race, whatever a case before this one left: the agents act on a race
        // that is over (a cop drives on as traffic).
        g_GameState = GS_START;
        g_PlayerFinished = 0;
        player_info = PlayerInfo();
        reset_cops_for_tests();
        reset_cop_settings_for_tests();
        plat::crt_srand(1);
    }

    // n main objects, each with a 3D object of its own at the origin, for agents to drive.
    static void make_objects(int n)
    {
        init_main_objects(n);
        _d3d_objects.alloc(n);
        for (int i = 0; i < n; ++i)
            main_objects[i].m_object3d = i;
    }
};

} // namespace aitest
