/*
 * Places each camera and works out where it looks, from mode settings that the setters store and
 * update() applies. The setters other than set_position and set_orientation leave the eye and
 * orientation as they are until the next update(). That call runs in a fixed order: eye, look-at
 * point, dampening, up vector, orientation, each step reading what the earlier ones left. The
 * orientation and eye it ends with are also input to the next update(), so a camera without locks
 * keeps its direction from one call to the next.
 */
#include "engine/camera.hpp"

#include <cmath>
#include <cstdint>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "quorsupport/debuglog.hpp"

T_ARRAY<c_camera> cameras(named_arrays::cameras);

namespace {

constexpr int kFollowSlots = 5;

D3DVECTOR operator+(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

D3DVECTOR operator-(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR scaled(const D3DVECTOR& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

D3DVECTOR cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The vector must not have length zero, since its length is the divisor.
D3DVECTOR normalised(const D3DVECTOR& v)
{
    return scaled(v, 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
}

} // namespace

c_camera::c_camera()
    : m_orientation(d3d_identity()), m_follow_positions(named_arrays::follow_positions),
      m_follow_orientations(named_arrays::follow_orientations)
{
    m_follow_positions.alloc(kFollowSlots);
    m_follow_orientations.alloc(kFollowSlots);
    for (int i = 0; i < kFollowSlots; ++i) {
        m_follow_positions.get_new();
        m_follow_orientations.get_new();
    }
}

// Callers pass their own __LINE__ so the message names the refused call. It does not return, so
// the code after each check runs in a permitted mode.
void c_camera::refuse(const char* what, int line) const
{
    fatal_error(
        "%s(%d) : Cannot %s in current camera mode.\n\tMode flags:\n\t\tm_dampening      %d\n\t\tm_position_lock  "
        "%d\n\t\tm_target_lock    %d\n\t\tm_follow         %d\n",
        __FILE__, line, what, m_dampening, m_position_lock, m_target_lock, m_follow);
}

void c_camera::set_position(float x, float y, float z)
{
    // Under a lock the next update() would overwrite the position, so the call is refused.
    if (m_position_lock == 1)
        refuse("set position", __LINE__);
    m_position = {x, y, z};
}

void c_camera::set_orientation(const D3DMATRIX& m)
{
    if (m_position_lock == 1 || m_target_lock == 1)
        refuse("set orientation", __LINE__);
    m_orientation = m;
}

void c_camera::set_dampening(float fx, float fy, float fz)
{
    m_dampening = 1;
    m_dampening_factors[0] = fx;
    m_dampening_factors[1] = fy;
    m_dampening_factors[2] = fz;
    // A set_position() made since the last update() is thereby taken in full, while one made after
    // this call is dampened.
    m_previous_position = m_position;
}

void c_camera::clear_dampening()
{
    m_dampening = 0;
    m_dampening_factors[0] = m_dampening_factors[1] = m_dampening_factors[2] = 1.0f;
}

void c_camera::set_position_lock(int object, float x, float y, float z)
{
    m_position_lock_object = object;
    m_position_lock_offset = {x, y, z};
    m_position_lock = 1;
}

D3DVECTOR c_camera::get_position_lock_offset() const
{
    if (m_position_lock == 0)
        refuse("get position lock offset", __LINE__);
    return m_position_lock_offset;
}

void c_camera::set_position_lock_offset(float x, float y, float z)
{
    if (m_position_lock == 0)
        refuse("set position lock offset", __LINE__);
    m_position_lock_offset = {x, y, z};
}

// The eye stays where the last update() put it.
void c_camera::clear_position_lock()
{
    m_position_lock = 0;
    m_position_lock_object = -1;
    m_position_lock_offset = {0.0f, 0.0f, 0.0f};
}

void c_camera::set_target_lock(int object, float x, float y, float z)
{
    m_target_lock_object = object;
    m_target_lock_offset = {x, y, z};
    m_target_lock = 1;
}

D3DVECTOR c_camera::get_target_lock_offset() const
{
    if (m_target_lock == 0)
        refuse("get target lock offset", __LINE__);
    return m_target_lock_offset;
}

void c_camera::set_target_lock_offset(float x, float y, float z)
{
    if (m_target_lock == 0)
        refuse("set target lock offset", __LINE__);
    m_target_lock_offset = {x, y, z};
}

// The orientation built toward the old target stays, so without a position-lock object the camera
// goes on looking the same way.
void c_camera::clear_target_lock()
{
    m_target_lock = 0;
    m_target_lock_object = -1;
    m_target_lock_offset = {0.0f, 0.0f, 0.0f};
}

void c_camera::update()
{
    if (m_position_lock == 1) {
        write_debug_log("POSITION LOCK is ON.\n");
        if (m_position_lock_object == -1) {
            m_position = m_position_lock_offset;
        } else {
            // The height offset is not rotated: the camera stays the same height above the
            // object however it pitches or rolls.
            const c_3dobject& o = d3d_get_object(m_position_lock_object);
            // The object's axes replace the camera's, so the forward and up vectors below follow
            // the object.
            m_orientation = o.world;
            D3DVECTOR r;
            d3d_rotate_vector(r, D3DVECTOR{m_position_lock_offset.x, 0.0f, m_position_lock_offset.z}, o.world);
            m_position = {o.position.x + r.x, o.position.y + m_position_lock_offset.y, o.position.z + r.z};
        }
    }

    D3DVECTOR forward;
    d3d_matrix_get_row2(forward, m_orientation);
    m_look_at = m_position + forward;

    if (m_target_lock == 1) {
        write_debug_log("TARGET LOCK is ON.\n");
        if (m_target_lock_object == -1) {
            m_look_at = m_target_lock_offset;
        } else {
            const c_3dobject& o = d3d_get_object(m_target_lock_object);
            D3DVECTOR r;
            // Unlike the position lock, the whole offset is rotated here, height included.
            d3d_rotate_vector(r, m_target_lock_offset, o.world);
            m_look_at = o.position + r;
        }
    }

    if (m_dampening == 1) {
        write_debug_log("DAMPENING is ON.\n");
        // The lag is measured along the axes of the target-lock object; a camera without
        // one lags along the world axes.
        D3DMATRIX axes = d3d_identity();
        if (m_target_lock == 1 && m_target_lock_object != -1)
            axes = d3d_get_object(m_target_lock_object).world;
        D3DMATRIX into_axes;
        // The transpose of a pure rotation is its inverse, so it takes the world move into the
        // object's axes, where the factors apply.
        d3d_matrix_transpose(into_axes, axes);
        D3DVECTOR d;
        d3d_rotate_vector(d, m_position - m_previous_position, into_axes);
        d = {d.x * m_dampening_factors[0], d.y * m_dampening_factors[1], d.z * m_dampening_factors[2]};
        D3DVECTOR back;
        d3d_rotate_vector(back, d, axes);
        // With factor 0.25 and a lock 10 units away, the eye moves 2.5, then 1.875 of the
        // remaining 7.5 on the next update().
        m_position = m_previous_position + back;
    }

    if (m_use_orientation_up == 1)
        d3d_matrix_get_row1(m_up, m_orientation);
    else
        m_up = {0.0f, 1.0f, 0.0f};

    // This uses the dampened eye, which must differ from the look-at point.
    const D3DVECTOR f = normalised(m_look_at - m_position);
    // The operand order matters: up (0,1,0) and forward (0,0,1) give right (1,0,0). Up must not be
    // parallel to the viewing direction.
    const D3DVECTOR right = normalised(cross(m_up, f));
    // Up is derived again because m_up need not be perpendicular to the new viewing direction.
    const D3DVECTOR up = normalised(cross(f, right));
    d3d_matrix_set_row0(m_orientation, right.x, right.y, right.z);
    d3d_matrix_set_row1(m_orientation, up.x, up.y, up.z);
    d3d_matrix_set_row2(m_orientation, f.x, f.y, f.z);

    // Stored after dampening, so the next lag starts from where the eye really is.
    m_previous_position = m_position;
}

void init_cameras(int n)
{
    write_debug_log("Initing T_ARRAY for cameras.\n");
    cameras.alloc(n);
    write_debug_log("CAMERA: %d cameras inited.\n", n);
}

int add_camera()
{
    const int n = cameras.get_new();
    // The cast keeps the low 32 bits of the address to match %08X.
    write_debug_log("Camera %d added. This-pointer = %08X.\n", n,
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&cameras[n])));
    return n;
}
