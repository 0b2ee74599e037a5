// The light fade on a test clock: the wait on race timer 3, the alpha steps at 50 frames a
// second, the police lights that never fade, and a light that goes out.
#include <gtest/gtest.h>

#include <filesystem>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "game/effects/light_fade.hpp"
#include "game/race/race_timers.hpp"
#include "plat/clock.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the fade one 20 ms frame at a time on a clock that only moves when a test advances it, so
// each expected alpha is exact. SetUp builds one lit object in a scratch folder, and the tests
// share it through m_Object. The first fade call only starts the wait; later calls measure from
// it, so every test makes that call before moving the clock.
class LightFade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the folder changes, so TearDown can return to it.
        m_Home = fs::current_path();
        fs::create_directories(m_Dir.path() / "Ini");
        testsupport::enter_folder(m_Dir.path());
        CQuorSettings::SetIniFolder("Ini");
        // Installed before timer 3 starts, so that the timer counts on the test's clock.
        plat::set_clock(&m_Clock);
        reset_race_timers_for_tests();
        reset_light_fade_for_tests();
        clock_init_timer(3, 1000000, 0);
        clock_start_timer(3);
        init_main_objects(2);
        d3d_init_objects(2);
        m_Object = add_main_object_mesh(0, 0, 0, 0, 0, 0, -1, -1, nullptr, 0, 0);
        // The top byte is the alpha the fade lowers, here 255; the lower three bytes must stay
        // 102030.
        main_objects[m_Object].set_light_color(0xFF102030u);
        g_timer.m_frame_time = 0.02f; // 50 frames a second
    }
    void TearDown() override
    {
        d3d_exit_objects();
        free_main_objects();
        g_timer.m_frame_time = 0.0f;
        reset_race_timers_for_tests();
        // m_Clock dies with the fixture, so the global pointer to it has to go first.
        plat::set_clock(nullptr);
        testsupport::enter_folder(m_Home);
    }
    // One frame of 20 ms, then the fade.
    int Frame()
    {
        m_Clock.advance_ms(20);
        return fade_object_lights(m_Object);
    }
    c_obj_main& Object() { return main_objects[m_Object]; }

    testsupport::ScratchDir m_Dir;
    fs::path m_Home;
    plat::ManualClock m_Clock{1000};
    int m_Object = -1;
};

TEST_F(LightFade, TheLightWaitsTwoSecondsThenLosesOneStepAFrameUntilItIsOut)
{
    EXPECT_EQ(fade_object_lights(m_Object), 255);
    // 99 frames, up to 1980 ms, all still inside the wait.
    for (int t = 20; t < 2000; t += 20)
        ASSERT_EQ(Frame(), 255) << "at " << t << " ms";
    EXPECT_EQ(d3d_get_object(Object().m_object3d).alpha, 0);
    // 2000 ms after the first call: 255 - 0.02 * 5 truncates to 254.
    EXPECT_EQ(Frame(), 254);
    EXPECT_EQ(d3d_get_object(Object().m_object3d).alpha, 3);
    EXPECT_EQ(Object().get_light_color(), 0xFE102030u);
    int frames = 1, alpha = 254;
    // Each step starts from the truncated value, so 0.1 a frame still costs a whole step: 254 -
    // 0.1 gives 253. The limit of 400 ends the loop if the light never goes out.
    while (alpha > 0 && frames < 400) {
        const int next = Frame();
        ASSERT_EQ(next, alpha - 1);
        alpha = next;
        ++frames;
    }
    EXPECT_EQ(frames, 255);
    EXPECT_EQ(Object().get_light_color(), 0x00102030u);
    // Out: 0, and the wait starts again with the next call.
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Object().m_light_fade, -1.0f);
    EXPECT_EQ(Frame(), 255);
}

TEST_F(LightFade, TheSettingsOfGameIniSetTheWaitAndTheSpeed)
{
    testsupport::write_text("Ini/Game.ini", "[Options]\r\nFadeSpeed=100.0\r\nFadeTimeStart=100.0\r\n");
    EXPECT_EQ(fade_object_lights(m_Object), 255);
    for (int t = 20; t < 100; t += 20)
        ASSERT_EQ(Frame(), 255);
    // The fifth frame reaches 100 ms, and 255 - 2 = 253.
    EXPECT_EQ(Frame(), 253); // 255 - 0.02 * 100
}

TEST_F(LightFade, PoliceLightsNeverFadeAndAnObjectWhoseLightIsOutGoes)
{
    for (const char* name : {"b_dpol1_anim", "B_NPOL1_ANIM"}) {
        Object().m_name = name;
        // Non-zero beforehand, so the 0 expected below shows that the call cleared it.
        Object().m_user_value = 4;
        EXPECT_EQ(handle_police_light_fade(m_Object), 0) << name;
        EXPECT_EQ(Object().m_user_value, 0) << name;
        EXPECT_EQ(Object().m_active, 1) << name;
        EXPECT_EQ(Object().m_light_fade, -1.0f) << name;
    }
    Object().m_name = "b_lamp";
    EXPECT_EQ(handle_police_light_fade(m_Object), 255);
    EXPECT_EQ(Object().m_active, 1);
    // With alpha already 0, the first call after the wait returns 0 and deactivates the object.
    Object().set_light_color(0x00FFFFFFu);
    m_Clock.advance_ms(2000);
    EXPECT_EQ(handle_police_light_fade(m_Object), 0);
    EXPECT_EQ(Object().m_active, 0);
}

} // namespace
