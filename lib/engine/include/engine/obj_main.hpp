#pragma once
// The main-object table: every placed or moving thing of a race is one element of
// main_objects, and its index is the handle all subsystems keep. An element ties its 3D
// object, its optional physics body, its place on the road, its per-object handler, up
// to 12 sub-objects and a light colour together.
#include <cstdint>
#include <string>

#include "dx3d_core/t_array.hpp"
#include "physics/objects.hpp"
#include "plat/d3d.hpp"

inline constexpr int kMaxSubObjects = 12;

using main_object_handler = int (*)(int index);
using main_object_aux_handler = void (*)();

class c_obj_main {
public:
    // Set-up of a used element: a new animated 3D object (init) or single-mesh one
    // (init_mesh). Only the fields of the set-up are written; the rest keep the values of
    // the element's previous use.
    void init(int index, float px, float py, float pz, float ax, float ay, float az, int anim, int frame,
              main_object_handler handler, int user_value, int sound_source);
    void init_mesh(int index, float px, float py, float pz, float ax, float ay, float az, int mesh, int texture,
                   main_object_handler handler, int user_value, int sound_source);
    void init_physics(int index, float vx, float vy, float vz, float mass, float friction, float elasticity,
                      int unmovable, CollisionCallback callback, int template_flag, int shared_group);

    // Fatal for an object with physics.
    void set_orientation(float ax, float ay, float az);
    void set_vertex_color(std::uint32_t color);
    void set_vertex_alpha(std::uint32_t alpha);
    // Writes the value into every lit vertex colour of the current mesh.
    void set_mesh_texture(std::uint32_t value);
    void set_light_color(std::uint32_t color) { m_light_color = color; }
    std::uint32_t get_light_color() const { return m_light_color; }
    // The current mesh: the 3D object's mesh, or the mesh of its animation's frame.
    int get_mesh() const;

    int get_sub_object(int n) const;
    void add_sub_object(int index, int anim, int frame, float px, float py, float pz, float ax, float ay, float az);
    void add_sub_object_mesh(int index, int mesh, int texture, float px, float py, float pz, float ax, float ay,
                             float az);
    void free_sub_objects(int index);

    // Deforms the object's own mesh copy by damage level `level` of body region `region`.
    void apply_damage_level(int region, int level);
    // Draws the object (its damaged copy in place of its mesh while it is drawn) or defers
    // it to the alpha list, then its sub-objects placed by its matrix; counts their meshes.
    void draw();
    // A root object's colour eases toward the road under it (white when none) and goes,
    // with the ambient light added, into its mesh, its sub-objects and its lit parts.
    void update_light();
    // Writes the colour into the meshes of the sub-objects not alpha-blended (modes 1, 2).
    void set_sub_object_colors(std::uint32_t color);
    // Pushes the physics body at a world point (game axes); fatal without a body.
    void apply_impulse(float ix, float iy, float iz, float px, float py, float pz);

    std::string m_name;
    RealObject* m_physics = nullptr;
    int m_has_physics = 0;
    int m_flags = 0; // bit 0: obstacle on the driver map; bit 1: lit by the road under it
    int m_both_sides = 0;
    int m_object3d = -1;
    int m_ai_index = -1;
    int m_user_value = 0;
    int m_sound_source = 0;
    int m_chunk = -1;
    int m_prev_chunk = -1;
    int m_waypoint = 0;
    int m_shadow = -1;
    int m_next_part = -1;
    int m_owner = -1;
    unsigned char m_script_mark = 1;
    std::uint32_t m_light_color = 0xFFFFFFFFu;
    int m_side = 0;
    int m_drawn = 1;
    float m_fade_time = 0.0f;
    int m_active = 1;
    int m_ai_flag = 0;
    int m_player_value = 0;
    int m_always_handle = 0;
    main_object_handler m_handler = nullptr;
    main_object_aux_handler m_aux_handler = nullptr;
    int m_sub_count = 0;
    int m_sub_objects[kMaxSubObjects] = {};
    int m_sub_values[kMaxSubObjects] = {};
    float m_inv_mass = 0.0f;
    float m_inv_inertia = 0.0f;
    float m_restitution = 1.0f;
    D3DVECTOR m_velocity;
    D3DVECTOR m_angular_speed;
    D3DVECTOR m_aux_vector;
    int m_bonus_state = 0;
    int m_damage_mesh = -1;
    int m_damaged_copy = -1;
    float m_light_fade = -1.0f;

private:
    void finish_setup(int index, main_object_handler handler, int user_value, int sound_source);
    void store_sub_object(int index, int object3d);
};

extern T_ARRAY<c_obj_main> main_objects;

void init_main_objects(int count);
void free_main_objects();
int add_main_object(float px, float py, float pz, float ax, float ay, float az, int anim, int frame,
                    main_object_handler handler, int user_value, int sound_source);
int add_main_object_mesh(float px, float py, float pz, float ax, float ay, float az, int mesh, int texture,
                         main_object_handler handler, int user_value, int sound_source);
// Frees the element and its 3D object, takes its body out of the simulation and out of
// the physics registration, and frees its sub-objects and damaged mesh copy. Its other
// fields stay until the next owner sets them.
void free_main_object(int index);
// (rx, ry, rz) is accepted and not used. shared_group: 0 a collision bit of its own, a
// positive value the shared group, kNoCollisionGroup group 0 (no bit; collides with every
// body and every phantom sees it).
inline constexpr int kNoCollisionGroup = -1;
void init_main_object_physics(int index, float vx, float vy, float vz, float rx, float ry, float rz, float mass,
                              float friction, float elasticity, int unmovable, CollisionCallback callback,
                              int template_flag, int shared_group);

// The vector turned from world axes into the axes of the matrix; stored and returned.
D3DVECTOR* rotate_into_axes(D3DVECTOR* result, const D3DMATRIX& matrix, const D3DVECTOR& vector);

// Render states of the alpha modes of 3D objects.
struct blend_mode {
    int z_write;
    std::uint32_t src;
    std::uint32_t dest;
};
inline constexpr blend_mode blend_mode_table[4] = {
    {0, plat::D3DBLEND_ONE, plat::D3DBLEND_ZERO},
    {0, plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA},
    {0, plat::D3DBLEND_ONE, plat::D3DBLEND_INVSRCCOLOR},
    {1, plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA},
};

// Test seam: the running numbers of "ObjectMaterial%d" and "obj%d" start at 0 again.
void reset_main_object_names_for_tests();
