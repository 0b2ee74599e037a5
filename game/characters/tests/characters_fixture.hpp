#pragma once
// A scratch game folder with the generated CHARS container, the mesh and 3D-object tables,
// the main objects, a road of 100 chunks, the object manager and a manual frame time.
#include <gtest/gtest.h>

#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "fixture.hpp"
#include "game/characters/anim_character.hpp"
#include "game/characters/animation_system.hpp"
#include "game/characters/pedestrian_settings.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "physics/world.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/object.hpp"
#include "vezaroz/fileio.hpp"

namespace chartest {

// A character with nothing of its own.
class TestCharacter : public CAnimCharacter {
public:
    using CAnimCharacter::CAnimCharacter;
    ~TestCharacter() override = default;
};

class Characters : public gametest::GameFolder {
protected:
    static constexpr int kChunks = 100;

    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 1);
        d3d_init_math(4096);
        const auto res = testsupport::product_dir() / "Game" / "CHARS.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_meshes(100);
        d3d_init_objects(100);
        PhysicalWorld::ResetUniqueCollisionIDs();
        reset_main_object_names_for_tests();
        rceng_init_engine(16, 0, 1, 2, 3);
        alloc_road_for_tests(kChunks);
        CObjectManager::CreateInstance();
        g_RaceInfo.visible_chunks = 10;
        g_timer.m_frame_time = 0.0625f;
        m_mesh = d3d_load_mesh(MESH_TYPE_LVERTEX, "MILL0000.d3d");
        g_PlayerObject = Object(0);
    }
    void TearDown() override
    {
        CSingletonKiller::FreeInstance();
        reset_characters_for_tests();
        g_PlayerObject = -1;
        g_timer.m_frame_time = 0.0f;
        rceng_exit_engine();
        engine_test::forget_physics_world();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
        d3d_exit_objects();
        _d3d_mesh_ptr.destroy();
        xvga_exit_fileio();
        set_debug_output(0, 0);
    }

    // A main object drawn from a mesh, in a chunk.
    int Object(int chunk) const
    {
        const int o = add_main_object_mesh(0, 0, 0, 0, 0, 0, m_mesh, -1, nullptr, 0, 0);
        main_objects[o].m_chunk = chunk;
        return o;
    }
    static int MeshOf(int object) { return d3d_get_object(main_objects[object].m_object3d).mesh; }
    static int UsedMeshes()
    {
        int n = 0;
        for (int i = 0; i < _d3d_mesh_ptr.size(); ++i)
            n += _d3d_mesh_ptr.get_used(i) ? 1 : 0;
        return n;
    }
    // The assertion text (expression and message) a call fails with, "" when none.
    template <class F>
    static std::string Failure(F f)
    {
        try {
            f();
        } catch (const CQuorException& e) {
            return e.what();
        }
        return "";
    }

    int m_mesh = -1;
};

} // namespace chartest
