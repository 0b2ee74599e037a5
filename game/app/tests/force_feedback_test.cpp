// Force feedback in a race on the generated stage: the player's car driven with a fake
// force-feedback joystick0, the product's ForceFeedback.ini, the frame's 0.2 s updates,
// the shake of a hard hit and the window pump's stop and acquire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../cars/tests/player_fixture.hpp"
#include "game/app/stand_in_force_feedback.hpp"
#include "game/race/stand_in_force_feedback.hpp"
#include "input/force_feedback.hpp"
#include "input/input_manager.hpp"
#include "plat/input_fake.hpp"

namespace {

namespace fake = plat::fake_input;

// Effects in creation order: engine, spring, surface, slope, shake.
// (the surface effect is made anew when it starts again).
constexpr int kEngine = 0, kShake = 4;

class RaceForceFeedback : public gametest::PlayerCar {
protected:
    void SetUp() override
    {
        PlayerCar::SetUp();
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
        fake::add_device(plat::InputKind::Keyboard, {"kb", 0, 106, false, false});
        fake::add_device(plat::InputKind::Mouse, {"mouse", 3, 4, false, false});
        fake::add_device(plat::InputKind::Joystick, {"wheel", 3, 8, false, true});
        CInputManager::Instance()->SetForceFeedback(true);
        CInputManager::Instance()->Init(nullptr, nullptr);
        reset_force_feedback_frame_for_tests();
        seam_create_force_feedback_effects();
        ASSERT_TRUE(ForceFeedbackManager::Exists());
    }
    void TearDown() override
    {
        CInputManager::Instance()->Exit();
        DestroyForceFeedbackManager();
        CInputManager::Instance()->SetForceFeedback(false);
        fake::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
        PlayerCar::TearDown();
    }
    // One race frame of 20 ms with the gas down; the frames' force-feedback calls.
    std::vector<fake::FfCall> Drive(int frames)
    {
        std::vector<fake::FfCall> calls;
        for (int f = 0; f < frames; ++f) {
            fake::clear_ff_calls();
            player_info.controls.SetGas(100.0f);
            player_info.controls.SetHandbrake(false);
            Frame();
            seam_force_feedback_frame(0.02f);
            for (fake::FfCall c : fake::ff_calls()) {
                c.effect = c.effect * 10000 + f; // keep the frame with the call
                calls.push_back(c);
            }
        }
        return calls;
    }
    static bool Playing(int slot) { return ForceFeedbackManager::Instance().GetEffect(slot).IsPlaying(); }
    static std::vector<int> FramesOf(const std::vector<fake::FfCall>& calls, fake::FfOp op, int effect)
    {
        std::vector<int> frames;
        for (const fake::FfCall& c : calls)
            if (c.op == op && c.effect / 10000 == effect)
                frames.push_back(c.effect % 10000);
        return frames;
    }
};

TEST_F(RaceForceFeedback, DrivingUpdatesEveryFifthOfASecondAndAHardHitShakesOnce)
{
    init_player_car();
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    init_player_info();
    g_GameState = GS_RACING;
    g_PlayerControlsEnabled = 1;
    reset_force_feedback_frame_for_tests();

    // Two seconds: ten updates, every tenth frame; the engine starts at the first.
    const std::vector<fake::FfCall> two = Drive(100);
    const std::vector<int> starts = FramesOf(two, fake::FfOp::Start, kEngine);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], 9);
    const std::vector<int> updates = FramesOf(two, fake::FfOp::Update, kEngine);
    ASSERT_FALSE(updates.empty());
    for (int f : updates)
        EXPECT_EQ(f % 10, 9) << "an engine update off the 0.2 s beat at frame " << f;
    EXPECT_GE(updates.size(), 8u) << "the revs change as the car speeds up";
    EXPECT_TRUE(Playing(kFfSlotEngine));
    EXPECT_TRUE(Playing(kFfSlotSpring)) << "the spring on the road";
    EXPECT_TRUE(Playing(kFfSlotSurface)) << "the road surface while moving";
    EXPECT_TRUE(FramesOf(two, fake::FfOp::Start, kShake).empty());

    // The car's collision handling: a hard hit against the rail shakes the wheel once, a
    // light one does not.
    fake::clear_ff_calls();
    handle_player_collision(player_info.object, -1, 25000.0f, {}, false);
    m_clock.advance_ms(1000);
    handle_player_collision(player_info.object, -1, 9000.0f, {}, false);
    int shakes = 0;
    for (const fake::FfCall& c : fake::ff_calls())
        shakes += c.op == fake::FfOp::Start && c.effect == kShake ? 1 : 0;
    EXPECT_EQ(shakes, 1);
    EXPECT_GT(Drive(10).size(), 0u);

    // The window was inactive: everything stops and the device is acquired again; the
    // next updates start the effects again.
    fake::drop_acquisition(plat::InputKind::Joystick, 0);
    seam_force_feedback_reacquire();
    for (int slot = 0; slot < kFfSlotCount; ++slot)
        EXPECT_FALSE(Playing(slot)) << slot;
    EXPECT_TRUE(fake::acquired(plat::InputKind::Joystick, 0));
    Drive(10);
    EXPECT_TRUE(Playing(kFfSlotEngine));
    EXPECT_TRUE(Playing(kFfSlotSpring));

    seam_stop_force_feedback();
    EXPECT_EQ(GetLowestPlayingPriority(), kFfNoPriority);
}

} // namespace
