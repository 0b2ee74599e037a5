#pragma once
// Damage objects: per mesh number, the vertex displacements that deform a copy of the
// mesh level by level and body region by body region.
#include <array>
#include <vector>

#include "dx3d_core/t_array.hpp"

inline constexpr int kDamageRegions = 8;

// One vertex change: the vertex number and its displacement from the undamaged mesh.
struct c_damage_change {
    int vertex = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class c_damage_list {
public:
    int get_change_count() const { return static_cast<int>(m_changes.size()); }
    const c_damage_change& get_change(int n) const { return m_changes[static_cast<std::size_t>(n)]; }
    std::vector<c_damage_change> m_changes;
};

class c_damage {
public:
    virtual ~c_damage() = default;
    int m_levels = 0;
    // m_regions[level][region]
    std::vector<std::array<c_damage_list, kDamageRegions>> m_regions;
};

// One slot per mesh number; a slot in use holds a damage object or null.
extern T_ARRAY<c_damage*> g_damages;

// n slots, each used and empty.
void init_damage_objects(int n);
// Deletes every damage object, then the table.
void free_damage_objects();
// The damage object of a mesh, or null.
c_damage* find_damage_object(int mesh);
