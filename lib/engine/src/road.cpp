// Stage loading, the road lists, the chunk queries, the windows and the surface grids.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d/texture.hpp"
#include "engine/engine_seams.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine_files/stage_files.hpp"
#include "physics/world.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

// Loads a stage from its four files and answers questions about the ground: what lies under a
// point, how high it is and which chunks to draw. load_etappe fills the rail and waypoint tables
// first, then load_chunks checks its numbers against them and appends each chunk's triangles to
// four lists shared by the whole road. A chunk keeps only index ranges into those lists plus its
// own normals and plane constants, so queries and drawing both go through g_road's lists. Searches
// that leave one end of the road continue at the other, because chunk numbers wrap. The surface
// grids at the end are separate and read from settings files.
T_ARRAY<c_rail> g_rails(named_arrays::g_rails);

namespace {

// Headings count 4096 units to a full turn, so a quarter turn is 1024.
constexpr int kAngleUnits = 4096;
constexpr double kPi = 3.14159265358979323846;
// Stage files are read whole; none comes near this.
constexpr std::size_t kMaxStageFile = 256u << 20;
// List indices are 16 bits wide, so a list has to stay small enough for them to reach its
// vertices; add_plane checks this limit before it appends.
constexpr std::size_t kMaxListVertices = engine_files::kMaxListVertices;

// The running number of the chunks' names; never reset.
int g_chunk_name_number = 0;

D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3DVECTOR cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A vector of length zero comes back as zero instead of dividing by zero. A triangle without area
// therefore gets the normal 0,0,0, and plane tests have to allow for a y of 0.
D3DVECTOR normalize(const D3DVECTOR& v)
{
    const float l = std::sqrt(dot(v, v));
    return l > 0 ? D3DVECTOR{v.x / l, v.y / l, v.z / l} : D3DVECTOR{0, 0, 0};
}
D3DVECTOR position(const plat::D3DLVERTEX& v)
{
    return {v.x, v.y, v.z};
}

// The whole file, or the fatal "File open failed" naming it.
std::vector<std::uint8_t> read_stage_file(const char* source, const char* name)
{
    auto bytes = plat::file_access().read_all(name, kMaxStageFile);
    if (!bytes)
        fatal_error("%s(%d) - File open failed for file %s.\n", source, __LINE__, name);
    return *bytes;
}

// The decoders return an error text on failure and an empty optional on success, so every decode
// result is passed through here before its records are used.
void check_decoded(const char* source, const std::optional<std::string>& error)
{
    if (error)
        fatal_error("%s(%d) - %s", source, __LINE__, error->c_str());
}

// An assertion with the condition's text as written here.
bool grid_assert(bool ok, const char* condition)
{
    if (!ok)
        GetAssertHandler()(condition, "rd_surface", __LINE__, std::string());
    return ok;
}

// Triangle kind of a file plane list (road, land, extra, rail).
constexpr int kListOfPlanes[4] = {kTriRoad, kTriLand, kTriExtra, kTriRail};

} // namespace

// ---- rails, driver map, track objects --------------------------------------------------------

void load_rails(const char* file_name)
{
    const auto bytes = read_stage_file("rd_rail", file_name);
    std::vector<engine_files::Rail> rails;
    check_decoded("rd_rail", engine_files::decode_rails(bytes, file_name, rails));
    g_rails.alloc(static_cast<int>(rails.size()));
    for (const engine_files::Rail& r : rails) {
        c_rail& rail = g_rails[g_rails.get_new()];
        rail.m_start = {r.x, r.y, r.z};
        rail.m_delta = {r.dx, r.dy, r.dz};
        // Only the x/z extent counts as length; the height change stays in m_delta. The heading
        // division below depends on this being above zero.
        rail.m_length = std::sqrt(r.dx * r.dx + r.dz * r.dz);
        // A rail without x/z extent has no direction: heading 0.
        rail.m_heading = rail.m_length > 0.0f
                             ? static_cast<float>((std::atan2(r.dz / rail.m_length, r.dx / rail.m_length) - kPi / 2) *
                                                  kAngleUnits / (2 * kPi))
                             : 0.0f;
    }
}

void load_driver_map(const char* file_name)
{
    const auto bytes = read_stage_file("rd_drmap", file_name);
    std::vector<engine_files::Waypoint> waypoints;
    check_decoded("rd_drmap", engine_files::decode_driver_map(bytes, file_name, waypoints));
    g_driver_map.alloc(static_cast<int>(waypoints.size()));
    for (std::size_t k = 0; k < waypoints.size(); ++k) {
        const engine_files::Waypoint& w = waypoints[k];
        const int n = g_driver_map.get_new();
        write_debug_log("Loaded type %d and trigger: %d on waypoint %d\n", w.type, w.trigger, n);
        c_waypoint& p = g_driver_map[n];
        p.m_type = w.type;
        p.m_trigger = w.trigger;
        p.m_position = {w.x, w.y, w.z};
        // The two middle links change places: file link 1 goes to slot 2 and file link 2 to slot
        // 1. Copying them straight through would exchange those two connections.
        p.m_links[0] = w.file_links[0];
        p.m_links[2] = w.file_links[1];
        p.m_links[1] = w.file_links[2];
        p.m_links[3] = w.file_links[3];
    }
}

void load_track_objects(const char* file_name)
{
    const auto bytes = read_stage_file("Rd_main", file_name);
    std::vector<engine_files::TrackObject> objects;
    check_decoded("Rd_main", engine_files::decode_track_objects(bytes, file_name, objects));
    const int n = static_cast<int>(objects.size());
    for (int k = 0; k < n; ++k) {
        const engine_files::TrackObject& o = objects[static_cast<std::size_t>(k)];
        seam_tob_add_track_object(o.type, o.model.c_str(), file_name, {o.rx, o.ry, o.rz}, {o.x, o.y, o.z}, o.value,
                                  o.chunk, g_road.m_textured);
        write_debug_log("Currently loaded objects: %d of %d\n", k, n);
    }
}

// ---- the road --------------------------------------------------------------------------------

void c_road::load_etappe(const char* base_name)
{
    const std::string base(base_name);
    load_rails((base + ".cmp").c_str());
    seam_handle_progress_bar();
    load_driver_map((base + ".dmp").c_str());
    seam_handle_progress_bar();
    load_chunks((base + ".pmp").c_str(), (base + ".rmp").c_str());
    seam_handle_progress_bar();
    load_track_objects((base + ".omp").c_str());
}

namespace {

// Adds a plane's four vertices and two triangles to a list, and the triangles' planes to
// the chunk's normals and constants of that kind.
void add_plane(c_road_list& list, int texture, bool textured, const engine_files::Plane& p, D3DVECTOR* normals,
               float* constants, int& triangle, const char* file)
{
    if (list.vertices.size() + 4 > kMaxListVertices)
        fatal_error("%s(%d) - More than %d vertices in one road list of %s.\n", "Rd_chunk", __LINE__,
                    static_cast<int>(kMaxListVertices), file);
    // Texture coordinates are converted only when the road is not textured, the case in which
    // draw_range sets no texture of its own for each kind. Otherwise the file's u and v are kept.
    const c_texture* tile = textured ? nullptr : d3d_get_texture(texture);
    // The plane's corners are numbered from 0 to 3, so its indices are shifted by the vertices
    // already in the list. Taken before the push, this is the first new vertex.
    const std::uint16_t base = static_cast<std::uint16_t>(list.vertices.size());
    for (const engine_files::PlaneVertex& v : p.vertices) {
        plat::D3DLVERTEX l{v.x, v.y, v.z, 0, v.colour, 0, v.u, v.v};
        if (tile != nullptr && tile->tile)
            d3d_tile_coords(*tile, l.tu, l.tv);
        list.vertices.push_back(l);
    }
    // The mask keeps a corner number within the plane's own four vertices: with base 8, file index
    // 2 gives 10, and 6 gives 10 too.
    for (int t = 0; t < 2; ++t) {
        for (int c = 0; c < 3; ++c)
            list.indices.push_back(
                static_cast<std::uint16_t>(base + (p.indices[static_cast<std::size_t>(t * 3 + c)] & 3)));
        const std::size_t at = list.indices.size() - 3;
        const D3DVECTOR v0 = position(list.vertices[list.indices[at]]);
        const D3DVECTOR v1 = position(list.vertices[list.indices[at + 1]]);
        const D3DVECTOR v2 = position(list.vertices[list.indices[at + 2]]);
        // The order of the corners decides which way the normal points. Corners (0,0,0), (0,0,1),
        // (1,0,0) give (0,1,0), facing up, which is also the winding the x/z point test accepts.
        const D3DVECTOR n = normalize(cross(sub(v1, v0), sub(v2, v0)));
        normals[triangle] = n;
        // Every point q on the plane satisfies dot(n, q) = constant; the height queries solve this
        // for y. The triangle counter runs on across the planes of one chunk and kind, so normal k
        // belongs to the k-th triangle of that range.
        constants[triangle] = dot(n, v0);
        ++triangle;
    }
}

// Builds the chunk's immovable collision object from the same planes that are drawn, with the same
// corner mask, so both have one shape. It reads the chunk's point, rails and name, which must be
// filled in before the call.
void build_map_object(c_chunk& c, const engine_files::DrawChunk& d)
{
    PhysicalObject* g = g_PhysicalWorld.CreateShapedPhysicalObject(c.m_name, 4, {1, 1, 1}, {1, 1, 1});
    g->BeginBrushBuild();
    for (const std::vector<engine_files::Plane>& planes : d.lists)
        for (const engine_files::Plane& p : planes)
            for (int t = 0; t < 2; ++t) {
                const auto corner = [&](int k) {
                    const engine_files::PlaneVertex& v =
                        p.vertices[static_cast<std::size_t>(p.indices[static_cast<std::size_t>(t * 3 + k)] & 3)];
                    return D3DVECTOR{v.x, v.y, v.z};
                };
                g->AddTriangle(corner(0), corner(1), corner(2));
            }
    // A wall along each rail, from 25 below to 100 above the chunk's entry height.
    const float y = c.m_point.y;
    for (int r = 0; r < c.m_rail_count; ++r) {
        const c_rail& rail = g_rails[c.m_rails[r]];
        const D3DVECTOR& s = rail.m_start;
        const D3DVECTOR& dl = rail.m_delta;
        // The wall's height starts from the chunk's point, not the rail's own y, and follows the
        // rail's rise. With y = 10 and a rise of 4 it spans -15 to 110 at the start and -11 to 114
        // at the end.
        const D3DVECTOR a{s.x, y - 25, s.z}, b{s.x + dl.x, y - 25 + dl.y, s.z + dl.z};
        const D3DVECTOR top{s.x, y + 100, s.z}, dt{s.x + dl.x, y + 100 + dl.y, s.z + dl.z};
        g->AddTriangle(a, b, top);
        g->AddTriangle(top, b, dt);
    }
    g->EndBrushBuild();
    RealObject* o = g_PhysicalWorld.CreateObject("MapObject");
    // The material is looked up by name first, so it is created once and then shared by the chunks
    // that follow.
    PhysicalMaterial* m = g_PhysicalWorld.FindMaterial("ChunkMaterial");
    if (m == nullptr)
        m = g_PhysicalWorld.CreateMaterial("ChunkMaterial", 1.0f, 0.1f);
    PhysicalObjectTemplate t;
    t.SetMaterial(m);
    t.kit.unmovable = true;
    t.collisionDetection = 1;
    t.name = c.m_name;
    t.kit.name = c.m_name;
    t.SetCollisionGroup(static_cast<std::int32_t>(g_road_collision_group));
    t.geometry = g;
    t.userValue = -1;
    // The brush holds the vertices at their stage coordinates, so the object is placed at the
    // origin.
    o->Init(t, {0, 0, 0});
    c.m_map_object = o;
}

// Defined with the search under a point below.
void make_corners();

} // namespace

// Reads both chunk files and checks them completely before it clears the lists or allocates
// chunks. Chunk i of the data file and chunk i of the draw file describe the same piece of road,
// hence the equal counts.
void c_road::load_chunks(const char* data_file, const char* draw_file)
{
    if (m_textures[0] == -1 || m_textures[1] == -1 || m_textures[2] == -1)
        fatal_error("%s(%d) - Textures not set. Cannot load road.\n", "Rd_main", __LINE__);
    const auto data_bytes = read_stage_file("Rd_main", data_file);
    const auto draw_bytes = read_stage_file("Rd_main", draw_file);
    engine_files::DrawFile draw;
    check_decoded("Rd_chunk", engine_files::decode_draw_chunks(draw_bytes, draw_file, draw));
    std::vector<engine_files::DataChunk> data;
    check_decoded("Rd_chunk", engine_files::decode_data_chunks(data_bytes, data_file, data));
    const int n = static_cast<int>(data.size());
    if (static_cast<int>(draw.chunks.size()) != n)
        fatal_error("%s(%d) -\nData-chunk count does not match draw-chunk count %d (draw) !=%d (data).\n", "Rd_main",
                    __LINE__, static_cast<int>(draw.chunks.size()), n);
    // Rail and waypoint numbers name entries of their tables.
    const int rails = g_rails.status() != 0 ? g_rails.size() : 0;
    const int waypoints = g_driver_map.status() != 0 ? g_driver_map.size() : 0;
    for (int i = 0; i < n; ++i) {
        const engine_files::DataChunk& d = data[static_cast<std::size_t>(i)];
        for (std::int32_t r : d.rails)
            if (r < 0 || r >= rails)
                fatal_error("%s(%d) - Rail %d of chunk %d outside the %d rails in file %s.\n", "Rd_chunk", __LINE__, r,
                            i, rails, data_file);
        for (const std::vector<std::int32_t>* list : {&d.left, &d.right})
            for (std::int32_t w : *list)
                if (w < 0 || w >= waypoints)
                    fatal_error("%s(%d) - Waypoint %d of chunk %d outside the %d waypoints in file %s.\n", "Rd_chunk",
                                __LINE__, w, i, waypoints, data_file);
    }

    write_debug_log("m_chunks alloc %d\n", n);
    m_chunks.alloc(n);
    // The lists are shared by all chunks and only grow during the loop below, so triangles of an
    // earlier load have to go first.
    for (c_road_list& l : m_lists) {
        l.vertices.clear();
        l.indices.clear();
    }
    g_chunks.alloc(n);
    const bool textured = m_textured != 0;
    // Indexed by triangle kind, whose order is road, land, extra, rail; texture slots 2 and 3
    // belong to rail and extra, so they appear exchanged.
    const int list_texture[4] = {m_textures[0], m_textures[1], m_textures[3], m_textures[2]};
    for (int i = 0; i < n; ++i) {
        const int record = g_chunks.get_new();
        write_debug_log("loading chunk: %d\n", record);
        c_chunk& c = g_chunks[record];
        const engine_files::DataChunk& d = data[static_cast<std::size_t>(i)];
        const engine_files::DrawChunk& dc = draw.chunks[static_cast<std::size_t>(i)];
        c.m_point = {d.x, d.y, d.z};
        c.m_triggers[0] = d.triggers[0];
        c.m_triggers[1] = d.triggers[1];
        c.m_rail_count = static_cast<int>(d.rails.size());
        std::copy(d.rails.begin(), d.rails.end(), c.m_rails);
        c.m_left_count = static_cast<int>(d.left.size());
        std::copy(d.left.begin(), d.left.end(), c.m_left_waypoints);
        c.m_right_count = static_cast<int>(d.right.size());
        std::copy(d.right.begin(), d.right.end(), c.m_right_waypoints);
        // The number keeps running across loads: after a stage of 120 chunks the next one starts
        // at chunk_120, so names do not repeat.
        c.m_name = "chunk_" + std::to_string(g_chunk_name_number++);
        build_map_object(c, dc);
        // The lists in the order road, land, rail, extra.
        for (int kind : {kTriRoad, kTriLand, kTriRail, kTriExtra}) {
            c_road_list& list = m_lists[kind];
            int file_list = 0;
            // Finds which of the file's plane lists holds this kind. The loop has no bound of its
            // own and ends because each of the four kinds occurs in the table.
            while (kListOfPlanes[file_list] != kind)
                ++file_list;
            // Each chunk appends to the end of the shared list, so its range begins where the
            // previous chunk's ended. draw_range depends on this to draw neighbouring chunks with
            // one call; inserting or reordering triangles later would break it.
            int first = static_cast<int>(list.indices.size());
            if (kind == kTriLand)
                write_debug_log("Start:%d\n", first);
            int triangle = 0;
            for (const engine_files::Plane& p : dc.lists[static_cast<std::size_t>(file_list)])
                add_plane(list, list_texture[kind], textured, p, const_cast<D3DVECTOR*>(c.normals(kind)),
                          const_cast<float*>(c.constants(kind)), triangle, draw_file);
            const int end = static_cast<int>(list.indices.size());
            if (kind == kTriLand)
                write_debug_log("End:%d\n", end);
            switch (kind) {
            case kTriRoad:
                c.m_road_first = first, c.m_road_end = end;
                break;
            case kTriLand:
                c.m_land_first = first, c.m_land_end = end;
                break;
            case kTriRail:
                c.m_rail_first = first, c.m_rail_end = end;
                break;
            default:
                c.m_extra_first = first, c.m_extra_end = end;
                break;
            }
        }
        // Keeps the record numbers in file order, so a position along the road leads to its entry
        // in g_chunks.
        m_chunks[m_chunks.get_new()] = record;
    }
    // The corner copies mirror the finished lists, so they are made only after the last chunk has
    // been appended.
    make_corners();
    seam_handle_progress_bar();
    // Each frame needs the neighbours' points, so this runs after all chunks are filled. Chunk 0
    // takes the last chunk as its predecessor, which closes the road into a ring.
    for (int i = 0; i + 1 < n; ++i)
        chunk(i).compute_frame(chunk(i == 0 ? n - 1 : i - 1).m_point, chunk(i + 1).m_point);
    if (n >= 2) {
        c_chunk& last = chunk(n - 1);
        last.compute_frame(chunk(n - 2).m_point, chunk(0).m_point);
        const c_chunk& before = chunk(n - 2);
        // The last chunk ends up with the whole frame of the one before it. m_base_d has to come
        // along, because it is the constant of the plane that m_up describes.
        last.m_lateral = before.m_lateral;
        last.m_up = before.m_up;
        last.m_direction = before.m_direction;
        last.m_base_d = before.m_base_d;
    }
}

// ---- one chunk -------------------------------------------------------------------------------

void c_chunk::range(int kind, int* first, int* end) const
{
    switch (kind) {
    case kTriRoad:
        *first = m_road_first, *end = m_road_end;
        return;
    case kTriLand:
        *first = m_land_first, *end = m_land_end;
        return;
    case kTriExtra:
        *first = m_extra_first, *end = m_extra_end;
        return;
    case kTriRail:
        *first = m_rail_first, *end = m_rail_end;
        return;
    default:
        *first = *end = 0;
    }
}

// Entry k belongs to the triangle whose indices start at first + 3 * k of the chunk's range. Every
// kind other than road, land and extra gets the rail array, so callers check the kind beforehand.
const D3DVECTOR* c_chunk::normals(int kind) const
{
    switch (kind) {
    case kTriRoad:
        return m_road_normals;
    case kTriLand:
        return m_land_normals;
    case kTriExtra:
        return m_extra_normals;
    default:
        return m_rail_normals;
    }
}

const float* c_chunk::constants(int kind) const
{
    switch (kind) {
    case kTriRoad:
        return m_road_d;
    case kTriLand:
        return m_land_d;
    case kTriExtra:
        return m_extra_d;
    default:
        return m_rail_d;
    }
}

// The lateral is level and square to the line between the two neighbours, while the direction runs
// from this chunk's point to the next. For a straight road along +z they are (1,0,0) and (0,0,1),
// and the up vector becomes (0,1,0).
void c_chunk::compute_frame(const D3DVECTOR& previous, const D3DVECTOR& next)
{
    m_lateral = normalize({next.z - previous.z, 0.0f, previous.x - next.x});
    m_direction = normalize(sub(next, m_point));
    // Direction and lateral need not be at right angles on a bend, so their cross product is
    // scaled back to length 1.
    m_up = normalize(cross(m_direction, m_lateral));
    m_base_d = dot(m_up, m_point);
}

namespace {

// Whether (px, pz) lies outside the edge from b to a in x/z.
bool outside_edge_xz(float px, float pz, float ax, float az, float bx, float bz)
{
    return (ax - bx) * (pz - bz) - (az - bz) * (px - bx) > 0;
}

// point_in_triangle_xz on the corners' x and z alone (the edges v0-v2, v1-v0, v2-v1).
bool corners_have_point_xz(float px, float pz, float x0, float z0, float x1, float z1, float x2, float z2)
{
    return !outside_edge_xz(px, pz, x0, z0, x2, z2) && !outside_edge_xz(px, pz, x1, z1, x0, z0) &&
           !outside_edge_xz(px, pz, x2, z2, x1, z1);
}

} // namespace

bool point_in_triangle_xz(const D3DVECTOR& p, const D3DVECTOR& v0, const D3DVECTOR& v1, const D3DVECTOR& v2)
{
    return corners_have_point_xz(p.x, p.z, v0.x, v0.z, v1.x, v1.z, v2.x, v2.z);
}

namespace {

// Triangle k of a kind's range: its three list vertices.
void triangle_vertices(int kind, int first, int k, D3DVECTOR* v)
{
    const c_road_list& list = g_road.m_lists[kind];
    for (int c = 0; c < 3; ++c)
        v[c] = position(list.vertices[list.indices[static_cast<std::size_t>(first + 3 * k + c)]]);
}

// The x and z of the corner behind each index of every list, made when the chunks are
// loaded: the search under a point (four wheels of each car every frame) reads them in a
// row instead of through the indices and the whole vertices. The same floats, so the same
// answers; a list of another length than when they were made is read the long way.
struct ListCorners {
    std::vector<float> xz[4];
};
ListCorners g_corners;

// Stores two floats per index, not per vertex, so a triangle's six values lie together. Positions
// changed in a list later are not seen here, since only the length is compared; this has to run
// again after such a change.
void make_corners()
{
    for (int kind = 0; kind < 4; ++kind) {
        const c_road_list& list = g_road.m_lists[kind];
        std::vector<float>& xz = g_corners.xz[kind];
        xz.clear();
        xz.reserve(2 * list.indices.size());
        for (std::uint16_t i : list.indices) {
            const plat::D3DLVERTEX& v = list.vertices[i];
            xz.push_back(v.x);
            xz.push_back(v.z);
        }
    }
}

// Whether triangle k of a kind's range has the point under it (point_in_triangle_xz on
// its corners): read from the corners' x and z in a row when they match the list, else
// through the list's vertices.
class UnderTest {
public:
    // Make one for each search and drop it afterwards: it keeps a pointer into the corner copies,
    // which make_corners refills.
    explicit UnderTest(int kind) : m_kind(kind)
    {
        const std::vector<float>& xz = g_corners.xz[kind];
        if (xz.size() == 2 * g_road.m_lists[kind].indices.size())
            m_xz = xz.data();
    }
    bool operator()(int first, int k, const D3DVECTOR& p) const
    {
        if (!m_xz) {
            D3DVECTOR v[3];
            triangle_vertices(m_kind, first, k, v);
            return point_in_triangle_xz(p, v[0], v[1], v[2]);
        }
        // Each index has two floats and each triangle three indices. For first = 30 and k = 2 the
        // triangle starts at index 36, so its corners start at float 72.
        const float* c = m_xz + 2 * static_cast<std::size_t>(first + 3 * k);
        return corners_have_point_xz(p.x, p.z, c[0], c[1], c[2], c[3], c[4], c[5]);
    }

private:
    int m_kind;
    const float* m_xz = nullptr;
};

} // namespace

// Takes the first match in the order land, road, extra, not the nearest one; y plays no part and
// rail triangles are not searched. The index returned is a position in the shared list, the
// triangle number counts within the chunk, and all three results are -1 when nothing is found.
void c_chunk::find_plane_under(float x, float /*y*/, float z, int* index, int* kind, int* triangle) const
{
    const D3DVECTOR p{x, 0, z};
    // Plane kinds: 0 land, 1 road, 2 extra.
    const int order[3][2] = {{kTriLand, 0}, {kTriRoad, 1}, {kTriExtra, 2}};
    for (const auto& o : order) {
        int first = 0, end = 0;
        range(o[0], &first, &end);
        const UnderTest under(o[0]);
        for (int k = 0; first + 3 * k + 3 <= end; ++k) {
            // With unit normals, a y above 0.4 leaves out triangles steeper than about 66 degrees.
            // It also keeps the division by the normal's y in get_plane_height well away from
            // zero.
            if (normals(o[0])[k].y > 0.4f && under(first, k, p)) {
                *index = first + 3 * k;
                *kind = o[1];
                *triangle = k;
                if (o[1] == 1)
                    write_debug_log("Found road plane: %d %d\n", *index, k);
                else if (o[1] == 2)
                    write_debug_log("Found extra plane: %d %d\n", *index, k);
                return;
            }
        }
    }
    *index = *kind = *triangle = -1;
}

// Solves the plane equation for y at the given x and z. Normal (0.6, 0.8, 0) with constant 8 gives
// (8 - 3) / 0.8 = 6.25 at x = 5, z = 0. Without a triangle, as after a failed search, the chunk's
// own frame plane is used instead.
float c_chunk::get_plane_height(float x, float /*y*/, float z, int kind, int triangle) const
{
    D3DVECTOR n = m_up;
    float d = m_base_d;
    const int tri_kind = kind == 0 ? kTriLand : kind == 1 ? kTriRoad : kind == 2 ? kTriExtra : -1;
    if (tri_kind >= 0 && triangle >= 0) {
        n = normals(tri_kind)[triangle];
        d = constants(tri_kind)[triangle];
    }
    return (d - n.x * x - n.z * z) / n.y;
}

std::uint32_t c_chunk::get_triangle_color(int kind, int index) const
{
    const int tri_kind = kind == 0 ? kTriLand : kind == 1 ? kTriRoad : kind == 2 ? kTriExtra : -1;
    if (tri_kind < 0)
        return 0x00FFFFFFu;
    const c_road_list& list = g_road.m_lists[tri_kind];
    // The index is the list position from find_plane_under, not a triangle number within the
    // chunk. The colour is taken from the third corner alone, without blending.
    return list.vertices[list.indices[static_cast<std::size_t>(index + 2)]].color;
}

int c_chunk::get_triangle_count(int kind) const
{
    int first = 0, end = 0;
    range(kind, &first, &end);
    return (end - first) / 3;
}

// Takes a triangle number within the chunk and copies the vertices, normal and constant into out,
// which therefore does not point into the lists. On a false return out is left as it was.
bool c_chunk::get_triangle(int n, int kind, CTriangle* out) const
{
    if (kind < 0 || kind > 3)
        return false;
    int first = 0, end = 0;
    range(kind, &first, &end);
    if (n < 0 || first + 3 * n + 3 > end)
        return false;
    const c_road_list& list = g_road.m_lists[kind];
    for (int c = 0; c < 3; ++c)
        out->SetVertex(c, &list.vertices[list.indices[static_cast<std::size_t>(first + 3 * n + c)]]);
    out->SetNormal(&normals(kind)[n]);
    out->SetPlaneConstant(constants(kind)[n]);
    return true;
}

// Picks the triangle whose plane is nearest to p in height, over all four kinds. The caller sets
// best beforehand; out and best change only when something nearer is found, and -1 means nothing
// was.
int c_chunk::find_triangle_under(const D3DVECTOR& p, CTriangle* out, float* best) const
{
    int result = -1;
    for (int kind : {kTriRoad, kTriLand, kTriExtra, kTriRail}) {
        int first = 0, end = 0;
        range(kind, &first, &end);
        const UnderTest under(kind);
        for (int k = 0; first + 3 * k + 3 <= end; ++k) {
            if (!under(first, k, p))
                continue;
            const D3DVECTOR& n = normals(kind)[k];
            const float d = constants(kind)[k];
            // Dividing by the normal's y turns the plane distance into a height difference: a
            // level plane at 5 under a point at 7 gives 2. A vertical triangle has no height at
            // the point, so the plain distance to its plane is used.
            const float e = n.y != 0.0f ? std::fabs((d - dot(n, p)) / n.y) : std::fabs(d - dot(n, p));
            // Strictly less, so at equal distance the earlier kind wins, road before land, extra
            // and rail.
            if (e < *best) {
                *best = e;
                get_triangle(k, kind, out);
                result = kind;
            }
        }
    }
    return result;
}

// Stops at the first chunk with a hit, trying ahead before behind: from chunk 10 with radius 2 the
// order is 10, 11, 9, 12, 8. A hit in the starting chunk leaves the caller's number alone; a
// failed search leaves it at the last chunk tried.
int find_plane_near_chunk(int* chunk, int radius, float x, float y, float z, int* index, int* kind, int* triangle)
{
    const int c = *chunk;
    g_road.chunk(rceng_wrap_chunk(c)).find_plane_under(x, y, z, index, kind, triangle);
    if (*index >= 0)
        return *index;
    int tried = c;
    for (int step = 1; step <= radius; ++step)
        for (int sign : {1, -1}) {
            tried = rceng_wrap_chunk(c + sign * step);
            g_road.chunk(tried).find_plane_under(x, y, z, index, kind, triangle);
            if (*index >= 0) {
                *chunk = tried;
                return *index;
            }
        }
    *chunk = tried;
    *index = *kind = *triangle = -1;
    return -1;
}

int find_triangle_near_chunk(int* chunk, int radius, const D3DVECTOR& p, CTriangle* out)
{
    // One best distance is shared by all chunks searched, so a later chunk replaces the result
    // only with a strictly nearer triangle. Unlike find_plane_near_chunk, this goes through the
    // full radius even after a hit.
    float best = std::numeric_limits<float>::max();
    int result = -1;
    const int c = *chunk;
    CTriangle work;
    const auto search = [&](int k) {
        const int kind = g_road.chunk(k).find_triangle_under(p, &work, &best);
        if (kind >= 0) {
            *out = work;
            result = kind;
            *chunk = k;
        }
    };
    // The starting chunk goes first and so wins ties. Without any hit, out and the caller's chunk
    // number stay unchanged.
    search(rceng_wrap_chunk(c));
    for (int step = 1; step <= radius; ++step) {
        search(rceng_wrap_chunk(c + step));
        search(rceng_wrap_chunk(c - step));
    }
    return result;
}

// ---- windows ---------------------------------------------------------------------------------

bool calc_start_and_end_chunk(int chunk, int count, int* first1, int* last1, int* first2, int* last2)
{
    const int n = g_road.chunk_count();
    if (chunk < 0 || chunk > n)
        fatal_error("(calc_start_and_end_chunk) illegal start chunk: %d", chunk);
    // Never more than the road holds.
    if (count > n - 1)
        count = n - 1;
    *first1 = std::min(chunk, n - 1);
    int e = chunk + count;
    if (e < 0)
        e = 0;
    if (e < n) {
        *last1 = e;
        *first2 = 0;
        *last2 = n + 1;
        return false;
    }
    *last1 = n - 1;
    *first2 = 0;
    *last2 = e - n;
    return true;
}

// The same split for a window of n chunks on both sides of c. With 100 chunks and n = 5, c = 3
// gives 98 to 99 and 0 to 8, and c = 97 gives 92 to 99 and 0 to 2. On false the second range is
// not written.
bool calc_chunk_window(int c, int n, int* first1, int* last1, int* first2, int* last2)
{
    const int count = g_road.chunk_count();
    // The window never covers more than the road.
    if (2 * n + 1 > count)
        n = (count - 1) / 2;
    *first1 = c - n;
    *last1 = c + n;
    if (*first1 < 0) {
        *first2 = 0;
        *last2 = (c + n) % count;
        *first1 = c - n + count;
        *last1 = count - 1;
        return true;
    }
    if (c + n > count - 1) {
        *first2 = 0;
        *last2 = (c + n) % count;
        *last1 = count - 1;
        return true;
    }
    return false;
}

// ---- triangles and grids ---------------------------------------------------------------------

void CTriangle::Clear()
{
    *this = CTriangle{};
}

void CTriangle::SetVertex(int k, const plat::D3DLVERTEX* vertex)
{
    QUOR_ASSERT_MSG(vertex != nullptr, "CTriangle::SetVertex() : Invalid vertex pointer");
    QUOR_ASSERT_MSG(k >= 0 && k <= 2, "CTriangle::SetVertex() : Invalid vertex index");
    if (vertex == nullptr || k < 0 || k > 2)
        return;
    // The vertex is copied, so the triangle stays valid when the list it came from is changed.
    m_Vertices[k] = *vertex;
}

void CTriangle::SetNormal(const D3DVECTOR* normal)
{
    QUOR_ASSERT_MSG(normal != nullptr, "CTriangle::SetVertex() : Invalid normal pointer");
    if (normal != nullptr)
        m_Normal = *normal;
}

// Reads the grid's side length and then one settings row per grid row, keyed Row00, Row01 and so
// on. It returns the side length, or 0 without a file name; a size that is not positive is
// returned before the table is touched.
int CSurfaceGrid::Load(const char* file_name)
{
    if (!grid_assert(file_name != nullptr, "a_FileName != 0"))
        return 0;
    {
        CQuorSettings size("GridSize", "Properties", 16, file_name);
        m_GridSize = size.GetInt();
    }
    if (!grid_assert(m_GridSize > 0, "m_GridSize > 0"))
        return m_GridSize;
    const int n = m_GridSize;
    // Zero filled first, so cells that a short row does not supply read as 0.
    m_Grid.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    for (int r = 0; r < n; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "Row%02d", r);
        std::string text;
        {
            CQuorSettings row(key, "SurfaceGrid", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", file_name);
            text = row.GetString();
        }
        std::vector<std::string> tokens;
        CString::Tokenize(text, ",;", tokens);
        // A row of the wrong length is reported but still used: surplus values are dropped by the
        // loop below, which stops at the shorter of the two lengths. Values keep their low eight
        // bits, so 300 is stored as 44.
        grid_assert(static_cast<int>(tokens.size()) == m_GridSize, "tokens.Count() == m_GridSize");
        for (int i = 0; i < n && i < static_cast<int>(tokens.size()); ++i)
            m_Grid[static_cast<std::size_t>(r * n + i)] =
                static_cast<unsigned char>(StringToInt(tokens[static_cast<std::size_t>(i)]) & 0xFF);
    }
    return n;
}

int CSurfaceGrid::GetValue(float u, float v) const
{
    const int n = m_GridSize;
    if (n <= 0 || m_Grid.empty())
        return 0;
    // The wheel code passes u and v up to 1.0: row and column stay inside the table.
    const auto cell = [n](float t) {
        // With 16 cells, 0.5 gives cell 8, and 1.0 gives 16, which is held at 15. Values outside 0
        // to 1 stick to the border cells and do not repeat the grid.
        const int c = static_cast<int>(t * static_cast<float>(n));
        return c < 0 ? 0 : (c >= n ? n - 1 : c);
    };
    // The table is stored row by row, so v selects the row and u the column.
    return m_Grid[static_cast<std::size_t>(cell(v) * n + cell(u))];
}

// ---- drawing ---------------------------------------------------------------------------------

void c_road::draw(int chunk, int count)
{
    m_drawn_triangles = 0;
    m_drawn_indices = 0;
    int f1 = 0, l1 = 0, f2 = 0, l2 = 0;
    const bool two = calc_start_and_end_chunk(chunk, count, &f1, &l1, &f2, &l2);
    draw_range(f1, l1);
    if (two)
        draw_range(f2, l2);
}

// Draws chunks first to last, both included, with one call for each kind. It needs first not above
// last, since a kind's indices run without a gap from the start of the first chunk to the end of
// the last.
void c_road::draw_range(int first, int last)
{
    // The textures by triangle kind: road, land, extra, rail.
    const int texture[4] = {m_textures[0], m_textures[1], m_textures[3], m_textures[2]};
    for (int kind : {kTriRoad, kTriLand, kTriRail, kTriExtra}) {
        int start = 0, unused = 0, end = 0;
        chunk(first).range(kind, &start, &unused);
        chunk(last).range(kind, &unused, &end);
        const int n = end - start;
        if (n <= 0)
            continue;
        m_drawn_triangles += n / 3;
        m_drawn_indices += n;
        if (kind == kTriRoad) {
            // The list vertices already hold stage coordinates, so the world transform is the
            // identity. It is set with the road, the first kind in the drawing order.
            D3DMATRIX identity;
            identity._11 = identity._22 = identity._33 = identity._44 = 1;
            d3d_device.set_world_transform(identity);
        }
        if (m_textured != 0)
            d3d_device.set_texture(texture[kind]);
        const c_road_list& list = m_lists[kind];
        // The whole vertex list is passed along with only a part of the index list, because the
        // stored indices count from the start of the list and not from the first chunk drawn.
        const plat::HRESULT r = d3d_device.draw_indexed_primitive(
            plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, list.vertices.data(), static_cast<int>(list.vertices.size()),
            list.indices.data() + start, n, plat::D3DDP_DONOTUPDATEEXTENTS);
        if (r != plat::D3D_OK) {
            if (kind == kTriLand) {
                set_debug_output(0, 1);
                write_debug_log("start %d, end %d\n", first, last);
            }
            fatal_error(" %s(%d) : D3DError DrawPrimitive : %s\n", "Rd_main", __LINE__, D3DErrorToString(r));
        }
    }
}
