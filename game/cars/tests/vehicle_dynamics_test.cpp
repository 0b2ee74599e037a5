// The table of vehicle dynamics records and its loader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "game/cars/vehicle_dynamics.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// Goes through the record writer, so the tests compare and write the file's layout and not the
// struct's memory.
std::vector<unsigned char> record_bytes(const vehicle_dynamics_data& d)
{
    plat::ByteWriter w;
    vdyns::write_vehicle_dynamics(w, d);
    return {w.data().begin(), w.data().end()};
}

// Speed and RPM are above zero at every level, so the loader leaves this record alone. 150 and
// 5000 also differ from the replacements 180 and 4000, which makes a correction visible.
vehicle_dynamics_data plain_record()
{
    vehicle_dynamics_data d;
    d.mass = 1000.0f;
    d.max_speed.fill(150.0f);
    d.max_rpm.fill(5000.0f);
    d.wheel_radius = 3.0f;
    return d;
}

class VehicleDynamics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Failed assertions have to throw for the tests to catch them as CQuorException.
        SetAssertHandler(ThrowAssertion);
        // VDYNS and debug.txt are relative paths, so the folder is entered before anything is
        // written or loaded.
        testsupport::enter_folder(m_scratch.path());
        // The table is global: it is reset before and after each test so that no record carries
        // over.
        reset_vehicle_dynamics_for_tests();
        quor_detail::reset_debug_log_for_tests();
    }
    void TearDown() override { reset_vehicle_dynamics_for_tests(); }

    // Writes all 100 files with the same record.
    static void write_all(const vehicle_dynamics_data& d)
    {
        fs::create_directories("VDYNS");
        for (int n = 0; n < kVehicleDynamicsCount; ++n)
            write_file(n, record_bytes(d));
    }
    static void write_file(int n, const std::vector<unsigned char>& bytes)
    {
        testsupport::write_bytes(fs::path("VDYNS") / ("VDYNS" + std::to_string(n) + ".DAT"), bytes);
    }

    testsupport::ScratchDir m_scratch;
};
using VehicleDynamicsDeathTest = VehicleDynamics;

TEST_F(VehicleDynamics, GeneratedRecordsLoadAndWriteBackIdentical)
{
    fs::copy(testsupport::product_dir() / "Game" / "VDYNS", "VDYNS", fs::copy_options::recursive);
    LoadVehicleDynamicsData();
    for (int n = 0; n < kVehicleDynamicsCount; ++n) {
        const auto file = testsupport::read_bytes(fs::path("VDYNS") / ("VDYNS" + std::to_string(n) + ".DAT"));
        ASSERT_EQ(file.size(), vdyns::kRecordSize) << n;
        // Equal bytes also mean that the loader corrected nothing in these files.
        EXPECT_EQ(record_bytes(g_VehicleDynamics[static_cast<std::size_t>(n)]), file) << n;
    }
    // A car on them reaches its top speed on its wheels (3.3 game units) and has an engine.
    const vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    EXPECT_FLOAT_EQ(d.wheel_radius, 3.3f);
    EXPECT_FLOAT_EQ(get_vehicle_max_rpm(0, 4), 4000.0f);
    EXPECT_FLOAT_EQ(level_value(d.max_speed, 0), 180.0f);
    EXPECT_EQ(d.number_of_gears[0], 5);
}

TEST_F(VehicleDynamics, ALevelWithoutSpeedOrRpmIsCorrectedAndLogged)
{
    write_all(plain_record());
    vehicle_dynamics_data bad = plain_record();
    // Zero, NaN and a negative value are the three kinds of bad value. NaN compares false with
    // everything, so a plain test for <= 0 would let it through.
    bad.max_speed[2] = 0.0f;
    bad.max_speed[3] = std::numeric_limits<float>::quiet_NaN();
    bad.max_rpm[1] = -5.0f;
    write_file(5, record_bytes(bad));
    LoadVehicleDynamicsData();

    const vehicle_dynamics_data& d = get_vehicle_dynamics(5);
    // Only the bad levels are replaced, speeds by 180 and RPM by 4000; their neighbours keep what
    // the file holds.
    EXPECT_EQ(d.max_speed, (vdyns::PerLevel{150, 150, 180, 180, 150}));
    EXPECT_EQ(d.max_rpm, (vdyns::PerLevel{5000, 4000, 5000, 5000, 5000}));
    EXPECT_EQ(get_vehicle_dynamics(4).max_speed, plain_record().max_speed); // others as written
    const std::string log = testsupport::read_text("debug.txt");
    EXPECT_NE(log.find("VDYNS\\VDYNS5.DAT: level 2 has maximum speed 0.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("VDYNS\\VDYNS5.DAT: level 3 has maximum speed nan"), std::string::npos) << log;
    EXPECT_NE(log.find("VDYNS\\VDYNS5.DAT: level 1 has maximum RPM -5.000000"), std::string::npos) << log;
    // File 4 is good, so the log must not name it.
    EXPECT_EQ(log.find("VDYNS4.DAT"), std::string::npos) << log;
}

TEST_F(VehicleDynamics, AShortFileKeepsTheRestOfItsRecord)
{
    write_all(plain_record());
    vehicle_dynamics_data first = plain_record();
    first.mass = 1700.0f;
    // Five different speeds show which levels came from the file.
    first.max_speed = {111, 112, 113, 114, 115};
    std::vector<unsigned char> cut = record_bytes(first);
    cut.resize(400); // up to the maximum speeds of levels 0 and 1
    write_file(3, cut);
    // Put in the table before loading, so that what the short file doesn't reach can be recognised
    // afterwards.
    g_VehicleDynamics[3].wheel_radius = 9.0f;
    g_VehicleDynamics[3].max_speed = {1, 2, 3, 4, 5};
    LoadVehicleDynamicsData();

    const vehicle_dynamics_data& d = get_vehicle_dynamics(3);
    EXPECT_EQ(d.mass, 1700.0f);
    // Levels 0 and 1 come from the file; 3, 4 and 5 are what the table held before.
    EXPECT_EQ(d.max_speed, (vdyns::PerLevel{111, 112, 3, 4, 5}));
    // The radius lies past the cut: the uncut record had 3, the table's 9 stays.
    EXPECT_EQ(d.wheel_radius, 9.0f);
}

TEST_F(VehicleDynamics, TypesAndLevelsOutsideTheTableFailTheirAssertions)
{
    // The valid types are 0 to 99 and the valid levels 0 to 4, so these are the nearest values
    // outside. The last check takes both upper ends at once.
    for (int type : {-1, 100})
        EXPECT_THROW(get_vehicle_dynamics(type), CQuorException) << type;
    for (int level : {-1, 5})
        EXPECT_THROW(get_vehicle_max_rpm(0, level), CQuorException) << level;
    EXPECT_NO_THROW(get_vehicle_max_rpm(99, 4));
}

TEST_F(VehicleDynamicsDeathTest, AMissingFileIsFatalAndNamesIt)
{
    // With all the other files in place, number 57 is the only one that can stop the loading.
    write_all(plain_record());
    fs::remove(fs::path("VDYNS") / "VDYNS57.DAT");
    // The loader ends the process, so this runs in a child process. The text is a regular
    // expression, hence the doubled escapes for one backslash and the escaped dot.
    EXPECT_EXIT(LoadVehicleDynamicsData(), ::testing::ExitedWithCode(1), "Could not open file VDYNS\\\\VDYNS57\\.DAT");
}

} // namespace
