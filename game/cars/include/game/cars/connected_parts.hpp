#pragma once
// Connected car parts: roof boxes, spoilers and the like, each an engine object of its own
// that follows its car every frame. CARS.INI lists the part types once ([Connected Object
// Types]) and gives them to cars by name ([Connected Object Assignments]). A part can break
// off its car once the car's damage passes the part's threshold and then drops to the road.
#include <array>
#include <map>
#include <string>

#include "plat/d3dtypes.hpp"

inline constexpr int MAX_CONNECTED_OBJECT_TYPES = 100;
inline constexpr int NR_LINE_ARGUMENTS = 5;

struct connected_object_type {
    int model = -1; // animation of the mesh; -1: type not defined
    std::string name = "NOT USED";
    D3DVECTOR offset{0, 0, 0}; // in the car's axes
    int break_threshold = 0;   // damage points above which the part breaks off
};

// One part on the road: its car (-1 once broken off), its offset, its break threshold and,
// once broken off, its velocity and the three motion values that settle on the ground.
struct connected_part {
    int parent = -1;
    D3DVECTOR offset{0, 0, 0};
    float break_threshold = 0.0f;
    D3DVECTOR velocity{0, 0, 0}; // x sideways, y up, z forward
    std::array<float, 3> motion{1.0f, 1.0f, 1.0f};
};

using connected_part_handler_fn = int (*)(int index);

class CConnectedObjectTypeManager {
public:
    // The manager, made on first use with every type at its start values.
    static CConnectedObjectTypeManager& Instance();
    // Reads [Connected Object Types] of the car configuration file; true.
    bool ReadTypes();
    // Gives the car the parts of the first assignment line naming it (case-sensitive).
    void AddCarParts(int car, const std::string& car_name, connected_part_handler_fn handler);
    // One part of type `type` on the car: its engine object, -1 for a type not defined. A
    // type outside 0-99 is fatal. Without a handler the part only follows its car.
    int CreateConnectedObject(int car, int type, connected_part_handler_fn handler);

    const connected_object_type& Type(int type) const;
    // The part record of an engine object made here, nullptr for another object.
    connected_part* Part(int index);
    // Per car: 1 lets its parts break off. Every car starts with it off and nothing in a race
    // sets it.
    void SetPartBreaking(int car, bool on);
    bool PartBreaking(int car) const;

private:
    std::array<connected_object_type, MAX_CONNECTED_OBJECT_TYPES> m_Types{};
    std::map<int, connected_part> m_Parts;
    std::map<int, bool> m_Breaking;
};

// The manager as the cars call it.
CConnectedObjectTypeManager& connected_objects();
// Per-frame handlers of parts: following the car, and following it until it breaks off.
int follow_parent_handler(int index);
int connected_part_handler(int index);
// Frees the type table and the part records (end of the program).
void free_connected_object_manager();
// Installs the race's ghost-car hook (game/race/stand_in_cars.hpp): the ghost car gets the
// parts of its car type's name with connected_part_handler; a car type that names no car
// (a ghost file's) gets none. init_game_cars installs it.
void install_ghost_car_parts();
