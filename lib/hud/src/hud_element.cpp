// Elements (3D objects placed by the tree) and pictures (TGA items blitted into the surface
// the 3D layer draws the frame on).
#include "hud/hud_element.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_anim/frames.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_exception.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/gfx.hpp"

namespace {

float ScreenK()
{
    return 0.99f * std::tan(std::numbers::pi_v<float> / 4.0f);
}

void ColourMesh(int mesh, D3DCOLOR colour)
{
    if (mesh < 0)
        return;
    c_mesh& m = d3d_get_mesh(mesh);
    if (m.type != MESH_TYPE_LVERTEX)
        return;
    for (plat::D3DLVERTEX& v : m.lvertices)
        v.color = colour;
}

bool DebugOverlay()
{
    return GetDebugOverlay().GetInt() != 0;
}

} // namespace

float HudUnitX()
{
    return ScreenK() / 320.0f;
}

float HudUnitY()
{
    return ScreenK() * (static_cast<float>(xvga_screen_height) / static_cast<float>(xvga_screen_width)) / 240.0f;
}

float HudTextScale()
{
    constexpr float kLeastPixelsPerUnit = 5.0f / 6.0f;
    if (xvga_screen_width <= 0 || xvga_screen_height <= 0)
        return 1.0f;
    const float pixels =
        std::min(static_cast<float>(xvga_screen_width) / 640.0f, static_cast<float>(xvga_screen_height) / 480.0f);
    return pixels >= kLeastPixelsPerUnit ? 1.0f : kLeastPixelsPerUnit / pixels;
}

// ---- elements ------------------------------------------------------------------------------

CHudElement::CHudElement(std::string name) : CHudComponent(std::move(name), false)
{
    m_Scale = {HudUnitX(), HudUnitY(), HudUnitX()};
}

void CHudElement::SetScale(const D3DVECTOR& size)
{
    m_Size = size;
    const float ux = HudUnitX(), uy = HudUnitY();
    m_Scale = {size.x * ux, size.y * uy, size.z * ux};
}

void CHudElement::SetRGBA(D3DCOLOR colour)
{
    CHudComponent::SetRGBA(colour);
    // With the colour switch off nothing was stored, and no mesh is written: a shared mesh
    // keeps the colour another element gave it.
    if (m_ColourMode == kColourOnChange && m_Object != -1 && GetColourSwitch())
        ApplyColour();
}

void CHudElement::Dump()
{
    write_debug_log("Name = %s (Element)\n", m_Name.c_str());
}

void CHudElement::SetObject(int object)
{
    m_Object = object;
    if (object != -1 && HudAlphaBlendingOption())
        d3d_get_object(object).alpha = 1;
    if (m_ColourMode == kColourOnChange)
        ApplyColour();
}

void CHudElement::SetAnim(const std::string& animation)
{
    SetAnimIndex(HudAnimSystem().find_anim_name_index(animation.c_str()));
}

void CHudElement::SetAnimIndex(int animation)
{
    if (m_Object == -1) {
        m_Object = d3d_add_object_anim(animation, 0, &HudObjectNoDraw);
        if (m_Object == -1)
            HUD_RAISE("Unable to create object for animation " + std::to_string(animation));
        if (HudAlphaBlendingOption())
            d3d_get_object(m_Object).alpha = 1;
    }
    c_3dobject& o = d3d_get_object(m_Object);
    if (o.animation == animation)
        return;
    o.animation = animation;
    if (m_ColourMode == kColourOnChange)
        ApplyColour();
}

void CHudElement::ApplyColour()
{
    if (m_Object == -1)
        return;
    const c_3dobject& o = d3d_get_object(m_Object);
    switch (o.kind) {
    case 1:
        ColourMesh(o.mesh, m_Colour);
        break;
    case 2:
        if (anims3d_ptr.get_used(o.animation))
            for (const std::int32_t f : anims3d_ptr[o.animation].frames)
                if (f >= 0 && frame3d_ptr.get_used(f))
                    ColourMesh(frame3d_ptr[f].mesh, m_Colour);
        break;
    default:
        HUD_RAISE("Unreachable code reached: " + m_Name + ": Unknown object type (" + std::to_string(o.kind) + ")");
    }
}

void CHudElement::DoRender(const CHudFrame& p)
{
    if (!m_Visible || m_Object == -1)
        return;
    c_3dobject& o = d3d_get_object(m_Object);
    o.position = {m_Position.x * p.unit_x + p.x, m_Position.y * p.unit_y + p.y, m_Position.z + p.z + 1.0f};
    o.scale = {p.scale_x * m_Scale.x, p.scale_y * m_Scale.y, p.scale_z * m_Scale.z};
    o.angles = {m_Rotation.x + p.rotation_x, m_Rotation.y + p.rotation_y, m_Rotation.z + p.rotation_z};
    if (m_ColourMode == kColourEveryDraw)
        ApplyColour();
    // (Drawing works out the object's matrix from what was just set.)
    o.draw();
}

// ---- pictures ------------------------------------------------------------------------------

CHudPicture::CHudPicture(std::string name) : CHudComponent(std::move(name), false)
{
}

void CHudPicture::Dump()
{
    write_debug_log("Name = %s (Picture)\n", m_Name.c_str());
}

void CHudPicture::DoRender(const CHudFrame& p)
{
    if (!m_Visible || m_Picture.empty())
        return;
    const bool debug = DebugOverlay();
    if (debug)
        LogDebugString("CHudPicture::DoRender called for picture " + m_Picture);
    const float xa = m_Position.x + p.x;
    const float ya = m_Position.y + p.y;
    const float sx = p.scale_x * m_Scale.x;
    const float sy = p.scale_y * m_Scale.y;
    const float W = static_cast<float>(xvga_screen_width), H = static_cast<float>(xvga_screen_height);
    const float fx = W * sx * 0.0015625f;
    const float fy = H * sy * 0.0020833334f;
    const int hw = xvga_screen_width / 2, hh = xvga_screen_height / 2;
    const float ulx = static_cast<float>(hw) * (xa + 1.0f);
    const float uly = static_cast<float>(hh) - static_cast<float>(hw) * ya;
    // The picture is decoded once and kept until its name or the screen's format changes.
    Decoded& d = m_Decoded;
    if (!d.valid || d.name != m_Picture || !(d.format == xvga_pixel_format) || d.depth != xvga_screen_depth) {
        d = Decoded{m_Picture, xvga_pixel_format, xvga_screen_depth, nullptr, 0, 0, true};
        d.surface = load_tga(m_Picture.c_str(), &d.width, &d.height, plat::DDSCAPS_SYSTEMMEMORY, xvga_pixel_format);
    }
    const int w = d.width, h = d.height;
    plat::DDSurface* surface = d.surface.get();
    // A picture the loader cannot read (a depth it does not take) is not drawn.
    if (!surface) {
        if (debug)
            LogDebugString("CHudPicture::DoRender finished");
        return;
    }
    const float lrx = static_cast<float>(w) * fx + ulx;
    const float lry = static_cast<float>(h) * fy + uly;
    if (debug) {
        LogDebugString(FormatString("width, height = %i, %i", w, h));
        LogDebugString(FormatString("scale x, y = %f, %f", static_cast<double>(fx), static_cast<double>(fy)));
        LogDebugString(FormatString("upperLeftX x, y = %f, %f", static_cast<double>(ulx), static_cast<double>(uly)));
        LogDebugString(FormatString("lowerRightX x, y = %f, %f", static_cast<double>(lrx), static_cast<double>(lry)));
    }
    // Onto the surface the frame is drawn on with the HUD's elements: the back screen, or,
    // where the 3D layer draws into the buffer screen (which is then copied over the back
    // screen), the buffer screen, so the picture is not overwritten before it shows.
    blt_surf_2_surf(surface, xvga_focus_surface(d3d_device.focus), 0, 0, w - 1, h - 1, static_cast<int>(ulx),
                    static_cast<int>(uly), static_cast<int>(lrx), static_cast<int>(lry), 0);
    if (debug)
        LogDebugString("CHudPicture::DoRender finished");
}

void HudObjectNoDraw(c_3dobject*)
{
}
