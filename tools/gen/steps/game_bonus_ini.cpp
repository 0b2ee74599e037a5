// BONUS.INI and ObjectPhysics.ini of the game: the bonus objects of the four bonus
// categories (the keys of the 14 bonus kinds), and the physics sets the bonus script names.
#include <string>
#include <vector>

#include "gen/gen.hpp"

namespace {

struct Category {
    const char* name;
    std::vector<const char*> objects;
};

const std::vector<Category>& categories()
{
    static const std::vector<Category> list = {
        {"RepairBonus", {"pw_reps_ANIM", "pw_repb_ANIM", "pw_repc_ANIM"}},
        {"MoneyBonus", {"pw_1pts_ANIM", "pw_5pts_ANIM", "pw_10pts_ANIM", "pw_20pts_ANIM"}},
        {"TurboBonus", {"pw_turbs_ANIM", "pw_turbb_ANIM", "pw_nitro_ANIM", "pw_fastf_ANIM"}},
        {"InvulnerableBonus", {"pw_godm_ANIM", "pw_gods_ANIM", "pw_stop_ANIM"}},
    };
    return list;
}

} // namespace

RUZI_GEN_STEP(game_bonus_ini)
{
    // The computer racers' view of the bonuses: how many chunks ahead they look for one,
    // within how many chunks they aim straight at it, and how far from the driver map an
    // item may lie for them to use it.
    std::vector<std::string> lines = {"[General]", "LookAhead=20", "PickupRange=5", "MaxDistance=100.0", ""};
    for (const Category& c : categories()) {
        lines.push_back(std::string("[") + c.name + "]");
        lines.push_back("Count=" + std::to_string(c.objects.size()));
        for (std::size_t i = 0; i < c.objects.size(); ++i)
            lines.push_back(std::to_string(i) + "=" + c.objects[i]);
        lines.push_back("");
    }
    std::string bonus;
    for (const auto& l : lines)
        bonus += l + "\r\n";
    ctx.write_text("Game/Ini/BONUS.INI", bonus);

    // The section InitMultiObjectPhysics of the bonus script's "SampleCrate" reads, and the
    // sample stage's stack of crates.
    ctx.write_text("Game/Ini/ObjectPhysics.ini", gen::crlf({
                                                     "[Crate]",
                                                     "Mass=40.0",
                                                     "Friction=0.8",
                                                     "Elasticity=0.3",
                                                     "Unmovable=0",
                                                     "",
                                                     "[CRATES]",
                                                     "Mass=60.0",
                                                     "Friction=0.9",
                                                     "Elasticity=0.2",
                                                     "",
                                                 }));
}
