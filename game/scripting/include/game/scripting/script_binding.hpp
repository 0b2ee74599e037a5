#pragma once
// The game's side of the script runtime: the 46 natives scripts may use, the link table
// that holds them, loading the compiled bonus script at start-up, the events of scripted
// objects and the fatal reports around them.
//
// Scripts hold 32-bit object handles. The binding keeps one registry of what it hands to
// scripts: a handle names a kind of native object and the game data behind it (the event
// record of a main object, a 3D object's scale, a main object's angle speed, angle or
// light colour, the player variable). Handle 0 is nil; the same data always get the same
// handle; a handle the game never handed out (or one of another kind) raises runtime error
// 3015 "invalid object handle". Data are found again at each use, so a handle never
// outlives what it names.
#include <cstdint>
#include <string>

#include "script/link.hpp"
#include "script/module.hpp"

inline constexpr std::int32_t kInvalidHandleError = 3015;

// The loaded compiled script, and the natives it links against. The module is destroyed
// (running "OnUnLoad") by exit_script_engine, before the table is emptied.
qs::ScriptModule& script_module();
qs::LinkTable& script_link_table();

// Registers every native in the table's order, then load_script("bonus.qso").
void init_script_engine();
// Loads one compiled script into the module; every failure is fatal. A name without a
// "." loads nothing.
void load_script(const char* name);
// The end of the orderly shut-down: unloads the script, then empties the link table.
void exit_script_engine();
// Registers the natives only (what init_script_engine does before the load).
void register_script_natives(qs::LinkTable& table);

// What a handle names.
enum class ScriptObjectKind : std::uint8_t {
    EventRecord, // a main object (index and name): CBonus, CScriptedObject
    Scale,       // D3DVECTOR: the scale of a main object's 3D object
    AngleSpeed,  // D3DVECTOR: a main object's angle speed
    Angle,       // D3DVECTOR: a zero vector of the main object's own
    LightColor,  // D3DCOLOR: a main object's packed light colour
    Player,      // CPlayer: the variable holding the player car's main-object index
    TestVector,  // D3DVECTOR, D3DCOLOR: data a test registers (the address itself)
    TestColor,
};

// The handle of the data (made on first use).
std::uint32_t script_handle(ScriptObjectKind kind, int index);
std::uint32_t script_test_handle(ScriptObjectKind kind, void* address);
// The event record's handle for a main object (its name is taken from the record).
std::uint32_t script_event_handle(int index);
// The main-object index of an event-record handle; 3015 otherwise, naming the native.
int script_object_index(std::uint32_t handle, const char* class_name, const char* name);

// The events of scripted objects: each calls the script's CScriptedObject function named
// by the event's prefix and the object's name with the object as its argument. A missing
// event and every error inside the script are fatal.
void fire_on_init(int index, const std::string& name);
void fire_on_revive(int index, const std::string& name);
void fire_on_first_hit(int index, const std::string& name);
void fire_on_framecall(int index, const std::string& name);
void fire_on_freeze(int index, const std::string& name);
void fire_on_simulation(int index, const std::string& name);
void fire_on_collision(int index, const std::string& name);

// "ObjectPhysics.ini".
const char* get_object_physics_ini_name();

// A body's values from a section of ObjectPhysics.ini: Mass (default 250), Friction (1),
// Elasticity (0.2), Unmovable (0; any other value counts as 1).
struct ObjectPhysicsValues {
    float mass;
    float friction;
    float elasticity;
    int unmovable;
};
ObjectPhysicsValues read_object_physics(const std::string& section);

// Tests: forget every handle.
void reset_script_handles_for_tests();

// The constraint the AddConstraint natives give an object's physics body: the axis
// components that are 0 count as the second mode value, mode 1 gives the first mode value
// 3 (else 0); a limit other than 0 limits every free axis.
class ConstraintTemplate;
class RealObject;
struct D3DVECTOR;
void make_scripted_constraint(ConstraintTemplate& result, RealObject* body, int mode, float limit,
                              const D3DVECTOR& anchor, const D3DVECTOR& axis);
