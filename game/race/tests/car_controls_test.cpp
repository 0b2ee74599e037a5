// The car-controls record: clamped setters, the dynamics type and the airborne time.
#include <gtest/gtest.h>

#include "game/race/car_controls.hpp"

namespace {

TEST(CarControls, SettersAndAddsClampToTheirRanges)
{
    // Member pointers let one loop test setters and adders on different fields. The start value is
    // written straight into the field, so an add is tested from a known point without relying on a
    // setter.
    struct Case {
        const char* what;
        float start;
        void (CCarControls::*op)(float);
        float value;
        float CCarControls::*field;
        float want;
    };
    // Steer runs from -100 to 100, brake and gas from 0 to 100. An add clamps the sum: 90 + 30
    // gives 100 and 10 - 20 gives 0.
    const Case cases[] = {
        {"steer 150", 0, &CCarControls::SetSteer, 150, &CCarControls::m_Steer, 100},
        {"steer -150", 0, &CCarControls::SetSteer, -150, &CCarControls::m_Steer, -100},
        {"steer -40", 0, &CCarControls::SetSteer, -40, &CCarControls::m_Steer, -40},
        {"90 + 30 steer", 90, &CCarControls::AddSteer, 30, &CCarControls::m_Steer, 100},
        {"-90 - 30 steer", -90, &CCarControls::AddSteer, -30, &CCarControls::m_Steer, -100},
        {"brake -5", 0, &CCarControls::SetBrake, -5, &CCarControls::m_Brake, 0},
        {"brake 101", 0, &CCarControls::SetBrake, 101, &CCarControls::m_Brake, 100},
        {"10 - 20 brake", 10, &CCarControls::AddBrake, -20, &CCarControls::m_Brake, 0},
        {"95 + 10 brake", 95, &CCarControls::AddBrake, 10, &CCarControls::m_Brake, 100},
        {"gas 250", 0, &CCarControls::SetGas, 250, &CCarControls::m_Gas, 100},
        {"gas 55.5", 0, &CCarControls::SetGas, 55.5f, &CCarControls::m_Gas, 55.5f},
        {"5 - 10 gas", 5, &CCarControls::AddGas, -10, &CCarControls::m_Gas, 0},
    };
    for (const Case& c : cases) {
        CCarControls cc;
        cc.*c.field = c.start;
        (cc.*c.op)(c.value);
        EXPECT_FLOAT_EQ(cc.*c.field, c.want) << c.what;
    }

    // Small additions saturate at the bound and come straight back from it.
    CCarControls cc;
    // 50 adds of 7 would come to 350, but the sum is clamped on each add, so nothing is stored
    // beyond the bound and one step back gives 93.
    for (int i = 0; i < 50; ++i)
        cc.AddSteer(7.0f);
    EXPECT_FLOAT_EQ(cc.m_Steer, 100.0f);
    cc.AddSteer(-7.0f);
    EXPECT_FLOAT_EQ(cc.m_Steer, 93.0f);

    // Skid levels are whole numbers from 0 to 10; values outside are moved to the nearer end.
    for (auto [level, want] : {std::pair{11, 10}, {-1, 0}, {10, 10}, {0, 0}, {4, 4}}) {
        cc.SetSkidLevel(level);
        EXPECT_EQ(cc.m_SkidLevel, want) << level;
    }
}

TEST(CarControls, ResetClearsEveryField)
{
    CCarControls cc;
    cc.SetSteer(-30);
    cc.SetBrake(20);
    cc.SetGas(70);
    cc.SetSkidLevel(5);
    cc.SetHandbrake(true);
    cc.SetTurbo(true);
    // After Reset the type is -1, a value the setter itself refuses, so a record without a type
    // can only come from a reset or a new start.
    cc.SetDynamicsType(57);
    cc.UpdateAirTime(0, 0.5f);
    EXPECT_EQ(cc.m_DynamicsType, 57);
    EXPECT_EQ(cc.m_Handbrake, 1);
    EXPECT_EQ(cc.m_Turbo, 1);
    cc.Reset();
    EXPECT_EQ(cc.m_Steer, 0.0f);
    EXPECT_EQ(cc.m_Brake, 0.0f);
    EXPECT_EQ(cc.m_Gas, 0.0f);
    EXPECT_EQ(cc.m_SkidLevel, 0);
    EXPECT_EQ(cc.m_Handbrake, 0);
    EXPECT_EQ(cc.m_Turbo, 0);
    EXPECT_EQ(cc.m_DynamicsType, -1);
    EXPECT_EQ(cc.GetAirTime(), 0.0f);
}

TEST(CarControls, AirborneTimeAddsUpOffTheGroundAndEndsWithAWheelDown)
{
    CCarControls cc;
    for (int frame = 0; frame < 3; ++frame)
        cc.UpdateAirTime(0, 0.02f);
    EXPECT_NEAR(cc.GetAirTime(), 0.06f, 1e-6f);
    // The first argument counts the wheels on the ground. One is enough to set the time back to 0,
    // and so are four below.
    cc.UpdateAirTime(1, 0.02f);
    EXPECT_EQ(cc.GetAirTime(), 0.0f);
    cc.UpdateAirTime(0, 0.02f);
    cc.UpdateAirTime(4, 0.02f);
    EXPECT_EQ(cc.GetAirTime(), 0.0f);
}

TEST(CarControlsDeathTest, ANegativeDynamicsTypeEndsTheProgram)
{
    CCarControls cc;
    EXPECT_EXIT(cc.SetDynamicsType(-1), ::testing::ExitedWithCode(1),
                "Assertion failure: \\(.*car_controls.cpp\\):[0-9]+ Illegal dynamics type given: -1");
}

} // namespace
