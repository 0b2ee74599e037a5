// The skid marks; see skidmarks.hpp.
#include "game/effects/skidmarks.hpp"

#include <algorithm>
#include <cmath>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/effects/particles.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_setup.hpp"
#include "physics/vehicle.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Lays marks behind skidding wheels as triangle strips and lets them fade out. handle_skidmarks
// opens a strip for a wheel once the level reaches kSkidMarkLevel and adds a pair of vertices on
// later calls, while draw_skidmarks ages, fades, frees and draws the strips. Both work on g_Skid,
// where a wheel holds the index of its strip or -1. A strip that its wheel has let go stays active
// until its life runs out. init_skidmarks must run first, as it finds the texture.
struct SkidState {
    std::array<SkidStrip, kSkidStrips> strips{};
    std::array<int, 4> wheels{-1, -1, -1, -1};
    int previous_level = 0;
    int texture = -1;
};
SkidState g_Skid;

SkidStrip& strip_at(int n)
{
    if (n < 0 || n >= kSkidStrips)
        fatal_error("%s (%d) skidmark index incorrect! Index was:%d", __FILE__, __LINE__, n);
    return g_Skid.strips[static_cast<std::size_t>(n)];
}

plat::D3DLVERTEX& vertex_at(SkidStrip& s, int n)
{
    if (n < 0 || n >= kSkidStripVertices)
        fatal_error("%s (%d) skidmark vertex index incorrect! Index was:%d", __FILE__, __LINE__, n);
    return s.vertices[static_cast<std::size_t>(n)];
}

// Writes the pair of wheel k at positions count and count + 1 of the strip; false (and
// nothing written) when the car does not move, as a still car has no sideways direction.
bool write_pair(int object, int k, int level, SkidStrip& s)
{
    const c_obj_main& o = main_objects[object];
    // The cast gives null for an object without physics or with another kind, and no mark is
    // written then.
    const auto* vehicle = dynamic_cast<const VehicleObject*>(o.m_physics);
    if (vehicle == nullptr)
        return false;
    const D3DVECTOR& v = o.m_velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(speed > 0.0f))
        return false;
    // The velocity turned a quarter in the xz plane: a velocity of (0, 0, 10) gives a side of (1,
    // 0, 0). The pair lies 2 units to either side of the wheel along it.
    const D3DVECTOR side{v.z / speed, 0.0f, -v.x / speed};
    D3DVECTOR p = vehicle->GetWheelOffset(k);
    // Moves the point from the wheel's centre to 2 units below its lowest point.
    p.y -= vehicle->GetWheelRadius(k) + 2.0f;
    const D3DMATRIX& world = d3d_get_object(o.m_object3d).world;
    D3DVECTOR a, b;
    d3d_transform_point(a, {p.x + 2.0f * side.x, p.y, p.z + 2.0f * side.z}, world);
    d3d_transform_point(b, {p.x - 2.0f * side.x, p.y, p.z - 2.0f * side.z}, world);
    const std::uint32_t colour = (skid_alpha(level) << 24) | 0x404040u;
    // The two sides differ in u but share one v, so the same row of the texture runs along the
    // whole strip.
    vertex_at(s, s.count) = {a.x, a.y, a.z, 0, colour, 0, 0.453125f, 0.15625f};
    vertex_at(s, s.count + 1) = {b.x, b.y, b.z, 0, colour, 0, 0.5390630f, 0.15625f};
    return true;
}

// Starts a strip for wheel k in the first free one; false when none is free.
bool start_strip(int object, int k, int level)
{
    for (int n = 0; n < kSkidStrips; ++n) {
        SkidStrip& s = strip_at(n);
        if (s.active != 0)
            continue;
        s.count = 0;
        // When the car stands still the strip stays free and the wheel keeps -1, yet the result is
        // true: strips have not run out, and a later call can try again.
        if (write_pair(object, k, level, s)) {
            s.count = 2;
            // Life is counted in calls of draw_skidmarks and fixed at the start: a frame time of
            // 0.25 gives 80.
            s.life = static_cast<int>(20.0f / g_timer.get_frame_time());
            s.age = 0;
            s.active = 1;
            g_Skid.wheels[static_cast<std::size_t>(k)] = n;
        }
        return true;
    }
    return false;
}

bool wheel_skids(int object, int k)
{
    const auto* vehicle = dynamic_cast<const VehicleObject*>(main_objects[object].m_physics);
    return vehicle != nullptr && vehicle->wheel_skid_flags[k] != 0;
}

} // namespace

std::uint32_t skid_alpha(int level)
{
    // The alpha is 200 up to kSkidMarkLevel and drops by 20 per level above it: three above gives
    // 140, ten or more give 0. The blend in draw_skidmarks is inverted, so a lower alpha is a
    // stronger mark.
    return static_cast<std::uint32_t>(std::clamp(200 - 20 * std::max(level - kSkidMarkLevel, 0), 0, 255));
}

void init_skidmarks()
{
    for (SkidStrip& s : g_Skid.strips) {
        s.count = 0;
        s.active = 0;
        s.age = 0;
    }
    g_Skid.wheels = {-1, -1, -1, -1};
    g_Skid.previous_level = 0;
    g_Skid.texture = particle_animations().find_texture_index("S_SFX.PCX");
}

void handle_skidmarks(int object, int level)
{
    if (g_GfxOptions.skidmarks == 0)
        return;
    if (level < kSkidMarkLevel) {
        g_Skid.previous_level = level;
        // The wheels only let go of their strips here; the marks stay on the road and keep ageing.
        g_Skid.wheels = {-1, -1, -1, -1};
        return;
    }
    if (g_Skid.previous_level < kSkidMarkLevel) {
        for (int k = 0; k < 4; ++k)
            if (wheel_skids(object, k) && !start_strip(object, k, level)) {
                // Keeping the level below the limit sends the next call through this branch again,
                // to look for free strips once more.
                g_Skid.previous_level = kSkidMarkLevel - 1;
                return;
            }
    } else {
        for (int k = 0; k < 4; ++k) {
            int& slot = g_Skid.wheels[static_cast<std::size_t>(k)];
            if (slot != -1 && strip_at(slot).active == 0) {
                // Its strip aged out: the next call starts new strips.
                slot = -1;
                g_Skid.previous_level = kSkidMarkLevel - 1;
                return;
            }
            // A wheel that stops skidding keeps its slot, so if it skids again while the level
            // holds, its next pair joins the same strip.
            if (!wheel_skids(object, k))
                continue;
            if (slot == -1) {
                if (!start_strip(object, k, level)) {
                    g_Skid.previous_level = kSkidMarkLevel - 1;
                    return;
                }
            } else {
                SkidStrip& s = strip_at(slot);
                // The test on the count comes first because write_pair writes at count and count +
                // 1. A full strip stops growing but stays with its wheel until it ages out.
                if (s.count + 2 < kSkidStripVertices && write_pair(object, k, level, s))
                    s.count += 2;
            }
        }
    }
    g_Skid.previous_level = level;
}

void draw_skidmarks()
{
    if (g_GfxOptions.skidmarks == 0)
        return;
    d3d_device.set_texture(g_Skid.texture);
    // A high alpha makes a mark fainter: the road shows through by the mark's alpha.
    const bool blend = !g_PaletteMode && g_GfxOptions.alpha_blending != 0;
    if (blend) {
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_INVSRCALPHA, plat::D3DBLEND_SRCALPHA);
    }
    for (SkidStrip& s : g_Skid.strips) {
        if (s.active == 0)
            continue;
        // Ageing happens here, once per call, so marks fade by drawn frames and do not age while
        // the option is off.
        if (++s.age >= s.life) {
            s.count = 0;
            s.active = 0;
            s.age = 0;
            continue;
        }
        if (g_GfxOptions.fade_skmarks == 0)
            continue;
        // At least 1, because strips with age >= life were freed above; the division below relies
        // on it.
        const int remaining = s.life - s.age;
        for (int i = 0; i < s.count; ++i) {
            plat::D3DLVERTEX& v = s.vertices[static_cast<std::size_t>(i)];
            const int a = static_cast<int>(v.color >> 24);
            // Spreads the rest of the way to 255 over the remaining calls: alpha 200 with 11 left
            // steps by 5. The minimum of 1 lets a long-lived mark finish early: with 500 left it
            // is gone after 55 calls.
            const int step = std::max((255 - a) / remaining, 1);
            v.color = (static_cast<std::uint32_t>(std::min(a + step, 255)) << 24) | (v.color & 0xFFFFFFu);
        }
    }
    d3d_device.set_world_transform(d3d_identity());
    // The marks lie on the road: drawn a step nearer, as the shadows are, so the road
    // under them never shows through.
    d3d_device.set_zbias(1);
    // A strip with only its first pair has no triangle yet and is passed over.
    for (const SkidStrip& s : g_Skid.strips)
        if (s.active != 0 && s.count > 2 &&
            d3d_device.draw_primitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DVT_LVERTEX, s.vertices.data(), s.count, 0) !=
                plat::D3D_OK)
            fatal_error("%s (%d) DramPrimitive error\n", __FILE__, __LINE__);
    d3d_device.set_zbias(0);
    if (blend)
        d3d_device.set_alpha_blending(0);
}

const std::array<SkidStrip, kSkidStrips>& skid_strips()
{
    return g_Skid.strips;
}

const std::array<int, 4>& skid_wheel_slots()
{
    return g_Skid.wheels;
}
