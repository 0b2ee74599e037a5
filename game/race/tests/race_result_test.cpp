// The race result written into GAME.INI, compared with golden files and read back as the
// front end reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "fixture.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_result.hpp"
#include "game/race/racer_info.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "race_files.hpp"
#include "shared/ini.hpp"
#include "vezaroz/ini.hpp"

namespace {

using gametest::GameFolder;

class RaceResultFile : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        write_ini("RACER.INI", "[PROGRAM]\r\n");
        write_ini("GAME.INI", testsupport::read_text(golden_path("input_GAME.INI")));
        config_files().RegisterDefaults();
    }

    static std::filesystem::path golden_path(const std::string& name)
    {
        return std::filesystem::path(GAME_GOLDEN_DIR) / name;
    }

    // A finished race of three laps, second place, with two opponents.
    static RaceResult finished_race()
    {
        RaceResult r;
        r.finished = true;
        r.lap_times = {62000, 60500, 61250};
        r.damage_points = 550;
        r.money = 2500;
        r.turbo_amount = 40;
        r.radar_bonus = 100;
        r.checkpoint_money = 300;
        r.track_time = 183750;
        r.position = 1;
        r.damage_mesh = {0, 1, 2, -1, -1, 3, -1, -1};
        r.damage_value = {0.5f, 1.25f, 0, 0, 0, 3.5f, 0, 0};
        r.opponents_enabled = true;
        r.racers = {{0, 1, 0, 181000, {1, -1, -1, -1, -1, -1, -1, -1}, {0.25f, 0, 0, 0, 0, 0, 0, 0}},
                    {1, 2, 2, 190500, {-1, -1, -1, -1, -1, -1, -1, 2}, {0, 0, 0, 0, 0, 0, 0, 1.75f}}};
        r.etappe = 0;
        r.lap_record = 60500;
        r.race_record = 183750;
        r.available_texture_memory = 4194304;
        return r;
    }

    void check_golden(const std::string& name)
    {
        const std::string written = read_ini("GAME.INI");
        const auto golden = golden_path(name);
        if (std::getenv("RUZI_UPDATE_GOLDEN") != nullptr)
            testsupport::write_text(golden, written);
        EXPECT_EQ(written, testsupport::read_text(golden)) << "golden file " << golden;
        check_menu_read_back();
    }

    // Every key the front end reads after the race, through the INI tree.
    void check_menu_read_back()
    {
        CIniFile* file = CIniSystem::Instance().GetFile(plat::full_path("Ini/GAME.INI"));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->Errors().empty());
        auto value = [file](const char* section, const std::string& key) -> const CIniSetting* {
            const CIniSection* s = file->GetSection(section);
            return s ? s->GetSetting(key) : nullptr;
        };
        for (const auto& k : gameini::kMenuReadBack)
            EXPECT_NE(value(k.section, k.key), nullptr) << k.section << "/" << k.key;
        const CIniSetting* laps = value("PLAYER", "lapcount");
        ASSERT_NE(laps, nullptr);
        for (int n = 1; n <= std::atoi(laps->GetValue().c_str()); ++n)
            EXPECT_NE(value("PLAYER", "lap_" + std::to_string(n) + "_time"), nullptr) << n;
        const CIniSetting* opponents = value("OPTIONS", "NrOpponents");
        ASSERT_NE(opponents, nullptr);
        for (int i = 0; i < std::atoi(opponents->GetValue().c_str()); ++i) {
            EXPECT_NE(value("RACERS", std::to_string(i)), nullptr) << i;
            EXPECT_NE(value("RACERS", FormatString("country%.2d", i)), nullptr) << i;
        }
    }
};

TEST_F(RaceResultFile, FinishedRace)
{
    g_RaceResult = finished_race();
    write_game_result();
    check_golden("finished_GAME.INI");
}

TEST_F(RaceResultFile, AbortedRaceKeepsFinishedZeroAndWritesOnlyTheLaps)
{
    g_RaceResult = finished_race();
    g_RaceResult.finished = false;
    g_RaceResult.lap_times = {64000};
    write_game_result();
    check_golden("aborted_GAME.INI");
}

TEST_F(RaceResultFile, OpponentsOffWritesNoRacers)
{
    g_RaceResult = finished_race();
    g_RaceResult.opponents_enabled = false;
    write_game_result();
    check_golden("opponents_off_GAME.INI");
}

TEST_F(RaceResultFile, DamageAtTheLimits)
{
    g_RaceResult = finished_race();
    g_RaceResult.damage_points = 1100;
    write_game_result();
    check_golden("damage_1100_GAME.INI");

    new_case();
    write_ini("RACER.INI", "[PROGRAM]\r\n");
    write_ini("GAME.INI", testsupport::read_text(golden_path("input_GAME.INI")));
    config_files().RegisterDefaults();
    g_RaceResult = finished_race();
    g_RaceResult.finished = false;
    g_RaceResult.damage_points = 1000;
    write_game_result();
    check_golden("damage_1000_GAME.INI");
}

TEST_F(RaceResultFile, GeneratedGameIniHoldsWhatTheFrontEndReadsBack)
{
    // The sample product's file, as the front end would read it before any race.
    write_ini("GAME.INI", testsupport::read_text(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI"));
    check_menu_read_back();
}

// Loaded by the set-up loaders and written back by the result writer: a racer goes back to
// the [RACERS] keys of the number it was loaded from, not to its place in the racer list.
using RaceRoundTrip = GameFolder;

TEST_F(RaceRoundTrip, RacersAreWrittenBackUnderTheKeysTheyWereLoadedFrom)
{
    gametest::RaceFiles f;
    f.game.set("RACERS", "0", "0,4,0"); // the player's car: skipped
    f.game.set("RACERS", "DAM2", "1,2,3,4,5,6,7,8");
    new_case();
    f.write();
    config_files().RegisterDefaults();
    load_gfx_options();
    load_etappe_info();
    init_race_result_from_setup();
    ASSERT_EQ(g_RaceResult.racers.size(), 2u);
    g_RaceResult.finished = true;
    // Both racers finished; the ranking puts the faster one first behind the winning player.
    ASSERT_EQ(g_RacerInfo.size(), 2u);
    g_RacerInfo[0].finished = 1;
    g_RacerInfo[0].time = 190000;
    g_RacerInfo[1].finished = 1;
    g_RacerInfo[1].time = 180000;
    player_info.race_position = 0;
    write_game_result();

    set_ini_filename("GAME.INI");
    auto racer_key = [](const char* key) {
        char text[200] = {};
        read_ini_string_setting("RACERS", key, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(racer_key("0"), "0,4,0");
    EXPECT_EQ(racer_key("DAM0"), gametest::kEightNone);
    EXPECT_EQ(racer_key("1"), "2,2,190000");
    EXPECT_EQ(racer_key("2"), "3,1,180000");
    EXPECT_EQ(racer_key("DAM2"), "1,2,3,4,5,6,7,8");
    EXPECT_EQ(racer_key("VAL2"), gametest::kEightZeros);
}

// A race set up as the menu hands it over (three racers on the keys 0 to 2 with their
// clubs, the player's result keys as the menu leaves them), loaded, raced to the finish
// and written back. The file the game leaves is the golden file
// "three_racers_GAME.INI", which the menu's own tests read back: the racers' places and
// times stand under the keys the menu wrote them to.
TEST_F(RaceRoundTrip, ThreeRacersFromTheMenuAreWrittenBackUnderTheMenusKeys)
{
    gametest::RaceFiles f;
    f.game.set("PLAYER", "Name", "Anna").set("PLAYER", "Finished", "0").set("PLAYER", "Money", "0");
    f.game.set("PLAYER", "country", "2").set("PLAYER", "damage", "0").set("PLAYER", "TURBO_AMOUNT", "100");
    f.game.set("PLAYER", "lapcount", "3").set("PLAYER", "TrackTime", "0").set("PLAYER", "Position", "2");
    for (int lap = 1; lap <= 3; ++lap)
        f.game.set("PLAYER", "lap_" + std::to_string(lap) + "_time", "2147483647");
    f.game.set("UPGRADES", "PLAYER", "1");
    f.game.set("OPTIONS", "NrOpponents", "3").set("RACERS", "COUNT", "4");
    const char* lines[] = {"1,3,0", "2,1,0", "3,4,0", "1,2,0"};
    const char* countries[] = {"5", "1", "7", "3"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        f.game.set("RACERS", n, lines[i]).set("RACERS", "country0" + n, countries[i]);
        f.game.set("RACERS", "DAM" + n, gametest::kEightNone).set("RACERS", "VAL" + n, gametest::kEightZeros);
        f.game.set("UPGRADES", "Racer" + n, "0");
    }
    new_case();
    f.write();
    config_files().RegisterDefaults();
    load_gfx_options();
    load_etappe_info();
    init_race_result_from_setup();
    ASSERT_EQ(g_RacerInfo.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(g_RacerInfo[r].racer_key, static_cast<int>(r));
        EXPECT_EQ(g_RacerInfo[r].country, std::stoi(countries[r]));
    }
    // The player finishes second behind racer 0; racers 1 and 2 come in after the player.
    RaceResult& r = g_RaceResult;
    r.finished = true;
    r.lap_times = {62000, 60500, 61250};
    r.track_time = 183750;
    r.position = 1;
    player_info.race_position = 1;
    const int times[] = {181000, 190500, 201250};
    for (std::size_t i = 0; i < 3; ++i) {
        g_RacerInfo[i].finished = 1;
        g_RacerInfo[i].time = times[i];
    }
    write_game_result();

    const std::string written = read_ini("GAME.INI");
    const auto golden = std::filesystem::path(GAME_GOLDEN_DIR) / "three_racers_GAME.INI";
    if (std::getenv("RUZI_UPDATE_GOLDEN") != nullptr)
        testsupport::write_text(golden, written);
    EXPECT_EQ(written, testsupport::read_text(golden)) << "golden file " << golden;
    set_ini_filename("GAME.INI");
    auto racers = [](const char* key) {
        char text[200] = {};
        read_ini_string_setting("RACERS", key, text, sizeof text);
        return std::string(text);
    };
    // Car, place (the player holds place 1) and time; the line the menu wrote and the game
    // did not race stays.
    EXPECT_EQ(racers("0"), "1,0,181000");
    EXPECT_EQ(racers("1"), "2,2,190500");
    EXPECT_EQ(racers("2"), "3,3,201250");
    EXPECT_EQ(racers("3"), "1,2,0");
}

TEST(DamagePercent, PointsToPercentTruncated)
{
    struct Case {
        int points, percent;
    };
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{550, 50}, Case{999, 90}, Case{1000, 90},
                         Case{1099, 99}, Case{1100, 100}})
        EXPECT_EQ(damage_percent(c.points), c.percent) << c.points;
}

} // namespace
