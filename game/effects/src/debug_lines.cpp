// The debug-line queue; see debug_lines.hpp.
#include "game/effects/debug_lines.hpp"

#include <cmath>

#include "dx3d/device.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "game/effects/particles.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Queues coloured line segments in world space and draws each as a thin three-sided tube. The two
// add functions push entries that differ only in one_frame. draw_debug_lines turns each entry into
// quads through debug_line_quads, draws them, and then drops the one-frame entries. Persistent
// ones stay until clear_debug_lines empties the queue.
std::vector<DebugLine> g_DebugLines;

// The corner of the effects texture every line vertex uses: a plain bright block.
constexpr float kLineTexels[4][2] = {{0.99f, 0.99f}, {1.0f, 0.99f}, {1.0f, 1.0f}, {0.99f, 1.0f}};

void add_line(float fx, float fy, float fz, float tx, float ty, float tz, std::uint32_t from_colour,
              std::uint32_t to_colour, float width, bool one_frame)
{
    g_DebugLines.push_back({{fx, fy, fz}, {tx, ty, tz}, from_colour, to_colour, width, one_frame});
}

// The line argument is the caller's __LINE__, so the error message tells which of the two windings
// failed.
void draw_fan(const plat::D3DLVERTEX (&v)[4], int line)
{
    if (d3d_device.draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, v, 4, 0) != plat::D3D_OK)
        fatal_error("%s (%d) DramPrimitive error\n", __FILE__, line);
}

void draw_line(const DebugLine& line)
{
    for (const std::array<D3DVECTOR, 4>& q : debug_line_quads(line)) {
        plat::D3DLVERTEX v[4];
        for (int i = 0; i < 4; ++i) {
            // Corners 0 and 1 lie at the segment's start and corners 2 and 3 at its end, so the
            // colour runs along the line. This relies on the corner order that debug_line_quads
            // produces.
            const std::uint32_t colour = i < 2 ? line.from_colour : line.to_colour;
            const D3DVECTOR& p = q[static_cast<std::size_t>(i)];
            v[i] = {p.x, p.y, p.z, 0, colour, colour, kLineTexels[i][0], kLineTexels[i][1]};
        }
        draw_fan(v, __LINE__);
        // The other winding, so the quad shows from both sides.
        const plat::D3DLVERTEX back[4] = {v[3], v[2], v[1], v[0]};
        draw_fan(back, __LINE__);
    }
}

} // namespace

std::vector<std::array<D3DVECTOR, 4>> debug_line_quads(const DebugLine& line)
{
    const D3DVECTOR d{line.to.x - line.from.x, line.to.y - line.from.y, line.to.z - line.from.z};
    const float len = particle_vector_length(d);
    // A segment of no length has no direction to build a tube around; returning no quads also
    // avoids the division by zero below.
    if (len == 0.0f)
        return {};
    const D3DVECTOR n = particle_scale(d, 1.0f / len);
    // The reference takes the sign of n.y, so one comparison covers lines that run up or down. For
    // n = (0, -1, 0) it is (0, -1, 0), all differences are 0, and the z axis takes over. Without
    // that switch the cross product would vanish.
    D3DVECTOR r{0.0f, n.y >= 0.0f ? 1.0f : -1.0f, 0.0f};
    // Nearly along the y axis: the z axis is the reference instead.
    if (std::fabs(n.x - r.x) < 0.1f && std::fabs(n.y - r.y) < 0.1f && std::fabs(n.z - r.z) < 0.1f)
        r = {0.0f, 0.0f, n.z >= 0.0f ? 1.0f : -1.0f};
    // s is at right angles to the line, and t to both s and the line, so the two span the tube's
    // cross-section.
    D3DVECTOR s = particle_cross(r, n);
    particle_normalize(s);
    D3DVECTOR t = particle_cross(s, n);
    particle_normalize(t);
    // Three offsets around the segment, joined pairwise into the tube's three sides.
    const float w = line.width;
    // In (s, t) terms a width of 2 gives the corners (2, 0), (-1, 2) and (-1, -2), a triangle
    // around the segment.
    const D3DVECTOR around[3] = {
        particle_scale(s, w),
        particle_add(particle_scale(s, -0.5f * w), particle_scale(t, w)),
        particle_add(particle_scale(s, -0.5f * w), particle_scale(t, -w)),
    };
    std::vector<std::array<D3DVECTOR, 4>> quads;
    for (int i = 0; i < 3; ++i) {
        const D3DVECTOR& a = around[i];
        // The modulo joins the third corner back to the first. The tube's ends stay open.
        const D3DVECTOR& b = around[(i + 1) % 3];
        quads.push_back({particle_add(line.from, a), particle_add(line.from, b), particle_add(line.to, b),
                         particle_add(line.to, a)});
    }
    return quads;
}

void add_debug_line(float fx, float fy, float fz, float tx, float ty, float tz, std::uint32_t from_colour,
                    std::uint32_t to_colour, float width)
{
    add_line(fx, fy, fz, tx, ty, tz, from_colour, to_colour, width, true);
}

void add_persistent_debug_line(float fx, float fy, float fz, float tx, float ty, float tz, std::uint32_t from_colour,
                               std::uint32_t to_colour, float width)
{
    add_line(fx, fy, fz, tx, ty, tz, from_colour, to_colour, width, false);
}

void draw_debug_lines()
{
    if (g_DebugLines.empty())
        return;
    // Opens and closes a scene of its own, so the call belongs outside any other begin_scene and
    // end_scene pair.
    d3d_device.begin_scene();
    d3d_device.set_texture(particle_animations().find_texture_index("S_SFX.PCX"));
    // The queued points are already world coordinates, hence the identity transform.
    d3d_device.set_world_transform(d3d_identity_matrix);
    for (const DebugLine& line : g_DebugLines)
        draw_line(line);
    d3d_device.end_scene();
    // Erasing after the draw gives a one-frame line exactly one showing, and only if
    // draw_debug_lines is called.
    std::erase_if(g_DebugLines, [](const DebugLine& l) { return l.one_frame; });
}

const std::vector<DebugLine>& debug_lines()
{
    // This is the live queue, not a copy; adding a line may reallocate it and invalidate pointers
    // to its entries.
    return g_DebugLines;
}

void clear_debug_lines()
{
    g_DebugLines.clear();
}
