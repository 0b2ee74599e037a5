// The race set-up loaders.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.hpp"
#include "game/race/game_display.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/skelet2d.hpp"
#include "race_files.hpp"
#include "vezaroz/gfx.hpp"

namespace {

using gametest::GameFolder;
using gametest::RaceFiles;

// Fixture for the loader tests. A test takes a RaceFiles, whose defaults describe a valid quick
// race, changes the few values it is about, and passes it to load or install. The loaders fill
// process-wide globals such as g_RaceInfo, g_RacerInfo and player_info, and the checks read those.
class RaceSetup : public GameFolder {
protected:
    // Puts the files in place without running a loader. Tests that expect a loader to fail call
    // this first and then call load_etappe_info inside their own check, so that only the loader's
    // failure counts.
    void install(const RaceFiles& f)
    {
        // A new case comes before the files are written. The tables below call install once for
        // each row instead of editing files in place, because some answers, such as the opponent
        // count, are kept after the first read.
        new_case();
        f.write();
        config_files().RegisterDefaults();
    }
    // The full path for set-ups that should load. The failure tests leave out load_gfx_options, as
    // load_etappe_info reaches its own checks without it.
    void load(const RaceFiles& f)
    {
        install(f);
        load_gfx_options();
        load_etappe_info();
    }
};
using RaceSetupDeathTest = RaceSetup;

// Pins the values that come from an unchanged RaceFiles. The other tests are written as
// differences from this baseline, so changing a default there means checking both this test and
// the rows that silently rely on it.
TEST_F(RaceSetup, QuickRaceLoadsEveryValue)
{
    RaceFiles f;
    load(f);
    const RaceInfo& r = g_RaceInfo;
    EXPECT_EQ(r.game_type, 0);
    EXPECT_EQ(r.race_mode, 4);
    EXPECT_EQ(r.etappe, 0);
    EXPECT_EQ(r.driving_flag, 1);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.background, 1);
    EXPECT_EQ(r.start_chunk, 7);
    EXPECT_EQ(r.visible_chunks, 30);
    EXPECT_EQ(r.wait_vbl, 1);
    EXPECT_EQ(r.filter, 2);
    EXPECT_EQ(r.best_lap, gameini::kNoRecordTime); // 0 means no record
    EXPECT_EQ(r.best_race, 123456);
    EXPECT_EQ(r.nr_laps, 3);
    EXPECT_TRUE(r.ghost_car);
    EXPECT_EQ(r.force_feedback, 1);
    ASSERT_EQ(r.stages.size(), 1u);
    const StageRecord& s = r.stages[0];
    EXPECT_EQ(s.name, "E00");
    // The ini line holds bare names and the loader adds the extension. In palette mode a road
    // texture gets ".PCX" while a sky gets a lower-case ".pcx", and the comparison is
    // case-sensitive.
    EXPECT_EQ(s.textures[0], "R1.PCX");
    EXPECT_EQ(s.skies[1], "S2.pcx");
    EXPECT_EQ(s.seconds, 300);
    EXPECT_EQ(s.ambient_g, 150);
    ASSERT_EQ(r.wait_pictures.size(), 1u);
    EXPECT_EQ(r.wait_pictures[0], "E00_WAIT.PCX");

    EXPECT_EQ(player_info.money, 1500);
    EXPECT_EQ(player_info.turbo_amount, 100);
    // The start position goes with the number of opponents: 2 here, and 0 in the cases below where
    // there are none.
    EXPECT_EQ(g_PlayerSetup.start_position, 2);
    EXPECT_EQ(g_PlayerSetup.reset_wait_time, 3);
    EXPECT_EQ(g_PlayerSetup.damage_mesh[3], 3);
    EXPECT_EQ(g_PlayerSetup.damage_mesh[4], -1);
    EXPECT_FLOAT_EQ(g_PlayerSetup.damage_value[7], 2.25f);

    ASSERT_EQ(g_RacerInfo.size(), 2u);
    EXPECT_EQ(g_RacerInfo[0].car, 1);
    EXPECT_EQ(g_RacerInfo[0].position, 1);
    // racer_key is the number of the [RACERS] line the entry was loaded from. It equals the list
    // index here only because no line was skipped.
    EXPECT_EQ(g_RacerInfo[1].racer_key, 1);

    // Difficulty 1 -> share 0.5 x stage factor 1.0 for game type 0; the AI values blend.
    EXPECT_FLOAT_EQ(r.difficulty_part, 0.5f);
    // The easy value is 2 and the hard value 4, so a part of 0.5 gives 2 + 0.5 * 2 = 3.
    EXPECT_EQ(g_AIDifficulty.cops_per_player, 3);
    EXPECT_FLOAT_EQ(g_AIDifficulty.catchup_speed_factor, 1.25f);
    EXPECT_EQ(g_AIDifficulty.max_chunk_distance, 50);
    EXPECT_NEAR(g_AIDifficulty.max_speed120, 33.33333f, 1e-4);
    EXPECT_FLOAT_EQ(g_AIDifficulty.steer_factor, 3.0f);
    EXPECT_EQ(config_files().GetFileName("AI Settings"), "INTEL.INI");
    EXPECT_EQ(config_files().GetFileName("Car Configurations"), "CARS.INI");

    // The music steps on and is written back.
    EXPECT_EQ(r.music_index, 1);
    // The index written back is the new one, not the one that was read, so the next load steps on
    // from it.
    EXPECT_NE(read_ini("RACER.INI").find("LAST=1"), std::string::npos);
}

TEST_F(RaceSetup, ForcedAndStepwiseValues)
{
    // One row of the table: change edits the set-up before it is written, and check reads the
    // globals after loading. The lambdas capture nothing, so each row stands on its own.
    struct Case {
        const char* what;
        std::function<void(RaceFiles&)> change;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"visible chunks below 10", [](RaceFiles& f) { f.game.set("OPTIONS", "VISIBLECHUNKS", "4"); },
         [] { EXPECT_EQ(g_RaceInfo.visible_chunks, 10); }},
        {"a stage driven once has one lap",
         [](RaceFiles& f) { f.racer.set("MAPS", "0", "0,E00,R1,R2,R3,R4,S1,S2,Sample,0,300,1,2,3,0,0"); },
         [] { EXPECT_EQ(g_RaceInfo.nr_laps, 1); }},
        {"the last music wraps to 0", [](RaceFiles& f) { f.racer.set("MUSIC", "LAST", "1"); },
         [] { EXPECT_EQ(g_RaceInfo.music_index, 0); }},
        {"a racer with the player's car is skipped",
         [](RaceFiles& f) {
             f.game.set("RACERS", "0", "0,1,0");
             f.game.set("RACERS", "DAM1", "5,5,5,5,5,5,5,5");
         },
         [] {
             // ASSERT_EQ leaves only this lambda when it fails. That prevents indexing a list that
             // is too short, while the loop still goes on to the next row.
             ASSERT_EQ(g_RacerInfo.size(), 2u);
             EXPECT_EQ(g_RacerInfo[0].racer_key, 1);
             EXPECT_EQ(g_RacerInfo[0].position, 2);
             EXPECT_EQ(g_RacerInfo[0].damage_mesh[0], 5);
             EXPECT_EQ(g_RacerInfo[1].racer_key, 2);
         }},
        {"';' separates racer tokens too", [](RaceFiles& f) { f.game.set("RACERS", "0", "3;1;4500"); },
         [] { EXPECT_EQ(g_RacerInfo[0].time, 4500); }},
        {"opponents off gives none whatever NrOpponents says",
         [](RaceFiles& f) {
             // NrOpponents is set to 8, the highest count the loader accepts, so the zero can only
             // come from the opponents switch. With COUNT at 0 there are no racer lines either,
             // and the loader must not ask for any.
             f.game.set("OPTIONS", "opponents", "0").set("OPTIONS", "NrOpponents", "8");
             f.game.set("RACERS", "COUNT", "0");
         },
         [] {
             EXPECT_EQ(get_nr_opponents(), 0);
             EXPECT_FALSE(opponents_enabled());
             EXPECT_TRUE(g_RacerInfo.empty());
             EXPECT_EQ(g_PlayerSetup.start_position, 0);
         }},
        {"a negative opponent count is no opponents", [](RaceFiles& f) { f.game.set("OPTIONS", "NrOpponents", "-3"); },
         [] {
             EXPECT_EQ(get_nr_opponents(), 0);
             EXPECT_TRUE(g_RacerInfo.empty());
             EXPECT_EQ(g_PlayerSetup.start_position, 0);
         }},
        {"championship halves the part by the stage factor",
         [](RaceFiles& f) { f.game.set("OPTIONS", "GAMETYPE", "1").set("OPTIONS", "difficulty", "2"); },
         [] { EXPECT_FLOAT_EQ(g_RaceInfo.difficulty_part, 0.5f); }},
        {"money is clamped", [](RaceFiles& f) { f.game.set("PLAYER", "money", "2000000"); },
         [] { EXPECT_EQ(player_info.money, 999999); }},
        {"stage texts keep their full length and are cut after it",
         [](RaceFiles& f) {
             // Names keep 12 characters and the stage text 29. E00_LONGNAME has exactly 12 and
             // survives whole, while ROAD_TEXTURE4 has 13 and loses its last one.
             f.racer.set("MAPS", "0",
                         "1,E00_LONGNAME,ROAD_TEXTURE,R2,R3,ROAD_TEXTURE4,SKY_PICTURE1,S2,"
                         "A stage text of 29 characters and more,0,300,1,2,3,0,1");
         },
         [] {
             const StageRecord& s = g_RaceInfo.stages[0];
             EXPECT_EQ(s.name, "E00_LONGNAME");
             EXPECT_EQ(s.textures[0], "ROAD_TEXTURE.PCX");
             // The cut comes before the extension is added, so the 13-character name becomes
             // ROAD_TEXTURE and still ends in a complete ".PCX".
             EXPECT_EQ(s.textures[3], "ROAD_TEXTURE.PCX");
             EXPECT_EQ(s.skies[0], "SKY_PICTURE1.pcx");
             EXPECT_EQ(s.text, "A stage text of 29 characters");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh RaceFiles for each row keeps one row's change from leaking into the next.
        RaceFiles f;
        c.change(f);
        load(f);
        c.check();
    }
}

// The front end writes several keys in other letter cases than the game reads them.
TEST_F(RaceSetup, KeysAsTheFrontEndSpellsThem)
{
    RaceFiles f;
    struct Key {
        const char *section, *game, *menu, *value;
    };
    // The game's own spelling is erased before the menu's is set, so a value can reach the loader
    // only through the menu's spelling of the key.
    for (const Key k : {Key{"OPTIONS", "GAMETYPE", "GameType", "1"}, Key{"OPTIONS", "RACEMODE", "RaceMode", "2"},
                        Key{"OPTIONS", "difficulty", "Difficulty", "2"}, Key{"OPTIONS", "NRLAPS", "Nrlaps", "5"},
                        Key{"OPTIONS", "opponents", "Opponents", "1"}, Key{"OPTIONS", "GHOSTCAR", "ghostcar", "0"},
                        Key{"ETAPPE", "ETAPPE", "Etappe", "0"}, Key{"PLAYER", "CAR", "car", "1"},
                        Key{"PLAYER", "money", "Money", "700"}, Key{"PLAYER", "turbo_amount", "TURBO_AMOUNT", "55"}})
        f.game.erase(k.section, k.game).set(k.section, k.menu, k.value);
    load(f);
    EXPECT_EQ(g_RaceInfo.game_type, 1);
    EXPECT_EQ(g_RaceInfo.race_mode, 2);
    EXPECT_EQ(g_RaceInfo.difficulty, 2);
    // Difficulty 2 gives a share of 1.0, times the factor 0.5 for game type 1. The default set-up
    // also comes to 0.5 (share 0.5 times 1.0), so this line proves something only together with
    // the checks of game_type and difficulty above.
    EXPECT_FLOAT_EQ(g_RaceInfo.difficulty_part, 0.5f); // championship factor of the stage
    EXPECT_EQ(g_RaceInfo.nr_laps, 5);
    EXPECT_FALSE(g_RaceInfo.ghost_car);
    EXPECT_EQ(player_info.car_type, 1);
    EXPECT_EQ(player_info.money, 700);
    EXPECT_EQ(player_info.turbo_amount, 55);
    ASSERT_EQ(g_RacerInfo.size(), 2u); // key 0 holds the player's car 1
    EXPECT_EQ(g_RacerInfo[0].racer_key, 1);
}

TEST_F(RaceSetup, DisplayChoosesTexturesAndWaitPictures)
{
    // Resolutions 0 and 1 use the palette and those from 2 to 9 use hi-colour. Screen size does
    // not tell them apart: 0, 5 and 6 all have size 0.
    struct Row {
        int resolution, screen_size;
        bool hi_colour;
    };
    for (const Row r : {Row{0, 0, false}, Row{1, 1, false}, Row{2, 1, true}, Row{3, 1, true}, Row{4, 2, true},
                        Row{5, 0, true}, Row{6, 0, true}, Row{7, 3, true}, Row{8, 4, true}, Row{9, 5, true}}) {
        game_body().resolution = r.resolution;
        set_game_display();
        EXPECT_EQ(g_ScreenSize, r.screen_size) << r.resolution;
        EXPECT_EQ(g_HiColourMode, r.hi_colour) << r.resolution;
        EXPECT_EQ(g_PaletteMode, !r.hi_colour) << r.resolution;
    }

    // Hi-colour: textures as TGA; a 320-pixel mode of the 2D layer takes the low wait
    // pictures.
    xvga_reset_for_tests();
    set_xvga_var(0, 6, 0); // 320x200, 16 bits
    // Resolution 5 has the same screen size as resolution 0 but is hi-colour, so the changed
    // texture extension below comes from the colour mode.
    game_body().resolution = 5;
    set_game_display();
    RaceFiles f;
    // Loading must follow set_game_display, since file names are chosen from the display state at
    // load time.
    load(f);
    EXPECT_EQ(g_RaceInfo.stages[0].textures[3], "R4.TGA");
    EXPECT_EQ(g_RaceInfo.wait_pictures[0], "E00_LO.PCX");
    // The display state is global, so it is put back to the palette mode of resolution 0, on which
    // the ".PCX" names expected by other tests depend.
    xvga_reset_for_tests();
    game_body().resolution = 0;
    set_game_display();
}

// Each AI value is easy + part * (hard - easy), where part is the difficulty's share (0, 0.5 or 1)
// times the stage factor.
TEST_F(RaceSetup, DifficultyBlendsTheEasyAndHardValues)
{
    struct Case {
        const char* difficulty;
        const char* stage_factor;
        float part;
        int cops_per_player;
        float catchup;
    };
    // The last row shows the rounding. A part of 0.25 gives 2.5 cops, cut to 2, while the float
    // stays exact at 1 + 0.25 * 0.5 = 1.125. The minimum chunk distance is cut towards zero as
    // well: -10 + 2.5 = -7.5 becomes -7.
    for (const Case c : {Case{"0", "1.0", 0.0f, 2, 1.0f}, Case{"1", "1.0", 0.5f, 3, 1.25f},
                         Case{"2", "1.0", 1.0f, 4, 1.5f}, Case{"2", "0.25", 0.25f, 2, 1.125f}}) {
        RaceFiles f;
        f.game.set("OPTIONS", "difficulty", c.difficulty);
        f.stage.set("Difficulty", "0", c.stage_factor);
        load(f);
        EXPECT_FLOAT_EQ(g_RaceInfo.difficulty_part, c.part) << c.difficulty;
        EXPECT_EQ(g_AIDifficulty.cops_per_player, c.cops_per_player) << c.difficulty;
        EXPECT_FLOAT_EQ(g_AIDifficulty.catchup_speed_factor, c.catchup) << c.difficulty;
        // Keys missing from INTEL.INI take the easy and hard defaults of the loader.
        EXPECT_EQ(g_AIDifficulty.min_chunk_distance, static_cast<int>(-10.0f + c.part * 10.0f));
    }
    // Below 0 is out of range as well.
    RaceFiles f;
    // The default difficulty has share 0.5, so the part becomes -0.5. This raises an exception and
    // does not end the process.
    f.stage.set("Difficulty", "0", "-1.0");
    install(f);
    EXPECT_THROW(load_etappe_info(), CQuorException);
}

TEST_F(RaceSetup, OpponentCountIsReadOnceAndAMissingKeyIsWrittenBack)
{
    RaceFiles f;
    f.game.erase("OPTIONS", "NrOpponents").set("RACERS", "COUNT", "0");
    install(f);
    // This first call finds no key, answers 0 and writes that answer into GAME.INI.
    EXPECT_EQ(get_nr_opponents(), 0);
    EXPECT_NE(read_ini("GAME.INI").find("NrOpponents=0"), std::string::npos);
    // Later calls keep the first answer.
    set_ini_filename("GAME.INI");
    // Changes the file behind the kept answer: reading it again would give 3.
    write_ini_value_setting("OPTIONS", "NrOpponents", 3);
    EXPECT_EQ(get_nr_opponents(), 0);
}

// Covers the loader checks that throw CQuorException, which can be caught in the test process.
// Those that end the process are in the death test below.
TEST_F(RaceSetup, AssertionsOfTheLoaders)
{
    struct Case {
        const char* what;
        std::function<void(RaceFiles&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"game type", [](RaceFiles& f) { f.game.set("OPTIONS", "GAMETYPE", "3"); }, "Invalid game type 3"},
        {"race mode", [](RaceFiles& f) { f.game.set("OPTIONS", "RACEMODE", "6"); }, "Invalid race modee 6"},
        {"too few racers", [](RaceFiles& f) { f.game.set("RACERS", "1", "0,0,0").set("RACERS", "2", "-1,0,0"); },
         "Too few racers have a valid car type specified."},
        {"racer tokens", [](RaceFiles& f) { f.game.set("RACERS", "0", "1,2"); },
         "Invalid number of arguments for racer 0"},
        {"racer damage", [](RaceFiles& f) { f.game.erase("RACERS", "DAM1"); },
         "No valid ini damage settings for racer 1"},
        {"racer damage count", [](RaceFiles& f) { f.game.set("RACERS", "DAM0", "1,2,3"); },
         "Invalid number of damage arguments for racer 0"},
        {"racer values", [](RaceFiles& f) { f.game.set("RACERS", "VAL1", ""); },
         "No valid ini value settings for racer 1"},
        {"racer value count", [](RaceFiles& f) { f.game.set("RACERS", "VAL0", "1,2,3,4,5,6,7,8,9"); },
         "Invalid number of value arguments for racer 0"},
        {"difficulty above 1", [](RaceFiles& f) { f.stage.set("Difficulty", "0", "3.0"); },
         "difficulty part "
         "1.500000 out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceFiles f;
        c.change(f);
        install(f);
        try {
            load_etappe_info();
            // Reached only when the loader returns normally. The explicit try block is there
            // because the message has to be examined as well as the exception type.
            ADD_FAILURE() << "no assertion";
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

// These failures end the process with code 1, so EXPECT_EXIT runs the loader in a child process
// and matches its error output. Globals filled there do not reach the parent. The expected text is
// a regular expression, which is why the car row can use ".*".
TEST_F(RaceSetupDeathTest, FatalTextsOfTheLoaders)
{
    struct Case {
        const char* what;
        std::function<void(RaceFiles&)> change;
        const char* text;
    };
    // Several rows sit just outside a limit: 9 opponents where 8 are allowed, 31 tracks or musics,
    // 1000 laps, and a wait picture name of 13 characters. Etappe 1 is invalid because the default
    // set-up has one stage, numbered 0.
    const Case cases[] = {
        {"etappe", [](RaceFiles& f) { f.game.set("ETAPPE", "ETAPPE", "1"); }, "Invalid etappe 1"},
        {"laps 0 on a stage driven once",
         [](RaceFiles& f) {
             // A stage driven once is forced to one lap, yet a lap count of 0 in the file must
             // still be rejected. The message therefore has to show the 0 that was read, not the
             // forced 1.
             f.game.set("OPTIONS", "NRLAPS", "0");
             f.racer.set("MAPS", "0", "0,E00,R1,R2,R3,R4,S1,S2,Sample,0,300,1,2,3,0,0");
         },
         "Incorrect value for nr of laps!\nValue 0"},
        {"laps 1000", [](RaceFiles& f) { f.game.set("OPTIONS", "NRLAPS", "1000"); }, "Value 1000"},
        {"too many opponents", [](RaceFiles& f) { f.game.set("OPTIONS", "NrOpponents", "9"); },
         "Too many opponents for the game. Maximum of 8"},
        {"no tracks", [](RaceFiles& f) { f.racer.set("MAPS", "COUNT", "0"); }, "Invalid nmb of tracks 0"},
        {"track tokens", [](RaceFiles& f) { f.racer.set("MAPS", "0", "1,E00,R1"); },
         "Invalid number of arguments for track 0"},
        {"invalid car", [](RaceFiles& f) { f.game.set("PLAYER", "CAR", "4"); }, "set_player_info.*Invalid car 4"},
        {"no player damage", [](RaceFiles& f) { f.game.erase("PLAYER", "DAMAGE_MESH"); },
         "No valid ini settings for damage"},
        {"player damage count", [](RaceFiles& f) { f.game.set("PLAYER", "DAMAGE_VALUE", "1,2,3,4,5,6,7"); },
         "Invalid number of arguments for player damage"},
        {"musics", [](RaceFiles& f) { f.racer.set("MUSIC", "COUNT", "31"); }, "Invalid nmb of musics 31"},
        {"wait picture name", [](RaceFiles& f) { f.racer.set("wait_hi", "0", "ABCDEFGH.PCXX"); },
         "Filename too long in ini-file! Length: 13"},
        {"no wait picture", [](RaceFiles& f) { f.racer.erase("wait_hi", "0"); },
         "No fname found for PCX! \n Etappe:0 Resolution: 0"},
        {"negative etappe", [](RaceFiles& f) { f.game.set("ETAPPE", "ETAPPE", "-1"); }, "Invalid etappe -1"},
        {"no track line", [](RaceFiles& f) { f.racer.set("MAPS", "COUNT", "2"); }, "No valid ini settings for track 1"},
        {"31 tracks", [](RaceFiles& f) { f.racer.set("MAPS", "COUNT", "31"); }, "Invalid nmb of tracks 31"},
        {"no music line", [](RaceFiles& f) { f.racer.erase("MUSIC", "1"); }, "No valid ini settings for music 1"},
        {"no musics", [](RaceFiles& f) { f.racer.set("MUSIC", "COUNT", "0"); }, "Invalid nmb of musics 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceFiles f;
        c.change(f);
        // The files are installed in the parent, outside EXPECT_EXIT, so an error while writing
        // them cannot pass for the expected exit.
        install(f);
        EXPECT_EXIT(load_etappe_info(), ::testing::ExitedWithCode(1), c.text);
    }
}

} // namespace
