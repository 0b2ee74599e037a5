// The vehicle dynamics record: field offsets, round trip, and short or odd files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "vdyns/vehicle_dynamics_file.hpp"

namespace {

using vdyns::vehicle_dynamics_data;

// Every field a value of its own: field k (in file order) holds k + 0.25 (floats) or
// 1000 + k (integers).
vehicle_dynamics_data distinct_record()
{
    vehicle_dynamics_data d;
    // k counts single values, not named members: mass gets 0.25, center_of_mass 1.25 to 3.25.
    // Every value is four bytes wide, so k * 4 is its offset: number_of_gears starts at 312, which
    // is k = 78, and holds 1078 to 1082. Quarters this small are exact in a float, so the tests
    // can compare with EXPECT_EQ.
    int k = 0;
    vdyns::for_each_field(d, [&](auto& v) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, float>)
            v = static_cast<float>(k) + 0.25f;
        else
            v = 1000 + k;
        ++k;
    });
    return d;
}

// Records are compared through these bytes rather than field by field, because a NaN field does
// not equal itself as a float but does match as bytes.
std::vector<std::uint8_t> bytes_of(const vehicle_dynamics_data& d)
{
    plat::ByteWriter w;
    vdyns::write_vehicle_dynamics(w, d);
    return w.data();
}

// Puts the bytes together lowest first by shifting, so the result does not depend on the byte
// order of the host, then copies the bits into a float. The bytes 00 00 80 3E give 0x3E800000,
// which is 0.25, the mass of distinct_record. The indexing is unchecked: at + 3 must lie inside b.
float float_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t u = static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                      static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Ties each listed member to an offset written out by hand. A round trip alone would not notice
// two fields swapped in for_each_field, since the reader and the writer share that walk.
TEST(VehicleDynamicsFile, EveryFieldSitsAtItsOffset)
{
    const vehicle_dynamics_data d = distinct_record();
    const std::vector<std::uint8_t> b = bytes_of(d);
    // An assertion rather than an expectation, so a buffer of the wrong size ends the test before
    // the unchecked reads below.
    ASSERT_EQ(b.size(), vdyns::kRecordSize);

    // The value comes from the member by name and the offset from the layout, so a match proves
    // the member was written there. For gear_ratio[0][0], offset 452 is value number 113, and both
    // sides are 113.25.
    struct Case {
        std::size_t offset;
        float value;
        const char* field;
    };
    // The first value of every field, and a few inner values of the nested ones.
    const Case cases[] = {
        {0, d.mass, "mass"},
        {4, d.center_of_mass[0], "centre of mass x"},
        {12, d.center_of_mass[2], "centre of mass z"},
        {16, d.max_steer_angle_low, "steer low"},
        {20, d.max_steer_angle_high, "steer high"},
        {24, d.body_extra_gravity, "extra gravity"},
        {28, d.rotation_clip[0].speed[0], "rotation clip speed"},
        {40, d.rotation_clip[0].accel[0], "rotation clip accel"},
        {52, d.rotation_clip[1].speed[0], "rotation clip level 1"},
        {148, d.translation_clip[0].speed[0], "translation clip"},
        {268 - 4, d.translation_clip[4].accel[2], "translation clip last"},
        {268, d.front_brake_power[0], "front brake"},
        {288, d.rear_brake_power[0], "rear brake"},
        {308, d.handbrake_power, "handbrake"},
        {332, d.engine_hp[0], "horsepower"},
        {352, d.max_rpm[0], "max rpm"},
        {372, d.min_rpm[0], "min rpm"},
        {392, d.max_speed[0], "max speed"},
        {408, d.max_speed[4], "max speed level 4"},
        {412, d.front_drive_share[0], "drive share"},
        {432, d.axle_ratio[0], "axle ratio"},
        {452, d.gear_ratio[0][0], "gear ratio"},
        {476, d.gear_ratio[1][0], "gear ratio level 1"},
        {568, d.gear_ratio[4][5], "gear ratio last"},
        {572, d.front_par_a[0], "front ParA"},
        {592, d.front_par_b[0], "front ParB"},
        {612, d.front_par_c[0], "front ParC"},
        {632, d.front_factor[0], "front factor"},
        {652, d.rear_par_a[0], "rear ParA"},
        {672, d.rear_par_b[0], "rear ParB"},
        {692, d.rear_par_c[0], "rear ParC"},
        {712, d.rear_factor[0], "rear factor"},
        {732, d.front_spring[0], "front spring"},
        {752, d.front_dampening[0], "front dampening"},
        {772, d.front_stabilizer[0], "front stabilizer"},
        {792, d.rear_spring[0], "rear spring"},
        {812, d.rear_dampening[0], "rear dampening"},
        {832, d.rear_stabilizer[0], "rear stabilizer"},
        {852, d.wheel_radius, "wheel radius"},
        {856, d.down_force_alpha, "down force alpha"},
        {860, d.down_force_beta, "down force beta"},
        {864, d.drive_low_speed_ratio, "low speed ratio"},
        {868, d.drive_high_speed_ratio, "high speed ratio"},
        {872, d.speed_start_change_ratio, "start change"},
        {876, d.speed_end_change_ratio, "end change"},
        {880, d.front_par_d[0], "front ParD"},
        {900, d.rear_par_d[0], "rear ParD"},
        {920, d.down_force_offset, "down force offset"},
        {924, d.min_wheel_deviation[0], "min wheel deviation"},
        {944, d.max_wheel_deviation[0], "max wheel deviation"},
        {964, d.graphical_wheel_offset, "graphical wheel offset"},
        {968, d.rotational_inertia[0][0], "inertia x"},
        {976, d.rotational_inertia[0][2], "inertia z"},
        {1016, d.rotational_inertia[4][0], "inertia level 4"},
        {1028, d.stable_wheel_position, "stable wheel position"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(float_at(b, c.offset), c.value) << c.field << " at " << c.offset;

    // The integer field.
    for (int level = 0; level < vdyns::kLevels; ++level) {
        // Level 2, for example, sits at 312 + 8 = 320 and holds 1080.
        const std::size_t at = 312 + 4 * static_cast<std::size_t>(level);
        const std::int32_t v = static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
        EXPECT_EQ(v, d.number_of_gears[static_cast<std::size_t>(level)]) << "gears of level " << level;
    }

    // And back.
    vehicle_dynamics_data back;
    // back starts out all zero and no value of distinct_record is zero, so a field the reader
    // skipped would change the bytes compared below.
    plat::ByteReader r(b.data(), b.size());
    EXPECT_TRUE(vdyns::read_vehicle_dynamics(r, back));
    EXPECT_EQ(bytes_of(back), b);
}

// A record every field of which holds -7 (an integer) or -7.5 (a float): what a short read
// must leave alone.
vehicle_dynamics_data sentinel_record()
{
    vehicle_dynamics_data d;
    // The values of distinct_record are all positive, so a negative one in the result can only be
    // a field that was left alone.
    vdyns::for_each_field(d, [](auto& v) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, float>)
            v = -7.5f;
        else
            v = -7;
    });
    return d;
}

// Each case reads into a record full of sentinels. The expected bytes are spliced from the start
// of the case's data and the tail of the sentinel record, which checks both what was filled and
// what was left.
TEST(VehicleDynamicsFile, CutAndOddFilesFillWhatTheyHold)
{
    const std::vector<std::uint8_t> whole = bytes_of(distinct_record());
    const std::vector<std::uint8_t> sentinel = bytes_of(sentinel_record());

    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        bool complete;
        std::size_t filled; // bytes of the record taken from the data; the rest keeps the sentinel
    };
    // n must not exceed the record size, since the end iterator is not checked.
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(whole.begin(), whole.begin() + n); };
    std::vector<std::uint8_t> longer = whole;
    // Five extra bytes are enough for one more field, so this shows that the reader stops at the
    // end of the record and still reports it as complete.
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    vehicle_dynamics_data odd = distinct_record();
    odd.max_speed.fill(std::numeric_limits<float>::quiet_NaN()); // read as they are
    const std::vector<std::uint8_t> nan_speed = bytes_of(odd);
    odd = distinct_record();
    // Far more than the six ratios a level has room for: the reader does not check ranges, so the
    // number has to come through unchanged.
    odd.number_of_gears[0] = std::numeric_limits<std::int32_t>::max();
    const std::vector<std::uint8_t> huge_gears = bytes_of(odd);

    // filled is the data size rounded down to whole fields and capped at the record size. Six
    // bytes fill 4; 320 bytes end after the gear counts of levels 0 and 1, so levels 2 to 4 keep
    // -7; 1031 bytes fill 1028, and just stable_wheel_position keeps -7.5.
    const Case cases[] = {
        {"empty", {}, false, 0},
        {"three bytes", cut(3), false, 0},
        {"one field", cut(4), false, 4},
        {"field and a half", cut(6), false, 4},
        {"inside the gear counts", cut(320), false, 320},
        {"one byte short", cut(vdyns::kRecordSize - 1), false, vdyns::kRecordSize - 4},
        {"whole", whole, true, vdyns::kRecordSize},
        {"longer than a record", longer, true, vdyns::kRecordSize},
        {"NaN maximum speeds", nan_speed, true, vdyns::kRecordSize},
        {"huge gear count", huge_gears, true, vdyns::kRecordSize},
    };
    for (const Case& c : cases) {
        // A fresh sentinel record for each case, so that nothing read by an earlier case can pass
        // for a field filled by this one.
        vehicle_dynamics_data d = sentinel_record();
        plat::ByteReader r(c.data.data(), c.data.size());
        EXPECT_EQ(vdyns::read_vehicle_dynamics(r, d), c.complete) << c.what;
        const std::vector<std::uint8_t> got = bytes_of(d);
        // For "field and a half" this takes 4 bytes from the data and 1028 from the sentinel. For
        // the longer file, filled stops at 1032 and leaves the five extra bytes out.
        std::vector<std::uint8_t> want(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(c.filled));
        want.insert(want.end(), sentinel.begin() + static_cast<std::ptrdiff_t>(c.filled), sentinel.end());
        EXPECT_EQ(got, want) << c.what;
    }
}

} // namespace
