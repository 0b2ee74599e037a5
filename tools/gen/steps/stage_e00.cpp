// The sample stage E00: a closed loop of 128 chunks of about 120 units (two straights,
// curves both ways, hills of +-30), two 40-unit lanes each side, a paved shoulder out to a
// barrier along each side, land beyond, a start line on chunk 0; its five stage files, its four road textures
// in the container STAGE and their surface grids; its track objects' records
// (gen/track_objects.hpp).
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "engine_files/stage_files.hpp"
#include "gen/game_palette.hpp"
#include "gen/gen.hpp"
#include "gen/stage_road.hpp"
#include "gen/track_objects.hpp"
#include "respack/respack.hpp"

namespace {

using namespace engine_files;

using gen::stage_road::centre_line;
using gen::stage_road::kChunkLength;
using gen::stage_road::kChunks;
using gen::stage_road::kLandEdge;
using gen::stage_road::kLane;
using gen::stage_road::kLaneEdge;
using gen::stage_road::kPi;
using gen::stage_road::kRail;
using gen::stage_road::lateral;
using gen::stage_road::P;
using gen::stage_road::turn;
constexpr std::uint32_t kGrey = 0x00A0A0A0, kWhite = 0x00FFFFFF;

// A quad from offset a to b across the road, from entry line i to entry line i + 1, at
// height lift; wound so its normal points up.
Plane ground(const std::vector<P>& pts, int i, float a, float b, float lift, std::uint32_t colour, float v0 = 0.0f,
             float v1 = 0.99f)
{
    const int j = (i + 1) % kChunks;
    const P li = lateral(pts, i), lj = lateral(pts, j);
    const P& e0 = pts[static_cast<std::size_t>(i)];
    const P& e1 = pts[static_cast<std::size_t>(j)];
    const auto at = [](const P& e, const P& l, float off, float y, float u, float v, std::uint32_t c) {
        return PlaneVertex{static_cast<float>(e.x + l.x * off),
                           static_cast<float>(e.y) + y,
                           static_cast<float>(e.z + l.z * off),
                           u,
                           v,
                           c};
    };
    Plane p;
    p.vertices = {at(e0, li, a, lift, 0.0f, v0, colour), at(e0, li, b, lift, 0.99f, v0, colour),
                  at(e1, lj, b, lift, 0.99f, v1, colour), at(e1, lj, a, lift, 0.0f, v1, colour)};
    p.indices = {0, 2, 1, 0, 3, 2};
    return p;
}

// A barrier quad 10 high along offset off.
Plane barrier(const std::vector<P>& pts, int i, float off)
{
    const int j = (i + 1) % kChunks;
    const P li = lateral(pts, i), lj = lateral(pts, j);
    const P& e0 = pts[static_cast<std::size_t>(i)];
    const P& e1 = pts[static_cast<std::size_t>(j)];
    const auto at = [](const P& e, const P& l, float o, float y, float u, float v) {
        return PlaneVertex{static_cast<float>(e.x + l.x * o),
                           static_cast<float>(e.y) + y,
                           static_cast<float>(e.z + l.z * o),
                           u,
                           v,
                           kWhite};
    };
    Plane p;
    p.vertices = {at(e0, li, off, 0, 0.0f, 0.0f), at(e1, lj, off, 0, 0.99f, 0.0f), at(e1, lj, off, 10, 0.99f, 0.99f),
                  at(e0, li, off, 10, 0.0f, 0.99f)};
    p.indices = {0, 1, 2, 0, 2, 3};
    return p;
}

std::vector<std::uint32_t> texture(std::uint32_t argb, bool lane_marks)
{
    std::vector<std::uint32_t> px(256 * 256, argb);
    if (lane_marks)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if ((x < 4 || x >= 252) && (y / 32) % 2 == 0)
                    px[static_cast<std::size_t>(y * 256 + x)] = 0xFFFFFFFFu;
    return px;
}

// A 256 x 256 picture with its smaller levels beside it: 384 x 256, the picture on the
// left and each level of side s (128 down to 8) at x 256, rows 256 - 2s to 256 - s, each
// sampled from the picture.
std::vector<std::uint32_t> with_mip_strip(const std::vector<std::uint32_t>& px)
{
    std::vector<std::uint32_t> out(384 * 256, 0xFF000000u);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            out[static_cast<std::size_t>(y * 384 + x)] = px[static_cast<std::size_t>(y * 256 + x)];
    for (int side = 128; side >= 8; side /= 2) {
        const int top = 256 - 2 * side, step = 256 / side;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                out[static_cast<std::size_t>((top + y) * 384 + 256 + x)] =
                    px[static_cast<std::size_t>(y * step * 256 + x * step)];
    }
    return out;
}

// ---- the pictures of the 256-colour modes, in the game palette ----

namespace pal = gen::game_palette;

// A road texture of 128 x 128 in one entry, with white lane marks down both edges.
std::vector<std::uint8_t> palette_road(std::uint8_t index, bool lane_marks)
{
    std::vector<std::uint8_t> px(128 * 128, index);
    if (lane_marks)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if ((x < 2 || x >= 126) && (y / 16) % 2 == 0)
                    px[static_cast<std::size_t>(y * 128 + x)] = 255;
    return px;
}

// A sky strip of w x h: a gradient from deep blue overhead to a pale horizon, clouds at
// uneven places and a line of hills along the bottom whose height changes from column to
// column, so that every offset of a scroll shows a different picture.
std::vector<std::uint8_t> palette_sky(int w, int h)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h));
    const double turn = 2.0 * kPi / w;
    const struct {
        double x, y, rx, ry; // as parts of the width and height
    } clouds[] = {{0.07, 0.25, 0.05, 0.08},
                  {0.23, 0.4, 0.08, 0.1},
                  {0.37, 0.18, 0.04, 0.06},
                  {0.55, 0.33, 0.09, 0.09},
                  {0.67, 0.2, 0.03, 0.05},
                  {0.86, 0.45, 0.07, 0.08},
                  // High wisps near the top, above the horizon of every view, each of its own
                  // width: any screen-wide window of the strip shows where it starts.
                  {0.04, 0.06, 0.02, 0.03},
                  {0.17, 0.07, 0.035, 0.03},
                  {0.29, 0.05, 0.015, 0.025},
                  {0.45, 0.07, 0.03, 0.03},
                  {0.61, 0.06, 0.02, 0.03},
                  {0.74, 0.05, 0.04, 0.025},
                  {0.9, 0.07, 0.025, 0.03}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = static_cast<double>(y) / (h - 1);
            auto c = static_cast<std::uint32_t>(static_cast<int>(20 + 170 * t) << 16 |
                                                static_cast<int>(60 + 170 * t) << 8 | static_cast<int>(160 + 95 * t));
            for (const auto& k : clouds) {
                const double dx = (x - k.x * w) / (k.rx * w), dy = (y - k.y * h) / (k.ry * h);
                if (dx * dx + dy * dy < 1.0)
                    c = dy < -0.3 ? 0xFFFFFFu : 0xCCCCCCu;
            }
            const double hill = h * (0.12 + 0.05 * std::sin(3 * turn * x) + 0.03 * std::sin(7 * turn * x + 1.0));
            if (y >= h - static_cast<int>(hill))
                c = (x / 8) % 2 == 0 ? 0x336633u : 0x339933u;
            px[static_cast<std::size_t>(y * w + x)] = pal::nearest(c);
        }
    return px;
}

} // namespace

RUZI_GEN_STEP(stage_e00)
{
    const std::vector<P> pts = centre_line();

    std::vector<Rail> rails;
    std::vector<Waypoint> waypoints;
    std::vector<DataChunk> data;
    DrawFile draw;
    draw.format = -1;
    // Lanes: left lane 0 and 1 at -20 and -60, right lane 0 and 1 at +20 and +60;
    // waypoint 4 i + k for k = left 0, left 1, right 0, right 1.
    const float lane_offset[4] = {-kLane / 2, -kLane * 1.5f, kLane / 2, kLane * 1.5f};
    for (int i = 0; i < kChunks; ++i) {
        const int j = (i + 1) % kChunks, h = (i + kChunks - 1) % kChunks;
        const P li = lateral(pts, i), lj = lateral(pts, j);
        const P& e0 = pts[static_cast<std::size_t>(i)];
        const P& e1 = pts[static_cast<std::size_t>(j)];
        for (float off : {-kRail, kRail}) {
            Rail r;
            r.x = static_cast<float>(e0.x + li.x * off);
            r.y = static_cast<float>(e0.y);
            r.z = static_cast<float>(e0.z + li.z * off);
            r.dx = static_cast<float>(e1.x + lj.x * off) - r.x;
            r.dy = static_cast<float>(e1.y) - r.y;
            r.dz = static_cast<float>(e1.z + lj.z * off) - r.z;
            rails.push_back(r);
        }
        for (int k = 0; k < 4; ++k) {
            Waypoint w;
            w.type = 0;
            w.trigger = 0;
            w.x = static_cast<float>(e0.x + li.x * lane_offset[k]);
            w.y = static_cast<float>(e0.y);
            w.z = static_cast<float>(e0.z + li.z * lane_offset[k]);
            // Each lane links to its own lane in the next chunk of its side's driving
            // direction (the right side drives in chunk order, the left side against it),
            // back the other way, and diagonally into that chunk's neighbouring lanes: first
            // side link to the outer lane, second side link to the inner one. File order:
            // next, second side, first side, previous.
            const bool right = k >= 2;
            const int lane = k % 2, base = right ? 2 : 0;
            const int ahead = right ? j : h, behind = right ? h : j;
            const int outer = lane == 0 ? 4 * ahead + base + 1 : -1;
            const int inner = lane == 1 ? 4 * ahead + base : -1;
            w.file_links = {4 * ahead + k, inner, outer, 4 * behind + k};
            waypoints.push_back(w);
        }
        DataChunk c;
        c.x = static_cast<float>(e0.x);
        c.y = static_cast<float>(e0.y);
        c.z = static_cast<float>(e0.z);
        c.triggers = {0, 0};
        if (i == 0)
            c.triggers = {13, 14};
        else if (i == 64)
            c.triggers = {15, 0};
        else if (i == 20 || i == 90)
            c.triggers = {17, 0};
        else if (i == 40)
            c.triggers = {48, 0};
        else if (i == 100)
            c.triggers = {72, 0};
        else if (i == gen::track_objects::kSpeedZoneChunk) // the speed zone: 120 km/h, the cop on chunk 70 watches it
            c.triggers = {6, 0};
        else if (i == gen::track_objects::kSpeedZoneEndChunk)
            c.triggers = {8, 0};
        else if (i == gen::track_objects::kBridgeTriggerChunk)
            c.triggers = {71, 0};
        c.rails = {2 * i, 2 * i + 1};
        if (gen::stage_road::right_rail_open(i))
            c.rails = {2 * i};
        c.left = {4 * i, 4 * i + 1};
        c.right = {4 * i + 2, 4 * i + 3};
        data.push_back(c);

        DrawChunk d;
        for (int lane = 0; lane < 4; ++lane) {
            const float a = -kLaneEdge + kLane * static_cast<float>(lane);
            d.lists[kRoadPlanes].push_back(ground(pts, i, a, a + kLane, 0.0f, lane % 2 == 0 ? kGrey : kWhite));
        }
        // The shoulders: the road's texture, its marks along the lanes' edge and the barrier.
        d.lists[kRoadPlanes].push_back(ground(pts, i, -kRail, -kLaneEdge, 0.0f, kGrey));
        d.lists[kRoadPlanes].push_back(ground(pts, i, kLaneEdge, kRail, 0.0f, kGrey));
        d.lists[kLandPlanes].push_back(ground(pts, i, -kLandEdge, -kRail, 0.0f, kWhite));
        d.lists[kLandPlanes].push_back(ground(pts, i, kRail, kLandEdge, 0.0f, kWhite));
        d.lists[kRailPlanes].push_back(barrier(pts, i, -kRail));
        if (!gen::stage_road::right_rail_open(i))
            d.lists[kRailPlanes].push_back(barrier(pts, i, kRail));
        if (i == 0) // the start line, just above the road at the chunk's entry
            d.lists[kExtraPlanes].push_back(ground(pts, i, -kLaneEdge, kLaneEdge, 0.5f, kWhite, 0.0f, 0.08f));
        draw.chunks.push_back(d);
    }
    ctx.write_bytes("Game/E00.cmp", encode_rails(rails));
    ctx.write_bytes("Game/E00.dmp", encode_driver_map(waypoints));
    ctx.write_bytes("Game/E00.pmp", encode_data_chunks(data));
    ctx.write_bytes("Game/E00.rmp", encode_draw_chunks(draw));
    // The track objects stand on the centre line's height at their chunk's entry line.
    std::vector<TrackObject> objects;
    for (const gen::track_objects::Record& r : gen::track_objects::kRecords) {
        const P& e = pts[static_cast<std::size_t>(r.chunk)];
        const P l = lateral(pts, r.chunk);
        TrackObject o;
        o.chunk = r.chunk;
        o.type = r.type;
        o.x = static_cast<float>(e.x + l.x * r.offset);
        o.y = static_cast<float>(e.y);
        o.z = static_cast<float>(e.z + l.z * r.offset);
        o.model = r.name;
        o.value = r.parameter;
        // Along the road, the police cars and the super cop facing its direction.
        if (r.type == 31 || r.type == 9 || r.type == 36 || r.type == 28)
            o.ry = static_cast<float>(std::atan2(-l.z, l.x) * 180.0 / kPi);
        objects.push_back(o);
    }
    ctx.write_bytes("Game/E00.omp", encode_track_objects(objects));

    // Road grey with lane marks, land green, extra yellow, rail red. Land and extra hold
    // their smaller detail levels too, so the texture memory decides their size.
    const std::vector<respack::Item> items = {
        {"E00_RD1.TGA", dx3d_files::encode_tga(256, 256, texture(0xFF808080u, true), false, false)},
        {"E00_RD2.TGA", dx3d_files::encode_tga(384, 256, with_mip_strip(texture(0xFF30A030u, false)), false, false)},
        {"E00_RD3.TGA", dx3d_files::encode_tga(384, 256, with_mip_strip(texture(0xFFE0E000u, false)), false, false)},
        {"E00_RD4.TGA", dx3d_files::encode_tga(256, 256, texture(0xFFC02020u, false), false, false)},
        // The 256-colour modes: the accumulator picture with the game palette (a plain page,
        // so that the cells no tile fills show), the road textures and the sky strips.
        {"init.pcx", pal::pcx(512, 512, std::vector<std::uint8_t>(512 * 512, pal::cube(5, 0, 5)))},
        {"E00_RD1.pcx", pal::pcx(128, 128, palette_road(pal::cube(3, 3, 3), true))},
        {"E00_RD2.pcx", pal::pcx(128, 128, palette_road(pal::cube(1, 3, 1), false))},
        {"E00_RD3.pcx", pal::pcx(128, 128, palette_road(pal::cube(4, 4, 0), false))},
        {"E00_RD4.pcx", pal::pcx(128, 128, palette_road(pal::cube(4, 1, 1), false))},
        {"E00_SKY1.pcx", pal::pcx(320, 134, palette_sky(320, 134))},
        {"E00_SKY2.pcx", pal::pcx(1280, 320, palette_sky(1280, 320))},
    };
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/STAGE.IMG", c.img);
    ctx.write_bytes("Game/STAGE.IND", c.ind);
    ctx.write_bytes("Game/STAGE.CHK", c.chk);

    // Surface grids of 4 x 4: plain values, none of them 10 (which sends a car back).
    for (int t = 1; t <= 4; ++t) {
        const std::string v = std::to_string(t);
        const std::string row = v + "," + v + "," + v + "," + v;
        ctx.write_text("Game/Ini/E00_RD" + v + ".ini",
                       gen::crlf({"[Properties]", "GridSize=4", "", "[SurfaceGrid]", ("Row00=" + row).c_str(),
                                  ("Row01=" + row).c_str(), ("Row02=" + row).c_str(), ("Row03=" + row).c_str()}));
    }
}
