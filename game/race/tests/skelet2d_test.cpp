// The game description, the resolution table and the resource lookup of the 2D skeleton.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "game/race/game_display.hpp"
#include "game/race/skelet2d.hpp"
#include "vezaroz/gfx.hpp"

namespace {

using gametest::GameFolder;
using gametest::ini;

// Tests how the settings in RACER.INI and GAME.INI become the global game description, and how its
// resolution number becomes a screen mode and driver choice in the 2D layer. A test usually writes
// both files, calls read_body_settings() and inspects game_body() or the getters;
// skelet_set_resolutie() then applies the resolution and may override the focus just read. Other
// tests set the fields of game_body() directly to reach one rule at a time. The death tests check
// that illegal values, and setters called after start-up, end the process with exit code 1 and a
// given text.
class Skelet2d : public GameFolder {
protected:
    void write_settings(std::initializer_list<std::string> racer, int resolution = 2)
    {
        new_case();
        write_ini("RACER.INI", ini(racer));
        // Only the resolution varies. The sound values differ from each other, so two keys swapped
        // by the reader would be noticed in ReadsTheWholeGameDescription.
        write_ini("GAME.INI", ini({"[ETAPPE]", "ETAPPE=0", "[OPTIONS]", "RESOLUTION=" + std::to_string(resolution),
                                   "[SOUND]", "SoundQuality=2", "SpeakerType=1", "SoundSystem=3", "MusicVolume=40",
                                   "SfxVolume=50", "PoliceVolume=60", "ON=0"}));
        config_files().RegisterDefaults();
    }
};
using Skelet2dDeathTest = Skelet2d;

TEST_F(Skelet2d, ResolutionTableGivesModeDriverAndFocus)
{
    struct Row {
        int resolution, driver, mode;
        bool forces_focus, device_check, alternate;
        int result;
    };
    // The columns follow the fields of Row. Resolutions 0 and 1 give the result 0 and the others
    // 1; resolution 5 is the one that asks for the alternate device.
    const Row rows[] = {
        {0, 0, 0, false, false, false, 0}, {1, 0, 3, false, false, false, 0}, {2, 0, 9, false, false, false, 1},
        {3, 1, 9, true, true, false, 1},   {4, 1, 10, true, true, false, 1},  {5, 0, 6, false, false, true, 1},
        {6, 1, 6, true, true, false, 1},   {7, 1, 11, true, true, false, 1},  {8, 1, 12, true, true, false, 1},
        {9, 1, 13, true, true, false, 1},
    };
    for (int device_index : {0, -1, 2, -2}) {
        game_body().device_index = device_index;
        // An index of -1 or above 0 selects the user's own driver, while 0 and -2 do not. It
        // counts only where the row has a device check: at index 2, resolution 3 gets driver 4
        // instead of 1, but resolution 5 keeps 0.
        const bool user_driver = device_index == -1 || device_index > 0;
        for (const Row& r : rows) {
            ResolutionSetup s;
            ASSERT_TRUE(resolution_setup(r.resolution, s));
            EXPECT_EQ(s.driver_choice, r.device_check && user_driver ? 4 : r.driver)
                << "resolution " << r.resolution << " index " << device_index;
            EXPECT_EQ(s.screen_mode, r.mode) << r.resolution;
            EXPECT_EQ(s.forces_focus, r.forces_focus) << r.resolution;
            EXPECT_EQ(s.alternate_device, r.alternate) << r.resolution;
            EXPECT_EQ(s.result, r.result) << r.resolution;
        }
    }
    ResolutionSetup s;
    // The table ends at 9. Numbers outside it are reported by the return value, so a caller has to
    // check that before using the setup.
    EXPECT_FALSE(resolution_setup(10, s));
    EXPECT_FALSE(resolution_setup(-1, s));
}

TEST_F(Skelet2d, ResolutionReachesThe2DLayer)
{
    struct Case {
        int resolution, device_index, mode, driver;
    };
    // Case{2, 2, 9, 0} has a user device but a resolution without the device check, so the driver
    // stays 0. Case{7, 2, 11, 4} has both and gets 4.
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 0, 3, 0}, Case{2, 2, 9, 0}, Case{4, 0, 10, 1}, Case{7, 0, 11, 1},
                         Case{9, 0, 13, 1}, Case{7, 2, 11, 4}, Case{3, -1, 9, 4}}) {
        // Mode, driver list and game description are global, so each case starts from a clean set.
        xvga_reset_for_tests();
        reset_game_body_for_tests();
        game_body().resolution = c.resolution;
        game_body().device_index = c.device_index;
        game_body().device_name = "Card";
        game_body().guid_data1 = 0x1234;
        skelet_set_resolutie();
        EXPECT_EQ(xvga_mode_number(), c.mode) << c.resolution;
        EXPECT_EQ(xvga_driver_choice(), c.driver) << c.resolution << "/" << c.device_index;
        EXPECT_EQ(xvga_cooperative_flags() & 64u, 64u); // mode-X allowed
        if (c.driver == 4) {
            ASSERT_EQ(dd_driver_capacity(), 100);
            // The count must be at least 1 before the last record is read, or the index below
            // would be -1.
            ASSERT_GE(dd_driver_count(), 1);
            // The user's device is expected at the end of the driver list, carrying the GUID and
            // name from the game description.
            const DDDriverRecord* user = dd_driver_record(dd_driver_count() - 1);
            ASSERT_NE(user, nullptr);
            EXPECT_EQ(user->guid.data1, 0x1234u);
            EXPECT_STREQ(user->name, "Card");
        }
    }
    // Keeps the last case's mode and driver record from reaching later tests.
    xvga_reset_for_tests();
}

TEST_F(Skelet2d, RenderFocusFromSettingsAndResolution)
{
    struct Case {
        int focus_key, resolution, focus_after_read, focus_after_mode;
    };
    // The key is stored one higher: FOCUS=0 reads back as 1 and FOCUS=1 as 2. Resolutions 4 and 7
    // force the focus, so setting the mode turns 2 into 1; resolutions 2 and 5 leave it alone.
    for (const Case c : {Case{0, 2, 1, 1}, Case{1, 2, 2, 2}, Case{1, 4, 2, 1}, Case{1, 7, 2, 1}, Case{1, 5, 2, 2}}) {
        write_settings(
            {"[PROGRAM]", "NAME=Test", "FOCUS=" + std::to_string(c.focus_key), "WINDOWED=0", "[MOUSE]", "TYPE=1"},
            c.resolution);
        // The settings have to be read first, since the mode may overwrite the focus taken from
        // the file.
        read_body_settings("System Settings");
        EXPECT_EQ(get_render_focus(), c.focus_after_read);
        EXPECT_EQ(skelet_set_resolutie(), c.resolution <= 1 ? 0 : 1);
        EXPECT_EQ(get_render_focus(), c.focus_after_mode) << c.focus_key << "/" << c.resolution;
    }
}

TEST_F(Skelet2d, ReadsTheWholeGameDescription)
{
    write_settings({"[PROGRAM]", "NAME=" + std::string(40, 'n'), "FOCUS=1", "WINDOWED=1", "[MOUSE]", "TYPE=2", "[IMG]",
                    "COUNT=2", "0=rc", "1=extra", "[HELPDESK]", "DEBUGON=1", "[DIRECTX]", "INDEX=2,7", "NAME=Card",
                    "GUID=1,2,3,4,5,6,7,8,9,10,11"});
    read_body_settings("System Settings");
    const GameBody& b = game_body();
    EXPECT_EQ(b.resolution, 2);
    // A name of 40 characters is cut to 31.
    EXPECT_EQ(b.program_name, std::string(31, 'n'));
    EXPECT_EQ(b.windowed, 1);
    EXPECT_EQ(b.mouse_type, 2);
    ASSERT_EQ(b.resource_containers.size(), 2u);
    // An [IMG] entry is a bare name that yields a pair of files, one ending in .img and one in
    // .ind.
    EXPECT_EQ(b.resource_containers[0], (std::pair<std::string, std::string>("rc.img", "rc.ind")));
    EXPECT_EQ(b.resource_containers[1].first, "extra.img");
    EXPECT_EQ(get_helpdesk_debug(), 1);
    // Of INDEX=2,7 the first number becomes the device index.
    EXPECT_EQ(b.device_index, 2);
    EXPECT_EQ(b.device_name, "Card");
    EXPECT_EQ(b.guid_data1, 1u);
    EXPECT_EQ(b.guid_data2, 2u);
    EXPECT_EQ(b.guid_data3, 3u);
    // The first three GUID numbers fill data1 to data3, and the remaining eight, 4 to 11, go into
    // the eight elements of data4.
    EXPECT_EQ(b.guid_data4[0], 4u);
    EXPECT_EQ(b.guid_data4[7], 11u);
    EXPECT_EQ(get_sound_quality(), 2);
    EXPECT_EQ(get_speaker_type(), 1);
    EXPECT_EQ(get_sound_system(), 3);
    EXPECT_EQ(get_music_volume(), 40);
    EXPECT_EQ(get_sfx_volume(), 50);
    EXPECT_EQ(get_police_volume(), 60);
    EXPECT_FALSE(get_sound_on());

    // No GUID: it stays zero; no containers with COUNT 0.
    write_settings({"[PROGRAM]", "FOCUS=0", "[MOUSE]", "TYPE=1", "[IMG]", "COUNT=0", "[DIRECTX]", "INDEX=-1", "GUID="});
    // Without this reset the GUID and containers of the first read could still be there and hide
    // what the second one does.
    reset_game_body_for_tests();
    read_body_settings("System Settings");
    EXPECT_EQ(game_body().device_index, -1);
    EXPECT_EQ(game_body().guid_data1, 0u);
    EXPECT_TRUE(game_body().resource_containers.empty());
    EXPECT_EQ(game_body().program_name, "");
}

TEST_F(Skelet2dDeathTest, IllegalSettingsAreFatal)
{
    write_settings({"[PROGRAM]", "FOCUS=3", "[MOUSE]", "TYPE=1"});
    // EXPECT_EXIT runs the call in a child process and matches its error output as a regular
    // expression, hence the escaped brackets and dots. The parent's settings stay as they were.
    EXPECT_EXIT(read_body_settings("System Settings"), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_renderfocus\\(\\) - Illegal parameter 3\\.");
    write_settings({"[PROGRAM]", "FOCUS=1", "WINDOWED=2", "[MOUSE]", "TYPE=1"});
    EXPECT_EXIT(read_body_settings("System Settings"), ::testing::ExitedWithCode(1),
                "Illegal debug setting 2\\. Legal values are 0 and 1\\.");
    write_settings({"[PROGRAM]", "FOCUS=1", "[MOUSE]", "TYPE=3"});
    EXPECT_EXIT(read_body_settings("System Settings"), ::testing::ExitedWithCode(1),
                "Illegal mouse type 3\\. Legal values are in the range \\[1\\.\\.2\\]\\.");
    write_settings({"[PROGRAM]", "FOCUS=1", "[MOUSE]", "TYPE=1", "[HELPDESK]", "DEBUGON=5"});
    EXPECT_EXIT(read_body_settings("System Settings"), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_debug\\(\\) - Illegal debug setting 5");
    // Set directly, since 10 is the first number past the table. Both calls below see it, because
    // the first exit happens in a child.
    game_body().resolution = 10;
    EXPECT_EXIT(set_game_display(), ::testing::ExitedWithCode(1),
                "\\(set_game_display\\) .* : Invalid resolution GAME supports only 320x200 OR 640x480");
    EXPECT_EXIT(skelet_set_resolutie(), ::testing::ExitedWithCode(1),
                "Function: skelet_set_resolutie - Illegal resolution 10\\.");
}

TEST_F(Skelet2dDeathTest, SettersAreFatalAfterStartUp)
{
    // The values passed below are ordinary ones, so the refusal comes from this flag alone.
    game_body().initialised = 1;
    EXPECT_EXIT(skelet2d_set_resolution(2), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_resolution\\(\\) - Unable to adjust settings, 'skelet2d_init' already called");
    EXPECT_EXIT(skelet2d_set_image_filename("rc"), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_image_filename\\(\\) - Unable to adjust settings");
    EXPECT_EXIT(skelet2d_set_windowed(0), ::testing::ExitedWithCode(1), "skelet2d_set_windowed\\(\\) - Unable");
}

TEST_F(Skelet2d, ResourceFileLooksInTheCurrentFolderByNameOnly)
{
    new_case();
    testsupport::write_text("RC.IND", "x");
    // The folder in the path is ignored when a file of that name is in the current folder, and the
    // bare name is returned. When there is none, the given path is kept with its folder and put
    // under the game's root.
    EXPECT_EQ(find_resource_file("C:\\Some\\Folder\\RC.IND"), "RC.IND");
    EXPECT_EQ(find_resource_file("Res\\other.img"), "\\VelorneRacer\\Res\\other.img");
}

} // namespace
