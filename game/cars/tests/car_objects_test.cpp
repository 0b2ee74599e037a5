// Car objects: the CARS.INI positions, the vehicle names, the respawn distance, the
// surface particles, the glow size, the wheel clamp and the surface coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "fixture.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"

namespace {

using gametest::GameFolder;

class CarObjects : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        reset_car_objects_for_tests();
        reset_car_subobjects_for_tests();
        reset_car_seams_for_tests();
    }
    void TearDown() override
    {
        reset_car_objects_for_tests();
        reset_car_subobjects_for_tests();
        reset_car_seams_for_tests();
        if (g_road.m_chunks.status() != 0)
            g_road.m_chunks.destroy();
        if (g_chunks.status() != 0)
            g_chunks.destroy();
        g_player_object = -1;
    }
    // A fresh case folder with CARS.INI registered as the car configuration.
    void cars(const std::string& text)
    {
        new_case();
        write_ini("CARS.INI", text);
        config_files().Register("CARS.INI", kCarConfigurations);
    }
};

void expect_vector(const D3DVECTOR& v, float x, float y, float z, const std::string& what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

TEST_F(CarObjects, PositionsComeFromTheCarTypesLineOrTheDefaults)
{
    cars(gametest::ini({"[WHEEL_POSITIONS]", "3=6.0,1.0,12.0;;6.5,1.5,-14.0,9", "[LIGHT_POSITIONS]", "3=5,2,20,4,3,-22",
                        "[COP_LIGHTS_POSITIONS]", "3=-3.0,14.0,-2.0", "4=3.0,14.0,-2.0", "[EXHAUST_POSITION]",
                        "3=1,2,-3"}));
    // A line with a run of separators and a trailing incomplete triple.
    wheel_positions w = get_wheel_positions(3);
    expect_vector(w.front, 6.0f, 1.0f, 12.0f, "front wheel");
    expect_vector(w.rear, 6.5f, 1.5f, -14.0f, "rear wheel");
    expect_vector(get_rear_wheel_position(3), 6.5f, 1.5f, -14.0f, "rear wheel getter");
    // A car type without a line.
    w = get_wheel_positions(7);
    expect_vector(w.front, 7.5f, 0.0f, 13.13f, "default front wheel");
    expect_vector(w.rear, 7.5f, 0.0f, -15.82f, "default rear wheel");
    const wheel_positions l = get_light_positions(3);
    expect_vector(l.front, 5, 2, 20, "front light");
    expect_vector(l.rear, 4, 3, -22, "rear light");
    expect_vector(get_light_positions(9).rear, 0, 0, 0, "default lights");
    // A negative police-light x gives the same two lights as a positive one.
    for (int type : {3, 4}) {
        const wheel_positions c = get_cop_light_positions(type);
        expect_vector(c.front, -3.0f, 14.0f, -2.0f, "left police light " + std::to_string(type));
        expect_vector(c.rear, 3.0f, 14.0f, -2.0f, "right police light " + std::to_string(type));
    }
    expect_vector(get_cop_light_positions(8).rear, 3.2f, 15.0f, -2.8f, "default police light");
    // The exhaust is read once, for the first call's car type.
    expect_vector(get_exhaust_position(3), 1, 2, -3, "exhaust");
    expect_vector(get_exhaust_position(9), 1, 2, -3, "exhaust kept");
}

TEST_F(CarObjects, AWrongVectorCountFailsItsAssertion)
{
    cars(gametest::ini({"[WHEEL_POSITIONS]", "1=1,2,3", "[COP_LIGHTS_POSITIONS]", "1=1,2,3,4,5,6"}));
    // Every call with the broken line reports it (the positions are kept only when read whole).
    for (int call = 0; call < 2; ++call) {
        try {
            get_wheel_positions(1);
            FAIL() << "no assertion " << call;
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find("vectors.Count() == 2"), std::string::npos) << e.what();
        }
    }
    try {
        get_cop_light_positions(1);
        FAIL() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("Number of parameters for coplight 1 is incorrect (CARS.INI)"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(CarObjects, RacerNamesAreTheFirstTokensOfTheCarLines)
{
    cars(gametest::ini({"[cars]", "COUNT=3", "0=Alpha,A_Anim,-,E,1200,1,0,0,D,1,0,1", "1=Beta;B_Anim", "2=Gamma,x"}));
    EXPECT_EQ(racer_name(1), "Beta");
    EXPECT_EQ(racerNames, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_THROW(racer_name(3), CQuorException);
    EXPECT_THROW(racer_name(-1), CQuorException);

    cars(gametest::ini({"[cars]", "COUNT=2", "0=Alpha", "1="}));
    std::vector<std::string> names;
    EXPECT_THROW(get_racer_names(names), CQuorException); // a line without tokens
}

TEST_F(CarObjects, RespawnGoesBackTheStagesChunkCount)
{
    alloc_road_for_tests(200);
    struct Case {
        const char* line; // the stage's [Surfaces] line, or none
        int chunk;
        int expected;
    };
    const Case cases[] = {
        {nullptr, 3, 197}, // absent: 6 back, wrapped
        {nullptr, 100, 94},
        {"NrOfChunksBackOnRespawn=10", 3, 193},
        {"NrOfChunksBackOnRespawn=0", 199, 199},
    };
    for (const Case& c : cases) {
        new_case();
        g_RaceInfo.stages.resize(1);
        g_RaceInfo.stages[0].name = "E00";
        g_RaceInfo.etappe = 0;
        write_ini("E00.ini", c.line != nullptr ? gametest::ini({"[Surfaces]", c.line}) : std::string("[Other]\r\n"));
        reset_car_objects_for_tests();
        EXPECT_EQ(get_respawn_chunk(c.chunk), c.expected) << (c.line ? c.line : "absent") << " " << c.chunk;
    }
}

TEST_F(CarObjects, SurfaceKindsCreateTheirParticleSystems)
{
    struct Case {
        int kind;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {3, {"particles Grass3 5", "particles Grass4 5"}},
        {4, {"particles Grass1 5", "particles Grass2 5"}},
        {5, {"particles Water1 5"}},
        {6, {"particles Water2 5"}},
        {7, {"particles Sand 5"}},
        {8, {}},
        {10, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        car_seam_calls().clear();
        spawn_surface_particles(c.kind, 5, {1, 2, 3});
        EXPECT_EQ(car_seam_calls(), c.calls) << c.kind;
    }
    car_seam_values().particles_fail = true;
    EXPECT_THROW(spawn_surface_particles(7, 5, {}), CQuorException); // "newSystem"
}

TEST(CarFrameMath, GlowSizeGrowsAsTheLightFacesTheCamera)
{
    struct Case {
        D3DVECTOR camera, forward;
        float size;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, -1}, 1.4f},       // facing the camera head on: (1 - 0.6) x 3.5
        {{0, 0, 1}, {0, 0, 1}, 0.0f},        // turned away
        {{0, 0, 1}, {1, 0, 0}, 0.0f},        // side on
        {{0, 0, 1}, {0, 0.6f, -0.8f}, 0.7f}, // (0.8 - 0.6) x 3.5
        {{0, 0, 1}, {0, 0.8f, -0.6f}, 0.0f}, // not past 0.6
    };
    for (const Case& c : cases)
        EXPECT_NEAR(light_glow_size(c.camera, c.forward), c.size, 1e-5f) << c.forward.y << " " << c.forward.z;
}

TEST(CarFrameMath, AWheelIsDrawnWithinItsDeviationsFromTheStablePosition)
{
    struct Case {
        float y, stable, offset, lo, hi, drawn;
    };
    const Case cases[] = {
        {-3.0f, -1.0f, 0.0f, -0.5f, 0.5f, -1.5f},   // sunk past the min deviation: drawn at it
        {2.0f, -1.0f, 0.0f, -0.5f, 0.5f, -0.5f},    // raised past the max deviation
        {-1.2f, -1.0f, 0.0f, -0.5f, 0.5f, -1.2f},   // within: unchanged
        {-1.2f, -1.0f, 0.25f, -0.5f, 0.5f, -0.95f}, // the graphical offset is added
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clamp_wheel_height(c.y, c.stable, c.offset, c.lo, c.hi), c.drawn) << c.y;
}

TEST(CarFrameMath, SurfaceCoordinatesAreInterpolatedFromTheThreeVertices)
{
    const D3DVECTOR q[3] = {{0, 0, 0}, {10, 0, 0}, {0, 5, 10}};
    const float uv[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    struct Case {
        D3DVECTOR p;
        float u, v;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, 0.0f},                               // at a vertex: its coordinates
        {{10, 0, 0}, 1.0f, 0.0f},    {{0, 0, 10}, 0.0f, 1.0f}, // y plays no part
        {{5, 0, 0}, 0.5f, 0.0f},                               // on an edge
        {{2.5f, 0, 5}, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        float u = -1, v = -1;
        interpolate_surface_uv(c.p, q, uv, u, v);
        EXPECT_NEAR(u, c.u, 1e-5f) << c.p.x << " " << c.p.z;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.p.x << " " << c.p.z;
    }
}

} // namespace
