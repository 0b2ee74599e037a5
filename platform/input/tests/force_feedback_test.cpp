// Force-feedback effects: the conversion into haptic units and the fake's recording.
#include <gtest/gtest.h>

#include "plat/force_feedback.hpp"
#include "plat/input_fake.hpp"

namespace {

using plat::FfEffectParams;
using plat::FfHapticEffect;
using plat::FfKind;
using plat::FfResult;
using plat::FfWave;

// Magnitude and gain run up to 10000 for full strength and the period is in microseconds.
// Everything else keeps its default, so the tests change only what they are about.
FfEffectParams periodic(std::int32_t magnitude, std::int32_t gain, std::uint32_t period_us)
{
    FfEffectParams p;
    p.magnitude = magnitude;
    p.gain = gain;
    p.period_us = period_us;
    return p;
}

// Runs a table of inputs through ff_convert and compares every listed field. Expected values start
// from a default FfHapticEffect, so a row also proves that the fields it does not name stay at
// their defaults.
TEST(FfConvert, StrengthsTimesAndShapes)
{
    struct Case {
        const char* what;
        FfEffectParams in;
        FfHapticEffect out;
    };
    // Sets strength and gain to the same value, so 10000 means a full-strength spring.
    auto spring = [](std::int32_t c) {
        FfEffectParams p;
        p.kind = FfKind::Spring;
        p.magnitude = c;
        p.gain = c;
        return p;
    };
    // Takes the parameters by value, so the change applies to a copy and a row can build on
    // periodic() in one expression.
    auto with = [](FfEffectParams p, auto change) {
        change(p);
        return p;
    };
    auto haptic = [](auto change) {
        FfHapticEffect h;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"full strength, full gain", periodic(10000, 10000, 100000), haptic([](auto& h) {
             h.level = 32767;
             h.period_ms = 100;
         })},
        {"the gain folds into the strength", periodic(5000, 5000, 250000), haptic([](auto& h) {
             // Half strength at half gain is a quarter: 32767 × 0.5 × 0.5 = 8191.75, with the
             // fraction dropped.
             h.level = 8191;
             h.period_ms = 250;
         })},
        {"a negative strength keeps its sign", periodic(-10000, 10000, 0), haptic([](auto& h) { h.level = -32767; })},
        {"above full is clamped", periodic(20000, 10000, 0), haptic([](auto& h) { h.level = 32767; })},
        {"long periods clamp to 16 bits", periodic(0, 10000, 100000000), haptic([](auto& h) { h.period_ms = 65535; })},
        {"a timed effect in milliseconds", with(periodic(0, 0, 50000), [](auto& p) { p.duration_us = 300000; }),
         haptic([](auto& h) {
             // Microseconds become milliseconds: 50000 gives 50 and 300000 gives 300.
             h.period_ms = 50;
             h.length_ms = 300;
         })},
        {"envelope times and levels",
         with(periodic(10000, 10000, 0),
              [](auto& p) {
                  // The envelope levels are scaled by the same 10000 as the magnitude, and 90
                  // seconds of fade is chosen to exceed a 16-bit millisecond field.
                  p.attack_level = 5000;
                  p.attack_us = 250000;
                  p.fade_level = 10000;
                  p.fade_us = 90000000;
              }),
         haptic([](auto& h) {
             h.level = 32767;
             // Half of 32767 is 16383.5, cut to 16383.
             h.attack_level = 16383;
             h.attack_ms = 250;
             h.fade_level = 32767;
             // 90000000 µs would be 90000 ms, so it stops at the 16-bit maximum.
             h.fade_ms = 65535;
         })},
        {"square plays as sine", with(periodic(0, 0, 0), [](auto& p) { p.wave = FfWave::Square; }),
         haptic([](auto&) {})},
        {"other waves stay", with(periodic(0, 0, 0), [](auto& p) { p.wave = FfWave::SawtoothDown; }),
         haptic([](auto& h) { h.wave = FfWave::SawtoothDown; })},
        {"polar direction unchanged", with(periodic(0, 0, 0), [](auto& p) { p.direction = 27000; }),
         haptic([](auto& h) { h.direction = 27000; })},
        {"the spring centres with full saturation", spring(10000), haptic([](auto& h) {
             h.kind = FfKind::Spring;
             h.level = 32767;
             h.saturation = 65535;
         })},
        {"a constant force", with(periodic(-2500, 10000, 0), [](auto& p) { p.kind = FfKind::ConstantForce; }),
         haptic([](auto& h) {
             h.kind = FfKind::ConstantForce;
             // A quarter of full strength is -8191.75. The expected value rounds towards zero;
             // rounding down would give -8192.
             h.level = -8191;
         })},
    };
    // The row's text is attached to each check, so a failure names the case and not just the
    // numbers.
    for (const Case& c : cases) {
        const FfHapticEffect h = plat::ff_convert(c.in);
        EXPECT_EQ(h.kind, c.out.kind) << c.what;
        EXPECT_EQ(h.wave, c.out.wave) << c.what;
        EXPECT_EQ(h.level, c.out.level) << c.what;
        EXPECT_EQ(h.period_ms, c.out.period_ms) << c.what;
        EXPECT_EQ(h.length_ms, c.out.length_ms) << c.what;
        EXPECT_EQ(h.direction, c.out.direction) << c.what;
        EXPECT_EQ(h.attack_level, c.out.attack_level) << c.what;
        EXPECT_EQ(h.attack_ms, c.out.attack_ms) << c.what;
        EXPECT_EQ(h.fade_level, c.out.fade_level) << c.what;
        EXPECT_EQ(h.fade_ms, c.out.fade_ms) << c.what;
        EXPECT_EQ(h.saturation, c.out.saturation) << c.what;
    }
    // With no duration set, the length must be the haptic API's endless value and not a
    // zero-length effect.
    EXPECT_EQ(plat::ff_convert(periodic(0, 0, 0)).length_ms, plat::kFfHapticInfinity) << "endless stays endless";
}

// Gives each test a fake joystick with force feedback, already created through the public
// interface. The fake's state is global, so it is cleared on both sides of a test.
class FakeFf : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::fake_input::reset();
        // The backend has to be chosen before create_input_system() is called, since that call
        // uses it.
        plat::set_input_backend(plat::InputBackend::Fake);
        plat::InputDeviceCaps caps;
        caps.name = "Wheel";
        caps.axes = 3;
        caps.buttons = 8;
        caps.force_feedback = true;
        plat::fake_input::add_device(plat::InputKind::Joystick, caps);
        sys = plat::create_input_system();
        ASSERT_TRUE(sys);
        // Asks for the first joystick with force feedback, so the fixture itself relies on the
        // filter letting the wheel through.
        joy = sys->create_device(plat::InputKind::Joystick, true, 0);
        ASSERT_TRUE(joy);
    }
    // The device and the system go before the fake's state is cleared, and the SDL backend is
    // restored so that later tests do not inherit the fake.
    void TearDown() override
    {
        joy.reset();
        sys.reset();
        plat::fake_input::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
    }
    // Turns the recorded calls into text, so a whole sequence can be compared in one check and a
    // mismatch is readable.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const auto& c : plat::fake_input::ff_calls())
            out.push_back(plat::fake_input::ff_call_text(c));
        return out;
    }
    std::unique_ptr<plat::InputSystem> sys;
    std::unique_ptr<plat::InputDevice> joy;
};

TEST_F(FakeFf, OnlyForceFeedbackJoysticksOfferEffects)
{
    plat::InputDeviceCaps plain;
    plain.axes = 2;
    // Added after the system was created, and the system still has to find it. It is index 1
    // because the wheel was added first.
    plat::fake_input::add_device(plat::InputKind::Joystick, plain);
    auto other = sys->create_device(plat::InputKind::Joystick, false, 1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->force_feedback(), nullptr);
    ASSERT_NE(joy->force_feedback(), nullptr);
    // The fake's capacity when a test does not set one.
    EXPECT_EQ(joy->force_feedback()->capacity(), 4);
}

// Three effects compete for two slots, and the recorded calls are then checked in order, refusals
// included.
TEST_F(FakeFf, EffectsTakeRoomOnlyWhileLoadedAndAFullDeviceSaysSo)
{
    plat::fake_input::set_ff_capacity(2);
    plat::FfDevice* ff = joy->force_feedback();
    ASSERT_NE(ff, nullptr);
    auto a = ff->create(periodic(10000, 10000, 100000));
    auto b = ff->create(periodic(5000, 10000, 200000));
    auto c = ff->create(periodic(2500, 10000, 300000));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(plat::fake_input::ff_loaded(0), 0) << "created, not loaded";
    EXPECT_EQ(c->start(), FfResult::NotLoaded);
    EXPECT_EQ(a->upload(), FfResult::Ok);
    EXPECT_EQ(b->upload(), FfResult::Ok);
    // a and b hold both slots, so c has to wait for the unload below.
    EXPECT_EQ(c->upload(), FfResult::DeviceFull);
    EXPECT_EQ(a->start(), FfResult::Ok);
    EXPECT_TRUE(plat::fake_input::ff_playing(0));
    a->unload();
    EXPECT_FALSE(plat::fake_input::ff_playing(0)) << "unloading ends the play";
    EXPECT_EQ(c->upload(), FfResult::Ok);
    // c is loaded at this point, so the change must reach the device without another upload.
    EXPECT_EQ(c->update(periodic(10000, 10000, 50000)), FfResult::Ok);
    EXPECT_EQ(c->start(), FfResult::Ok);
    EXPECT_EQ(c->stop(), FfResult::Ok);
    EXPECT_FALSE(plat::fake_input::ff_playing(2));
    // Effects are numbered in order of creation. No destroy lines appear, because a, b and c are
    // still alive when the calls are compared.
    const std::vector<std::string> expected = {
        "create 0 periodic sine 32767 100ms",
        "create 1 periodic sine 16383 200ms",
        "create 2 periodic sine 8191 300ms",
        "start 2 notloaded",
        "upload 0",
        "upload 1",
        "upload 2 full",
        "start 0",
        "unload 0",
        "upload 2",
        "update 2 periodic sine 32767 50ms",
        "start 2",
        "stop 2",
    };
    EXPECT_EQ(Calls(), expected);
}

// An injected failure stays on until it is switched off, so each one is cleared before the next
// step.
TEST_F(FakeFf, InjectedFailures)
{
    plat::FfDevice* ff = joy->force_feedback();
    ASSERT_NE(ff, nullptr);
    plat::fake_input::fail_ff(plat::fake_input::FfOp::Create, true);
    EXPECT_FALSE(ff->create(periodic(1, 1, 1)));
    plat::fake_input::fail_ff(plat::fake_input::FfOp::Create, false);
    auto e = ff->create(periodic(1, 1, 1));
    ASSERT_TRUE(e);
    // Upload comes first for a reason: once its failure is checked, the effect is really loaded.
    // Start and Update then fail because of the injection and not because nothing is loaded.
    for (auto op : {plat::fake_input::FfOp::Upload, plat::fake_input::FfOp::Start, plat::fake_input::FfOp::Update}) {
        plat::fake_input::fail_ff(op, true);
        const FfResult r = op == plat::fake_input::FfOp::Upload  ? e->upload()
                           : op == plat::fake_input::FfOp::Start ? e->start()
                                                                 : e->update(periodic(2, 2, 2));
        EXPECT_EQ(r, FfResult::Failed) << static_cast<int>(op);
        plat::fake_input::fail_ff(op, false);
        if (op == plat::fake_input::FfOp::Upload) {
            ASSERT_EQ(e->upload(), FfResult::Ok);
        }
    }
    e.reset();
    EXPECT_EQ(Calls().back(), "destroy 0") << "a failed creation takes no number";
    EXPECT_EQ(plat::fake_input::ff_loaded(0), 0) << "a destroyed effect frees its room";
}

} // namespace
