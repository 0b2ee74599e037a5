#pragma once
// The engine cameras. Every camera is one element of the named array `cameras`; its
// index is its handle. A camera is an eye position, an orientation (row 0 right, row 1
// up, row 2 viewing direction), the point it looks at and its up vector, plus three
// modes: a position lock (the eye rides at an offset from a 3D object, or at a fixed
// point), a target lock (it looks at an offset from a 3D object, or at a fixed point) and
// dampening (each update moves the eye only a fraction of the way toward where the locks
// put it). update() works out the eye and the look-at point from the modes and rebuilds
// the orientation; the view matrix is the game's to build from m_position, m_look_at and
// m_up.
#include "dx3d_core/t_array.hpp"
#include "plat/d3dtypes.hpp"

class c_camera {
public:
    c_camera();
    c_camera(const c_camera&) = delete;
    c_camera& operator=(const c_camera&) = delete;

    // Fatal while the position lock is on.
    void set_position(float x, float y, float z);
    // Fatal while the position lock or the target lock is on. The 16 entries row by row.
    void set_orientation(const D3DMATRIX& m);

    // Turns dampening on with the fractions per axis of the target-lock object (world axes
    // without a target-lock object) and restarts the lag from the present position.
    void set_dampening(float fx, float fy, float fz);
    void clear_dampening();

    // object: a 3D object number, or -1 for a fixed point given by the offset.
    void set_position_lock(int object, float x, float y, float z);
    // Both fatal without a position lock.
    D3DVECTOR get_position_lock_offset() const;
    void set_position_lock_offset(float x, float y, float z);
    void clear_position_lock();

    void set_target_lock(int object, float x, float y, float z);
    // Both fatal without a target lock.
    D3DVECTOR get_target_lock_offset() const;
    void set_target_lock_offset(float x, float y, float z);
    void clear_target_lock();

    // Position from the position lock, look-at point from the row 2 of the orientation
    // or the target lock, dampening, up vector, then the orientation from the look-at
    // point.
    void update();

    D3DVECTOR m_position{0.0f, 0.0f, 0.0f};
    D3DMATRIX m_orientation;
    D3DVECTOR m_look_at{0.0f, 0.0f, 0.0f};
    D3DVECTOR m_up{0.0f, 0.0f, 0.0f};
    int m_dampening = 0;
    int m_position_lock = 0;
    int m_target_lock = 0;
    int m_follow = 0;             // never switched on; reported with the other mode flags
    int m_use_orientation_up = 1; // 1: the up vector is row 1 of the orientation; 0: world up
    float m_dampening_factors[3] = {1.0f, 1.0f, 1.0f};
    D3DVECTOR m_previous_position{0.0f, 0.0f, 0.0f};
    int m_position_lock_object = -1;
    D3DVECTOR m_position_lock_offset{0.0f, 0.0f, 0.0f};
    int m_target_lock_object = -1;
    D3DVECTOR m_target_lock_offset{0.0f, 0.0f, 0.0f};

    // Five slots each, all taken at construction and kept with the camera.
    T_ARRAY<D3DVECTOR> m_follow_positions;
    T_ARRAY<D3DMATRIX> m_follow_orientations;

private:
    [[noreturn]] void refuse(const char* what, int line) const;
};

extern T_ARRAY<c_camera> cameras;

// Allocates n cameras (a previous allocation goes first); the game passes 10.
void init_cameras(int n);
// The next free camera, all modes off; fatal when none is free.
int add_camera();
