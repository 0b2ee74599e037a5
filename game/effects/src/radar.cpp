// The radar picture; see radar.hpp.
#include "game/effects/radar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "engine/road_records.hpp"
#include "game/effects/particles.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Paints the road's outline into the in-memory surface of a radar texture, one square per road
// chunk. init_radar resets the shared g_Radar, chooses the texture and the rectangle in it,
// measures the road with find_road_extent, and then has paint_radar_road draw before the texture
// is reloaded. Pixels are reached through a RadarCanvas, which lock_canvas builds from g_Radar, so
// the rectangle must be set before anything is locked. The painting also needs the road box and
// stops with a fatal error without it.
RadarPicture g_Radar;

constexpr std::uint32_t kRadarBackground = 254;
constexpr std::uint32_t kRadarRoad = 13;
constexpr std::uint32_t kRadarBorder = 0;

c_texture& radar_texture(int n)
{
    c_texture* t = d3d_get_texture(n);
    // The tests run from the pointer to the list to its first entry, so none reads through a
    // missing one. Callers can then use memory_surface[0] untested.
    if (t == nullptr || t->memory_surface.empty() || !t->memory_surface[0])
        fatal_error("%s (%d) Radar texture %d has no picture!", __FILE__, __LINE__, n);
    return *t;
}

// The locked surface, its pixel size and the rectangle a dot may paint.
struct RadarCanvas {
    std::uint8_t* bits = nullptr;
    int pitch = 0; // bytes
    int bytes = 2; // per pixel
    // Right and bottom are exclusive: the last paintable pixel is right - 1, bottom - 1.
    int left = 0, top = 0, right = 0, bottom = 0;

    bool inside(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    std::uint8_t* at(int x, int y) const
    {
        // Rows step by the pitch, not by width times pixel size, because a locked surface may pad
        // its rows.
        return bits + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * bytes;
    }
    std::uint32_t get(int x, int y) const
    {
        // Only the pixel's own bytes are copied in, so the rest must start at zero for the
        // comparison with a colour to hold.
        std::uint32_t v = 0;
        std::memcpy(&v, at(x, y), static_cast<std::size_t>(bytes));
        return v;
    }
    void put(int x, int y, std::uint32_t v) const { std::memcpy(at(x, y), &v, static_cast<std::size_t>(bytes)); }
};

// The rectangle of the picture inside the surface, cut to the surface.
RadarCanvas lock_canvas(c_texture& t)
{
    plat::DDSurface* s = t.memory_surface[0].get();
    RadarCanvas c;
    c.bits = static_cast<std::uint8_t*>(lock_surface(s, &c.pitch));
    // 16 bits give 2 bytes and 24 give 3; the lower limit of 1 keeps formats under 8 bits from
    // giving a pixel size of zero.
    c.bytes = std::max(1, static_cast<int>(s->pixel_format().bit_count / 8));
    c.left = std::max(0, g_Radar.offset_x);
    c.top = std::max(0, g_Radar.offset_y);
    // An offset of 200 and a width of 64 on a surface 256 wide leave columns 200 to 255. A
    // rectangle wholly off the surface ends with right <= left, and nothing is painted.
    c.right = std::min(s->width(), g_Radar.offset_x + g_Radar.width);
    c.bottom = std::min(s->height(), g_Radar.offset_y + g_Radar.height);
    return c;
}

// A map position truncated to a pixel; far outside every picture stays far outside.
int radar_pixel(float v)
{
    // NaN is caught first because clamp would pass it on, and converting it, or a value beyond
    // int, is undefined.
    return std::isnan(v) ? -100000 : static_cast<int>(std::clamp(v, -100000.0f, 100000.0f));
}

// With keep_road set, pixels already in the road colour stay, so the border of a later chunk does
// not cut into the road of an earlier one.
void fill_square(const RadarCanvas& c, int x0, int y0, int size, std::uint32_t colour, bool keep_road,
                 std::uint32_t road)
{
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            if (c.inside(x, y) && !(keep_road && c.get(x, y) == road))
                c.put(x, y, colour);
}

void find_road_extent()
{
    float min_x = 1000000.0f, min_z = 1000000.0f, max_x = -1000000.0f, max_z = -1000000.0f;
    for (int i = 0; i < g_road.chunk_count(); ++i) {
        const D3DVECTOR& p = g_road.chunk(i).m_point;
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_z = std::min(min_z, p.z);
        max_z = std::max(max_z, p.z);
    }
    const float dx = max_x - min_x;
    const float dz = max_z - min_z;
    // Widens the shorter side at both ends so that one scale fits both axes. Sides of 1000 and 401
    // give g = 299 (299.5 truncated), and the shorter side becomes 999.
    if (dz < dx) {
        const auto g = static_cast<float>(static_cast<int>((dx - dz) * 0.5f));
        min_z -= g;
        max_z += g;
    } else {
        const auto g = static_cast<float>(static_cast<int>((dz - dx) * 0.5f));
        min_x -= g;
        max_x += g;
    }
    g_Radar.min_x = min_x;
    g_Radar.max_x = max_x;
    g_Radar.min_z = min_z;
    g_Radar.max_z = max_z;
    g_Radar.box_centre = {min_x + (max_x - min_x) * 0.5f, 0.0f, min_z + (max_z - min_z) * 0.5f};
    g_Radar.box_set = true;
}

} // namespace

void paint_radar_road()
{
    if (!g_Radar.box_set)
        fatal_error("%s (%d) Road bounding box not initted!", __FILE__, __LINE__);
    c_texture& t = radar_texture(g_Radar.paint_texture);
    const RadarCanvas c = lock_canvas(t);
    // The 10 pixels leave a margin of about 5 on each side. A box 6400 wide in a picture of 138
    // pixels gives 50 units per pixel, so a chunk 3200 from the centre lands 64 pixels away.
    float scale = (g_Radar.max_x - g_Radar.min_x) / static_cast<float>(g_Radar.width - 10);
    // A road without extent (one point) or a picture too small for its margins has no
    // usable scale: its dots sit round the picture's centre.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    const std::uint32_t road = convert_color(kRadarRoad, 8);
    const std::uint32_t border = convert_color(kRadarBorder, 8);
    for (int i = 0; i < g_road.chunk_count(); ++i) {
        const D3DVECTOR& p = g_road.chunk(i).m_point;
        const int px = radar_pixel((p.x - g_Radar.box_centre.x) / scale + g_Radar.picture_centre.x);
        // The z difference is negated because surface rows count downwards: a larger z must come
        // out higher in the picture.
        const int py = radar_pixel(-(p.z - g_Radar.box_centre.z) / scale + g_Radar.picture_centre.z);
        if (g_Radar.textured) {
            // The border goes down before the road. For px = 50 it covers columns 46 to 53 and the
            // road then 48 to 51, which leaves a rim of 2 pixels.
            fill_square(c, px - 4, py - 4, 8, border, true, road);
            fill_square(c, px - 2, py - 2, 4, road, false, road);
        } else {
            fill_square(c, px - 5, py - 5, 10, road, false, road);
        }
    }
    unlock_surface(t.memory_surface[0].get(), c.bits);
}

void init_radar(bool textured, bool with_opponents)
{
    c_animsys& anims = particle_animations();
    g_Radar = RadarPicture{};
    if (textured) {
        g_Radar.picture_texture = anims.find_texture_index("hiradar.pcx");
        g_Radar.paint_texture = g_Radar.picture_texture;
        const c_texture& t = radar_texture(g_Radar.picture_texture);
        g_Radar.width = t.width;
        g_Radar.height = t.height;
        g_Radar.picture_centre = {static_cast<float>(t.width / 2), 0.0f, static_cast<float>(t.width / 2)};
    } else {
        g_Radar.picture_texture = anims.find_texture_index("loradar.pcx");
        g_Radar.paint_texture = 0;
        const c_texture* tile = d3d_get_texture(g_Radar.picture_texture);
        const c_texture& page = radar_texture(0);
        if (tile == nullptr)
            fatal_error("%s (%d) Radar texture %d has no picture!", __FILE__, __LINE__, g_Radar.picture_texture);
        const auto pw = static_cast<float>(page.width);
        const auto ph = static_cast<float>(page.height);
        // The tile's edges are fractions of texture 0, which holds the picture. On a page 256
        // wide, edges of 0.25 and 0.5 give a width and an offset of 64 each.
        g_Radar.width = static_cast<int>((tile->right - tile->left) * pw);
        g_Radar.height = static_cast<int>((tile->bottom - tile->top) * ph);
        g_Radar.offset_x = static_cast<int>(tile->left * pw);
        g_Radar.offset_y = static_cast<int>(tile->top * ph);
        g_Radar.picture_centre = {static_cast<float>(g_Radar.width / 2 + g_Radar.offset_x), 0.0f,
                                  static_cast<float>(g_Radar.height / 2 + g_Radar.offset_y)};
    }
    g_Radar.textured = textured;
    g_Radar.with_opponents = with_opponents;
    find_road_extent();
    // Only the textured picture is wiped; otherwise the page's own pixels stay around the dots.
    // The surface is unlocked again before paint_radar_road locks it.
    if (textured) {
        c_texture& t = radar_texture(g_Radar.paint_texture);
        const RadarCanvas c = lock_canvas(t);
        const std::uint32_t background = convert_color(kRadarBackground, 8);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                c.put(x, y, background);
        unlock_surface(t.memory_surface[0].get(), c.bits);
    }
    paint_radar_road();
    d3d_reload_texture(g_Radar.paint_texture);
    g_Radar.set_up = true;
}

const RadarPicture& radar_picture()
{
    return g_Radar;
}
