#pragma once
// The car upgrades: each car model can be bought in upgrade packages 0 to 4. A car's current
// level picks the column of its dynamics record, its armor level and the upgradeable parts
// it shows. The purchased levels come from GAME.INI [UPGRADES] ("Player", "Racer<key>");
// broken-off upgrade parts lower the level, restored ones raise it again up to the
// purchased level, and the change goes to the car's physics vehicle at once.
#include <vector>

inline constexpr int kUpgradeLevels = 5;

// One car model's upgrade package.
struct CCarUpgradeHandler {
    int m_UpgradePackage = 0;   // current level 0..4
    int m_PurchasedPackage = 0; // the level read from GAME.INI: the bound for raising it
};

// Handler 0 belongs to the player's car; handler c + 1 to car model c (the car number in
// the vehicle-name list), for every model (the player's model's c + 1 is never read).
class CUpgradeManager {
public:
    // After the race set-up and the racer list: one handler per damage model plus the
    // player's, the levels of the player and of every racer from GAME.INI [UPGRADES]. The
    // player's and the racers' car numbers must be below the model count and no racer may
    // drive the player's model (assertions); a negative level is an assertion, one above 4
    // is limited to 4 with a log line naming the key.
    void Init();

    int Count() const { return static_cast<int>(m_CarUpgradeHandler.size()); }
    CCarUpgradeHandler& operator[](int index);
    void Append(const CCarUpgradeHandler& handler) { m_CarUpgradeHandler.push_back(handler); }
    void Clear() { m_CarUpgradeHandler.clear(); }

    // The handler of a car number (0 for the player's car, c + 1 otherwise); an index
    // outside the list is the assertion "Unknown car (c) index (i) in upgrade manager.".
    CCarUpgradeHandler& GetUpgradePackage(int car);

private:
    std::vector<CCarUpgradeHandler> m_CarUpgradeHandler;
};

// The one manager of the program.
extern CUpgradeManager upgrade_manager;

// The number of car models: [Damage Models] count of the car damage settings.
int get_damage_model_count();

CCarUpgradeHandler& get_upgrade_package(int car);
// The current level of a car; 0 for a negative car number and while the manager holds no
// handlers (no race has set the upgrades up: programs and tests that make cars alone).
int get_car_upgrade_level(int car);
// The purchased level of a car (the same rules).
int get_car_max_upgrade_level(int car);
// Whether the car has an upgrade handler with a level of 0 or more.
bool has_car_upgrade(int car);

// level += delta; with wrap taken modulo max into 0..max-1, else limited to 0..max-1.
// True when the level changed.
bool change_upgrade_package(CCarUpgradeHandler& package, int max, bool wrap, int delta);
// One level up or down (0..4), then the car's record at the new level to its vehicle.
bool raise_car_upgrade(int car);
bool lower_car_upgrade(int car);
// The dynamics record of the car at its current level to its physics vehicle; nothing for
// a car without a main object.
void apply_car_upgrade(int car);

// Tests: every one of `handlers` handlers at this level and purchased level (a single
// level for every car, as a race whose cars were all bought alike).
void set_upgrade_levels_for_tests(int level, int purchased, int handlers = 101);
