// AI car control on a small road: gas and brake toward a speed, the curve look-ahead, the
// point behind the car, the shared turbo tick, the braking flag and the steer factor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "game/ai/car_control.hpp"
#include "game/ai/curve_data.hpp"
#include "game/ai/waypoints.hpp"
#include "game/race/config_files.hpp"
#include "game/race/vehicle_data.hpp"
#include "plat/clock.hpp"
#include "road_fixture.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using aitest::AiRoad;
using ::testing::HasSubstr;

constexpr double kControlTestPi = 3.14159265358979323846;

class CarControlTest : public AiRoad {
protected:
    // Twelve chunks, two lanes; racer 0 on car 0 (the sample car "Arrow") in lane 0 of
    // chunk 1, its curve data from curvedata.ini written here: bucket b at 36 (b + 1) km/h,
    // that is 10 (b + 1) m/s (bucket 0: none given), ratios 1 and no brake-force allowance per waypoint.
    void SetUp() override
    {
        AiRoad::SetUp();
        Build(12, 2, 3, 8, [] {
            std::vector<std::string> curves = {"[General]", "brakeForceFactor=0"};
            for (const char* cls : {"NONE", "ATV", "SPORTS", "STANDARD", "CLASSIC"}) {
                curves.push_back(std::string("[") + cls + "]");
                for (int b = 0; b < 11; ++b)
                    curves.push_back(std::to_string(b) + "=" + std::to_string(b == 0 ? 0 : 36 * (b + 1)));
            }
            for (const char* type : {"AI_AmericanRacer", "AI_JapaneseRacer", "AI_RussianRacer", "AI_GermanRacer",
                                     "AI_EnglishRacer", "AI_FrenchRacer", "AI_ItalianRacer", "AI_DutchRacer",
                                     "AI_LocalCop", "AI_EuroCop", "AI_SuperCop", "AI_Traffic"}) {
                curves.push_back(std::string("[") + type + "]");
                for (const char* cls : {"NONE", "ATV", "SPORTS", "STANDARD", "CLASSIC"})
                    curves.push_back(std::string(cls) + "=1,1,1,1,1,1,1,1,1,1,1");
            }
            write_ini("curvedata.ini", text(curves));
        });
        std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "CARS.INI", "Ini/CARS.INI",
                                   std::filesystem::copy_options::overwrite_existing);
        config_files().Register("CARS.INI", kCarConfigurations);
        g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
        reset_car_control_for_tests();
        CAICurveData::Instance().Init();
        init_ai_waypoints();
        Place(0, 1, 0, 10);
        m_agent = &Link(0, 0);
        m_agent->SetVehicle(0);
        m_agent->GetPersonality().Read();
        m_agent->GetPersonality().RiskFactor = 1.0f;
    }
    void TearDown() override
    {
        reset_car_control_for_tests();
        plat::set_clock(nullptr);
        AiRoad::TearDown();
    }
    static std::string text(const std::vector<std::string>& lines)
    {
        std::string out;
        for (const auto& l : lines)
            out += l + "\r\n";
        return out;
    }
    // The curve value of the waypoint k steps ahead of the car.
    void Curve(int k, float value) { CAIWayPointManager::Instance().GetPoint(Wp(1 + k, 0))->m_CurveValue = value; }

    CAIObject* m_agent = nullptr;
};

TEST_F(CarControlTest, GasAndBrakeTowardATargetSpeed)
{
    struct Case {
        float speed, target, gas, brake;
        const char* what;
    } cases[] = {
        {10, 10, 0, 0, "at the target: neither"},
        {11, 10, 0, 100, "1 m/s too fast at brake force 150: full brake"},
        {10.5f, 10, 0, 75, "half a metre a second too fast: half the force"},
        {10, 10.5f, 55, 0, "half a metre a second too slow: half the gas force 110"},
        {10, -100, 0, 100, "a target of -100 brakes at once"},
    };
    for (const Case& c : cases) {
        main_objects[0].m_velocity.z = c.speed;
        m_agent->m_Controls.SetGas(50);
        m_agent->m_Controls.SetBrake(50);
        SetCarSpeed(0, c.target);
        EXPECT_NEAR(m_agent->m_Controls.m_Gas, c.gas, 1e-3f) << c.what;
        EXPECT_NEAR(m_agent->m_Controls.m_Brake, c.brake, 1e-3f) << c.what;
    }
}

TEST_F(CarControlTest, TheLookAheadTakesTheSharpestCurveBucket)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        float expected; // m/s
        const char* what;
    } cases[] = {
        {static_cast<float>(kControlTestPi / 4), 60, "pi/4: bucket 5"},
        {static_cast<float>(-kControlTestPi / 4), 60, "either way"},
        {static_cast<float>(kControlTestPi / 2), 110, "pi/2: bucket 10"},
        {3.0f, 110, "sharper: bucket 10"},
        {nan, 0, "not a number counts as straight: bucket 0, no speed given"},
    };
    for (const Case& c : cases) {
        Curve(0, c.value);
        EXPECT_NEAR(GetTargetSpeed(0, 1), c.expected, 1e-3f) << c.what;
    }
    // Without an allowance per waypoint the smallest term of the eight decides, however far
    // ahead it lies.
    for (int k = 0; k < 8; ++k)
        Curve(k, 3.0f);
    Curve(6, static_cast<float>(kControlTestPi / 4));
    EXPECT_NEAR(GetTargetSpeed(0, 8), 60.0f, 1e-3f);

    // A curve speed of 0 (bucket 0 of the file) at the first waypoint stops the car.
    Curve(0, 0.0f);
    EXPECT_EQ(GetTargetSpeed(0, 8), 0.0f);
    Curve(0, 3.0f);
}

TEST_F(CarControlTest, APointBehindBrakesAndAPointBesideDoesNot)
{
    // The car faces +z exactly.
    D3DMATRIX& m = _d3d_objects[main_objects[0].m_object3d].world;
    m = D3DMATRIX{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    const D3DVECTOR p = _d3d_objects[main_objects[0].m_object3d].position;
    const int behind = GetSteeringAngle(0, p.x + 1, p.y, p.z - 100);
    EXPECT_EQ(m_agent->m_TargetBehind, 1);
    EXPECT_LE(std::abs(behind), 12) << "turned by half a turn: near 0";
    main_objects[0].m_velocity.z = 10;
    SetRacerSpeed(0);
    EXPECT_EQ(m_agent->m_Controls.m_Gas, 0.0f);
    EXPECT_GT(m_agent->m_Controls.m_Brake, 99.0f) << "target -100";

    EXPECT_EQ(GetSteeringAngle(0, p.x + 100, p.y, p.z), 1024) << "a quarter turn to the right";
    EXPECT_EQ(m_agent->m_TargetBehind, 0) << "exactly 90 degrees is not behind";
    EXPECT_EQ(GetSteeringAngle(0, p.x - 100, p.y, p.z + 100), -512);

    // The relative direction: 0 ahead, a quarter turn left 1024, right 3072.
    EXPECT_GE(GetAngleToPosition(0, p.x, p.y, p.z + 100), 4090);
    EXPECT_EQ(GetAngleToPosition(0, p.x - 100, p.y, p.z), 1024);
    EXPECT_EQ(GetAngleToPosition(0, p.x + 100, p.y, p.z), 3072);
}

// A point behind the car: the car brakes and, once rolling backwards, reverses to it. A car
// moving backwards turns the other way for the same wheels, so the angle to a point behind
// is the one seen from the rear, mirrored: behind and to the right the wheels go right and
// the rear goes to the point (unmirrored, a racer turned round by a hit steered away from
// its point and off the road). It reverses at a walking pace: rolling backwards faster than
// 5 m/s it gives gas and no brake (its brake, held, drove it backwards at up to 27 m/s).
TEST_F(CarControlTest, APointBehindTakesTheWheelsItsWayAndTheCarReversesToItSlowly)
{
    D3DMATRIX& m = _d3d_objects[main_objects[0].m_object3d].world;
    m = D3DMATRIX{};
    m._11 = m._22 = m._33 = m._44 = 1.0f; // facing +z, +x to the right
    const D3DVECTOR p = _d3d_objects[main_objects[0].m_object3d].position;
    EXPECT_EQ(GetSteeringAngle(0, p.x + 100, p.y, p.z - 100), 512) << "behind, to the right";
    EXPECT_EQ(m_agent->m_TargetBehind, 1);
    EXPECT_EQ(GetSteeringAngle(0, p.x - 100, p.y, p.z - 100), -512) << "behind, to the left";
    EXPECT_EQ(GetSteeringAngle(0, p.x + 100, p.y, p.z + 100), 512) << "ahead, to the right";

    struct Case {
        float speed; // forward speed, m/s
        bool brake;  // brake (reverse) rather than gas
    };
    for (const Case& c : {Case{10.0f, true}, Case{-3.0f, true}, Case{-10.0f, false}}) {
        GetSteeringAngle(0, p.x + 1, p.y, p.z - 100);
        main_objects[0].m_velocity.z = c.speed;
        SetRacerSpeed(0);
        EXPECT_EQ(m_agent->m_Controls.m_Brake > 0.0f, c.brake) << c.speed;
        EXPECT_EQ(m_agent->m_Controls.m_Gas > 0.0f, !c.brake) << c.speed;
    }
}

TEST_F(CarControlTest, ThreeAgentsWithTurboShareOneUnitEachTenthOfASecond)
{
    plat::ManualClock clock(5000);
    plat::set_clock(&clock);
    CAIObject* agents[3] = {m_agent, &Link(1, 1), &Link(2, 2)};
    for (CAIObject* a : agents)
        a->m_Controls.SetTurbo(true);
    for (int frame = 0; frame < 100; ++frame) { // a second in frames of 10 ms
        for (int e = 0; e < 3; ++e)
            UpdateTurbo(e);
        clock.advance_ms(10);
    }
    int lost = 0;
    for (CAIObject* a : agents)
        lost += 100 - a->m_TurboUnits;
    EXPECT_GE(lost, 9);
    EXPECT_LE(lost, 11);

    agents[1]->m_TurboUnits = 0;
    UpdateTurbo(1);
    EXPECT_EQ(agents[1]->m_Controls.m_Turbo, 0) << "spent: the turbo goes off";
}

TEST_F(CarControlTest, BrakingIsAnythingButFullGas)
{
    m_agent->m_Controls.SetGas(100);
    EXPECT_FALSE(IsRacerBraking(0));
    m_agent->m_Controls.SetGas(99);
    EXPECT_TRUE(IsRacerBraking(0));
    EXPECT_EXIT(IsRacerBraking(8), ::testing::ExitedWithCode(1), HasSubstr("Illegal index (8) in FSM"));
}

TEST_F(CarControlTest, ASteerFactorNotAboveZeroEndsTheSettingsLoad)
{
    for (const char* value : {"SteerFactor=0", "NoSteerFactor=12"}) {
        write_ini("INTEL.INI", text({"[VIOLATIONS]", "MaxSpeed60=60", "[STEERING BEHAVIOR]", value}));
        EXPECT_EXIT(load_ai_settings(), ::testing::ExitedWithCode(1),
                    HasSubstr("INTEL.INI [STEERING BEHAVIOR] SteerFactor must be above 0"))
            << value;
    }
}

} // namespace
