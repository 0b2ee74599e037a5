#pragma once
// The road records the engine's queries read: the chunk records (one slice of the closed
// road each), the driver-map waypoints and the road object that orders the chunks.
#include <string>

#include "dx3d_core/t_array.hpp"
#include "plat/d3dtypes.hpp"

inline constexpr int kMaxChunkRails = 12;
inline constexpr int kMaxLaneWaypoints = 12;
inline constexpr int kMaxObstacles = 10;

// One slice of the road, from its entry line to the next chunk's entry line.
class c_chunk {
public:
    std::string m_name;
    int m_road_first = 0, m_road_end = 0;
    int m_land_first = 0, m_land_end = 0;
    int m_rail_first = 0, m_rail_end = 0;
    int m_extra_first = 0, m_extra_end = 0;
    D3DVECTOR m_point;     // entry point E
    D3DVECTOR m_lateral;   // unit vector across the road, y = 0
    D3DVECTOR m_up;        // unit normal of the base plane
    D3DVECTOR m_direction; // unit vector from E to the next chunk's entry point
    float m_base_d = 0.0f; // m_up . E
    int m_rail_count = 0;
    int m_left_count = 0;
    int m_right_count = 0;
    int m_triggers[2] = {0, 0};
    int m_rails[kMaxChunkRails] = {};
    int m_left_waypoints[kMaxLaneWaypoints] = {};
    int m_right_waypoints[kMaxLaneWaypoints] = {};
    D3DVECTOR m_road_normals[32];
    float m_road_d[32] = {};
    D3DVECTOR m_land_normals[48];
    float m_land_d[48] = {};
    D3DVECTOR m_rail_normals[24];
    float m_rail_d[24] = {};
    D3DVECTOR m_extra_normals[24];
    float m_extra_d[24] = {};
};

// A driver-map waypoint with its obstacle list.
class c_waypoint {
public:
    // Appends the object (also when it is there already); 0 when the list is full, else
    // the new count.
    int add_obstacle(int object);
    // Takes out the first occurrence; nothing when the object is not in the list.
    void remove_obstacle(int object);
    // Entry n; n outside 0..9 is fatal.
    int get_obstacle(int n) const;

    int m_type = -1;
    int m_trigger = -1;
    D3DVECTOR m_position;
    int m_links[4] = {-1, -1, -1, -1};
    int m_obstacle_count = 0;
    int m_obstacles[kMaxObstacles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The road: its chunks in road order and its four textures (road, land, rail, extra).
class c_road {
public:
    // Road positions: entry i of m_chunks is the chunk record of position i.
    T_ARRAY<int> m_chunks{named_arrays::m_chunks};
    int m_textures[4] = {-1, -1, -1, -1};
    unsigned char m_textured = 0;

    // N, the number of road positions (0 before a stage is loaded).
    int chunk_count() const { return m_chunks.status() != 0 ? m_chunks.size() : 0; }
    // The chunk record of road position i (0..N-1, not checked).
    c_chunk& chunk(int i);
    // The road position whose chunk contains (x, z), searched from `start` (y is not
    // used); a start outside 0..N-1 is fatal. A point past every entry line gives the
    // start chunk back.
    int find_chunk(int start, float x, float y, float z);
};

extern c_road g_road;
extern T_ARRAY<c_chunk> g_chunks;
extern T_ARRAY<c_waypoint> g_driver_map;

// Tests and tools: a road of n chunks whose records the caller fills (position i is
// record i), and a driver map of n waypoints.
void alloc_road_for_tests(int n);
void alloc_driver_map(int n);
