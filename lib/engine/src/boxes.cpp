/*
 * Tests in the x/z plane whether main objects overlap, by circles or by turned boxes; heights play
 * no part. A box keeps its corners in mesh axes, with position and angle apart, so
 * get_main_object_box must fill it again after the object moves. The two box tests bring b's
 * corners into a's axes, where a is an upright rectangle, and check points or clip edges against
 * it.
 */
#include "engine/boxes.hpp"

#include <cmath>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"

// The vector is built before it is stored, so result may point to v itself. The mask wraps
// negative angles into the table.
D3DVECTOR* rotate_y_by_angle(D3DVECTOR* result, const D3DVECTOR& v, int angle)
{
    const float c = cos_table[angle & d3d_angle_mask], s = sin_table[angle & d3d_angle_mask];
    *result = {c * v.x - s * v.z, v.y, s * v.x + c * v.z};
    return result;
}

D3DVECTOR* rotate_xz_by_angle(D3DVECTOR* result, const D3DVECTOR& v, int angle)
{
    rotate_y_by_angle(result, v, angle);
    result->y = 0.0f;
    return result;
}

void rotate_points_xz(D3DVECTOR points[4], int angle)
{
    for (int i = 0; i < 4; ++i) {
        D3DVECTOR r;
        rotate_y_by_angle(&r, points[i], angle);
        points[i].x = r.x;
        points[i].z = r.z;
    }
}

void rotate_box_corners(D3DVECTOR out[4], const c_obj_box& box)
{
    for (int i = 0; i < 4; ++i) {
        D3DVECTOR r;
        rotate_y_by_angle(&r, box.m_corners[i], box.m_angle);
        out[i].x = r.x;
        out[i].z = r.z;
    }
}

void get_main_object_box(int index, c_obj_box* box)
{
    const c_obj_main& o = main_objects[index];
    c_mesh& m = d3d_get_mesh(o.get_mesh());
    if (m.bounds.computed == 0)
        m.compute_bounds();
    // The bounds corners (min x, min y, min z), (max x, min y, min z), (max x, min y, max z),
    // (min x, min y, max z).
    const D3DVECTOR& lo = m.bounds.corners[0];
    const D3DVECTOR& hi = m.bounds.corners[6];
    // Neighbouring corners form an edge; the box tests take the minimum from corner 0 and the
    // maximum from corners 1 and 2.
    box->m_corners[0] = {lo.x, lo.y, lo.z};
    box->m_corners[1] = {hi.x, lo.y, lo.z};
    box->m_corners[2] = {hi.x, lo.y, hi.z};
    box->m_corners[3] = {lo.x, lo.y, hi.z};
    const c_3dobject& t = d3d_get_object(o.m_object3d);
    box->m_position = t.position;
    box->m_radius = m.bounds.radius;
    box->m_object = index;
    box->m_angle = static_cast<int>(std::lround(t.angles.y));
    box->m_valid = 1;
}

namespace {

// b's corners in a's axes.
void corners_in(const c_obj_box& a, const c_obj_box& b, D3DVECTOR out[4])
{
    rotate_box_corners(out, b);
    for (int i = 0; i < 4; ++i) {
        out[i].x += b.m_position.x - a.m_position.x;
        out[i].z += b.m_position.z - a.m_position.z;
    }
    rotate_points_xz(out, -a.m_angle);
}

} // namespace

// Asks only about b's corners, borders included: a lying wholly within b gives false, so the
// argument order matters.
bool box_corner_inside_box(const c_obj_box& a, const c_obj_box& b)
{
    D3DVECTOR c[4];
    corners_in(a, b, c);
    for (const D3DVECTOR& p : c)
        if (a.m_corners[0].x <= p.x && p.x <= a.m_corners[1].x && a.m_corners[0].z <= p.z && p.z <= a.m_corners[2].z)
            return true;
    return false;
}

bool box_edges_cross_box(const c_obj_box& a, const c_obj_box& b)
{
    D3DVECTOR c[4];
    corners_in(a, b, c);
    const D3DVECTOR min{a.m_corners[0].x, 0, a.m_corners[0].z}, max{a.m_corners[1].x, 0, a.m_corners[2].z};
    // An edge leaving a counts as no entry, but the four edges close a loop, so another one comes
    // back in.
    for (int i = 0; i < 4; ++i) {
        int side = 0;
        if (segment_enters_rect(c[i], c[(i + 1) % 4], min, max, &side) < 1.0f)
            return true;
    }
    return false;
}

// A positive p means entering across this border and raises t0; a negative one means leaving and
// lowers t1. Returns 0 once no span is left. When p is 0 the segment runs parallel, and a positive
// q puts it outside.
int clip_segment_step(float p, float q, float* t0, float* t1)
{
    if (p == 0.0f)
        return q > 0.0f ? 0 : 1;
    const float d = q / p;
    if (p > 0.0f) {
        if (d > *t1)
            return 0;
        if (d > *t0)
            *t0 = d;
    } else {
        if (d < *t0)
            return 0;
        if (d < *t1)
            *t1 = d;
    }
    return 1;
}

// Returns the fraction of the way at which the segment enters, or 1 for no entry. Sides are 0 min
// z, 1 max x, 2 max z, 3 min x. From x -2 to 2 against -1..1, t0 becomes 1/4 and t1 3/4: the
// result is 0.25, side 3.
float segment_enters_rect(const D3DVECTOR& s, const D3DVECTOR& e, const D3DVECTOR& min, const D3DVECTOR& max, int* side)
{
    const float dx = e.x - s.x, dz = e.z - s.z;
    if (dx == 0.0f && dz == 0.0f)
        return 1.0f;
    const float dist[4] = {s.z - min.z, max.x - s.x, max.z - s.z, s.x - min.x};
    // A segment wholly inside gives 0 and the side nearest its start.
    if (dist[0] > 0 && dist[1] > 0 && dist[2] > 0 && dist[3] > 0) {
        if (!(e.z - min.z > 0 && max.x - e.x > 0 && max.z - e.z > 0 && e.x - min.x > 0))
            return 1.0f;
        int nearest = 0;
        for (int i = 1; i < 4; ++i)
            if (dist[i] < dist[nearest])
                nearest = i;
        *side = nearest;
        return 0.0f;
    }
    float t0 = 0.0f, t1 = 1.0f, last = 0.0f;
    const struct {
        float p, q;
        int side;
    } steps[4] = {{dx, min.x - s.x, 3}, {-dx, s.x - max.x, 1}, {dz, min.z - s.z, 0}, {-dz, s.z - max.z, 2}};
    for (const auto& st : steps) {
        if (clip_segment_step(st.p, st.q, &t0, &t1) == 0)
            return 1.0f;
        if (t0 != last) {
            *side = st.side;
            last = t0;
        }
    }
    return t0 > 0.0f ? t0 : 1.0f;
}

// Compares squares to avoid a root; circles that just meet, such as radii 2 and 3 at distance 5,
// do not touch.
bool main_objects_touch(int a, int b)
{
    const c_obj_main& oa = main_objects[a];
    const c_obj_main& ob = main_objects[b];
    c_mesh& ma = d3d_get_mesh(oa.get_mesh());
    c_mesh& mb = d3d_get_mesh(ob.get_mesh());
    const float r = ma.bounds.radius + mb.bounds.radius;
    const D3DVECTOR& pa = d3d_get_object(oa.m_object3d).position;
    const D3DVECTOR& pb = d3d_get_object(ob.m_object3d).position;
    const float dx = pa.x - pb.x, dz = pa.z - pb.z;
    return r * r > dx * dx + dz * dz;
}
