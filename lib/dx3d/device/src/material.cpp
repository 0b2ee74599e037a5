/*
 * Manages the materials, lights and viewports that belong to the current device. Each kind lives
 * in a table of pointers, and the rest of the library names an object by its index there, with -1
 * for none. Constructors create the device-side object and destructors release it, so objects are
 * made after the device and deleted before it goes. A material keeps its values locally and sends
 * them on Commit(), while a viewport sends its settings once, when it is built.
 */
#include "dx3d/material.hpp"

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d_core/named_arrays.hpp"
#include "quorsupport/debuglog.hpp"

using namespace plat;

T_ARRAY<c_material*> material_ptr(named_arrays::material_ptr);
int d3d_current_material_number = -1;
int d3d_background_material_number = -1;
T_ARRAY<c_light*> light_ptr(named_arrays::light_ptr);
// Unlike the two tables above, this one is allocated by d3d_init_viewports, so a null pointer
// means it is not set up.
T_ARRAY<c_viewport*>* _d3d_viewport_ptr = nullptr;
int d3d_current_viewport = -1;

// ---- materials --------------------------------------------------------------------------

c_material::c_material()
{
    material.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    material.ramp_size = 16;
    D3DDevice& dev = d3d_checked_device();
    HRESULT r = dev.create_material(id);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : error creating material %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.set_material(id, material);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : error setting material %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.get_material_handle(id, handle);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : error getting material handle %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    changed = 0;
    dev.set_material(id, material);
}

// Skips the release when there is no device left, so deleting a material late does not use a dead
// device.
c_material::~c_material()
{
    if (auto* dev = d3d_device.device())
        dev->release_material(id);
}

// Changes the three colour parts and leaves alpha alone. With auto_commit off the device keeps the
// old colour until Commit(), so several changes can be sent together.
void c_material::SetDiffuse(float r, float g, float b)
{
    material.diffuse.r = r;
    material.diffuse.g = g;
    material.diffuse.b = b;
    changed = 1;
    if (auto_commit)
        Commit();
}

void c_material::SetAmbient(float r, float g, float b)
{
    material.ambient.r = r;
    material.ambient.g = g;
    material.ambient.b = b;
    changed = 1;
    if (auto_commit)
        Commit();
}

void c_material::SetTexture(int texture_number, std::uint32_t texture_handle)
{
    // Both values must match to skip the update, because the same texture number can come with a
    // different handle.
    if (texture == texture_number && material.texture_handle == texture_handle)
        return;
    material.texture_handle = texture_handle;
    texture = texture_number;
    changed = 1;
    if (auto_commit)
        Commit();
}

// Sends the whole material if something changed since the last call. Code that writes to material
// directly has to set changed first, as apply_state does for the fog background.
void c_material::Commit()
{
    if (!changed)
        return;
    changed = 0;
    if (auto* dev = d3d_device.device())
        dev->set_material(id, material); // the result is not tested
}

// Creates two materials to start with: the current one, which set_texture updates, and the
// background one, which takes the fog colour. The device must exist by now.
void d3d_init_materials(int n)
{
    material_ptr.alloc(n);
    d3d_current_material_number = d3d_create_material();
    d3d_background_material_number = d3d_create_material();
    if (d3d_device.current_material != d3d_current_material_number)
        d3d_device.set_material(d3d_current_material_number);
}

int d3d_create_material()
{
    const int i = material_ptr.get_new();
    auto* m = new c_material();
    material_ptr[i] = m;
    m->SetAmbient(1.0f, 1.0f, 1.0f);
    m->SetDiffuse(1.0f, 1.0f, 1.0f);
    // With auto_commit on, the two calls above have already sent their colours and changed is 0;
    // otherwise both go out here in one call.
    if (m->changed)
        m->Commit();
    return i;
}

void d3d_exit_materials()
{
    // The material objects go with their table: they belong to the device released next.
    if (material_ptr.status() != 0)
        for (int i = 0; i < material_ptr.size(); ++i)
            if (material_ptr.get_used(i)) {
                delete material_ptr[i];
                material_ptr[i] = nullptr;
            }
    material_ptr.destroy();
    d3d_current_material_number = -1;
    d3d_background_material_number = -1;
    // Material numbers are handed out afresh after a restart. A remembered number could equal the
    // new one, and set_material would then skip sending the new handle.
    d3d_device.current_material = -1;
}

// Returns null while there is no current material, which set_texture tests before using it.
c_material* d3d_current_material()
{
    if (d3d_current_material_number < 0 || material_ptr.status() == 0)
        return nullptr;
    return material_ptr[d3d_current_material_number];
}

c_material* d3d_background_material()
{
    if (d3d_background_material_number < 0 || material_ptr.status() == 0)
        return nullptr;
    return material_ptr[d3d_background_material_number];
}

// ---- lights ---------------------------------------------------------------------------------

void d3d_init_lights(int n)
{
    light_ptr.alloc(n);
}

// Runs before the device is released, like the other exit functions. Slots that are in use but
// hold no light are passed over.
void d3d_exit_lights()
{
    write_debug_log("exit lights\n");
    if (light_ptr.status() != 0)
        for (int i = 0; i < light_ptr.size(); ++i)
            if (light_ptr.get_used(i) && light_ptr[i]) {
                delete light_ptr[i];
                light_ptr[i] = nullptr;
            }
    light_ptr.destroy();
}

// ---- viewports -----------------------------------------------------------------------------

c_viewport::c_viewport()
{
    D3DDevice& dev = d3d_checked_device();
    HRESULT r = dev.create_viewport(id);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError Creating viewport : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    const auto& screen = d3d_screen();
    // Height over width, so that one unit is equally long both ways: 640 x 480 gives 0.75, with x
    // running from -1 to 1 and y from 0.75 down to -0.75. A zero width gives 0 instead of a
    // division by zero.
    aspect = screen.width > 0 ? static_cast<float>(screen.height) / static_cast<float>(screen.width) : 0.0f;
    viewport.x = 0;
    viewport.y = 0;
    viewport.width = static_cast<std::uint32_t>(screen.width);
    viewport.height = static_cast<std::uint32_t>(screen.height);
    viewport.clip_x = -1.0f;
    viewport.clip_y = aspect;
    viewport.clip_width = 2.0f;
    viewport.clip_height = 2.0f * aspect;
    viewport.min_z = 0.0f;
    viewport.max_z = 1.0f;
    // Direct3D wants a viewport added to a device before its settings are accepted, so this
    // precedes set_viewport.
    r = dev.add_viewport(id);
    if (d3d_failed(r))
        fatal_error(" %s(%d) :D3DError Creating viewport : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.set_viewport(id, viewport);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : error setting viewport : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.set_current_viewport(id);
    if (d3d_failed(r))
        fatal_error(" %s(%d) :D3DError Setting viewport : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    created = 1;
}

c_viewport::~c_viewport()
{
    if (auto* dev = d3d_device.device())
        dev->release_viewport(id);
}

void c_viewport::clear(std::uint32_t flags)
{
    // The rectangle holds two corners rather than a size: x 10 with width 100 gives 10 and 110.
    const D3DRECT rect{static_cast<int>(viewport.x), static_cast<int>(viewport.y),
                       static_cast<int>(viewport.x + viewport.width), static_cast<int>(viewport.y + viewport.height)};
    const HRESULT r = d3d_checked_device().clear(id, rect, flags);
    if (d3d_failed(r))
        fatal_error(" %s(%d) :D3DError Clearing z-buffer : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_viewport::set_background(std::uint32_t material_handle)
{
    const HRESULT r = d3d_checked_device().set_background(id, material_handle);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : error setting material as background <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// A second call keeps the existing table and its viewports, and ignores n.
void d3d_init_viewports(int n)
{
    if (_d3d_viewport_ptr)
        return;
    _d3d_viewport_ptr = new T_ARRAY<c_viewport*>(named_arrays::d3d_viewport_ptr.array_name,
                                                 named_arrays::d3d_viewport_ptr.type_name, n);
}

// The constructor already makes the new viewport current on the device, but d3d_current_viewport
// keeps its old value. Follow with d3d_set_viewport, as init_d3dlib does, to bring the two
// together.
int d3d_add_viewport()
{
    if (!_d3d_viewport_ptr)
        fatal_error(" %s(%d) : viewport array not initialised\n", __FILE__, __LINE__);
    const int i = _d3d_viewport_ptr->get_new();
    (*_d3d_viewport_ptr)[i] = new c_viewport();
    return i;
}

void d3d_set_viewport(int n)
{
    if (!_d3d_viewport_ptr)
        fatal_error(" %s(%d) : viewport array not initialised\n", __FILE__, __LINE__);
    if (!_d3d_viewport_ptr->get_used(n))
        fatal_error(" %s(%d) : viewport %d does not exist\n", __FILE__, __LINE__, n);
    d3d_current_viewport = n;
    const HRESULT r = d3d_checked_device().set_current_viewport((*_d3d_viewport_ptr)[n]->id);
    if (d3d_failed(r))
        fatal_error(" %s(%d) :D3DError Setting viewport : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// Gives null for a missing table, an index out of range or an unused slot, so callers can pass
// d3d_current_viewport even while it is -1.
c_viewport* d3d_get_viewport(int n)
{
    if (!_d3d_viewport_ptr || n < 0 || n >= _d3d_viewport_ptr->size() || !_d3d_viewport_ptr->get_used(n))
        return nullptr;
    return (*_d3d_viewport_ptr)[n];
}

// Deletes the viewports before the table that holds them, while the device can still release their
// ids. The null pointer left behind lets d3d_init_viewports build a new table at the next start.
void d3d_exit_viewports()
{
    if (!_d3d_viewport_ptr)
        return;
    for (int i = 0; i < _d3d_viewport_ptr->size(); ++i)
        if (_d3d_viewport_ptr->get_used(i)) {
            delete (*_d3d_viewport_ptr)[i];
            (*_d3d_viewport_ptr)[i] = nullptr;
        }
    delete _d3d_viewport_ptr;
    _d3d_viewport_ptr = nullptr;
    d3d_current_viewport = -1;
}
