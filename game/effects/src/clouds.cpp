// The cloud puffs and the spark pool; see clouds.hpp.
#include "game/effects/clouds.hpp"

#include <algorithm>
#include <numeric>

#include "dx3d/device.hpp"
#include "dx3d_anim/animsys.hpp"
#include "engine/camera.hpp"
#include "engine/timer.hpp"
#include "game/effects/particles.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Holds a pool of camera-facing cloud puffs and a pool of sparks, with one texture index for each.
// init_clouds stamps the same starting quad into each puff, or switches the clouds option off when
// blending cannot be used. Callers reach the puffs through cloud_puffs() and can start them there.
// On each frame draw_clouds ages the running puffs, sorts the pool by distance, draws the active
// ones and then moves them all. Sparks are filled by init_sparks and handed out read-only.
struct CloudState {
    std::array<CloudPuff, kCloudPuffs> puffs{};
    std::array<Spark, kSparks> sparks{};
    int cloud_texture = -1;
    int spark_texture = -1;
};
CloudState g_Clouds;

// The top byte is alpha: 128 at the centre and 16 at the corners, so a puff thins out towards its
// rim. age_puff fades only the centre.
constexpr std::uint32_t kPuffCentreColour = 0x80A0A0C8u;
constexpr std::uint32_t kPuffCornerColour = 0x10646464u;

// The puffs' three texture frames (all alike), six (u, v) pairs each.
constexpr float kPuffUv[3][6][2] = {
    {{0.199703f, 0.1634f},
     {0.008f, 0.326801f},
     {0.008f, 0.008f},
     {0.395406f, 0.008f},
     {0.395406f, 0.326801f},
     {0.008f, 0.326801f}},
    {{0.199703f, 0.1634f},
     {0.008f, 0.326801f},
     {0.008f, 0.008f},
     {0.395406f, 0.008f},
     {0.395406f, 0.326801f},
     {0.008f, 0.326801f}},
    {{0.199703f, 0.1634f},
     {0.008f, 0.326801f},
     {0.008f, 0.008f},
     {0.395406f, 0.008f},
     {0.395406f, 0.326801f},
     {0.008f, 0.326801f}},
};

// The texture coordinates stay at zero here, since age_puff writes them before a running puff is
// drawn.
plat::D3DLVERTEX puff_vertex(float x, float y, std::uint32_t colour)
{
    return {x, y, 0.0f, 0, colour, 0, 0.0f, 0.0f};
}

bool textured_blending()
{
    return !g_PaletteMode && g_GfxOptions.alpha_blending != 0;
}

// Needs p.life above zero because it divides by it twice; draw_clouds checks that before calling.
void age_puff(CloudPuff& p)
{
    // Walks the three frames forth and back over five ages: 0, 1, 2, 1, 0. Age 8, for instance,
    // gives 3, which folds to frame 1.
    int k = p.age % 5;
    if (k >= 3)
        k = 4 - k;
    for (std::size_t v = 0; v < p.vertices.size(); ++v) {
        p.vertices[v].tu = kPuffUv[k][v][0];
        p.vertices[v].tv = kPuffUv[k][v][1];
    }
    // One call comes per frame of life, so a puff gains 33 units in width and height by its end,
    // however long it lives.
    const float grow = 33.0f / static_cast<float>(p.life);
    p.width += grow;
    p.height += grow;
    const float w = p.width / 2.0f;
    const float h = p.height / 2.0f;
    // The corners go round the rim in order, as a triangle fan needs them. They fill vertices 1 to
    // 4, while vertex 0 stays at the centre.
    const float corners[4][2] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
    for (std::size_t c = 0; c < 4; ++c) {
        p.vertices[c + 1].x = corners[c][0];
        p.vertices[c + 1].y = corners[c][1];
    }
    // The fan closes only if its last vertex equals its first rim vertex.
    p.vertices[5] = p.vertices[1];
    // The centre fades; it stops at nothing rather than wrapping into the colour.
    const int step = std::max(1, 128 / p.life);
    const int alpha = static_cast<int>(p.vertices[0].color >> 24);
    if (alpha != 0)
        p.vertices[0].color =
            (p.vertices[0].color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::max(0, alpha - step)) << 24);
}

void move_puff(CloudPuff& p, const c_camera& cam, float frame_time)
{
    const D3DVECTOR shift{p.velocity.x * 10.0f * frame_time, p.velocity.y * 10.0f * frame_time,
                          p.velocity.z * 10.0f * frame_time};
    const float damping = std::min(15.0f * frame_time, 0.99f);
    p.velocity = {p.velocity.x * damping, p.velocity.y * damping, p.velocity.z * damping};
    // The new position has to be worked out before the next line, which replaces the whole matrix
    // with the camera's orientation so that the puff faces the viewer.
    const D3DVECTOR at{p.matrix._41 + shift.x, p.matrix._42 + shift.y, p.matrix._43 + shift.z};
    p.matrix = cam.m_orientation;
    p.matrix._41 = at.x;
    p.matrix._42 = at.y;
    p.matrix._43 = at.z;
}

} // namespace

void init_clouds()
{
    write_debug_log("Entry init_clouds\n");
    // Palette mode skips the capability check: textured_blending() is false there, so the puffs
    // are drawn without alpha blending.
    if (!g_PaletteMode) {
        const bool caps =
            (g_SrcBlendCaps & plat::D3DPBLENDCAPS_SRCALPHA) != 0 && (g_DestBlendCaps & plat::D3DPBLENDCAPS_ONE) != 0;
        if (!caps || g_GfxOptions.alpha_blending == 0) {
            write_debug_log("Clouds disabled: Hardware doesn't support used alpha modes\n");
            // Clearing the option also makes draw_clouds return at once, so the pool left unfilled
            // here is not drawn.
            g_GfxOptions.clouds = 0;
            return;
        }
    }
    CloudPuff puff;
    puff.vertices = {puff_vertex(0.0f, 0.0f, kPuffCentreColour),  puff_vertex(-1.5f, -1.5f, kPuffCornerColour),
                     puff_vertex(-1.5f, 1.5f, kPuffCornerColour), puff_vertex(1.5f, 1.5f, kPuffCornerColour),
                     puff_vertex(1.5f, -1.5f, kPuffCornerColour), puff_vertex(-1.5f, -1.5f, kPuffCornerColour)};
    g_Clouds.puffs.fill(puff);
    g_Clouds.cloud_texture = particle_animations().find_texture_index("S_SFX.PCX");
}

void draw_clouds()
{
    if (g_GfxOptions.clouds == 0)
        return;
    d3d_device.set_texture(g_Clouds.cloud_texture);
    const bool blend = textured_blending();
    if (blend) {
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_ONE);
    }
    for (CloudPuff& p : g_Clouds.puffs)
        if (p.active != 0 && p.life > 0)
            age_puff(p);

    const c_camera& cam = active_camera();
    // Squared distance on the ground plane, height ignored. The root is not needed to compare:
    // offsets of 3 and 4 give 25.
    const auto distance = [&](const CloudPuff& p) {
        const float dx = p.matrix._41 - cam.m_position.x;
        const float dz = p.matrix._43 - cam.m_position.z;
        return dx * dx + dz * dz;
    };
    // Farthest first; each puff's distance worked out once, not in every comparison.
    std::array<float, kCloudPuffs> far{};
    for (std::size_t i = 0; i < far.size(); ++i)
        far[i] = distance(g_Clouds.puffs[i]);
    // Indices are sorted rather than the puffs, so each puff keeps its slot in the pool. The
    // stable sort leaves equally distant puffs in slot order.
    std::array<int, kCloudPuffs> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return far[static_cast<std::size_t>(a)] > far[static_cast<std::size_t>(b)]; });

    const float frame_time = g_timer.get_frame_time();
    for (int n : order) {
        CloudPuff& p = g_Clouds.puffs[static_cast<std::size_t>(n)];
        if (p.active != 0) {
            d3d_device.set_world_transform(p.matrix);
            if (d3d_device.draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, p.vertices.data(),
                                          static_cast<int>(p.vertices.size()), 0) != plat::D3D_OK)
                fatal_error("%s (%d) DramPrimitive error\n", __FILE__, __LINE__);
            // Age counts drawn frames, not seconds. A puff with life 1 is drawn once and then goes
            // inactive.
            if (++p.age >= p.life)
                p.active = 0;
        }
        // Runs for inactive puffs too. As it follows the draw, the orientation it stores is the
        // one used on the next frame.
        move_puff(p, cam, frame_time);
    }
    if (blend)
        d3d_device.set_alpha_blending(0);
}

void init_sparks()
{
    constexpr std::uint32_t white = 0x00FFFFFFu;
    const plat::D3DLVERTEX a{-0.225f, -0.225f, 0.0f, 0, white, 0, 0.80684f, 0.18502f};
    const plat::D3DLVERTEX b{0.0f, 0.225f, 0.0f, 0, white, 0, 0.80684f, 0.0f};
    const plat::D3DLVERTEX c{0.225f, -0.225f, 0.0f, 0, white, 0, 0.99186f, 0.0f};
    Spark spark;
    // Two triangles over the same three corners with opposite windings, so a spark shows from
    // either side.
    spark.vertices = {a, b, c, c, b, a};
    g_Clouds.sparks.fill(spark);
    g_Clouds.spark_texture = particle_animations().find_texture_index("S_SFX.PCX");
}

std::array<CloudPuff, kCloudPuffs>& cloud_puffs()
{
    return g_Clouds.puffs;
}

const std::array<Spark, kSparks>& spark_pool()
{
    return g_Clouds.sparks;
}
