// The upgrade manager: handlers, GAME.INI levels, raising, lowering and applying.
#include "game/cars/upgrades.hpp"

#include <algorithm>
#include <string>

#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/player.hpp"
#include "game/race/config_files.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/ini.hpp"

CUpgradeManager upgrade_manager;

namespace {

constexpr const char* kUpgradeSource = "upgrades";
constexpr const char* kUpgradeSection = "UPGRADES";

// The handler may return, as one that only logs would, so code after each call still has to cope
// with the failed condition.
void upgrade_assert(bool ok, const char* condition, int line, const std::string& message)
{
    if (!ok)
        GetAssertHandler()(condition, kUpgradeSource, line, message);
}

// The racers of the race set-up as the upgrades need them: the car model and the number
// of the racer's [RACERS] line, which names its [UPGRADES] key.
struct UpgradeRacer {
    int car = 0;
    int key = 0;
};

std::vector<UpgradeRacer> upgrade_racers()
{
    std::vector<UpgradeRacer> racers;
    // The smaller of the two counts keeps the loop inside g_RacerInfo: with 5 opponents but 3
    // entries, only 3 racers are taken.
    const int n = std::min(get_nr_opponents(), static_cast<int>(g_RacerInfo.size()));
    for (int i = 0; i < n; ++i) {
        const racer_info& r = g_RacerInfo[static_cast<std::size_t>(i)];
        racers.push_back({r.car, r.racer_key});
    }
    return racers;
}

// Reads one [UPGRADES] key into a handler as its current and purchased level.
void read_upgrade_key(CCarUpgradeHandler& handler, const std::string& key)
{
    CQuorSettings setting(key, kUpgradeSection, 0, config_files().GetFileName(kGameSettings));
    int level = setting.GetInt();
    upgrade_assert(level >= 0, "( m_UpgradePackage >= 0 )", __LINE__, "Invalid upgrade level for " + key);
    // Reached only when the assertion handler returned; the level would otherwise stay negative.
    if (level < 0)
        level = 0;
    // Too high a level is logged and lowered to kUpgradeLevels - 1, without an assertion.
    if (level > kUpgradeLevels - 1) {
        LogDebug("Upgrade level %d for %s is above %d; %d used", level, key.c_str(), kUpgradeLevels - 1,
                 kUpgradeLevels - 1);
        level = kUpgradeLevels - 1;
    }
    handler.m_UpgradePackage = level;
    handler.m_PurchasedPackage = level;
}

// Slot 0 belongs to the player and car model n to slot n + 1. With car_type 2, car 2 gives 0, car
// 0 gives 1 and car 3 gives 4. The result depends on the current car_type, so Init has to run
// again once that changes.
int handler_index(int car)
{
    return car == player_info.car_type ? 0 : car + 1;
}

} // namespace

int get_damage_model_count()
{
    // The read below names no file, so the selection has to come first.
    select_config_file(kCarDamageSettings);
    return read_ini_value_setting("Damage Models", "count");
}

void CUpgradeManager::Init()
{
    // Without this a second Init would append its handlers behind the old ones and keep the old
    // levels in front.
    Clear();
    const int nrModels = get_damage_model_count();
    // One slot more than there are models, because slot 0 is the player's.
    for (int i = 0; i < nrModels + 1; ++i)
        Append(CCarUpgradeHandler{});
    upgrade_assert(player_info.car_type < nrModels, "(player_info.car_type) < nrModels", __LINE__,
                   FormatString("The player's car %d is not below the %d car models.", player_info.car_type, nrModels));
    read_upgrade_key((*this)[0], "Player");
    for (const UpgradeRacer& racer : upgrade_racers()) {
        upgrade_assert(racer.car < nrModels, "racer_info_car(racer) < nrModels", __LINE__,
                       FormatString("The racer's car %d is not below the %d car models.", racer.car, nrModels));
        upgrade_assert(racer.car != player_info.car_type, "racer_info_car(racer) != (player_info.car_type)", __LINE__,
                       FormatString("A racer drives the player's car %d.", racer.car));
        // Repeats the asserted conditions for a handler that returns, and also skips a negative
        // car, which no assertion reports. Two racers with the same model share a slot, and the
        // later one's levels stay.
        if (racer.car < 0 || racer.car >= nrModels || racer.car == player_info.car_type)
            continue;
        // The slot follows the car model, the key the racer's number: car 3 with racer_key 2 reads
        // "Racer2" into slot 4.
        read_upgrade_key((*this)[racer.car + 1], FormatString("Racer%d", racer.key));
    }
}

// The caller keeps index within 0 .. Count() - 1; a negative one would become a huge std::size_t.
CCarUpgradeHandler& CUpgradeManager::operator[](int index)
{
    return m_CarUpgradeHandler[static_cast<std::size_t>(index)];
}

CCarUpgradeHandler& CUpgradeManager::GetUpgradePackage(int car)
{
    const int index = handler_index(car);
    const bool inside = 0 <= index && index < Count();
    if (!inside) {
        upgrade_assert(inside, "( (0<=index) && (index<m_CarUpgradeHandler.Count()) )", __LINE__,
                       FormatString("Unknown car (%i) index (%i) in upgrade manager.", car, index));
        // A handler that goes on gets a scratch package, never memory outside the list.
        static CCarUpgradeHandler scratch;
        // Reset on each failed lookup, so changes made through an earlier scratch reference don't
        // show up as levels here.
        scratch = CCarUpgradeHandler{};
        return scratch;
    }
    return (*this)[index];
}

CCarUpgradeHandler& get_upgrade_package(int car)
{
    return upgrade_manager.GetUpgradePackage(car);
}

int get_car_upgrade_level(int car)
{
    // No car or an empty manager means level 0 and raises no assertion; a car beyond the list
    // still does, in GetUpgradePackage.
    if (car < 0 || upgrade_manager.Count() == 0)
        return 0;
    return get_upgrade_package(car).m_UpgradePackage;
}

int get_car_max_upgrade_level(int car)
{
    if (car < 0 || upgrade_manager.Count() == 0)
        return 0;
    return get_upgrade_package(car).m_PurchasedPackage;
}

// Checks the range itself instead of calling GetUpgradePackage, so an unknown car gives false and
// no assertion.
bool has_car_upgrade(int car)
{
    const int index = handler_index(car);
    return car >= 0 && index < upgrade_manager.Count() && upgrade_manager[index].m_UpgradePackage >= 0;
}

// Returns whether the level really changed: a raise at the top level without wrap gives false.
// Valid levels are 0 .. max - 1, so a max of 0 or less ends at level 0 and fails the assertion.
bool change_upgrade_package(CCarUpgradeHandler& package, int max, bool wrap, int delta)
{
    const int before = package.m_UpgradePackage;
    int level = before + delta;
    // The remainder of a negative number is negative in C++, hence the added max: with max 4,
    // level -1 becomes (-1 + 4) % 4 = 3, and level 4 becomes 0. The other branch keeps its upper
    // bound at 0 or more, as std::clamp needs bounds in order.
    if (wrap)
        level = max > 0 ? ((level % max) + max) % max : 0;
    else
        level = std::clamp(level, 0, std::max(max - 1, 0));
    upgrade_assert(level >= 0 && level < max, "( (m_UpgradePackage>=0) && (m_UpgradePackage<a_Max) )", __LINE__,
                   "Changed upgrade out of range!");
    package.m_UpgradePackage = level;
    return level != before;
}

namespace {

// Stops at the ends instead of wrapping and leaves m_PurchasedPackage alone. The dynamics are
// applied even when the level stayed the same.
bool step_car_upgrade(int car, int delta)
{
    if (car < 0 || upgrade_manager.Count() == 0)
        return false;
    const bool changed = change_upgrade_package(get_upgrade_package(car), kUpgradeLevels, false, delta);
    apply_car_upgrade(car);
    return changed;
}

} // namespace

bool raise_car_upgrade(int car)
{
    return step_car_upgrade(car, +1);
}

bool lower_car_upgrade(int car)
{
    return step_car_upgrade(car, -1);
}

void apply_car_upgrade(int car)
{
    const int object = get_object_of_car_number(car);
    // A car without an object has no physics to update; its changed level stays in the manager.
    if (object < 0)
        return;
    // The player's dynamics type comes from the controls, any other car's from the vehicle data
    // found by its racer name.
    if (car == player_info.car_type) {
        copy_vehicle_dynamics_to_physics(object, player_info.controls.m_DynamicsType);
        return;
    }
    const CVehicleData& vehicle = g_VehicleDataList.FindVehicle(racer_name(car));
    copy_vehicle_dynamics_to_physics(object, vehicle.m_DynamicsType);
}

// Gives every slot the same levels, so a test gets them whatever car_type is, as long as handlers
// covers the slot.
void set_upgrade_levels_for_tests(int level, int purchased, int handlers)
{
    upgrade_manager.Clear();
    for (int i = 0; i < handlers; ++i)
        upgrade_manager.Append({level, purchased});
}
