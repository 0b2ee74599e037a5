// The configuration-file registry and the two small GAME.INI readers of the registry.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "game/race/config_files.hpp"

namespace {

using gametest::GameFolder;
using gametest::ini;

// Tests run in a fresh case folder whose Ini subfolder holds a small RACER.INI and GAME.INI,
// because registering a file that does not exist ends the process. The registry is shared by the
// whole process and new_case empties it, so a test registers its files before it looks one up or
// calls a reader.
class ConfigFiles : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        // Comes before the two writes: it moves into the new folder, and write_ini uses a path
        // relative to the current one.
        new_case();
        write_ini("RACER.INI", ini({"[PROGRAM]", "NAME=x"}));
        write_ini("GAME.INI", ini({"[PLAYER]", "finished=1"}));
    }
};

TEST_F(ConfigFiles, DefaultsAreRegisteredInOrderAndFoundByExactDescription)
{
    EXPECT_TRUE(config_files().RegisterDefaults());
    EXPECT_EQ(config_files().GetFileName("System Settings"), "RACER.INI");
    EXPECT_EQ(config_files().GetFileName("Game Settings"), "GAME.INI");
    // The same pair again changes nothing.
    EXPECT_TRUE(config_files().Register("GAME.INI", "Game Settings"));
    // The repeated pair is accepted without a second entry, so the two defaults still make 2.
    EXPECT_EQ(config_files().Count(), 2);
}

TEST_F(ConfigFiles, FolderEndsWithExactlyOneBackslash)
{
    set_config_folder("Ini");
    EXPECT_EQ(get_config_folder(), "Ini\\");
    // A backslash that is already there is not doubled.
    set_config_folder("Ini\\");
    EXPECT_EQ(get_config_folder(), "Ini\\");
}

using ConfigFilesDeathTest = ConfigFiles;

TEST_F(ConfigFilesDeathTest, MisuseIsFatalWithItsText)
{
    config_files().RegisterDefaults();
    // EXPECT_EXIT runs its statement in a child process, so the exit stays there and the registry
    // here keeps its two defaults for the next checks.
    EXPECT_EXIT(config_files().Register("OTHER.INI", "Game Settings"), ::testing::ExitedWithCode(1),
                "Fout: There is already another config file registered under the description 'Game Settings'");
    // Differs from the registered description in letter case alone, which is enough to miss it.
    EXPECT_EXIT(config_files().GetFileName("game settings"), ::testing::ExitedWithCode(1),
                "Fout: The given description 'game settings' does not refer to a registered config file");
    EXPECT_EXIT(config_files().Register("CARS.INI", "Car Configurations"), ::testing::ExitedWithCode(1),
                "Fout: The config file CARS.INI belonging to the description 'Car Configurations' does not exist");
    // Runs in this process, so the child started next begins with an empty registry.
    config_files().Clear();
    EXPECT_EXIT(config_files().GetFileName("System Settings"), ::testing::ExitedWithCode(1),
                "does not refer to a registered config file");
}

TEST_F(ConfigFilesDeathTest, MissingGameIniStopsTheDefaults)
{
    std::filesystem::remove("Ini/GAME.INI");
    EXPECT_EXIT(config_files().RegisterDefaults(), ::testing::ExitedWithCode(1),
                "Fout: The config file GAME.INI belonging to the description 'Game Settings' does not exist");
}

TEST_F(ConfigFiles, ClearPlayerFinishedWritesZero)
{
    config_files().RegisterDefaults();
    clear_player_finished();
    // The read below names a section and a key but no file, so the file is chosen first.
    set_ini_filename("GAME.INI");
    EXPECT_EQ(read_ini_value_setting("PLAYER", "finished"), 0);
    // Looks at the text on disk too, since a value from the parsed INI alone would not show that
    // the zero was written.
    EXPECT_NE(read_ini("GAME.INI").find("finished=0"), std::string::npos);
}

TEST_F(ConfigFiles, OptionFlagsTrafficNeedsParticles)
{
    struct Case {
        int traffic, particles, expected;
    };
    // Traffic comes out as 0 or 1: 1 with particles 0 gives 0, and 2 with particles 3 gives 1. The
    // police levels below keep their number, so 3 stays 3.
    for (const Case c : {Case{1, 0, 0}, Case{1, 1, 1}, Case{0, 1, 0}, Case{2, 3, 1}}) {
        new_case();
        write_ini("RACER.INI", ini({"[PROGRAM]"}));
        write_ini("GAME.INI", ini({"[Options]", "LocalCops=3", "EuroCops=2", "SuperCops=1",
                                   "Traffic=" + std::to_string(c.traffic), "Invulnerable=1", "Pedestrians=1",
                                   "[GFX OPTIONS]", "particles=" + std::to_string(c.particles)}));
        // Needed for each case, because new_case has emptied the registry.
        config_files().RegisterDefaults();
        load_option_flags();
        EXPECT_EQ(g_RaceOptions.traffic, c.expected) << c.traffic << "," << c.particles;
        EXPECT_EQ(g_RaceOptions.local_cops, 3);
        EXPECT_EQ(g_RaceOptions.euro_cops, 2);
        EXPECT_EQ(g_RaceOptions.super_cops, 1);
        EXPECT_EQ(g_RaceOptions.invulnerable, 1);
        EXPECT_EQ(g_RaceOptions.pedestrians, 1);
    }
}

} // namespace
