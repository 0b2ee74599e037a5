#pragma once
// Boxes of main objects in the x/z plane (the bottom rectangle of the mesh's bounds,
// placed and turned like the 3D object), their overlap tests, and the y-axis rotations by
// table angle.
#include "plat/d3dtypes.hpp"

struct c_obj_box {
    D3DVECTOR m_corners[4]; // (min x, min z), (max x, min z), (max x, max z), (min x, max z)
    D3DVECTOR m_position;
    float m_radius = 0.0f;
    int m_object = -1;
    int m_angle = 0;
    int m_valid = 0;
};

// v turned about y by a table angle (any integer; masked to the table); y kept.
D3DVECTOR* rotate_y_by_angle(D3DVECTOR* result, const D3DVECTOR& v, int angle);
// The same with the result's y set to 0.
D3DVECTOR* rotate_xz_by_angle(D3DVECTOR* result, const D3DVECTOR& v, int angle);
// The box's corners turned by its own angle (x and z written).
void rotate_box_corners(D3DVECTOR out[4], const c_obj_box& box);
// x and z of four points turned in place.
void rotate_points_xz(D3DVECTOR points[4], int angle);

void get_main_object_box(int index, c_obj_box* box);
// Whether a corner of b lies in a's rectangle (borders included).
bool box_corner_inside_box(const c_obj_box& a, const c_obj_box& b);
// Whether a side of b enters a's rectangle.
bool box_edges_cross_box(const c_obj_box& a, const c_obj_box& b);
// The parameter at which the segment enters the rectangle (1.0: it does not) and the side
// it enters through (0 z-min, 1 x-max, 2 z-max, 3 x-min).
float segment_enters_rect(const D3DVECTOR& start, const D3DVECTOR& end, const D3DVECTOR& min, const D3DVECTOR& max,
                          int* side);
// One Liang-Barsky step: 1 to go on, 0 to reject.
int clip_segment_step(float p, float q, float* t0, float* t1);
// Whether two main objects are closer in x/z than the sum of their meshes' radii.
bool main_objects_touch(int a, int b);
