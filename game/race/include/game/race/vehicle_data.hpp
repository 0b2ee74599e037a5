#pragma once
// The vehicle data list: the parsed lines of section "cars" of the car configuration file
// (CARS.INI) that the current race needs, keyed by vehicle name without regard to case.
#include <string>
#include <vector>

// Tokens of one configuration line.
inline constexpr int CAR_CFG_LINE_ARGUMENTS = 12;

// Load rule of a line (token 10).
enum VehicleKind : int {
    VK_RACER_CAR = 0, // only when the player, a racer or the ghost drives it
    VK_ALWAYS = 1,
    VK_POLICE_CAR = 2, // only the stage's local and European cop cars and "P" + the local one
    VK_OTHER = 3,      // 3 and above: always
};

struct CVehicleData {
    std::string m_Name;            // token 0
    std::string m_AnimationName;   // token 1: the CARS.INI section of its frames
    std::string m_SecondText;      // token 2, kept
    std::string m_SoundTypeName;   // token 3
    int m_Mass = 0;                // token 4
    int m_CarType = 0;             // token 5: wheel, light, window, exhaust and engine-sound data
    int m_ThirdNumber = 0;         // token 6, kept
    int m_DynamicsType = 0;        // token 7: the dynamics record 0..99
    int m_Kind = 0;                // token 10
    int m_AICarClass = 0;          // token 11
    std::string m_DamageModelName; // token 8
    float m_Scale = 1.0f;          // token 9, times GlobalCarScale
};

class CVehicleDataList {
public:
    // Reads section "cars" of the file registered under the description: COUNT, then
    // every line 0..COUNT-1 in order.
    void Load(const std::string& description);
    // Reads, checks and filters one line; a needed line's number goes to
    // g_RaceVehicleNumbers, its record (unless the name is loaded already) to the list.
    void LoadVehicle(const std::string& file, const std::string& section, int number);

    // Index of the first record of that name (without case), or -1.
    int FindVehicleIndex(const std::string& name) const;
    // The record of that name; fatal when there is none.
    const CVehicleData& FindVehicle(const std::string& name) const;
    // The record at the index; an index outside the list fails an assertion.
    const CVehicleData& GetVehicle(int index) const;

    int Count() const { return static_cast<int>(m_VehicleList.size()); }
    void Clear() { m_VehicleList.clear(); }
    const CVehicleData& Last() const;

private:
    std::vector<CVehicleData> m_VehicleList;
};

extern CVehicleDataList g_VehicleDataList;
// Line numbers that passed the load rule, in load order, duplicates possible.
extern std::vector<int> g_RaceVehicleNumbers;

// The first half of the load rule: whether a line of this kind is loaded for itself.
bool is_vehicle_kind_needed(int kind, const std::vector<std::string>& tokens);

// Tests: empties the list and the vehicle numbers.
void reset_vehicle_data_for_tests();
