// The per-car dynamics step against a recording stand-in of the vehicle's per-frame calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/scripted_driver.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/tweak_menus.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/car_controls.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_ins.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "recording_vehicle.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"

namespace {

using dynamics_test::RecordingVehicle;

constexpr int kDynamicsUnderTest = 7;

class CarDynamics : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_vehicle_dynamics_for_tests();
        reset_dynamics_seams_for_tests();
        reset_race_seams_for_tests();
        g_timer.m_frame_time = 0.02f;
        vehicle_dynamics_data& d = get_vehicle_dynamics(kDynamicsUnderTest);
        d.max_speed.fill(180.0f); // 50 m/s
        d.down_force_alpha = 1.0f;
        d.down_force_beta = 2.0f;
        d.drive_low_speed_ratio = 0.6f;
        d.drive_high_speed_ratio = 0.3f;
        d.speed_start_change_ratio = 0.2f;
        d.speed_end_change_ratio = 0.8f;
        m_controls.SetDynamicsType(kDynamicsUnderTest);
        m_vehicle.grip(1.2f, 1.2f);
    }
    void TearDown() override
    {
        g_timer.m_frame_time = 0.0f;
        g_RaceInfo.tweak_mode = 0;
        reset_vehicle_dynamics_for_tests();
        reset_dynamics_seams_for_tests();
        reset_race_seams_for_tests();
    }

    DynamicsCar Car(bool player = true) { return DynamicsCar{5, &m_vehicle, player}; }
    void Step(bool player = true) { update_car_dynamics(Car(player), m_controls); }

    RecordingVehicle m_vehicle;
    CCarControls m_controls;
};
using CarDynamicsDeathTest = CarDynamics;

TEST_F(CarDynamics, WheelFrictionFromSpeedGripAndHandbrake)
{
    struct Case {
        float speed;
        bool handbrake;
        float grip_front, grip_rear;
        double front, rear;
    } cases[] = {
        {-6.0f, true, 1.2f, 1.2f, 0.56, 0.8},  // reversing faster than 5: fixed values
        {-6.0f, false, 0.1f, 3.0f, 0.56, 0.8}, // whatever the grip
        {-5.0f, false, 0.1f, 0.2f, 0.9, 1.0},  // -5 itself is not reversing fast
        {10.0f, false, 1.2f, 1.2f, 2.0, 2.0},  // grip + 0.8
        {10.0f, true, 1.2f, 1.2f, 1.6, 1.6},   // handbrake: at most 1.6
        {10.0f, true, 0.5f, 0.7f, 1.3, 1.5},   // below the cap: kept
        {10.0f, false, -0.4f, 0.0f, 1.2, 0.8}, // the grip's size counts
    };
    for (const Case& c : cases) {
        m_vehicle = RecordingVehicle{};
        m_vehicle.speed = c.speed;
        m_vehicle.grip(c.grip_front, c.grip_rear);
        m_controls.SetHandbrake(c.handbrake);
        Step(false);
        const std::string what = std::to_string(c.speed) + (c.handbrake ? " handbrake" : "");
        EXPECT_NEAR(m_vehicle.friction[0], c.front, 1e-6) << what;
        EXPECT_NEAR(m_vehicle.friction[1], c.front, 1e-6) << what;
        EXPECT_NEAR(m_vehicle.friction[2], c.rear, 1e-6) << what;
        EXPECT_NEAR(m_vehicle.friction[3], c.rear, 1e-6) << what;
    }
}

TEST_F(CarDynamics, SlipAngleAndGripCurve)
{
    struct Case {
        D3DVECTOR velocity, axle;
        float angle;
    } cases[] = {
        {{1, 0, 0.005f}, {1, 0, 0}, 0.0f},                      // |c| = 0.005: 0
        {{1, 0, -0.005f}, {1, 0, 0}, 0.0f},                     // either sign
        {{0, 0, 0}, {1, 0, 0}, 0.0f},                           // c = 0
        {{1, 0, 1}, {1, 0, 0}, std::atan(1.0f)},                // c = v_z d_x
        {{2, 0, 0}, {0, 0, -1}, std::atan(1.0f)},               // c = -v_x d_z
        {{-1, 0, 10}, {1, 0, 0}, std::atan(-0.1f)},             // sliding left
        {{0.5f, 7, 0.02f}, {1, 0, 0}, std::atan(0.5f / 0.02f)}, // just above the limit
    };
    for (const Case& c : cases) {
        m_vehicle.wheel_velocity[1] = c.velocity;
        m_vehicle.wheel_axle[1] = c.axle;
        EXPECT_FLOAT_EQ(get_wheel_slip_angle(m_vehicle, 1), c.angle) << c.velocity.x << " " << c.velocity.z;
    }
    // (B sin(C x) + A x + D) x factor with x = |angle|, per axle.
    float tyre[10] = {0.5f, 2.0f, 3.0f, 0.25f, 1.5f, 1.0f, 1.0f, 1.0f, 0.0f, 2.0f};
    std::copy(std::begin(tyre), std::end(tyre), m_vehicle.tyre);
    EXPECT_FLOAT_EQ(compute_wheel_grip(m_vehicle, -0.2f, 0), (2.0f * std::sin(0.6f) + 0.1f + 0.25f) * 1.5f);
    EXPECT_FLOAT_EQ(compute_wheel_grip(m_vehicle, 0.2f, 1), (2.0f * std::sin(0.6f) + 0.1f + 0.25f) * 1.5f);
    EXPECT_FLOAT_EQ(compute_wheel_grip(m_vehicle, 0.2f, 3), (std::sin(0.2f) + 0.2f) * 2.0f);
}

TEST_F(CarDynamics, PlayerWheelsAgainstWallsLoseFrictionAndSlowTheCar)
{
    const D3DVECTOR wall{0.99f, 0.1f, 0.0f}, wall_behind{0.0f, 0.05f, -1.0f}, slope{0.5f, 0.85f, 0.0f};
    const D3DVECTOR ground{0.0f, 1.0f, 0.0f};
    struct Case {
        const char* what;
        int contacts[4];
        D3DVECTOR normal[4];
        std::vector<double> scales;
        int skid[4];
        double friction[4];
    } cases[] = {
        {"four walls", {1, 1, 1, 1}, {wall, wall_behind, wall, wall}, {0.85}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"two walls", {1, 1, 1, 1}, {wall, ground, ground, wall_behind}, {0.95}, {0, 1, 1, 0}, {0, 2, 2, 0}},
        {"three walls", {1, 1, 1, 1}, {wall, wall, ground, wall}, {0.925}, {0, 0, 1, 0}, {0, 0, 2, 0}},
        {"slopes and ground", {1, 1, 1, 1}, {slope, ground, slope, ground}, {}, {1, 1, 1, 1}, {2, 2, 2, 2}},
        {"two contacts count as ground", {2, 3, 1, 1}, {wall, wall, ground, ground}, {}, {1, 1, 1, 1}, {2, 2, 2, 2}},
        {"in the air", {0, 0, 1, 0}, {wall, ground, ground, ground}, {}, {0, 0, 1, 0}, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        m_vehicle = RecordingVehicle{};
        m_vehicle.grip(1.2f, 1.2f);
        m_vehicle.speed = 10.0f;
        for (int i = 0; i < 4; ++i) {
            m_vehicle.contacts[i] = c.contacts[i];
            m_vehicle.normal[i] = c.normal[i];
        }
        Step(true);
        ASSERT_EQ(m_vehicle.scales.size(), c.scales.size()) << c.what;
        for (std::size_t i = 0; i < c.scales.size(); ++i)
            EXPECT_NEAR(m_vehicle.scales[i], c.scales[i], 1e-9) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m_vehicle.skid[i], c.skid[i]) << c.what << " wheel " << i;
            EXPECT_NEAR(m_vehicle.friction[i], c.friction[i], 1e-6) << c.what << " wheel " << i;
        }
    }

    // Another car: no grip flags, no wall handling.
    m_vehicle = RecordingVehicle{};
    m_vehicle.grip(1.2f, 1.2f);
    for (D3DVECTOR& n : m_vehicle.normal)
        n = wall;
    Step(false);
    EXPECT_TRUE(m_vehicle.scales.empty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_vehicle.skid[i], -1);
        EXPECT_NEAR(m_vehicle.friction[i], 2.0, 1e-6);
    }
    // Reversing fast, the player's wheels are not looked at.
    m_vehicle = RecordingVehicle{};
    m_vehicle.speed = -6.0f;
    for (D3DVECTOR& n : m_vehicle.normal)
        n = wall;
    Step(true);
    EXPECT_TRUE(m_vehicle.scales.empty());
    EXPECT_EQ(m_vehicle.skid[0], -1);
    EXPECT_NEAR(m_vehicle.friction[0], 0.56, 1e-6);
}

TEST_F(CarDynamics, FrontDriveShareFollowsTheSpeedRatio)
{
    struct Case {
        float start, end, speed; // speed in m/s, the maximum 50
        float share;
    } cases[] = {
        {0.2f, 0.8f, 25.0f, 0.45f}, // half speed: 0.6 - 0.3 x 0.5
        {0.2f, 0.8f, 5.0f, 0.6f},   // below start
        {0.2f, 0.8f, 45.0f, 0.3f},  // above end
        {0.2f, 0.8f, -25.0f, 0.6f}, // reversing: the ratio is signed
        {0.2f, 0.8f, 10.0f, 0.6f},  // at start
        {0.2f, 0.8f, 40.0f, 0.3f},  // at end
        {0.4f, 0.4f, 20.0f, 0.6f},  // start equals end: divisor 1, no division by 0
    };
    set_upgrade_levels_for_tests(2, 4);
    for (const Case& c : cases) {
        vehicle_dynamics_data& d = get_vehicle_dynamics(kDynamicsUnderTest);
        d.speed_start_change_ratio = c.start;
        d.speed_end_change_ratio = c.end;
        m_vehicle = RecordingVehicle{};
        m_vehicle.speed = c.speed;
        Step(true);
        ASSERT_EQ(m_vehicle.shares.size(), 1u);
        EXPECT_NEAR(m_vehicle.shares[0], c.share, 1e-5) << c.speed;
        EXPECT_NEAR(d.front_drive_share[2], c.share, 1e-5) << "stored at the car's level";
        EXPECT_EQ(d.front_drive_share[0], 0.0f);
    }
}

TEST_F(CarDynamics, DownForceAndItsShareInTheAir)
{
    // r = |v / 50| x alpha - 1, force = m (1 - r^2) beta.
    m_vehicle.speed = 25.0f;
    Step(true);
    const float r = 0.5f * 1.0f - 1.0f;
    ASSERT_EQ(m_vehicle.down_forces.size(), 1u);
    EXPECT_FLOAT_EQ(m_vehicle.down_forces[0], 1000.0f * (1.0f - r * r) * 2.0f);
    const float ground = m_vehicle.down_forces[0];

    struct Case {
        int contacts[4];
        float share;
    } cases[] = {{{0, 0, 0, 0}, 0.025f}, {{0, 0, 0, 1}, 1.0f}, {{1, 1, 1, 1}, 1.0f}};
    for (const Case& c : cases) {
        m_vehicle = RecordingVehicle{};
        m_vehicle.speed = 25.0f;
        std::copy(std::begin(c.contacts), std::end(c.contacts), m_vehicle.contacts);
        Step(true);
        ASSERT_EQ(m_vehicle.down_forces.size(), 1u);
        EXPECT_FLOAT_EQ(m_vehicle.down_forces[0], ground * c.share);
    }
}

TEST_F(CarDynamics, AgentsAndLevelsDecideWhetherDownForceClipAndShareRun)
{
    vehicle_dynamics_data& d = get_vehicle_dynamics(kDynamicsUnderTest);
    d.max_speed = {180.0f, 180.0f, 180.0f, 360.0f, 180.0f};
    g_RacerInfo.resize(3);
    g_RacerInfo[2].car = 5; // racer 2 drives car 5
    struct Case {
        bool player;
        int agent;
        int level;
        bool runs;
        float share; // at 25 m/s
    } cases[] = {
        {false, -1, 3, false, 0.0f}, // no agent: skipped
        {false, 2, 3, true, 0.575f}, // a racer: its car's level (3: 100 m/s)
        {false, 20, 3, true, 0.45f}, // another agent: level 0
        {true, -1, 3, true, 0.575f}, // the player's car: its level
    };
    for (const Case& c : cases) {
        dynamics_seam_values().fsm_index = c.agent;
        set_upgrade_levels_for_tests(c.level, 4);
        m_vehicle = RecordingVehicle{};
        m_vehicle.speed = 25.0f;
        Step(c.player);
        EXPECT_EQ(m_vehicle.down_forces.size(), c.runs ? 1u : 0u) << c.agent;
        EXPECT_EQ(m_vehicle.clips, c.runs ? 1 : 0) << c.agent;
        ASSERT_EQ(m_vehicle.shares.size(), c.runs ? 1u : 0u) << c.agent;
        if (c.runs) {
            EXPECT_NEAR(m_vehicle.shares[0], c.share, 1e-5) << c.agent;
        }
        EXPECT_EQ(m_vehicle.gas, m_controls.m_Gas) << "the gearbox runs for every car";
    }
    g_RacerInfo.clear();
}

TEST_F(CarDynamics, OneFrameInOrderWithControls)
{
    m_controls.SetGas(70.0f);
    m_controls.SetBrake(20.0f);
    m_controls.SetSteer(-100.0f);
    m_controls.SetHandbrake(true);
    m_vehicle.speed = 25.0f;
    m_vehicle.normal[1] = {1, 0, 0};
    m_vehicle.spin[0] = -65.0;
    m_vehicle.spin[1] = -65.5;
    m_vehicle.spin[3] = -200.0;
    Step(true);
    EXPECT_EQ(m_vehicle.log,
              (std::vector<std::string>{"friction 0", "friction 1", "friction 2", "friction 3", "scale", "gearbox",
                                        "steer", "down force", "clip", "share", "spin 1", "spin 3", "force"}));
    EXPECT_EQ(m_vehicle.gas, 70.0f);
    EXPECT_EQ(m_vehicle.brake, 20.0f);
    EXPECT_TRUE(m_vehicle.handbrake);
    EXPECT_FALSE(m_vehicle.turbo);
    EXPECT_NEAR(m_vehicle.steering, -2.0f / 3.0f, 1e-6);
    EXPECT_EQ(m_vehicle.spin_sets, (std::vector<std::pair<int, double>>{{1, 1.0}, {3, 1.0}}));
}

TEST_F(CarDynamics, TurboGivesFullGasAndPushesOnlyWhileSlowAndOnTheGround)
{
    struct Case {
        float speed;
        int on_ground_contacts; // wheels of the player's car touching
        bool push;
    } cases[] = {
        {10.0f, 4, true},  // 36 km/h < 0.33 x 180
        {16.4f, 4, true},  // 59.04 km/h < 59.4
        {-30.0f, 4, true}, // reversing: the push grows with the speed's size
        {16.6f, 4, false}, // 59.76 km/h > 59.4
        {40.0f, 4, false}, // far above
        {10.0f, 2, true},  // two wheels in the air
        {10.0f, 1, false}, // three in the air
    };
    for (const Case& c : cases) {
        m_vehicle = RecordingVehicle{};
        m_vehicle.speed = c.speed;
        for (int i = 0; i < 4; ++i)
            m_vehicle.contacts[i] = i < c.on_ground_contacts ? 1 : 0;
        m_controls.SetGas(0.0f);
        m_controls.SetTurbo(true);
        Step(true);
        EXPECT_EQ(m_vehicle.gas, 100.0f) << c.speed;
        EXPECT_TRUE(m_vehicle.turbo);
        ASSERT_EQ(m_vehicle.forces.size(), 1u);
        const float expected = c.push ? 25.0f * 0.02f * (0.025f * std::fabs(c.speed) + 0.5f) * 1000.0f : 0.0f;
        EXPECT_EQ(m_vehicle.forces[0].x, 0.0f);
        EXPECT_EQ(m_vehicle.forces[0].y, 0.0f);
        EXPECT_FLOAT_EQ(m_vehicle.forces[0].z, expected) << c.speed << " " << c.on_ground_contacts;

        // The frame after: no turbo, no force left on the car.
        m_controls.SetTurbo(false);
        Step(true);
        ASSERT_EQ(m_vehicle.forces.size(), 2u);
        EXPECT_EQ(m_vehicle.forces[1].z, 0.0f);
    }
}

TEST_F(CarDynamics, AirTimeCountsWhileNoWheelTouches)
{
    m_vehicle.on_ground = 0;
    Step(true);
    Step(true);
    EXPECT_NEAR(m_controls.GetAirTime(), 0.04f, 1e-6);
    m_vehicle.on_ground = 1;
    Step(true);
    EXPECT_EQ(m_controls.GetAirTime(), 0.0f);
}

int g_tweak_pumps = 0;

// Ctrl+Space+C opens the tweak main menu only in tweak mode; the menu waits for Space to be
// released and closes on Escape (the run script's keys reach its key polls).
TEST_F(CarDynamics, TweakKeysOnlyInTweakMode)
{
    testsupport::ScratchDir dir;
    g_tweak_pumps = 0;
    set_tweak_menu_pump([] {
        ++g_tweak_pumps;
        return false;
    });
    for (int vk : {0x11, 0x20, int('C')})
        plat::inject_key(nullptr, vk, true);
    Step(true);
    EXPECT_EQ(g_tweak_pumps, 0);
    g_RaceInfo.tweak_mode = 1;
    plat::RunScript script;
    plat::RunScriptError error;
    ASSERT_TRUE(plat::parse_run_script("key 1010 32 up\nkey 1040 27 down\nkey 1080 27 up\n", script, error));
    plat::install_run_script(script);
    Step(true);
    EXPECT_GT(g_tweak_pumps, 0) << "the menu waited";
    EXPECT_EQ(get_key_state(0x1B), 0) << "Escape closed it";
    const int pumps = g_tweak_pumps;
    Step(true);
    EXPECT_EQ(g_tweak_pumps, pumps) << "Space is up";
    plat::remove_run_script();
    set_tweak_menu_pump(nullptr);
    for (int vk : {0x11, int('C')})
        plat::inject_key(nullptr, vk, false);
}

TEST_F(CarDynamics, TurboBoostFlag)
{
    EXPECT_FALSE(is_turbo_boost_active());
    start_turbo_boost(0.0f);
    EXPECT_TRUE(is_turbo_boost_active());
    start_turbo_boost(5.0f);
    stop_turbo_boost();
    EXPECT_FALSE(is_turbo_boost_active());
}

TEST_F(CarDynamicsDeathTest, NoVehicleAndNoDynamicsTypeGiveTheirTexts)
{
    DynamicsCar none{3, nullptr, true};
    EXPECT_EXIT(update_car_dynamics(none, m_controls), ::testing::ExitedWithCode(1),
                "Assertion failure: \\(.*car_dynamics.cpp\\):[0-9]+ vehicle != 0");
    EXPECT_EXIT(update_car_dynamics(4, m_controls), ::testing::ExitedWithCode(1), "vehicle != 0");
    CCarControls untyped;
    EXPECT_EXIT(update_car_dynamics(Car(), untyped), ::testing::ExitedWithCode(1),
                "\\(.*car_dynamics.cpp\\):[0-9]+ No dynamics type specified for this controller");
}

TEST(DampObjectMotion, ValuesShrinkByTenTimesTheFrameTime)
{
    struct Case {
        float in[3];
        float frame_time;
        float out[3];
    } cases[] = {
        {{10.0f, -20.0f, 0.5f}, 0.02f, {8.0f, -16.0f, 0.4f}},
        {{10.0f, -20.0f, 0.5f}, 0.1f, {0.0f, 0.0f, 0.0f}},
        {{3.0f, 0.0f, -1.0f}, 0.0f, {3.0f, 0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        float m[3] = {c.in[0], c.in[1], c.in[2]};
        damp_object_motion(m, c.frame_time);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(m[i], c.out[i]) << c.frame_time << " " << i;
    }
}

// What the simple force model asked of a car.
class RecordingSimpleCar : public SimpleCarBody {
public:
    float up_y = 1.0f, lateral = 0.0f, forward = 0.0f;
    std::vector<D3DVECTOR> forces;
    std::vector<std::pair<D3DVECTOR, D3DVECTOR>> impulses; // impulse, point
    float UpY() const override { return up_y; }
    float InverseMass() const override { return 1.0f / 800.0f; }
    float LateralSpeed() const override { return lateral; }
    float ForwardSpeed() const override { return forward; }
    D3DVECTOR BoxCorner(int n) const override
    {
        return D3DVECTOR{n % 4 == 1 || n % 4 == 2 ? 10.0f : -10.0f, n % 4 >= 2 ? 5.0f : -5.0f, n >= 4 ? 20.0f : -20.0f};
    }
    // A car turned a quarter to the right: its x axis is the world's -z.
    D3DVECTOR ToWorld(const D3DVECTOR& v) const override { return D3DVECTOR{v.z, v.y, -v.x}; }
    void SetConstantForce(const D3DVECTOR& f) override { forces.push_back(f); }
    void ApplyImpulse(const D3DVECTOR& impulse, const D3DVECTOR& point) override
    {
        impulses.push_back({impulse, point});
    }
    std::vector<float> yaw_rates;
    void SetYawRate(float rate) override { yaw_rates.push_back(rate); }
    D3DVECTOR velocity{0.0f, 0.0f, 0.0f};
    bool on_surface = false;
    D3DVECTOR Velocity() const override { return velocity; }
    bool RestsOnSurface() const override { return on_surface; }
};

TEST(SimpleCarForces, ForcesGripAndGroundHold)
{
    const float m = 800.0f;
    struct Case {
        float steer, gas, brake;
        float up_y, lateral, forward;
        bool acts;
        float fx, fz;
        float side_x; // the x of the side impulse's point: the corner pair's side
    } cases[] = {
        {0, 50, 0, 1.0f, 2.0f, 10.0f, true, 0, 1.2f * m, -10},                        // gas
        {0, 50, 30, 0.95f, -2.0f, -10.0f, true, 0, -0.4f * m, 10},                    // brake wins
        {-60, 0, 0, 0.9f, 0.0f, 3.0f, true, (m * 0.0033333334f * 60) * 0.1f, 0, -10}, // steer, no pedal
        {0, 50, 0, 0.89f, 2.0f, 10.0f, false, 0, 0, 0},                               // tilted
    };
    // A tilted car takes no drive, and the force it was driven by before is taken off: one
    // force of 0 (a force left standing would push a car on its side on over the ground).
    for (const Case& c : cases) {
        RecordingSimpleCar car;
        car.up_y = c.up_y;
        car.lateral = c.lateral;
        car.forward = c.forward;
        const float control[3] = {c.steer, c.gas, c.brake};
        apply_simple_car_forces(car, control);
        if (!c.acts) {
            ASSERT_EQ(car.forces.size(), 1u);
            EXPECT_EQ(car.forces[0].x, 0.0f);
            EXPECT_EQ(car.forces[0].y, 0.0f);
            EXPECT_EQ(car.forces[0].z, 0.0f);
            EXPECT_TRUE(car.impulses.empty());
            continue;
        }
        ASSERT_EQ(car.forces.size(), 1u);
        EXPECT_FLOAT_EQ(car.forces[0].x, c.fx) << c.steer;
        EXPECT_EQ(car.forces[0].y, 0.0f);
        EXPECT_FLOAT_EQ(car.forces[0].z, c.fz) << c.gas << " " << c.brake;
        ASSERT_EQ(car.impulses.size(), 2u);
        // Side grip: the impulse that cancels the lateral speed (m/s; an impulse is in game
        // units, ten to the metre) along the car's x, in world axes, at the middle of the
        // bottom edge on the side the speed picks (corners 0 and 4, or 1 and 5).
        const auto& [side, at] = car.impulses[0];
        EXPECT_FLOAT_EQ(side.x, 0.0f);
        EXPECT_FLOAT_EQ(side.z, 10.0f * m * c.lateral);
        EXPECT_EQ(at.x, c.side_x) << c.lateral;
        EXPECT_EQ(at.y, -5.0f);
        EXPECT_EQ(at.z, 0.0f);
        // Ground hold at the origin.
        const auto& [hold, origin] = car.impulses[1];
        EXPECT_FLOAT_EQ(hold.y, -0.12f * m * std::fabs(c.forward));
        EXPECT_EQ(hold.x, 0.0f);
        EXPECT_EQ(origin.x, 0.0f);
        EXPECT_EQ(origin.z, 0.0f);
        // The turn: forward speed x tan(wheel angle) / wheelbase (1.5 x the 4 m box).
        ASSERT_EQ(car.yaw_rates.size(), 1u);
        const float angle = c.steer * 2.0f * 3.14159265f / 4096.0f;
        EXPECT_NEAR(car.yaw_rates[0], c.forward * std::tan(angle) / 6.0f, 1e-5) << c.steer;
    }
}

TEST(SimpleCarForces, TheTurnFollowsTheSteeringUpToItsLock)
{
    // steer (4096 a turn), forward speed, yaw rate (rad/s, positive to the right).
    const float lock = 20.0f * std::tan(0.6f) / 6.0f;
    const float cases[][3] = {
        {0, 20, 0},
        {100, 0, 0},
        {100, 20, 20.0f * std::tan(0.15339808f) / 6.0f},
        {-100, 20, -20.0f * std::tan(0.15339808f) / 6.0f},
        {1024, 20, lock},
        {-683, 20, -lock},
        {100, -5, -5.0f * std::tan(0.15339808f) / 6.0f},
    };
    for (const auto& c : cases) {
        RecordingSimpleCar car;
        car.forward = c[1];
        const float control[3] = {c[0], 0, 0};
        apply_simple_car_forces(car, control);
        ASSERT_EQ(car.yaw_rates.size(), 1u);
        EXPECT_NEAR(car.yaw_rates[0], c[2], 1e-4) << c[0] << " " << c[1];
    }
}

TEST(SimpleCarForces, ACarOnItsSideOrRoofScrapesToAStop)
{
    // A car not upright, velocity (m/s), on a surface or not; the speed it loses in a frame
    // of 0.02 s: friction x g x 0.02 (0.6 x 9.81 x 0.02 = 0.11772 m/s), at most its speed.
    struct Case {
        float up_y;
        D3DVECTOR velocity;
        bool on_surface;
        float loses;
    } cases[] = {
        {-1.0f, {3.0f, -1.0f, 4.0f}, true, 0.11772f}, // on its roof, sliding
        {0.0f, {0.0f, 0.0f, -2.0f}, true, 0.11772f},  // on its side
        {-1.0f, {0.06f, 0.0f, 0.08f}, true, 0.1f},    // nearly stopped: it stops
        {-1.0f, {3.0f, -1.0f, 4.0f}, false, 0.0f},    // in the air: nothing to scrape on
        {-1.0f, {0.0f, -3.0f, 0.0f}, true, 0.0f},     // not moving along the surface
    };
    const float m = 800.0f;
    g_timer.m_frame_time = 0.02f;
    for (const Case& c : cases) {
        RecordingSimpleCar car;
        car.up_y = c.up_y;
        car.velocity = c.velocity;
        car.on_surface = c.on_surface;
        const float control[3] = {0, 100, 0};
        apply_simple_car_forces(car, control);
        // No drive, and the force it was driven by taken off.
        ASSERT_EQ(car.forces.size(), 1u);
        EXPECT_EQ(car.forces[0].z, 0.0f);
        EXPECT_TRUE(car.yaw_rates.empty());
        if (c.loses == 0.0f) {
            EXPECT_TRUE(car.impulses.empty());
            continue;
        }
        // One impulse at the origin against the speed along the surface (an impulse in game
        // units: ten to the metre).
        ASSERT_EQ(car.impulses.size(), 1u);
        const auto& [impulse, at] = car.impulses[0];
        const float speed = std::hypot(c.velocity.x, c.velocity.z);
        EXPECT_NEAR(impulse.x, -10.0f * m * c.loses * c.velocity.x / speed, 1e-2f);
        EXPECT_EQ(impulse.y, 0.0f);
        EXPECT_NEAR(impulse.z, -10.0f * m * c.loses * c.velocity.z / speed, 1e-2f);
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_EQ(at.z, 0.0f);
    }
    g_timer.m_frame_time = 0.0f;
}

TEST(DampObjectMotion, ByMainObjectItsVelocityAndYawRate)
{
    init_main_objects(3);
    g_timer.m_frame_time = 0.02f;
    main_objects[2].m_velocity = {10.0f, 7.0f, -20.0f};
    main_objects[2].m_angular_speed = {1.0f, 0.5f, 2.0f};
    damp_object_motion(2);
    damp_object_motion(5); // outside the table: nothing
    EXPECT_FLOAT_EQ(main_objects[2].m_velocity.x, 8.0f);
    EXPECT_FLOAT_EQ(main_objects[2].m_velocity.y, 7.0f);
    EXPECT_FLOAT_EQ(main_objects[2].m_velocity.z, -16.0f);
    EXPECT_FLOAT_EQ(main_objects[2].m_angular_speed.y, 0.4f);
    EXPECT_FLOAT_EQ(main_objects[2].m_angular_speed.x, 1.0f);
    free_main_objects();
    damp_object_motion(2); // no table: nothing
    g_timer.m_frame_time = 0.0f;
}

TEST(ScriptedDriver, SteersAtTheTargetAndHoldsTheSpeed)
{
    // A car at the origin facing +z (right is +x).
    struct Case {
        D3DVECTOR target;
        float kmh, target_kmh;
        float steer, gas, brake;
    } cases[] = {
        {{0, 0, 100}, 30, 50, 0, 100, 0},                        // ahead, 20 km/h short: full gas
        {{0, 0, 100}, 49, 50, 0, 20, 0},                         // nearly there: some gas
        {{0, 0, 100}, 50, 50, 0, 20, 0},                         // at the speed: keeps it
        {{0, 0, 100}, 53, 50, 0, 0, 0},                          // a little fast: coasts
        {{0, 0, 100}, 60, 50, 0, 0, 50},                         // 10 km/h fast: brakes
        {{100 * std::tan(0.25f), 0, 100}, 50, 50, 50, 20, 0},    // 0.25 rad right: half lock
        {{-100 * std::tan(0.25f), 30, 100}, 50, 50, -50, 20, 0}, // left, height ignored
        {{100, 0, 10}, 50, 50, 100, 20, 0},                      // far right: full lock
        {{-5, 0, -100}, 50, 50, -100, 20, 0},                    // behind on the left
    };
    for (const Case& c : cases) {
        ScriptedDriveView view;
        view.position = {0, 0, 0};
        view.forward = {0, 0, 1};
        view.right = {1, 0, 0};
        view.speed = c.kmh / 3.6f;
        view.target = c.target;
        view.target_kmh = c.target_kmh;
        CCarControls controls;
        controls.SetHandbrake(true);
        controls.SetTurbo(true);
        scripted_drive_controls(view, controls);
        EXPECT_NEAR(controls.m_Steer, c.steer, 0.01f) << c.target.x << " " << c.target.z;
        EXPECT_NEAR(controls.m_Gas, c.gas, 0.01f) << c.kmh;
        EXPECT_NEAR(controls.m_Brake, c.brake, 0.01f) << c.kmh;
        EXPECT_EQ(controls.m_Handbrake, 0);
        EXPECT_EQ(controls.m_Turbo, 0);
    }
}

} // namespace
