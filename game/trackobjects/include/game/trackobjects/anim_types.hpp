#pragma once
// Animation types (ANMTYPES.INI): each a sequence of (frame, milliseconds) entries shared
// by the 3D animations it names. Animated track objects are bound to the type of their
// animation when they are created and stepped by it on the frame clock.
#include <string>
#include <vector>

#include "game/trackobjects/anim_types_ini.hpp"

class CAnimTypeManager {
public:
    static constexpr int kMaxObjects = 64;

    using Frame = AnimTypeFrame;
    using Type = AnimTypeEntry;
    struct Slot {
        int object = 0;
        int elapsed = 0; // milliseconds in the current entry
        int type = -1;
        int position = 0;
    };

    // Reads the file registered under the description (read_anim_types; its failures are
    // the engine's assertion box).
    void Load(const std::string& description);
    // Binds the main object to the first type naming its 3D object's animation; the new
    // number of bound objects.
    int AddObject(int object);
    // One pass of the object's handler; true while the object is on its type's last entry.
    bool AdvanceObject(int object);

    const std::vector<Type>& Types() const { return m_Types; }
    int ObjectCount() const { return m_NrAnimTypeObjects; }
    const Slot& GetSlot(int n) const { return m_Slots[static_cast<std::size_t>(n)]; }
    void Reset();

private:
    std::vector<Type> m_Types;
    Slot m_Slots[kMaxObjects];
    int m_NrAnimTypeObjects = 0;
};

extern CAnimTypeManager g_AnimTypes;

void anm_type_load(const std::string& description);
int anm_type_add_object(int object);
bool anm_type_advance_object(int object);
