#pragma once
// The road records the engine's queries read: the chunk records (one slice of the closed
// road each), the driver-map waypoints and the road object that orders the chunks.
#include <cstdint>
#include <string>
#include <vector>

#include "dx3d_core/t_array.hpp"
#include "plat/d3d.hpp"
#include "plat/d3dtypes.hpp"

class RealObject;
class CTriangle;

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
    // The chunk's static physics object (its triangles and rail walls).
    RealObject* m_map_object = nullptr;

    // The first triangle under (x, z) that faces up: land, then road, then extra. Index,
    // plane kind (0 land, 1 road, 2 extra) and triangle number are -1 when none is.
    void find_plane_under(float x, float y, float z, int* index, int* kind, int* triangle) const;
    // The height at (x, z) of a plane kind's triangle; any other kind: the base plane.
    float get_plane_height(float x, float y, float z, int kind, int triangle) const;
    // The colour of the third vertex of the triangle starting at list position index.
    std::uint32_t get_triangle_color(int kind, int index) const;
    // Triangle kinds: 0 road, 1 land, 2 extra, 3 rail.
    int get_triangle_count(int kind) const;
    bool get_triangle(int n, int kind, CTriangle* out) const;
    // The kind of the nearest triangle under the point nearer than *best (updated), or -1.
    int find_triangle_under(const D3DVECTOR& p, CTriangle* out, float* best) const;
    // Sets the frame vectors from the neighbours' entry points.
    void compute_frame(const D3DVECTOR& previous, const D3DVECTOR& next);

    // The range [first, end) of a triangle kind in its list; the normals and constants.
    void range(int kind, int* first, int* end) const;
    const D3DVECTOR* normals(int kind) const;
    const float* constants(int kind) const;
};

// A stage rail: a straight barrier segment.
class c_rail {
public:
    D3DVECTOR m_start;
    D3DVECTOR m_delta;
    float m_heading = 0.0f;
    D3DMATRIX m_matrix = identity();
    float m_length = 0.0f;

private:
    static D3DMATRIX identity()
    {
        D3DMATRIX m;
        m._11 = m._22 = m._33 = m._44 = 1;
        return m;
    }
};

// A triangle of the road lists as the chunk queries hand it out.
class CTriangle {
public:
    void Clear();
    // k must be 0..2.
    void SetVertex(int k, const plat::D3DLVERTEX* vertex);
    void SetNormal(const D3DVECTOR* normal);
    void SetPlaneConstant(float d) { m_PlaneConstant = d; }

    plat::D3DLVERTEX m_Vertices[3] = {};
    D3DVECTOR m_Normal;
    float m_PlaneConstant = 0.0f;
};

// The surface values laid over a texture's u/v square.
class CSurfaceGrid {
public:
    virtual ~CSurfaceGrid() = default;
    // Reads "Properties"/"GridSize" and "SurfaceGrid"/"Row%02d" from the INI file (missing
    // keys are written back with their defaults); returns N.
    int Load(const char* file_name);
    // The entry at (u, v); row and column are kept within 0..N-1.
    int GetValue(float u, float v) const;

    int m_GridSize = 0;
    std::vector<unsigned char> m_Grid;
};

// One of the road's four vertex and index lists.
struct c_road_list {
    std::vector<plat::D3DLVERTEX> vertices;
    std::vector<std::uint16_t> indices;
};
enum : int { kTriRoad = 0, kTriLand = 1, kTriExtra = 2, kTriRail = 3 };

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
    // By triangle kind: road, land, extra, rail.
    c_road_list m_lists[4];
    unsigned char m_textured = 0;
    int m_drawn_triangles = 0;
    int m_drawn_indices = 0;
    // The grids of the road, land, rail and extra textures.
    CSurfaceGrid m_grids[4];

    // Reads the stage's five files ("%s.cmp" ... "%s.omp").
    void load_etappe(const char* base_name);
    void load_chunks(const char* data_file, const char* draw_file);
    // Draws the chunks from `chunk` to `chunk + count` (split at the end of the road): one
    // indexed call per list and range, lists in the order road, land, rail, extra.
    void draw(int chunk, int count);
    void draw_range(int first, int last);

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
extern T_ARRAY<c_rail> g_rails;

void load_rails(const char* file_name);
void load_driver_map(const char* file_name);
void load_track_objects(const char* file_name);

// Searches from chunk *chunk outwards (c+1, c-1, c+2, ...); see the chunk queries.
int find_plane_near_chunk(int* chunk, int radius, float x, float y, float z, int* index, int* kind, int* triangle);
int find_triangle_near_chunk(int* chunk, int radius, const D3DVECTOR& p, CTriangle* out);
// The drawing window: [first1, last1] and, when the result is true, [first2, last2].
bool calc_start_and_end_chunk(int chunk, int count, int* first1, int* last1, int* first2, int* last2);
// The handled window of 2n + 1 chunks around c.
bool calc_chunk_window(int c, int n, int* first1, int* last1, int* first2, int* last2);
// Inside or on an edge of the triangle in x/z (only up-facing triangles contain points).
bool point_in_triangle_xz(const D3DVECTOR& p, const D3DVECTOR& v0, const D3DVECTOR& v1, const D3DVECTOR& v2);

// Tests and tools: a road of n chunks whose records the caller fills (position i is
// record i), and a driver map of n waypoints.
void alloc_road_for_tests(int n);
void alloc_driver_map(int n);
