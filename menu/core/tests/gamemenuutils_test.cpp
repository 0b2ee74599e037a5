/*
 * Tests the menu's helpers for file names, switches, volume, times, number lists and random
 * numbers. SetProgram supplies the program path and arguments that the name and switch helpers
 * work from, so those tests call it first. The other helpers depend on their arguments alone,
 * except that Randomize takes its seed from the clock, which its test replaces by a manual one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/quorobj.hpp"
#include "menu/gamemenuutils.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace U = menu::GameMenuUtils;

TEST(GameMenuUtils, FileNamesFollowTheProgramsBaseName)
{
    U::SetProgram("/opt/product/Menu/Racer2", {});
    EXPECT_EQ(U::GetMenuIniName(), "Racer2.INI");
    EXPECT_EQ(U::GetDatabaseFileName(), "Racer2.VEL");
    EXPECT_EQ(U::GetHighScoreFileName(), "Racer2.HS");
    EXPECT_EQ(U::GetMenuIniFileName(), "/opt/product/Menu/Racer2.INI");
    // Forms.ini keeps its fixed name and takes just the folder from the program, unlike the names
    // built from Racer2.
    EXPECT_EQ(U::GetFormsIniFileName(), "/opt/product/Menu/Forms.ini");
    EXPECT_EQ(U::GetAppFilePath("Language.ini"), "/opt/product/Menu/Language.ini");
    const std::string version = U::GetVersionString();
    // rfind with position 0 tests whether the text starts with V; three dots then mean four
    // version parts.
    EXPECT_EQ(version.rfind("V", 0), 0u);
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

TEST(GameMenuUtils, SwitchesIgnoreCase)
{
    U::SetProgram("/p/menu", {"/default", "x"});
    EXPECT_TRUE(U::HasSwitch("/DEFAULT"));
    EXPECT_FALSE(U::HasSwitch("/FIRSTTIME"));
    // A second call replaces the earlier arguments, so /FIRSTTIME is found from here on.
    U::SetProgram("/p/menu", {"/FirstTime", "/Default"});
    EXPECT_TRUE(U::HasSwitch("/FIRSTTIME"));
    EXPECT_TRUE(U::HasSwitch("/DEFAULT"));
}

TEST(GameMenuUtils, GameInterfaceIsReadFailLoud)
{
    testsupport::ScratchDir dir;
    U::SetProgram((dir.path() / "menu").string(), {});
    // The relative name has to land in the scratch folder, since the INI file is looked up next to
    // the program path set above.
    testsupport::write_text("menu.INI", "[General]\r\nGameInterface=..\\Game\\Ini\\GAME.INI\r\n");
    // The value comes back as written, with its backslashes and relative parts unresolved.
    EXPECT_EQ(U::GetGameInterfaceFileName(), "..\\Game\\Ini\\GAME.INI");
    // The section is still there but the key is gone, which must raise an error instead of giving
    // an empty name.
    testsupport::write_text("menu.INI", "[General]\r\nExitCode=255\r\n");
    try {
        U::GetGameInterfaceFileName();
        FAIL();
    } catch (const dsk::EAssertionFailed& e) {
        const std::string m = e.what();
        // Parts of the message are searched for because the full path differs with the scratch
        // folder.
        EXPECT_NE(m.find("[General], Identifier \"GameInterface\" does not exist!"), std::string::npos) << m;
        EXPECT_NE(m.find("menu.INI"), std::string::npos) << m;
    }
}

TEST(GameMenuUtils, VolumeToAttenuation)
{
    // The curve is not linear: 50 gives -707, not the -2550 or so halfway between the ends. A
    // volume above 100 counts as 100, and a negative one gives -5000, one below the value for 0.
    const std::pair<int, int> cases[] = {{100, -100}, {75, -265},  {50, -707},  {25, -1880},
                                         {0, -4999},  {200, -100}, {-50, -5000}};
    for (const auto& [volume, att] : cases)
        EXPECT_EQ(U::VolumeToAttenuation(volume), att) << volume;
}

TEST(GameMenuUtils, TimeFormats)
{
    // 83456 ms is 1 minute, 23 seconds and 456 ms. The last pair is hundredths, cut off and not
    // rounded, so 999 ms below gives 99.
    EXPECT_EQ(U::FormatLapTime(83456), "01:23:45");
    // 3723000 ms is 3600 + 120 + 3 seconds, shown as hours, minutes and seconds.
    EXPECT_EQ(U::FormatTime(3723000), "01:02:03");
    EXPECT_EQ(U::FormatTime(0), "00:00:00");
    EXPECT_EQ(U::FormatLapTime(999), "00:00:99");
    EXPECT_EQ(U::FormatTime(100LL * 3600 * 1000), "40:00:00"); // hours wrap at 60
}

TEST(GameMenuUtils, ListItems)
{
    std::string list = " 12 , 7";
    // The item is trimmed and taken off the list together with its comma; the blank in front of
    // the 7 stays.
    EXPECT_EQ(U::ExtractListItem(list), "12");
    EXPECT_EQ(list, " 7");
    EXPECT_EQ(U::ExtractListInt(list), 7);
    EXPECT_EQ(list, " 7"); // the last item leaves the list as it was
    EXPECT_EQ(U::ExtractListInt(list), 7);
    list = "a,b,";
    EXPECT_EQ(U::ExtractListItem(list), "a");
    EXPECT_EQ(U::ExtractListItem(list), "b");
    // Once b and the last comma are taken, the list is empty, and an empty list gives an empty
    // item.
    EXPECT_EQ(U::ExtractListItem(list), "");
    list = "-3,x5, 9";
    EXPECT_EQ(U::ExtractListInt(list), -3);
    try {
        U::ExtractListInt(list);
        FAIL();
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), " Parameter 'aString'has an illegal value:  9");
    }
}

TEST(GameMenuUtils, RandomStaysInRangeAndRandomizeUsesTheClock)
{
    plat::ManualClock clock;
    // The clock is replaced globally by a local object, so it has to be put back before this test
    // returns.
    plat::set_clock(&clock);
    U::Randomize();
    // The first number after each Randomize is compared, because later draws depend on how many
    // went before.
    const int a = U::Random(1000);
    U::Randomize();
    EXPECT_EQ(U::Random(1000), a); // same clock, same seed
    for (int i = 0; i < 1000; ++i) {
        const int r = U::Random(3);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3);
    }
    // A range of 0 is allowed and gives 0.
    EXPECT_EQ(U::Random(0), 0);
    plat::set_clock(nullptr);
}

} // namespace
