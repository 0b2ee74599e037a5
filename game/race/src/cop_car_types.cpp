/*
 * Picks the settings key and default car for one of three cop car types, then reads the car name
 * from the settings.
 */
#include "game/race/cop_car_types.hpp"

#include "game/race/race_setup.hpp"
#include "shared/settings.hpp"

bool init_cop_car_types(int type, std::string& name)
{
    const char* key = nullptr;
    const char* def = nullptr;
    switch (type) {
    case TOB_LOCAL_COP_CAR:
        key = "LocalCopCar";
        def = "Police_Dutch";
        break;
    case TOB_EURO_COP_CAR:
        key = "EuroCopCar";
        def = "Police_Europol";
        break;
    case TOB_SUPER_COP_CAR:
        key = "SuperCopCar";
        def = "Police_SuperCop";
        break;
    default:
        // The name stays untouched here, so callers have to test the result before using it.
        return false;
    }
    const RaceInfo& ri = g_RaceInfo;
    // An etappe outside the stage list gives an empty stage file name instead of an out-of-range
    // access.
    const std::string stage_file = ri.etappe >= 0 && ri.etappe < static_cast<int>(ri.stages.size())
                                       ? ri.stages[static_cast<std::size_t>(ri.etappe)].name + ".ini"
                                       : std::string();
    CQuorSettings setting(key, "Cops", def, stage_file);
    name = setting.GetString();
    return true;
}
