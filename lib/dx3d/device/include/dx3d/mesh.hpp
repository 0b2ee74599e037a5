#pragma once
// Meshes (triangle lists of plain or pre-lit vertices) and 3D objects (a mesh or an
// animation frame placed in the world).
#include <plat/d3d.hpp>

#include <cstdint>
#include <vector>

#include "dx3d/c_str.hpp"
#include "dx3d_core/t_array.hpp"

enum : int { MESH_TYPE_NONE = 0, MESH_TYPE_VERTEX = 1, MESH_TYPE_LVERTEX = 2 };

struct c_mesh_bounds {
    int computed = 0;
    D3DVECTOR corners[8]; // (min x, min y, min z), (max x, min y, min z), ... as in the docs
    float radius = 0;     // half the x-z diagonal
};

class c_mesh {
public:
    c_mesh() = default;
    c_mesh(const c_mesh&) = delete;
    c_mesh& operator=(const c_mesh&) = delete;

    void load(const char* file_name);
    void copy_from(int source_number);
    void alloc_vertices(int n);
    void set_vertex(int index, float x, float y, float z, float w4, float w5, float w6, float u, float v);
    void remap_texture_coords(int tile_texture);
    void compute_bounds();
    void compute_normals();
    void draw();

    // Checked access: the type, the allocation and the index are tested; a failed test ends
    // the program with its message.
    plat::D3DLVERTEX& lvertex(int i);
    plat::D3DVERTEX& vertex(int i);
    std::uint16_t get_index(int i) const;
    void set_index(int i, int vertex_index);
    int vertex_count() const;
    int index_count() const { return static_cast<int>(indices.size()); }

    int type = MESH_TYPE_NONE;
    int allocated = 0;
    c_mesh_bounds bounds;
    std::vector<plat::D3DVERTEX> vertices;
    std::vector<plat::D3DLVERTEX> lvertices;
    std::vector<D3DVECTOR> normals;
    std::vector<std::uint16_t> indices;
    c_str name;
    int mapped_texture = -1;

    void release_vertices();
};

extern T_ARRAY<c_mesh> _d3d_mesh_ptr;

void d3d_init_meshes(int n);
int d3d_load_mesh(int type, const char* file_name);
int d3d_find_mesh(const char* name);
int d3d_copy_mesh(int mesh_number);
// Releases the mesh's vertices and indices and frees its slot for a new mesh.
void d3d_free_mesh(int mesh_number);
int d3d_create_mesh(const plat::D3DLVERTEX* vertices, int vertex_count, const std::uint16_t* indices, int index_count);
void d3d_set_mesh_texture(int mesh_number, int texture_number);
void d3d_draw_mesh(int mesh_number);
// Ends the program: the mesh slot is not in use.
[[noreturn]] void d3d_mesh_not_in_use(int mesh_number);
// The mesh in a slot in use (inline: the drawing looks meshes up many times a frame).
inline c_mesh& d3d_get_mesh(int mesh_number)
{
    if (!_d3d_mesh_ptr.get_used(mesh_number)) [[unlikely]]
        d3d_mesh_not_in_use(mesh_number);
    return _d3d_mesh_ptr[mesh_number];
}

// ---- 3D objects ----------------------------------------------------------------------------

class c_3dobject;
// Kept with the object for the subsystems that pass one; the layer does not call it.
using d3d_draw_callback = void (*)(c_3dobject* object);

class c_3dobject {
public:
    void update_matrix();
    void update_matrix_if_needed();
    void draw();

    int kind = 2; // 1 a single mesh, 2 a frame of an animation
    int animation = -1;
    int frame = -1;
    int owner = 0;
    D3DMATRIX world;
    D3DVECTOR position;
    D3DVECTOR user;
    D3DVECTOR angles;
    D3DVECTOR scale{1, 1, 1};
    unsigned char visible = 1;
    int texture = -1;
    int mesh = -1;
    int matrix_mode = 1; // 1 rebuilt before every draw, 2 by update_matrix only
    int alpha = 0;       // non-zero: drawn with alpha blending
    d3d_draw_callback draw_callback = nullptr;

    c_3dobject();
};

extern T_ARRAY<c_3dobject> _d3d_objects;
extern int d3d_object_mode; // the order of the rotations; 1 at program start

void d3d_init_objects(int n);
void d3d_exit_objects();
int d3d_add_object_mesh(int mesh, int texture, d3d_draw_callback callback = nullptr);
int d3d_add_object_mesh_at(float x, float y, float z, float ax, float ay, float az, int mesh, int texture,
                           d3d_draw_callback callback = nullptr);
int d3d_add_object_anim(int animation, int frame, d3d_draw_callback callback = nullptr);
int d3d_add_object_anim_at(float x, float y, float z, float ax, float ay, float az, int animation, int frame);
// The same with a scale (the engine's cars and their parts).
int d3d_add_object_anim_at(float x, float y, float z, float ax, float ay, float az, int animation, int frame, float sx,
                           float sy, float sz);
void d3d_free_object(int object_number);
void d3d_set_object_mode(int mode);
// Ends the program: the 3D object slot is not in use.
[[noreturn]] void d3d_object_not_in_use(int object_number);
// The 3D object in a slot in use (inline: the engine, the HUD and the cars look objects up
// many times a frame).
inline c_3dobject& d3d_get_object(int object_number)
{
    if (!_d3d_objects.get_used(object_number)) [[unlikely]]
        d3d_object_not_in_use(object_number);
    return _d3d_objects[object_number];
}
