/*
 * Checks how display drivers are collected, classified and chosen, and how the display modes on
 * offer mark the mode table. The tests feed an invented driver or mode list to the plat layer, run
 * the library's search or start-up, and then read back the records, indices and log lines. Driver
 * records and the found indices are shared library state, so a search has to come before any
 * choice, and a reset before an independent second search.
 */
#include "gfx_fixture.hpp"

namespace {

using gfxtest::GfxTest;

// Builds a driver with a GUID, of which only data1 is set, so that a test can recognise the
// selected driver by one number.
plat::DDDriverInfo driver(std::uint32_t id, const char* description, const char* name)
{
    plat::DDDriverInfo d;
    d.has_guid = true;
    d.guid.data1 = id;
    d.description = description;
    d.name = name;
    return d;
}

// Has no GUID, so selecting it shows up as a null pointer.
const plat::DDDriverInfo kPrimary{false, {}, "Primary Display Driver", "display"};

TEST_F(GfxTest, DriverChoiceTable)
{
    struct Case {
        const char* what;
        std::vector<plat::DDDriverInfo> drivers;
        // Indices into drivers, with -1 for none found.
        int found_3dfx, found_secondary;
        // The data1 of the GUID each choice 0..4 selects (0: the primary display driver).
        std::uint32_t selects[5];
    };
    // Choice 1 accepts either kind of board, 2 only the secondary one, 3 only the 3dfx one, and 4
    // the driver added by the game, which no case here has. A name can count as both kinds:
    // "my3dfxboard.vxd" gives index 1 twice.
    const Case cases[] = {
        {"primary only", {kPrimary}, -1, -1, {0, 0, 0, 0, 0}},
        {"3dfx in lower case with .vxd", {kPrimary, driver(7, "Voodoo", "my3dfxboard.vxd")}, 1, 1, {0, 7, 7, 7, 0}},
        {"secondary only", {kPrimary, driver(8, "Second", "second.VxD")}, -1, 1, {0, 8, 8, 0, 0}},
        {"DD3Dfx prefix", {kPrimary, driver(9, "x", "dd3dfxw")}, 1, -1, {0, 9, 0, 9, 0}},
        {"R3D and mnstr2 prefixes, the later board wins",
         {kPrimary, driver(10, "x", "r3dboard"), driver(11, "y", "MNSTR2x")},
         2,
         -1,
         {0, 11, 0, 11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the records of the previous case; the counts and indices below assume an empty
        // table.
        xvga_reset_for_tests();
        plat::dd_set_drivers(c.drivers);
        find_dd_drivers();
        EXPECT_EQ(dd_driver_capacity(), 20);
        EXPECT_EQ(dd_driver_count(), static_cast<int>(c.drivers.size()));
        EXPECT_EQ(dd_3dfx_driver(), c.found_3dfx);
        EXPECT_EQ(dd_secondary_driver(), c.found_secondary);
        for (int choice = 0; choice < 5; ++choice) {
            const plat::DDGuid* g = select_dd_driver(choice);
            // A null GUID pointer is compared as 0, matching the primary driver in the table.
            EXPECT_EQ(g ? g->data1 : 0u, c.selects[choice]) << "choice " << choice;
        }
    }
    // The records still hold the last case, whose later board sits at index 2, the number in both
    // log lines.
    EXPECT_STREQ(dd_driver_record(0)->description, "Primary Display Driver");
    EXPECT_STREQ(dd_driver_record(0)->name, "display");
    const auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Monster 2 driver found 2"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "using 3dfx driver 2"), lines.end());
}

TEST_F(GfxTest, GameDriverComesFirstInItsOwnTable)
{
    // Must precede the search, which otherwise works with a table of 20 as in the test above.
    alloc_dd_driver_info(100);
    plat::DDGuid own;
    own.data1 = 99;
    // Added before the search, this entry takes index 0 and moves the two enumerated drivers to 1
    // and 2.
    add_dd_driver_info(&own, "Chosen device", "chosen");
    plat::dd_set_drivers({kPrimary, driver(5, "Other", "other")});
    find_dd_drivers();
    EXPECT_EQ(dd_driver_capacity(), 100);
    EXPECT_EQ(dd_driver_count(), 3);
    EXPECT_STREQ(dd_driver_record(1)->name, "display");
    EXPECT_EQ(dd_user_driver(), 0);
    const plat::DDGuid* g = select_dd_driver(4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->data1, 99u);
    // A second allocation changes nothing.
    alloc_dd_driver_info(5);
    EXPECT_EQ(dd_driver_capacity(), 100);
}

TEST_F(GfxTest, FullTablesStopTheSearchButAddingIsFatal)
{
    // The ids run from 100 to 124; 20 records fit, so the last one kept is 119.
    std::vector<plat::DDDriverInfo> many;
    for (int i = 0; i < 25; ++i)
        many.push_back(driver(static_cast<std::uint32_t>(100 + i), "d", "n"));
    plat::dd_set_drivers(many);
    find_dd_drivers();
    EXPECT_EQ(dd_driver_count(), 20);
    EXPECT_EQ(dd_driver_record(19)->guid.data1, 119u);
    // The exit happens in a child process, so the test process itself goes on.
    EXPECT_EXIT(add_dd_driver_info(nullptr, "x", "y"), ::testing::ExitedWithCode(1),
                "Unable to allocate new DD-driver info struct");
}

TEST_F(GfxTest, LongDriverTextsAreCutToTheirFields)
{
    const std::string long_name(150, 'n');
    plat::dd_set_drivers({driver(1, "d", long_name.c_str())});
    find_dd_drivers();
    // Of the 150 characters, 99 remain.
    EXPECT_EQ(std::string(dd_driver_record(0)->name), long_name.substr(0, 99));
}

TEST_F(GfxTest, DisplayModesMarkTheModeTable)
{
    // The first two modes mark entries 9 and 19; the 1024x768 mode in 24 bits marks none.
    plat::dd_set_display_modes({{640, 480, 16}, {512, 384, 16}, {1024, 768, 24}});
    start(9, false);
    EXPECT_EQ(is_mode_available(9), 1);
    EXPECT_EQ(is_mode_available(19), 1);
    EXPECT_EQ(is_mode_available(3), 0);
    for (int m = 0; m < kXvgaModeCount; ++m) {
        if (m != 9 && m != 19) {
            EXPECT_EQ(is_mode_available(m), 0) << m;
        }
    }
    EXPECT_EXIT(is_mode_available(20), ::testing::ExitedWithCode(1), "illegal mode index");
}

TEST_F(GfxTest, MissingModeIsOnlyLogged)
{
    plat::dd_set_display_modes({{640, 480, 16}, {800, 600, 16}});
    set_xvga_var(0, 10, 0);
    set_windowed_mode(1);
    // The 800x600 mode is withdrawn between the settings and the start-up, which must still return
    // 1 and merely log the miss.
    plat::dd_set_display_modes({{640, 480, 16}});
    ASSERT_EQ(init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "c", "t"), 1);
    const auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "could not find mode"), lines.end());
}

} // namespace
