// The vehicle tweak menus driven by run-script keys through the window layer's key state:
// what they show on the front surface, the records they edit, copy, dump, save and reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "game/cars/tweak_menus.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/player_info.hpp"
#include "physics/vehicle.hpp"
#include "plat/clock.hpp"
#include "plat/run_script.hpp"
#include "quorsupport/debuglog.hpp"
#include "screen_text.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;

// Windows virtual-key codes; plus and minus are the ones on the numeric keypad.
constexpr int kEsc = 27, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kPlus = 107, kMinus = 109;
constexpr int kR = 'R';

// The screens the menus showed, one each time the title line changed and one at each
// marked time, as text lines (y 0, 20, ..., 380; the cursor column at x 0 read with them).
struct Screens {
    std::vector<std::vector<std::string>> shown;
    // Raw pixels of the title line at the last reading. It starts empty, so the first pass of the
    // pump takes a screen in any case.
    std::vector<std::uint8_t> title;
    // Must be in ascending order, because the pump looks at the front one and removes it once its
    // time has come.
    std::vector<std::uint64_t> marks;
    // Borrowed from the fixture's m_reader, which has to outlive any menu run.
    const tweaktest::ScreenText* reader = nullptr;
};
// Global because the pump is installed as a plain function pointer and can carry no state of its
// own.
Screens g_screens;

std::vector<std::string> read_screen()
{
    // Gives 20 lines, where entry n is the line at y = 20 * n; the tests' s[10] is therefore the
    // text at y 200.
    std::vector<std::string> lines;
    for (int y = 0; y <= 380; y += 20)
        lines.push_back(g_screens.reader->Line(0, y));
    return lines;
}

// Takes the place of the menus' message pump, so it runs whenever a menu waits for input. It looks
// at the screen before it handles messages, so a reading shows what the menu drew before this
// pass's key events were handled.
bool snapshot_pump()
{
    std::vector<std::uint8_t> title = tweaktest::ScreenText::Band(0, 20);
    bool take = title != g_screens.title;
    const std::uint64_t now = plat::tick_count();
    // Marks that have come due together are all removed but yield one reading, so two close marks
    // may add a single entry to shown.
    while (!g_screens.marks.empty() && g_screens.marks.front() <= now) {
        g_screens.marks.erase(g_screens.marks.begin());
        take = true;
    }
    if (take) {
        g_screens.title = std::move(title);
        g_screens.shown.push_back(read_screen());
    }
    return handle_win_messages() != 0;
}

// The line of a screen that starts with this text after the cursor column, or "".
std::string row_of(const std::vector<std::string>& screen, const std::string& label)
{
    // The first match wins. The comparison starts at 1 to skip the cursor column, so a row is
    // found whether or not the cursor is on it; the size test keeps blank lines out.
    for (const std::string& line : screen)
        if (line.size() > 1 && line.compare(1, label.size(), label) == 0)
            return line;
    return {};
}
// The value column (x 250) of that line.
std::string value_of(const std::vector<std::string>& screen, const std::string& label)
{
    const std::string line = row_of(screen, label);
    // Cells are 10 wide, so x 250 is column 25. Trailing blanks are already cut off, so a row
    // without a value is too short and gives "".
    return line.size() > 25 ? line.substr(25) : std::string();
}

class TweakMenus : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        ASSERT_EQ(xvga_start_test_screen(), 1);
        ASSERT_EQ(plat::text_metrics().width, 10) << "the menus' columns are whole cells";
        // Built after the test screen has started and after the width check, since the reader
        // draws its comparison glyphs on a surface of the graphics layer.
        m_reader = std::make_unique<tweaktest::ScreenText>();
        // The reset also clears the reader pointer, so it has to come before the pointer is set.
        g_screens = Screens{};
        g_screens.reader = m_reader.get();
        reset_tweak_menus_for_tests();
        set_tweak_menu_pump(&snapshot_pump);
        // The tests save, remove and replace these files, so they work on a copy in the current
        // directory. It has to be there before the records are loaded.
        fs::copy(testsupport::product_dir() / "Game" / "VDYNS", "VDYNS", fs::copy_options::recursive);
        LoadVehicleDynamicsData();
        player_info.controls.SetDynamicsType(0);
        quor_detail::reset_debug_log_for_tests();
    }
    void TearDown() override
    {
        // The script and the pump go first, so no key or reading arrives while the screen and the
        // reader are being taken down.
        plat::remove_run_script();
        set_tweak_menu_pump(nullptr);
        reset_tweak_menus_for_tests();
        xvga_reset_for_tests();
        CarStage::TearDown();
    }
    // Presses the keys one after the other (each held 40 ms, one every 100 ms) from 1100 ms
    // of the script's clock; `marks` are times (ms) at which the screen is read as well.
    static void Keys(std::initializer_list<int> keys, std::initializer_list<std::uint64_t> marks = {})
    {
        std::string text;
        // Key number n, counted from 0, goes down at 1100 + 100 * n and up 40 ms later. A mark at
        // 1160 therefore falls after the first key's release at 1140 and before the second key at
        // 1200. The menu calls block until their keys have closed them, so Keys has to come before
        // the call.
        std::uint64_t t = 1100;
        for (int k : keys) {
            text += "key " + std::to_string(t) + " " + std::to_string(k) + " down\n";
            text += "key " + std::to_string(t + 40) + " " + std::to_string(k) + " up\n";
            t += 100;
        }
        plat::RunScript script;
        plat::RunScriptError error;
        ASSERT_TRUE(plat::parse_run_script(text, script, error)) << error.text;
        plat::install_run_script(script);
        g_screens.marks.assign(marks.begin(), marks.end());
    }
    // The last screen shown whose title starts with this text.
    static std::vector<std::string> LastScreen(const std::string& title)
    {
        // Searches from the newest reading back, so a menu that was read several times gives its
        // latest state.
        for (auto it = g_screens.shown.rbegin(); it != g_screens.shown.rend(); ++it)
            if (it->front().compare(1, title.size(), title) == 0)
                return *it;
        ADD_FAILURE() << "no screen titled " << title;
        // Twenty empty lines, as many as a real reading has, so a caller that indexes up to s[19]
        // fails its checks without reading past the end.
        return std::vector<std::string>(20);
    }
    static bool Shown(const std::string& title)
    {
        for (const auto& s : g_screens.shown)
            if (s.front().compare(1, title.size(), title) == 0)
                return true;
        return false;
    }

    std::unique_ptr<tweaktest::ScreenText> m_reader;
};

TEST_F(TweakMenus, EscapeInTheVehicleTweakMenuReturnsWithoutOpeningASubMenu)
{
    // The mark lies between the two keys, so the reading shows the cursor after Down while the
    // menu is still open.
    Keys({kDown, kEsc}, {1160});
    EXPECT_EQ(tweak_vehicle_menu(), -1);
    const std::vector<std::string> s = LastScreen("Vehicle Tweak Menu - Current Vehicle : 0");
    EXPECT_EQ(s[2], " General Vehicle Data");
    EXPECT_EQ(s[3], ">Engine Data") << "the cursor moved down once";
    EXPECT_EQ(s[7], " IPion Data");
    EXPECT_EQ(s[19], " Menu items signed with a * need a restart after change");
    // Covers each reading taken, so a sub menu that opened just briefly would show up by its
    // title.
    for (const auto& shown : g_screens.shown)
        EXPECT_EQ(shown.front(), " Vehicle Tweak Menu - Current Vehicle : 0") << "no other menu was shown";
}

TEST_F(TweakMenus, FewerGearsClearTheRowsOfTheGearsTakenAway)
{
    vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    // Six gears is the starting point; two presses of minus leave four. Gear n has its row at s[n
    // + 2], so gears 5 and 6 are s[7] and s[8].
    d.number_of_gears[0] = 6;
    d.gear_ratio[0] = {3.5f, 2.5f, 1.5f, 1.0f, 0.8f, 0.6f};
    // Gearbox Data; minus twice; the screen read before Escape.
    Keys({kDown, kDown, kSpace, kMinus, kMinus, kEsc, kEsc}, {1580});
    tweak_vehicle_menu();
    EXPECT_EQ(d.number_of_gears[0], 4);
    // Without this check the empty rows at the end would prove nothing, since they might have been
    // empty from the start.
    bool six = false;
    for (const auto& s : g_screens.shown)
        six = six || value_of(s, "Gear Ratio 6") == "0.600000";
    EXPECT_TRUE(six) << "the sixth gear was shown first";
    const std::vector<std::string> s = LastScreen("Vehicle Gearbox Data - Current Vehicle : 0 - Upgrade : 0");
    EXPECT_EQ(value_of(s, "Number Of Gears"), "4");
    EXPECT_EQ(s[2].substr(0, 16), ">Number Of Gears");
    EXPECT_EQ(value_of(s, "Gear Ratio 1"), "3.500000");
    EXPECT_EQ(value_of(s, "Gear Ratio 4"), "1.000000");
    EXPECT_EQ(s[7], "") << "gear 5's row is cleared";
    EXPECT_EQ(s[8], "") << "gear 6's row is cleared";
}

TEST_F(TweakMenus, AWheelSetRowShowsMinusOneUntilTheCursorReachesIt)
{
    vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    // Upgrade level 2 is the one being edited, which is why the checks below read index 2 of each
    // array.
    set_upgrade_levels_for_tests(2, 4);
    for (vdyns::PerLevel* v : {&d.front_par_a, &d.front_par_b, &d.front_par_c, &d.front_par_d, &d.rear_par_a,
                               &d.rear_par_b, &d.rear_par_c, &d.rear_par_d})
        (*v)[2] = 0.3f; // no wheel set
    // Wheel Data: the cursor starts on the front row; Down twice reaches the rear row.
    Keys({kDown, kDown, kDown, kSpace, kDown, kDown, kPlus, kPlus, kEsc, kEsc}, {1560, 1870});
    tweak_vehicle_menu();
    // Three readings are expected: one as the title changes on opening, one at 1560 after the
    // first Down in this menu, and one at 1870 after the second plus.
    std::vector<std::vector<std::string>> wheel;
    for (const auto& s : g_screens.shown)
        if (s.front().find("Vehicle Wheel Data - Current Vehicle : 0 - Upgrade : 2") != std::string::npos)
            wheel.push_back(s);
    ASSERT_EQ(wheel.size(), 3u);
    EXPECT_EQ(value_of(wheel[0], "Front Wheel Set"), "-1") << "as the menu opens";
    EXPECT_EQ(value_of(wheel[0], "Rear Wheel Set"), "-1");
    EXPECT_EQ(value_of(wheel[1], "Front Wheel Set"), "0") << "the cursor stood on it";
    EXPECT_EQ(value_of(wheel[1], "Rear Wheel Set"), "-1") << "not reached yet";
    // The row goes to set 0 when the cursor arrives, and each plus moves it one set on: 0, 1, 2.
    EXPECT_EQ(value_of(wheel[2], "Rear Wheel Set"), "2") << "reached, then plus twice";
    EXPECT_EQ(d.front_par_b[2], 0.18f) << "set 0";
    EXPECT_EQ(d.front_par_d[2], 0.5f);
    EXPECT_EQ(d.rear_par_a[2], 0.0f) << "set 2";
    EXPECT_EQ(d.rear_par_d[2], 0.0f);
    // Vehicle 1's record serves as the earlier value, so the sample files of vehicles 0 and 1 have
    // to agree on this number.
    EXPECT_EQ(d.front_par_a[1], get_vehicle_dynamics(1).front_par_a[1]) << "other levels untouched";
}

TEST_F(TweakMenus, ALevelIsCopiedToAnotherExceptTheInertia)
{
    vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    for (int L = 0; L < vdyns::kLevels; ++L) {
        const auto l = static_cast<std::size_t>(L);
        // Each level gets a value of its own: level 1 holds 20, level 3 holds 40 and level 4 holds
        // 50. After copying 1 to 3, a 20 at level 3 means copied and a 40 means left out.
        const float v = 10.0f * static_cast<float>(L + 1);
        for (vdyns::PerLevel* p :
             {&d.front_brake_power, &d.rear_brake_power, &d.engine_hp, &d.max_rpm, &d.min_rpm, &d.max_speed,
              &d.front_drive_share, &d.axle_ratio, &d.front_par_a, &d.front_par_d, &d.rear_factor, &d.front_spring,
              &d.rear_stabilizer, &d.min_wheel_deviation, &d.max_wheel_deviation})
            (*p)[l] = v;
        d.number_of_gears[l] = L + 1;
        d.gear_ratio[l].fill(v);
        d.rotation_clip[l].speed.fill(v);
        d.translation_clip[l].accel.fill(v);
        d.rotational_inertia[l].fill(v);
    }
    // A copy taken after the filling, so the inertia it holds for level 3 is 40 and not the sample
    // file's value.
    const vehicle_dynamics_data before = d;
    // Source level 1 (row 6, plus once), target level 3 (row 7, plus three times), copy.
    Keys({kDown, kDown, kDown, kDown, kDown, kDown, kPlus, kDown, kPlus, kPlus, kPlus, kDown, kSpace, kEsc}, {2360});
    tweak_vehicle_select_menu();
    const std::vector<std::string> s = LastScreen("Vehicle Selection Menu - Current Vehicle : 0");
    EXPECT_EQ(value_of(s, "Source Upgrade level"), "1");
    EXPECT_EQ(value_of(s, "Target Upgrade level"), "3");
    EXPECT_EQ(s[10], ">Copy source upgrade level to target upgrade level");
    for (const vdyns::PerLevel* p : {&d.front_brake_power, &d.engine_hp, &d.max_speed, &d.axle_ratio, &d.front_par_d,
                                     &d.rear_factor, &d.rear_stabilizer, &d.max_wheel_deviation})
        EXPECT_EQ((*p)[3], 20.0f);
    // Level 1 was given L + 1 = 2 gears, where level 3 had 4.
    EXPECT_EQ(d.number_of_gears[3], 2);
    EXPECT_EQ(d.gear_ratio[3][5], 20.0f);
    EXPECT_EQ(d.rotation_clip[3].speed[2], 20.0f);
    EXPECT_EQ(d.translation_clip[3].accel[0], 20.0f);
    EXPECT_EQ(d.rotational_inertia[3], before.rotational_inertia[3]) << "the inertia stays";
    EXPECT_EQ(d.engine_hp[4], 50.0f) << "other levels stay";
    EXPECT_EQ(d.engine_hp[1], 20.0f);
}

TEST_F(TweakMenus, EditKeysStepTheEngineRowsAndAZeroSpeedIsCorrectedOnClosing)
{
    vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    // The starting values come from the sample file, so they are kept and the checks look at the
    // differences.
    const float hp = d.engine_hp[0];
    const float rpm = d.max_rpm[0];
    // Engine Data: horsepower plus, Right, Right, Left (5 + 50 + 50 - 50); maximum RPM
    // minus; maximum speed R (0).
    Keys({kDown, kSpace, kPlus, kRight, kRight, kLeft, kDown, kMinus, kDown, kDown, kR, kEsc, kEsc}, {2150});
    tweak_vehicle_menu();
    EXPECT_FLOAT_EQ(d.engine_hp[0], hp + 55.0f);
    EXPECT_FLOAT_EQ(d.max_rpm[0], rpm - 50.0f);
    const std::vector<std::string> s = LastScreen("Vehicle Engine Data - Current Vehicle : 0 - Upgrade : 0");
    // The mark at 2150 falls between the R key and the first Escape, so the screen still shows the
    // 0 that closing the menu then replaces in the record.
    EXPECT_EQ(value_of(s, "Maximum Speed *"), "0.000000") << "as edited";
    EXPECT_EQ(row_of(s, "NOTE: 0 < DHSR < DLSR < 1"), " NOTE: 0 < DHSR < DLSR < 1");
    EXPECT_EQ(d.max_speed[0], kFallbackMaxSpeed) << "the race never divides by 0";
    // SetUp reset the debug log, so the message was written in this test. It names the file, the
    // level and the rejected value.
    EXPECT_NE(testsupport::read_text("debug.txt").find("VDYNS\\VDYNS0.DAT: level 0 has maximum speed 0.000000"),
              std::string::npos);
}

// Leave puts the current record on the player's vehicle only when it is the player's type.
TEST_F(TweakMenus, LeaveCopiesTheRecordToThePlayersVehicleOfItsType)
{
    const int index = init_car_object(Record(CK_PLAYER));
    player_info.object = index;
    auto* v = dynamic_cast<VehicleObject*>(main_objects[index].m_physics);
    ASSERT_NE(v, nullptr);
    const float ratio = v->GetGearRatio(1);
    // The record now differs from the live vehicle by 1, so a copy in either half of the test
    // would be visible in GetGearRatio.
    get_vehicle_dynamics(0).gear_ratio[0][1] = ratio + 1.0f;

    // Cartype Selection: vehicle index 1, back; Leave.
    Keys({kSpace, kPlus, kEsc, kDown, kDown, kDown, kDown, kSpace}, {1760});
    open_tweak_main_menu();
    EXPECT_EQ(get_tweak_vehicle(), 1);
    EXPECT_FLOAT_EQ(v->GetGearRatio(1), ratio) << "vehicle 1 is not the player's type";
    // Read at 1760, after the fourth Down and before the Space that leaves.
    EXPECT_EQ(LastScreen("Tweak Main Menu - Current Vehicle : 1")[6], ">Leave");

    // The first script has run to its end; a new one is installed for the second visit to the
    // menu.
    plat::remove_run_script();
    Keys({kEsc}); // Escape leaves like Leave; the vehicle is the player's type again
    open_tweak_main_menu();
    EXPECT_FLOAT_EQ(v->GetGearRatio(1), ratio + 1.0f);
}

TEST_F(TweakMenus, TheTextDumpOfTheSampleRecord)
{
    const fs::path golden = testsupport::source_dir() / "game" / "cars" / "tests" / "golden" / "VEHICLE0.TXT";
    // Checked first, so a missing reference file is reported by its path and not as a difference
    // in the text.
    ASSERT_TRUE(fs::exists(golden)) << golden;
    dump_vehicle_data_text(0);
    EXPECT_EQ(testsupport::read_text("VEHICLE0.TXT"), testsupport::read_text(golden));
    // The main menu's item writes the current vehicle's dump.
    fs::remove("VEHICLE0.TXT");
    Keys({kDown, kDown, kDown, kDown, kDown, kSpace, kEsc});
    open_tweak_main_menu();
    EXPECT_EQ(testsupport::read_text("VEHICLE0.TXT"), testsupport::read_text(golden));
}

TEST_F(TweakMenus, ASaveStopsAtAFileItCannotReplaceAndLeavesTheRestWhole)
{
    // The bytes of every file are kept, both to tell written files from untouched ones and to put
    // file 17 back later.
    std::vector<std::vector<unsigned char>> before;
    for (int n = 0; n < kVehicleDynamicsCount; ++n)
        before.push_back(testsupport::read_bytes(fs::path("VDYNS") / ("VDYNS" + std::to_string(n) + ".DAT")));
    fs::remove("VDYNS/VDYNS17.DAT");
    // A directory under the file's name makes the save fail at exactly this record, with 17 files
    // before it and the rest after it.
    fs::create_directory("VDYNS/VDYNS17.DAT"); // cannot be replaced
    // Changes each record in memory, so a file that is written must differ from its earlier bytes.
    for (auto& d : g_VehicleDynamics)
        d.mass = 4321.0f;
    // The mark at 1050 comes before Space goes down at 1100, so the reading catches the message
    // while the save is still waiting.
    Keys({kSpace}, {1050});
    EXPECT_FALSE(save_vehicle_dynamics_data());
    ASSERT_FALSE(g_screens.shown.empty());
    EXPECT_EQ(g_screens.shown.front()[10], " !!! Could not save file !!!") << "while it waits for Space";
    // Read straight from the surface, since the pump no longer runs once the save has returned; y
    // 200 is the row of the message above.
    EXPECT_EQ(m_reader->Line(0, 200), "") << "cleared after Space";
    for (int n = 0; n < kVehicleDynamicsCount; ++n) {
        const fs::path file = fs::path("VDYNS") / ("VDYNS" + std::to_string(n) + ".DAT");
        if (n == 17) {
            EXPECT_TRUE(fs::is_directory(file));
            continue;
        }
        const auto bytes = testsupport::read_bytes(file);
        // A full record size on both sides of the failure shows that no file was left half
        // written.
        ASSERT_EQ(bytes.size(), vdyns::kRecordSize) << n;
        if (n < 17)
            EXPECT_NE(bytes, before[static_cast<std::size_t>(n)]) << n << " was written";
        else
            EXPECT_EQ(bytes, before[static_cast<std::size_t>(n)]) << n << " was left alone";
    }
    // Reloaded, the written records have the new mass.
    fs::remove("VDYNS/VDYNS17.DAT");
    testsupport::write_bytes("VDYNS/VDYNS17.DAT", before[17]);
    // Drops the edited records from memory, so the masses checked below come from the files. File
    // 17 is back in place by now, so the load finds the complete set.
    reset_vehicle_dynamics_for_tests();
    LoadVehicleDynamicsData();
    // Record 16 is the last one written before the failure, and 17 the first one that kept its old
    // content.
    EXPECT_EQ(get_vehicle_dynamics(16).mass, 4321.0f);
    EXPECT_NE(get_vehicle_dynamics(17).mass, 4321.0f);
}

TEST_F(TweakMenus, AReloadAfterAnEditRestoresTheFilesValues)
{
    // A copy, not a reference: the record itself is edited and then reloaded by the menus.
    const vehicle_dynamics_data file = get_vehicle_dynamics(0);
    // Edit Vehicle Data, General: mass plus twice; back, back; Reload from disk and Leave.
    Keys({kDown, kSpace, kSpace, kPlus, kPlus, kEsc, kEsc, kDown, kDown, kDown, kSpace}, {1560});
    open_tweak_main_menu();
    const std::vector<std::string> s = LastScreen("General Vehicle Data - Current Vehicle : 0 - Upgrade : 0");
    // Each plus adds 50, so two give the 100 expected here. The reading at 1560 lies between the
    // second plus and the first Escape, before the reload undoes the edit.
    EXPECT_EQ(value_of(s, "Vehicle Mass *"), FormatString("%f", static_cast<double>(file.mass + 100.0f)))
        << "edited in memory";
    EXPECT_EQ(get_vehicle_dynamics(0).mass, file.mass) << "the file's value again";
    EXPECT_TRUE(Shown("Tweak Main Menu - Current Vehicle : 0"));
}

} // namespace
