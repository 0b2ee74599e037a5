// BONUS.INI's name lists as the race's set-up reads them: damaged counts are refused by
// name or read within the section, and nothing is written back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "game/race/bonus.hpp"
#include "game/race/bonus_ini.hpp"

namespace {

using gametest::ini;

class BonusIni : public gametest::GameFolder {};
using BonusIniDeathTest = BonusIni;

// A count past the keys of its section ends the game naming file, section and key before a
// name is read (2,000,000,000 took minutes and grew the file by a key a name); a negative
// count reads none, one within the section reads its missing keys as empty names.
TEST_F(BonusIniDeathTest, ACountIsBoundedByItsSectionAndNothingIsWrittenBack)
{
    const struct {
        const char* count;
        const char* fatal; // the fatal text, or null when the names are read
        std::vector<std::string> names;
    } cases[] = {
        {"2000000000", "Ini\\BONUS.INI, [MoneyBonus] Count=2000000000: more than the 3 keys of its section", {}},
        {"99999999999", "Ini\\BONUS.INI, [MoneyBonus] Count=2147483647: more than the 3 keys of its section", {}},
        {"4", "Ini\\BONUS.INI, [MoneyBonus] Count=4: more than the 3 keys of its section", {}},
        {"-5", nullptr, {}},
        {"x", nullptr, {}},
        {"2", nullptr, {"pw_1pts_ANIM", "pw_5pts_ANIM"}},
        {"3", nullptr, {"pw_1pts_ANIM", "pw_5pts_ANIM", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        new_case();
        const std::string text =
            ini({"[MoneyBonus]", std::string("Count=") + c.count, "0=pw_1pts_ANIM", "1=pw_5pts_ANIM", "[TurboBonus]"});
        write_ini("BONUS.INI", text);
        reset_bonus_for_tests();
        if (c.fatal) {
            EXPECT_EXIT(collect_bonus_object_names("MoneyBonus"), ::testing::ExitedWithCode(1),
                        ::testing::HasSubstr(c.fatal));
        } else {
            collect_bonus_object_names("MoneyBonus");
            EXPECT_EQ(g_DisabledBonusNames, c.names);
        }
        // A section without Count, and one missing altogether, read no names.
        collect_bonus_object_names("TurboBonus");
        collect_bonus_object_names("RepairBonus");
        EXPECT_EQ(g_DisabledBonusNames, c.fatal ? std::vector<std::string>{} : c.names);
        EXPECT_EQ(read_ini("BONUS.INI"), text) << "the file was written";
    }
    reset_bonus_for_tests();
}

} // namespace
