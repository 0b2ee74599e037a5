// The backdrop; see backdrop.hpp.
#include <plat/rand.hpp>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/rceng.hpp"
#include "game/effects/backdrop.hpp"
#include "game/effects/particles.hpp"
#include "game/race/cameras.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/track_triggers.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// The x, y and z factors that stretch the backdrop mesh. init_bkg and draw_bkg both read them, so
// a change here reaches the stored object and the drawn matrix together.
constexpr float kBackdropScale[3] = {10.0f, 4.0f, 10.0f};

struct Backdrop {
    // An index of -1 means no object. The other functions test created, which init_bkg sets as its
    // last step.
    int object = -1;
    bool created = false;
};
Backdrop g_Backdrop;

void no_draw_callback(c_3dobject*)
{
}

} // namespace

void init_bkg()
{
    if (g_textured_objects == 0)
        return;
    c_animsys& anims = particle_animations();
    const frame3d_t* f = find_anim_frame(anims.find_anim_name_index("SKY"), 0);
    if (f == nullptr)
        fatal_error("%s(%d) : the animation SKY has no frame 0\n", __FILE__, __LINE__);
    g_Backdrop.object =
        d3d_add_object_mesh_at(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, f->mesh, f->texture, &no_draw_callback);
    c_3dobject& o = d3d_get_object(g_Backdrop.object);
    o.matrix_mode = 2;
    o.visible = 1;
    o.scale = {kBackdropScale[0], kBackdropScale[1], kBackdropScale[2]};
    o.update_matrix();

    // Fog on one race in two, where the stage asks for it.
    if (g_RaceInfo.fog != 0 && (plat::crt_rand() & 1) != 0) {
        // A fog value of 2 keeps the current texture blend and filter; the other nonzero values
        // switch the blend to copy first. Both ways end in set_fog().
        if (g_RaceInfo.fog != 2) {
            d3d_device.set_texture_blend(plat::D3DTBLEND_COPY);
            if (g_RaceInfo.filter == 2)
                d3d_set_filter_mode(1);
        }
        set_fog();
    }
    g_Backdrop.created = true;
}

void draw_bkg()
{
    if (g_textured_objects == 0 || !g_Backdrop.created)
        return;
    c_3dobject& o = d3d_get_object(g_Backdrop.object);
    const D3DVECTOR at = active_camera().m_position;
    o.scale = {kBackdropScale[0], kBackdropScale[1], kBackdropScale[2]};
    o.position = at;
    // The matrix starts from identity and takes only the camera's position. The backdrop therefore
    // travels with the camera, which cannot get closer to it, but it does not turn when the camera
    // turns.
    D3DMATRIX m = d3d_identity();
    m._41 = at.x;
    m._42 = at.y;
    m._43 = at.z;
    d3d_matrix_scale_rows(m, o.scale.x, o.scale.y, o.scale.z);
    o.world = m;
    o.draw();
}

int backdrop_object()
{
    // Callers get -1 until init_bkg has run to its end.
    return g_Backdrop.created ? g_Backdrop.object : -1;
}

void reset_backdrop_for_tests()
{
    g_Backdrop = Backdrop{};
}
