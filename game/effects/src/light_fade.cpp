// The light fade; see light_fade.hpp.
#include "game/effects/light_fade.hpp"

#include <cstdint>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "game/race/race_timers.hpp"
#include "physics/kit_ops.hpp"
#include "plat/crt.hpp"
#include "shared/settings.hpp"

namespace {

constexpr int kFadeTimer = 3;
constexpr int kBlendFade = 3; // source alpha over inverse source alpha, with z writes

float g_FadeSpeed = -1.0f;
float g_FadeTimeStart = -1.0f;

void read_fade_settings()
{
    if (g_FadeSpeed == -1.0f) {
        CQuorSettings speed("FadeSpeed", "Options", 5.0f, "Game.ini");
        g_FadeSpeed = speed.GetFloat();
    }
    if (g_FadeTimeStart == -1.0f) {
        CQuorSettings start("FadeTimeStart", "Options", 2000.0f, "Game.ini");
        g_FadeTimeStart = start.GetFloat();
    }
}

} // namespace

int fade_object_lights(int object)
{
    read_fade_settings();
    c_obj_main& o = main_objects[object];
    const auto now = static_cast<float>(clock_get_timer(kFadeTimer));
    if (o.m_light_fade == -1.0f) {
        o.m_light_fade = now;
        return 255;
    }
    if (now - o.m_light_fade < g_FadeTimeStart)
        return 255;
    const std::uint32_t colour = o.get_light_color();
    int alpha = static_cast<int>(colour >> 24);
    if (alpha == 0) {
        o.m_light_fade = -1.0f;
        return 0;
    }
    if (o.m_object3d >= 0)
        _d3d_objects[o.m_object3d].alpha = kBlendFade;
    // Truncation toward zero: a fading light loses at least one step a frame.
    alpha = static_cast<int>(static_cast<float>(alpha) - g_timer.get_frame_time() * g_FadeSpeed);
    if (alpha <= 0)
        alpha = 0;
    o.set_light_color((colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24));
    return alpha;
}

int handle_police_light_fade(int object)
{
    c_obj_main& o = main_objects[object];
    if (plat::stricmp(o.m_name, "b_dpol1_anim") == 0 || plat::stricmp(o.m_name, "b_npol1_anim") == 0) {
        o.m_user_value = 0;
        return 0;
    }
    const int alpha = fade_object_lights(object);
    if (alpha == 0) {
        // Gone from sight, it is gone from the road too: it no longer collides. (Only out of
        // the simulation, it stayed where it lay as an unseen fixed block, and a car that
        // drove into it stood there for good.)
        if (o.m_physics != nullptr)
            kit_switch_collision(*o.m_physics, false);
        o.m_active = 0;
    }
    return alpha;
}

void reset_light_fade_for_tests()
{
    g_FadeSpeed = -1.0f;
    g_FadeTimeStart = -1.0f;
}
