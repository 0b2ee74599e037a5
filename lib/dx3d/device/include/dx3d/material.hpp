#pragma once
// Materials, lights and viewports of the 3D layer.
#include <plat/d3d.hpp>

#include "dx3d_core/t_array.hpp"

class c_material {
public:
    c_material();
    ~c_material();
    c_material(const c_material&) = delete;
    c_material& operator=(const c_material&) = delete;

    void SetDiffuse(float r, float g, float b);
    void SetAmbient(float r, float g, float b);
    // The texture the material carries (number and device handle), committed when auto
    // commit is on.
    void SetTexture(int texture_number, std::uint32_t handle);
    void Commit();

    plat::D3DMATERIAL material;
    std::uint32_t handle = 0;
    int id = -1; // the device's material
    int changed = 0;
    int auto_commit = 1;
    int texture = -1;
};

class c_light {
public:
    int id = -1;
};

class c_viewport {
public:
    c_viewport();
    ~c_viewport();
    c_viewport(const c_viewport&) = delete;
    c_viewport& operator=(const c_viewport&) = delete;

    void clear(std::uint32_t flags);
    void set_background(std::uint32_t material_handle);

    plat::D3DVIEWPORT2 viewport;
    int id = -1; // the device's viewport
    int created = 0;
    float aspect = 0;
};

extern T_ARRAY<c_material*> material_ptr;
extern int d3d_current_material_number;    // -1 until the table exists
extern int d3d_background_material_number; // -1 until the table exists
extern T_ARRAY<c_light*> light_ptr;
extern T_ARRAY<c_viewport*>* _d3d_viewport_ptr; // made by the first d3d_init_viewports
extern int d3d_current_viewport;

void d3d_init_materials(int n);
int d3d_create_material();
void d3d_exit_materials();
// The current material (-1 when there is none).
c_material* d3d_current_material();
c_material* d3d_background_material();

void d3d_init_lights(int n);
void d3d_exit_lights();

void d3d_init_viewports(int n);
int d3d_add_viewport();
void d3d_set_viewport(int n);
c_viewport* d3d_get_viewport(int n);
void d3d_exit_viewports();
