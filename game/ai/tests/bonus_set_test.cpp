// The AI's bonus name lists of BONUS.INI: read as the race's set-up reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_fixture.hpp"
#include "game/ai/bonus_set.hpp"

namespace {

class AiBonusIni : public aitest::AiFolder {};
using AiBonusIniDeathTest = AiBonusIni;

// A count past the keys of its section ends the game naming file, section and key before a
// name is read (2,000,000,000 never reached a frame and wrote each missing key back); one
// within the section reads its missing keys as empty names, a missing one reads none, and
// nothing is written.
TEST_F(AiBonusIniDeathTest, ACountIsBoundedByItsSectionAndNothingIsWrittenBack)
{
    // Folders of their own, the file written before anything reads it (the fixture's bonus
    // set writes its defaults into a Bonus.ini of its folder).
    new_case();
    const std::string damaged = gametest::ini({"[MoneyBonus]", "Count=2000000000", "0=pw_1pts_ANIM"});
    write_ini("BONUS.INI", damaged);
    EXPECT_EXIT(
        CAIBonus("MoneyBonus"), ::testing::ExitedWithCode(1),
        ::testing::HasSubstr("Ini\\BONUS.INI, [MoneyBonus] Count=2000000000: more than the 2 keys of its section"));
    EXPECT_EQ(read_ini("BONUS.INI"), damaged);

    new_case();
    const std::string short_of_names = gametest::ini(
        {"[MoneyBonus]", "Count=3", "0=pw_1pts_ANIM", "2=pw_5pts_ANIM", "[RepairBonus]", "0=pw_reps_ANIM"});
    write_ini("BONUS.INI", short_of_names);
    EXPECT_EQ(CAIBonus("MoneyBonus").GetNames(), (std::vector<std::string>{"pw_1pts_ANIM", "", "pw_5pts_ANIM"}));
    // A section without Count, and one missing altogether, name no bonus.
    EXPECT_EQ(CAIBonus("RepairBonus").GetNames(), std::vector<std::string>{});
    EXPECT_EQ(CAIBonus("TurboBonus").GetNames(), std::vector<std::string>{});
    // Neither the missing name nor a missing Count is written back (BONUS.INI grew by
    // "Count=0" in each section without one).
    EXPECT_EQ(read_ini("BONUS.INI"), short_of_names);
}

} // namespace
