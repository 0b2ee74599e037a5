/*
 * Checks the fake input backend through the same interface a program uses: devices are added to
 * the fake, a system is created, and devices are made from it by kind and index. The tests then
 * change focus, keys or injected failures behind the device and look at what its calls return.
 * That state is global, so the fixture clears it around each test. Reads depend on a prior
 * acquire, and losing focus calls for a new one.
 */
#include <gtest/gtest.h>

#include "plat/input_fake.hpp"

namespace {

using plat::InputKind;
using plat::InputResult;
namespace fake = plat::fake_input;

class FakeInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
    }
    void TearDown() override { fake::reset(); }
};

TEST_F(FakeInput, ListsDevicesPerKindInOrderAndFiltersForceFeedback)
{
    // The keyboard sits between the two joysticks to show that it neither appears in their listing
    // nor shifts their order.
    fake::add_device(InputKind::Joystick, {"pad", 2, 10, true, false});
    fake::add_device(InputKind::Keyboard, {"kb", 0, 106, false, false});
    fake::add_device(InputKind::Joystick, {"wheel", 3, 8, false, true});
    auto sys = plat::create_input_system();
    ASSERT_TRUE(sys);
    std::vector<plat::InputDeviceCaps> list;
    ASSERT_TRUE(sys->enumerate(InputKind::Joystick, false, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "pad");
    EXPECT_EQ(list[1].name, "wheel");
    ASSERT_TRUE(sys->enumerate(InputKind::Joystick, true, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "wheel");

    // Index 0 of the force-feedback listing is the wheel; past the end there is nothing.
    auto d = sys->create_device(InputKind::Joystick, true, 0);
    ASSERT_TRUE(d);
    plat::InputDeviceCaps caps;
    ASSERT_TRUE(d->capabilities(caps));
    EXPECT_EQ(caps.name, "wheel");
    // Only one device passes the filter, so index 1 is past the end although two joysticks exist.
    EXPECT_FALSE(sys->create_device(InputKind::Joystick, true, 1));
    EXPECT_FALSE(sys->create_device(InputKind::Mouse, false, 0));
    // Starting at 1 shows that the call really writes the lower bound of 0.
    std::int32_t lo = 1, hi = 1;
    EXPECT_TRUE(d->axis_range(2, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 65535);
    auto pad = sys->create_device(InputKind::Joystick, false, 0);
    EXPECT_FALSE(pad->axis_range(2, lo, hi)) << "the pad has two axes";
}

TEST_F(FakeInput, ForegroundRuleLostInputAndReacquire)
{
    fake::add_device(InputKind::Keyboard, {"kb", 0, 106, false, false});
    auto sys = plat::create_input_system();
    auto kb = sys->create_device(InputKind::Keyboard, false, 0);
    plat::KeyboardState s;
    EXPECT_EQ(kb->read(s), InputResult::InputLost) << "not acquired yet";
    ASSERT_TRUE(kb->acquire());
    fake::set_key(0, 0xCB, true);
    ASSERT_EQ(kb->read(s), InputResult::Ok);
    EXPECT_EQ(s.keys[0xCB], 0x80);

    fake::set_focus(false);
    // The key goes up while focus is away, so a stale 0x80 would show in the first read after
    // acquiring again.
    fake::set_key(0, 0xCB, false);
    EXPECT_EQ(kb->read(s), InputResult::InputLost);
    EXPECT_EQ(s.keys[0xCB], 0x80) << "a lost read leaves the state alone";
    EXPECT_FALSE(kb->acquire());
    fake::set_focus(true);
    EXPECT_TRUE(kb->acquire());
    ASSERT_EQ(kb->read(s), InputResult::Ok);
    EXPECT_EQ(s.keys[0xCB], 0);

    // Here the acquisition is taken away while focus stays, which must look the same to the
    // reader.
    fake::drop_acquisition(InputKind::Keyboard, 0);
    EXPECT_EQ(kb->read(s), InputResult::InputLost);
    plat::MouseState wrong;
    // Asking a keyboard for mouse data is Failed, not InputLost, although the keyboard is not
    // acquired either.
    EXPECT_EQ(kb->read(wrong), InputResult::Failed);
}

TEST_F(FakeInput, InjectedFailures)
{
    fake::add_device(InputKind::Mouse, {"m", 3, 4, false, false});
    fake::fail(fake::Op::CreateSystem, true);
    // A failed creation must give null; the same call has to work once the injection is cleared.
    EXPECT_FALSE(plat::create_input_system());
    fake::fail(fake::Op::CreateSystem, false);
    auto sys = plat::create_input_system();
    std::vector<plat::InputDeviceCaps> list;
    fake::fail(fake::Op::Enumerate, true);
    EXPECT_FALSE(sys->enumerate(InputKind::Mouse, false, list));
    fake::fail(fake::Op::Enumerate, false);
    auto m = sys->create_device(InputKind::Mouse, false, 0);
    ASSERT_TRUE(m);
    fake::fail(fake::Op::SetRelativeAxes, true);
    EXPECT_FALSE(m->set_relative_axes());
    // Failures are injected per operation, so the neighbouring setup call still succeeds.
    EXPECT_TRUE(m->set_data_format());
    ASSERT_TRUE(m->acquire());
    // Set after a successful acquire, so the result comes from the injection and not from lost
    // input.
    fake::fail(fake::Op::Read, true);
    plat::MouseState s;
    EXPECT_EQ(m->read(s), InputResult::Failed);
}

} // namespace
