// The vehicle data list: the load rule, the line checks and the lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fixture.hpp"
#include "game/race/config_files.hpp"
#include "game/race/cop_car_types.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "race_files.hpp"
#include "testsupport/testsupport.hpp"
#include "vehicletable/sample_vehicles.hpp"

namespace {

namespace fs = std::filesystem;
using gametest::GameFolder;
using gametest::RaceFiles;

// Builds a line of the twelve tokens the loader asks for. Kind is the eleventh and decides whether
// a car that nobody drives is loaded; the other values are fixed, so tests can look for them in
// the record.
std::string car_line(const std::string& name, int kind, const char* scale = "1.5")
{
    return name + "," + name + "_Anim,-,ENGINE,1200,7,0,3,Default," + scale + "," + std::to_string(kind) + ",2";
}

std::vector<std::string> names_in_list()
{
    std::vector<std::string> names;
    for (int i = 0; i < g_VehicleDataList.Count(); ++i)
        names.push_back(g_VehicleDataList.GetVehicle(i).m_Name);
    return names;
}

class VehicleData : public GameFolder {
protected:
    // A race of four opponents (cars 2-5) and the player in car 0, on a stage whose police
    // cars are "Polizei", "Europol2" and "Super1".
    RaceFiles race()
    {
        RaceFiles f;
        f.game.set("OPTIONS", "NrOpponents", "4").set("RACERS", "COUNT", "4");
        for (int i = 0; i < 4; ++i) {
            f.game.set("RACERS", std::to_string(i), std::to_string(i + 2) + ",0,0");
            f.game.set("RACERS", "DAM" + std::to_string(i), gametest::kEightNone);
            f.game.set("RACERS", "VAL" + std::to_string(i), gametest::kEightZeros);
        }
        f.stage.set("Cops", "LocalCopCar", "Polizei").set("Cops", "EuroCopCar", "Europol2");
        f.stage.set("Cops", "SuperCopCar", "Super1");
        // A line's place in this list is its vehicle number, which the tests spell out, so new
        // lines belong at the end.
        const std::vector<std::string> lines = {
            car_line("Alpha", 0),                                    // 0: the player's
            car_line("Unused", 0),                                   // 1: nobody drives it
            car_line("R0", 0),                                       // 2-5: the racers'
            car_line("R1", 0),                                       //
            car_line("R2", 0),                                       //
            car_line("R3", 0),                                       //
            car_line("POLIZEI", 2),                                  // 6: the local cop car, in other case
            car_line("Europol2", 2),                                 // 7
            car_line("pPolizei", 2),                                 // 8: the low-detail local one
            car_line("Super1", 2),                                   // 9: the super cop is not a kind-2 car
            car_line("Police_Dutch", 2),                             // 10: a default name the stage does not use
            car_line("alpha", 1),                                    // 11: a name loaded already
            car_line("Traffic", 3),                                  // 12
            car_line("COP", 1),                                      // 13
            "Seven,,Seven_Anim;-,,ENGINE,x12,7,0,3,Default,1.5,7,2", // 14: runs of separators, junk
        };
        f.cars.set("cars", "COUNT", std::to_string(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i)
            f.cars.set("cars", std::to_string(i), lines[i]);
        return f;
    }
    // Writes the files before registering them, then runs the two loading steps. The vehicle list
    // is filled by the time this returns, or a bad line has thrown.
    void load(const RaceFiles& f)
    {
        new_case();
        f.write();
        config_files().RegisterDefaults();
        load_gfx_options();
        load_etappe_info();
    }
};
using VehicleDataDeathTest = VehicleData;

TEST_F(VehicleData, LoadRuleKeepsTheRaceCarsTheStageCopsAndTheAlwaysKinds)
{
    load(race());
    EXPECT_EQ(g_RaceVehicleNumbers, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14}));
    EXPECT_EQ(names_in_list(), (std::vector<std::string>{"Alpha", "R0", "R1", "R2", "R3", "POLIZEI", "Europol2",
                                                         "pPolizei", "Traffic", "COP", "Seven"}));

    // The first of the two spellings is the record; both find it.
    EXPECT_EQ(g_VehicleDataList.FindVehicleIndex("ALPHA"), 0);
    EXPECT_EQ(g_VehicleDataList.FindVehicle("alpha").m_Kind, 0);
    // The stage names Super1 as its super cop, but that does not keep a kind-2 line, so the lookup
    // finds nothing.
    EXPECT_EQ(g_VehicleDataList.FindVehicleIndex("Super1"), -1);
    EXPECT_EQ(g_VehicleDataList.FindVehicleIndex("Unused"), -1);

    // Every token lands in its field; junk in a number gives 0.
    const CVehicleData& r3 = g_VehicleDataList.FindVehicle("R3");
    EXPECT_EQ(r3.m_AnimationName, "R3_Anim");
    EXPECT_EQ(r3.m_SecondText, "-");
    EXPECT_EQ(r3.m_SoundTypeName, "ENGINE");
    EXPECT_EQ(r3.m_Mass, 1200);
    EXPECT_EQ(r3.m_CarType, 7);
    EXPECT_EQ(r3.m_ThirdNumber, 0);
    EXPECT_EQ(r3.m_DynamicsType, 3);
    EXPECT_EQ(r3.m_DamageModelName, "Default");
    EXPECT_FLOAT_EQ(r3.m_Scale, 1.5f);
    EXPECT_EQ(r3.m_AICarClass, 2);
    // Commas and semicolons both separate, and a run of them counts once, so this line still
    // splits into twelve tokens. Its mass, "x12", starts with a letter and reads as 0.
    const CVehicleData& seven = g_VehicleDataList.Last();
    EXPECT_EQ(seven.m_Name, "Seven");
    EXPECT_EQ(seven.m_AnimationName, "Seven_Anim");
    EXPECT_EQ(seven.m_Mass, 0);
    EXPECT_EQ(seven.m_Kind, 7);
}

TEST_F(VehicleData, GlobalCarScaleMultipliesEveryLoadedScale)
{
    struct Case {
        const char* setting; // nullptr: the key is missing
        float scale;
    };
    // Every line is written with scale 1.5, so 2.0 gives 3.0 and 0.5 gives 0.75. A missing key
    // acts like 1.0.
    for (const Case c : {Case{nullptr, 1.5f}, Case{"1.0", 1.5f}, Case{"2.0", 3.0f}, Case{"0.5", 0.75f}}) {
        RaceFiles f = race();
        if (c.setting != nullptr)
            f.game.set("Options", "GlobalCarScale", c.setting);
        else
            f.game.erase("OPTIONS", "GlobalCarScale");
        load(f);
        for (int i = 0; i < g_VehicleDataList.Count(); ++i)
            EXPECT_FLOAT_EQ(g_VehicleDataList.GetVehicle(i).m_Scale, c.scale) << (c.setting ? c.setting : "none");
        reset_vehicle_data_for_tests();
    }
}

TEST_F(VehicleData, ABadLineStopsTheLoadWithItsText)
{
    struct Case {
        const char* what;
        const char* line; // nullptr: no key for the line
        const char* text;
    };
    // Twelve tokens is the only count accepted, so 11 and 13 both fail. The doubled comma in the
    // third row adds no token, which leaves that line at 11. An empty line and a missing key end
    // in the same message.
    const Case cases[] = {
        {"11 tokens", "A,A_Anim,-,ENGINE,1200,7,0,3,Default,1.0,0",
         "Nr args incorrect. \nIni:CARS.INI\nHeader:cars\nCar:1\nNr args: 11"},
        {"13 tokens", "A,A_Anim,-,ENGINE,1200,7,0,3,Default,1.0,0,1,9", "Nr args: 13"},
        {"an empty token cannot be written", "A,,A_Anim,-,ENGINE,1200,7,0,3,Default,1.0,0", "Nr args: 11"},
        {"empty line", "", ": No settings for vehicle 1, header cars, file CARS.INI"},
        {"missing line", nullptr, ": No settings for vehicle 1, header cars, file CARS.INI"},
    };
    for (const Case& c : cases) {
        RaceFiles f;
        // Vehicle 1 is replaced because this race loads it; a bad line for a car the load skips
        // might never be split.
        if (c.line != nullptr)
            f.cars.set("cars", "1", c.line);
        else
            f.cars.erase("cars", "1");
        try {
            load(f);
            // Reached only if the load did not throw, so a line that is wrongly accepted fails the
            // test.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const CQuorException& e) {
            // Searches inside the message, so a row may give just the part that tells its case
            // apart.
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST_F(VehicleData, AnIndexOutsideTheListFailsItsAssertion)
{
    load(race());
    // The two nearest indexes outside the list: one below the first and one past the last.
    for (int index : {-1, g_VehicleDataList.Count()}) {
        try {
            g_VehicleDataList.GetVehicle(index);
            ADD_FAILURE() << index;
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find("a_VehicleIndex >= 0 && a_VehicleIndex < m_VehicleList.Count()"),
                      std::string::npos);
        }
    }
}

TEST_F(VehicleDataDeathTest, AnUnknownNameIsFatal)
{
    RaceFiles f;
    // No cars at all, so the list loads without error and stays empty, and any name is unknown.
    f.cars.set("cars", "COUNT", "0");
    new_case();
    write_ini("GAME.INI", f.game.text());
    write_ini("RACER.INI", f.racer.text());
    write_ini("CARS.INI", f.cars.text());
    config_files().RegisterDefaults();
    config_files().Register("CARS.INI", kCarConfigurations);
    // Loads the list directly instead of through load(), whose race set-up is not needed for a
    // lookup that must fail.
    g_VehicleDataList.Load(kCarConfigurations);
    EXPECT_EQ(g_VehicleDataList.Count(), 0);
    // FindVehicleIndex answers -1 for an unknown name, but FindVehicle ends the process with code
    // 1, so callers that are unsure of a name should ask for the index first.
    EXPECT_EXIT(g_VehicleDataList.FindVehicle("Nobody"), ::testing::ExitedWithCode(1),
                "Cannot find vehicle named Nobody in vehicle data list!");
}

TEST_F(VehicleData, CopCarModelsComeFromTheStageOrTheirDefaults)
{
    RaceFiles f;
    // Only the Europol car is named by the stage, so the local and super cops show the defaults.
    f.stage.set("Cops", "EuroCopCar", "Europol2");
    load(f);
    struct Case {
        int type;
        bool known;
        const char* name;
    };
    for (const Case c : {Case{TOB_LOCAL_COP_CAR, true, "Police_Dutch"}, Case{TOB_EURO_COP_CAR, true, "Europol2"},
                         Case{TOB_SUPER_COP_CAR, true, "Police_SuperCop"}, Case{10, false, "untouched"}}) {
        // Set to a marker before each call, so the unknown type 10 shows that a false answer
        // leaves the caller's string as it was.
        std::string name = "untouched";
        EXPECT_EQ(init_cop_car_types(c.type, name), c.known) << c.type;
        EXPECT_EQ(name, c.name) << c.type;
    }
}

// The product's own files: the sample race loads the player's and the racers' cars, the
// stage's three police models, the low-detail local one, "COP" and the traffic.
class SampleCars : public GameFolder {};

TEST_F(SampleCars, TheSampleRaceLoadsItsCarsInLineOrder)
{
    new_case();
    fs::copy(testsupport::product_dir() / "Game" / "Ini", "Ini", fs::copy_options::recursive);
    config_files().RegisterDefaults();
    load_gfx_options();
    load_etappe_info();

    const std::vector<vehicletable::Vehicle> table = vehicletable::sample_vehicles();
    std::vector<int> expected_numbers;
    std::vector<std::string> expected_names;
    // Adds the number and the name from the same table line, so the two expected lists stay in
    // step.
    auto expect = [&](int n) {
        expected_numbers.push_back(n);
        expected_names.push_back(table[static_cast<std::size_t>(n)].name);
    };
    // The player's car, then the racers', then the rest of the table. This equals line order only
    // while the sample race gives the player the lowest car line and the racers rising ones, with
    // no car used twice.
    expect(player_info.car_type);
    ASSERT_EQ(g_RacerInfo.size(), 3u);
    for (const racer_info& r : g_RacerInfo)
        expect(r.car);
    // Every line after the racers' cars is expected to load, so a police car added there that the
    // stage does not use would break this test.
    for (std::size_t n = vehicletable::kRacerCarLines; n < table.size(); ++n)
        expect(static_cast<int>(n));
    EXPECT_EQ(g_RaceVehicleNumbers, expected_numbers);
    EXPECT_EQ(names_in_list(), expected_names);
    for (const char* name : {"Police_Dutch", "Police_Europol", "Police_SuperCop", "PPolice_Dutch", "COP", "Traffic_Van",
                             "Traffic_Sedan", "Traffic_Truck"})
        EXPECT_GE(g_VehicleDataList.FindVehicleIndex(name), 0) << name;
}

TEST(SampleVehicleTable, NamesAreUniqueAndTheClassesAreCovered)
{
    const std::vector<vehicletable::Vehicle> table = vehicletable::sample_vehicles();
    std::set<int> engine_classes, ai_classes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Compares each line with those before it, so every pair is checked once. Case is ignored
        // because the vehicle lookups ignore it, and a name differing only in case would get no
        // record of its own.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(plat::iequals(table[i].name, table[j].name)) << table[i].name;
        if (table[i].kind == 0) {
            // The remainder by 4 picks the class: 5 gives 1, 7 gives 3, and remainders 0 and 2
            // both count as 0. Only kind-0 lines take part, and between them they must cover all
            // three engine classes and AI classes 1 to 4.
            engine_classes.insert(table[i].car_type % 4 == 1 ? 1 : table[i].car_type % 4 == 3 ? 3 : 0);
            ai_classes.insert(table[i].ai_class);
        }
        EXPECT_LT(table[i].dynamics_type, 100);
    }
    EXPECT_EQ(engine_classes, (std::set<int>{0, 1, 3}));
    EXPECT_EQ(ai_classes, (std::set<int>{1, 2, 3, 4}));
    // Pins the line numbers, so a line added or removed ahead of this one shows up here.
    EXPECT_EQ(table[44].name, "Police_Chief");
    EXPECT_EQ(table.back().name, "COP");
}

} // namespace
