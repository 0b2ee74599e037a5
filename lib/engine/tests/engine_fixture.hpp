#pragma once
// The engine started on a table of a few elements over the generated D3DTEST container:
// the cube mesh loaded, the physics world made, the debug log on in a scratch folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/damage.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "physics/world.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace engine_test {

// A fatal text as the message box writes it to stderr, escaped for a death-test regex.
inline std::string Fatal(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (std::strchr("[](){}.*+?^$|\\", c))
            escaped += '\\';
        escaped += c;
    }
    return "Fout: " + escaped;
}

// The program's world starts once per run; a test's world goes with its objects and
// creators, so the next test starts it again.
inline void forget_physics_world()
{
    FactoryManager<RealObject>& f = g_PhysicalWorld.GetFactory();
    while (f.Objects().Count() > 0)
        f.RemoveObject(0);
    f.ClearCreators();
}

class Engine : public ::testing::Test {
protected:
    static constexpr int kObjects = 8;

    void SetUp() override
    {
        quor_detail::reset_debug_log_for_tests();
        LogDebug("test start");
        set_debug_output(0, 1);
        SetAssertHandler(ThrowAssertion);
        d3d_init_math(4096);
        const auto res = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_meshes(20);
        d3d_init_objects(4000);
        m_cube = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");
        PhysicalWorld::ResetUniqueCollisionIDs();
        reset_main_object_names_for_tests();
        rceng_init_engine(objects(), 0, 1, 2, 3);
    }
    void TearDown() override
    {
        rceng_exit_engine();
        ForgetPhysicsWorld();
        free_damage_objects();
        d3d_exit_objects();
        _d3d_mesh_ptr.destroy();
        xvga_exit_fileio();
        set_debug_output(0, 0);
    }
    virtual int objects() const { return kObjects; }

    static void ForgetPhysicsWorld() { forget_physics_world(); }

    // A cube object at p.
    int Cube(const D3DVECTOR& p = {}) const
    {
        return add_main_object_mesh(p.x, p.y, p.z, 0, 0, 0, m_cube, -1, nullptr, 0, 0);
    }
    static std::string Log() { return testsupport::read_text("debug.txt"); }
    static bool Logged(const std::string& line) { return Log().find(line) != std::string::npos; }

    testsupport::ScratchDir m_dir;
    int m_cube = -1;
};

} // namespace engine_test
