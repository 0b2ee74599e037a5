/*
 * Holds meshes, and the 3D objects that place them in the world, in two numbered tables and draws
 * them through d3d_device. A mesh fills one of two vertex layouts, chosen by its type, so the type
 * has to be set before vertices are allocated, loaded or copied. Drawing an object builds its
 * world matrix, picks a mesh and texture of its own or from an animation frame, and passes both to
 * d3d_set_mesh_texture, which fits the coordinates to a tile where needed and draws. Failed checks
 * end in fatal_error, and the code behind them counts on it not returning.
 */
#include "dx3d/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d/picture_files.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "dx3d_core/named_arrays.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"

using namespace plat;
using dx3d_files::MeshResult;

T_ARRAY<c_mesh> _d3d_mesh_ptr(named_arrays::d3d_mesh_ptr);
T_ARRAY<c_3dobject> _d3d_objects(named_arrays::d3d_objects);
// Order in which update_matrix applies an object's turns: 0 is z, x, y; 1 is z, y, x; any other
// value is x, y, z.
int d3d_object_mode = 1;

namespace {

D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float length(const D3DVECTOR& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A vector of length zero comes back as zero instead of being divided by its length;
// compute_normals relies on this for triangles with coinciding corners.
D3DVECTOR unit(const D3DVECTOR& v)
{
    const float l = length(v);
    return l > 0 ? D3DVECTOR{v.x / l, v.y / l, v.z / l} : D3DVECTOR{0, 0, 0};
}

D3DVECTOR cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Takes a slot for a new mesh; a slot that already holds vertices is fatal.
int new_mesh_slot()
{
    const int n = _d3d_mesh_ptr.get_new();
    // The allocated mark tells a clean slot from one still in use. d3d_free_mesh clears it through
    // release_vertices, so a slot freed that way passes this test.
    if (_d3d_mesh_ptr[n].allocated != 0)
        fatal_error(" %s(%d) : illegal change of mesh type\n", __FILE__, __LINE__);
    return n;
}

} // namespace

// ---- one mesh --------------------------------------------------------------------------------

void c_mesh::release_vertices()
{
    // Indices stay as they are, so a caller that drops the mesh for good clears them itself. With
    // allocated back at 0, vertex and lvertex refuse access until alloc_vertices has run again.
    vertices.clear();
    lvertices.clear();
    normals.clear();
    allocated = 0;
}

// Replaces the old vertices with n zeroed ones in the layout that type selects, and records that
// layout in allocated: 1 for VERTEX, 2 for LVERTEX. With another type the old vertices are
// dropped, nothing is allocated and allocated stays 0.
void c_mesh::alloc_vertices(int n)
{
    if (n <= 0)
        fatal_error(" %s(%d) : trying to allocate negative or zero vertices %d\n", __FILE__, __LINE__, n);
    release_vertices();
    if (type == MESH_TYPE_VERTEX) {
        vertices.assign(static_cast<std::size_t>(n), D3DVERTEX{});
        allocated = 1;
    } else if (type == MESH_TYPE_LVERTEX) {
        lvertices.assign(static_cast<std::size_t>(n), D3DLVERTEX{});
        // LVERTEX has no room for a normal, so normals are kept in a parallel array with the same
        // index; compute_normals refuses to work if the two sizes differ.
        normals.assign(static_cast<std::size_t>(n), D3DVECTOR{});
        allocated = 2;
    }
}

// A type other than VERTEX is counted by lvertices, so a mesh without a type or vertices gives 0.
int c_mesh::vertex_count() const
{
    return type == MESH_TYPE_VERTEX ? static_cast<int>(vertices.size()) : static_cast<int>(lvertices.size());
}

// Checks the type, then the allocation, then the range, so the message names the first cause. The
// reference points into the vector and is lost at the next alloc_vertices or release_vertices.
D3DLVERTEX& c_mesh::lvertex(int i)
{
    if (type != MESH_TYPE_LVERTEX)
        fatal_error(" %s(%d) : mesh is not of requested LVERTEX type\n", __FILE__, __LINE__);
    if (allocated != 2)
        fatal_error(" %s(%d) : vertices were not (yet) allocated\n", __FILE__, __LINE__);
    if (i < 0 || i >= static_cast<int>(lvertices.size()))
        fatal_error(" %s(%d) : index %d is out of LVERTEX bounds [0..%d]\n", __FILE__, __LINE__, i,
                    static_cast<int>(lvertices.size()) - 1);
    return lvertices[static_cast<std::size_t>(i)];
}

D3DVERTEX& c_mesh::vertex(int i)
{
    if (type != MESH_TYPE_VERTEX)
        fatal_error(" %s(%d) : mesh is not of requested VERTEX type\n", __FILE__, __LINE__);
    if (allocated != 1)
        fatal_error(" %s(%d) : vertices were not (yet) allocated\n", __FILE__, __LINE__);
    if (i < 0 || i >= static_cast<int>(vertices.size()))
        fatal_error(" %s(%d) : index %d is out of VERTEX bounds [0..%d]\n", __FILE__, __LINE__, i,
                    static_cast<int>(vertices.size()) - 1);
    return vertices[static_cast<std::size_t>(i)];
}

std::uint16_t c_mesh::get_index(int i) const
{
    if (i < 0 || i >= static_cast<int>(indices.size()))
        fatal_error(" %s(%d) : getting index [ %d ] is out of INDEX bounds [0..%d]\n", __FILE__, __LINE__, i,
                    static_cast<int>(indices.size()) - 1);
    return indices[static_cast<std::size_t>(i)];
}

// Both the index array and the vertices must exist already: i is checked against the first and
// vertex_index against the second. With 4 vertices, the values 0 to 3 are accepted.
void c_mesh::set_index(int i, int vertex_index)
{
    if (i < 0 || i >= static_cast<int>(indices.size()))
        fatal_error(" %s(%d) : getting index [ %d ] is out of INDEX bounds [0..%d]\n", __FILE__, __LINE__, i,
                    static_cast<int>(indices.size()) - 1);
    if (vertex_index < 0 || vertex_index >= vertex_count())
        fatal_error(" %s(%d) : error %d out of mesh LVERTEX array bounds [0..%d]\n", __FILE__, __LINE__, vertex_index,
                    vertex_count() - 1);
    indices[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(vertex_index);
}

void c_mesh::set_vertex(int index, float x, float y, float z, float w4, float w5, float w6, float u, float v)
{
    if (type == MESH_TYPE_LVERTEX) {
        D3DLVERTEX& d = lvertex(index);
        d.x = x;
        d.y = y;
        d.z = z;
        // For this layout w4, w5 and w6 are carriers for raw 32-bit words, not numbers. memcpy
        // keeps their bits, where a cast would turn a colour into a rounded integer value.
        std::memcpy(&d.reserved, &w4, 4);
        std::memcpy(&d.color, &w5, 4);
        std::memcpy(&d.specular, &w6, 4);
        d.tu = u;
        d.tv = v;
    } else if (type == MESH_TYPE_VERTEX) {
        vertex(index) = {x, y, z, x, y, z, u, v};
    } else {
        fatal_error(" %s(%d) : error unknown mesh type init\n", __FILE__, __LINE__);
    }
}

// Reads the whole file into memory, decodes it, and only then fills the arrays. The mesh's own
// type, not the file, decides the layout, so d3d_load_mesh sets it first. The name stored here is
// the one d3d_find_mesh compares.
void c_mesh::load(const char* file_name)
{
    name.assign(file_name);
    write_debug_log("**** LOADING MESH ****\n");
    write_debug_log("mesh      : [%s]\n", file_name);
    XvgaHandle h = xvga_src_fopen(file_name);
    if (!h)
        fatal_error("%s(%d) : Unable to load object, can't open file %s", __FILE__, __LINE__, file_name);
    const int length = xvga_src_filelength(h);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(length, 0)));
    // A result of 0 from the read counts as success. An empty file skips the read and leaves it to
    // decode_mesh to judge the missing header.
    const bool read = length >= 0 && (length == 0 || xvga_src_fread(h, bytes.data(), 1, length) == 0);
    // Closed before the result is tested, so that the handle is given back on the failing path
    // too.
    xvga_src_fclose(h);
    if (!read)
        fatal_error(" %s(%d) : error reading <%s>\n", __FILE__, __LINE__, file_name);

    dx3d_files::MeshFile file;
    dx3d_files::MeshProblem problem;
    const MeshResult result = dx3d_files::decode_mesh(bytes, file, &problem);
    if (result == MeshResult::truncated_header)
        fatal_error(" %s(%d) : error reading <%s>\n", __FILE__, __LINE__, file_name);
    if (type == MESH_TYPE_NONE)
        fatal_error(" %s(%d) : error unknown mesh type init\n", __FILE__, __LINE__);
    if (result == MeshResult::too_many_vertices)
        fatal_error(" %s(%d) : too many vertices (%d) in <%s>\n", __FILE__, __LINE__, file.vertex_count, file_name);
    if (result == MeshResult::negative_triangles)
        fatal_error(" %s(%d) : error reading <%s>\n", __FILE__, __LINE__, file_name);
    // The arrays are made only for counts the file was found to hold: a corrupt header
    // (another version, a file cut short) ends below without a huge allocation first.
    if (result == MeshResult::no_vertices || result == MeshResult::ok || result == MeshResult::bad_index) {
        // A no_vertices result is let in here on purpose: alloc_vertices turns down a count of
        // zero or less with its own message. The max in the next step keeps a negative triangle
        // count from becoming a huge size.
        alloc_vertices(file.vertex_count);
        indices.assign(static_cast<std::size_t>(std::max(file.triangle_count, 0)) * 3, 0);
    }
    write_debug_log("vertices  : %d\n", file.vertex_count);
    write_debug_log("triangles : %d\n", file.triangle_count);
    write_debug_log("load vertex data {\n");
    if (result == MeshResult::unsupported_version)
        fatal_error(" %s(%d) : unsupported version number (%d) in <%s>\n", __FILE__, __LINE__, file.version, file_name);
    if (result == MeshResult::truncated)
        fatal_error(" %s(%d) : error reading <%s>\n", __FILE__, __LINE__, file_name);
    if (result == MeshResult::bad_index) {
        // Never a vertex outside the mesh: the index is checked while loading.
        if (type == MESH_TYPE_VERTEX)
            fatal_error(" %s(%d) : index %d is out of VERTEX bounds [0..%d]\n", __FILE__, __LINE__, problem.bad_index,
                        file.vertex_count - 1);
        fatal_error(" %s(%d) : index %d is out of LVERTEX bounds [0..%d]\n", __FILE__, __LINE__, problem.bad_index,
                    file.vertex_count - 1);
    }
    // Written straight into the arrays, without the checks of vertex and lvertex; this holds
    // because alloc_vertices was given the count of the same decoded file. For LVERTEX the file's
    // normals are not stored, and a version 0 file gets the plain colour 0x00FFFFFF instead of one
    // worked out by mesh_vertex_colour.
    for (std::size_t i = 0; i < file.vertices.size(); ++i) {
        const auto& v = file.vertices[i];
        if (type == MESH_TYPE_VERTEX)
            vertices[i] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
        else
            lvertices[i] = {v.x, v.y, v.z, 0, file.version == 0 ? 0x00FFFFFFu : dx3d_files::mesh_vertex_colour(v),
                            0,   v.u, v.v};
    }
    write_debug_log("}\n");
    write_debug_log("loading triangle data {\n");
    // Flattens the triangles into one list, three indices each: the corners of triangle 2 land at
    // 6, 7 and 8.
    for (std::size_t t = 0; t < file.triangles.size(); ++t)
        for (std::size_t c = 0; c < 3; ++c)
            indices[t * 3 + c] = file.triangles[t][c];
    write_debug_log("}\n");
    // Bounds need the positions, and normals need the positions and the indices, so both wait
    // until the two loops above are done.
    compute_bounds();
    if (type == MESH_TYPE_LVERTEX)
        compute_normals();
}

// The source must be another mesh, because this one is emptied before the source's vertices are
// read. The types must agree already; d3d_copy_mesh sets the type of the new slot for that reason.
void c_mesh::copy_from(int source_number)
{
    c_mesh& src = d3d_get_mesh(source_number);
    release_vertices();
    indices.clear();
    if (src.type != type)
        fatal_error(" %s(%d) : corrupt mesh type, during copy : filename[%s] mesh number [%d]\n", __FILE__, __LINE__,
                    src.name.empty() ? "" : src.name.get(), source_number);
    const int n = src.vertex_count();
    alloc_vertices(n);
    indices.assign(src.indices.size(), 0);
    for (int i = 0; i < n; ++i) {
        if (src.type == MESH_TYPE_VERTEX) {
            const D3DVERTEX& v = src.vertex(i);
            if (type == MESH_TYPE_VERTEX)
                vertex(i) = v;
            else
                lvertex(i) = {v.x, v.y, v.z, 0, 0x00FFFFFFu, 0, v.tu, v.tv};
        } else {
            const D3DLVERTEX& v = src.lvertex(i);
            float w4, w5, w6;
            // set_vertex takes these three words as floats, so they travel as bit patterns and are
            // put back unchanged on the other side.
            std::memcpy(&w4, &v.reserved, 4);
            std::memcpy(&w5, &v.color, 4);
            std::memcpy(&w6, &v.specular, 4);
            set_vertex(i, v.x, v.y, v.z, w4, w5, w6, v.tu, v.tv);
        }
    }
    // Taken over without the check in set_index: both meshes have n vertices, so an index valid in
    // the source is valid here.
    indices = src.indices;
    compute_bounds();
}

// Finds the box around the vertices, aligned to the axes, and a radius from it. An empty mesh
// keeps its earlier bounds and computed mark. Nothing here notices later changes to the positions,
// so code that moves vertices has to call this again.
void c_mesh::compute_bounds()
{
    if (type == MESH_TYPE_NONE)
        fatal_error(" %s(%d) : error unknown mesh type init\n", __FILE__, __LINE__);
    const int n = vertex_count();
    if (n <= 0)
        return;
    // The start values are inverted, low end high and high end low, so that the first vertex
    // replaces both; this works for coordinates between -1e30 and 1e30.
    D3DVECTOR lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < n; ++i) {
        const D3DVECTOR p =
            type == MESH_TYPE_VERTEX
                ? D3DVECTOR{vertices[static_cast<std::size_t>(i)].x, vertices[static_cast<std::size_t>(i)].y,
                            vertices[static_cast<std::size_t>(i)].z}
                : D3DVECTOR{lvertices[static_cast<std::size_t>(i)].x, lvertices[static_cast<std::size_t>(i)].y,
                            lvertices[static_cast<std::size_t>(i)].z};
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Corners 0 to 3 go round the face at the lowest z and 4 to 7 go round the highest z in the
    // same order, so corner i + 4 lies straight across from corner i.
    bounds.corners[0] = {lo.x, lo.y, lo.z};
    bounds.corners[1] = {hi.x, lo.y, lo.z};
    bounds.corners[2] = {hi.x, hi.y, lo.z};
    bounds.corners[3] = {lo.x, hi.y, lo.z};
    bounds.corners[4] = {lo.x, lo.y, hi.z};
    bounds.corners[5] = {hi.x, lo.y, hi.z};
    bounds.corners[6] = {hi.x, hi.y, hi.z};
    bounds.corners[7] = {lo.x, hi.y, hi.z};
    const float dx = hi.x - lo.x, dz = hi.z - lo.z;
    // Half the diagonal of the box seen along y; the height does not count. A box 6 wide in x and
    // 8 deep in z gives sqrt(3 * 3 + 4 * 4) = 5.
    bounds.radius = std::sqrt((dx / 2) * (dx / 2) + (dz / 2) * (dz / 2));
    bounds.computed = 1;
}

// Gives each vertex the mean direction of the triangles that use it. Face normals are brought to
// length one before they are added, so a large triangle weighs no more than a small one. Meshes of
// the other layout carry normals in their vertices and are left alone.
void c_mesh::compute_normals()
{
    if (type != MESH_TYPE_LVERTEX || normals.empty() || normals.size() != lvertices.size())
        return;
    std::vector<int> counter(normals.size(), 0);
    std::fill(normals.begin(), normals.end(), D3DVECTOR{});
    const auto pos = [&](std::uint16_t i) {
        const auto& v = lvertices[i];
        return D3DVECTOR{v.x, v.y, v.z};
    };
    // The test on t + 2 leaves out an incomplete triple at the end of the list.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        // One index out of range drops the whole triangle, since its face cannot be worked out and
        // the arrays must not be read past their end.
        if (i0 >= normals.size() || i1 >= normals.size() || i2 >= normals.size())
            continue;
        const D3DVECTOR e1 = sub(pos(i1), pos(i0)), e2 = sub(pos(i2), pos(i0));
        D3DVECTOR face{0, 1, 0};
        if (length(e1) > 0) {
            // The order e2, e1 fixes which side is the front. Corners (0,0,0), (1,0,0), (0,0,1)
            // give (0,1,0), up; swapping the last two corners gives (0,-1,0).
            const D3DVECTOR c = cross(unit(e2), unit(e1));
            // Other degenerate triangles (P2 = P0, three points on a line) point up too.
            if (length(c) > 0)
                face = unit(c);
        }
        for (std::uint16_t i : {i0, i1, i2}) {
            normals[i] = {normals[i].x + face.x, normals[i].y + face.y, normals[i].z + face.z};
            ++counter[i];
        }
    }
    // A vertex that no triangle uses keeps a zero normal. Two faces (0,1,0) and (1,0,0) average to
    // (0.5,0.5,0), which unit stretches to about (0.71,0.71,0); faces that cancel out leave zero.
    for (std::size_t i = 0; i < normals.size(); ++i)
        if (counter[i] > 0) {
            const float k = static_cast<float>(counter[i]);
            normals[i] = unit({normals[i].x / k, normals[i].y / k, normals[i].z / k});
        }
}

void c_mesh::remap_texture_coords(int tile_texture)
{
    const c_texture* t = d3d_get_texture(tile_texture);
    if (!t)
        fatal_error(" %s(%d) : Illegal texturenumber (%d) to remap\n", __FILE__, __LINE__, tile_texture);
    for (auto& v : vertices)
        d3d_tile_coords(*t, v.tu, v.tv);
    for (auto& v : lvertices)
        d3d_tile_coords(*t, v.tu, v.tv);
}

// Draws with the texture and world matrix the device has at this moment; setting them is the
// caller's part. A slot without a type is passed over quietly, while a failed draw is fatal.
void c_mesh::draw()
{
    if (type == MESH_TYPE_NONE)
        return;
    const void* verts = type == MESH_TYPE_VERTEX ? static_cast<const void*>(vertices.data())
                                                 : static_cast<const void*>(lvertices.data());
    const HRESULT r = d3d_device.draw_indexed_primitive(
        D3DPT_TRIANGLELIST, type == MESH_TYPE_VERTEX ? D3DVT_VERTEX : D3DVT_LVERTEX, verts, vertex_count(),
        indices.data(), static_cast<int>(indices.size()), D3DDP_WAIT);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError DrawPrimitive (mesh:%s): %s\n", __FILE__, __LINE__,
                    name.empty() ? "" : name.get(), D3DErrorToString(r));
}

// ---- the mesh table --------------------------------------------------------------------------

void d3d_init_meshes(int n)
{
    _d3d_mesh_ptr.alloc(n);
}

void d3d_mesh_not_in_use(int n)
{
    fatal_error(" %s(%d) : mesh %d is not in use\n", __FILE__, __LINE__, n);
}

int d3d_load_mesh(int type, const char* file_name)
{
    const int n = new_mesh_slot();
    _d3d_mesh_ptr[n].type = type;
    _d3d_mesh_ptr[n].load(file_name);
    return n;
}

// Compares without regard to case and returns the lowest matching slot, or -1 also when the table
// has not been allocated. Copies and created meshes share fixed names, so a search for one of
// those finds just the first.
int d3d_find_mesh(const char* name)
{
    if (_d3d_mesh_ptr.status() == 0)
        return -1;
    for (int i = 0; i < _d3d_mesh_ptr.size(); ++i)
        if (_d3d_mesh_ptr.get_used(i) && plat::stricmp(_d3d_mesh_ptr[i].name.get(), name) == 0)
            return i;
    return -1;
}

int d3d_copy_mesh(int mesh_number)
{
    const int type = d3d_get_mesh(mesh_number).type;
    const int n = new_mesh_slot();
    _d3d_mesh_ptr[n].type = type;
    _d3d_mesh_ptr[n].copy_from(mesh_number);
    _d3d_mesh_ptr[n].name.assign("copy mesh");
    return n;
}

void d3d_free_mesh(int mesh_number)
{
    c_mesh& m = d3d_get_mesh(mesh_number);
    // The record is reset before its slot goes back to the table. Left-over vertices would make
    // new_mesh_slot fail, and an old mapped_texture could make the next mesh skip its remapping.
    m.release_vertices();
    m.indices.clear();
    m.name.free();
    m.type = MESH_TYPE_NONE;
    m.mapped_texture = -1;
    _d3d_mesh_ptr.free(mesh_number);
}

// Copies the caller's arrays, which must hold at least the given counts. Vertices come first
// because set_index checks each index against their number. A negative index_count gives a mesh
// without triangles, while a vertex_count of zero or less is fatal.
int d3d_create_mesh(const D3DLVERTEX* vertices, int vertex_count, const std::uint16_t* indices, int index_count)
{
    const int n = new_mesh_slot();
    c_mesh& m = _d3d_mesh_ptr[n];
    m.type = MESH_TYPE_LVERTEX;
    m.alloc_vertices(vertex_count);
    std::copy(vertices, vertices + vertex_count, m.lvertices.begin());
    m.indices.assign(static_cast<std::size_t>(std::max(index_count, 0)), 0);
    for (int i = 0; i < index_count; ++i)
        m.set_index(i, indices[i]);
    m.compute_bounds();
    m.name.assign("static mesh");
    return n;
}

void d3d_set_mesh_texture(int mesh_number, int texture_number)
{
    c_mesh& m = d3d_get_mesh(mesh_number);
    const c_texture* t = d3d_get_texture(texture_number);
    if (t && t->tile) {
        // Remembering the tile keeps the next drawing with the same one from mapping coordinates
        // that are mapped already.
        if (m.mapped_texture != texture_number) {
            m.remap_texture_coords(texture_number);
            m.mapped_texture = texture_number;
        }
        // The mesh's coordinates lie in the tile's cell of the page: the page draws it,
        // whatever texture an earlier drawing left current.
        d3d_device.set_texture(0);
    } else {
        d3d_device.set_texture(texture_number);
    }
    m.draw();
}

void d3d_draw_mesh(int mesh_number)
{
    d3d_get_mesh(mesh_number).draw();
}

// ---- 3D objects ------------------------------------------------------------------------------

c_3dobject::c_3dobject() : world(d3d_identity())
{
}

// Builds the world matrix from scale, turns and position, which act on a vertex in that order.
// Vectors are rows: the position sits in the fourth row, and a turn multiplied on the right comes
// after those before it.
void c_3dobject::update_matrix()
{
    D3DMATRIX m = d3d_identity();
    // Fractions of an angle are cut off toward zero: 90.9 turns by 90 units, and -0.5 does not
    // turn at all.
    const int ax = static_cast<int>(angles.x), ay = static_cast<int>(angles.y), az = static_cast<int>(angles.z);
    bool turned = false;
    const auto rotate = [&](char axis) {
        D3DMATRIX r;
        switch (axis) {
        case 'x':
            if (ax == 0)
                return;
            d3d_matrix_rotate_x_units(r, ax);
            break;
        case 'y':
            if (ay == 0)
                return;
            d3d_matrix_rotate_y_units(r, ay);
            break;
        default:
            if (az == 0)
                return;
            d3d_matrix_rotate_z_units(r, az);
            break;
        }
        if (turned) {
            d3d_matrix_multiply(m, r, m); // m = m * r (both affine)
            return;
        }
        // The first turn multiplies the identity: each product sum is the one entry of r
        // added to +0 (a -0 comes out +0), so r is taken so.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col)
                r.m(row, col) = 0.0f + r.m(row, col);
        m = r;
        turned = true;
    };
    const char* order = d3d_object_mode == 0 ? "zxy" : (d3d_object_mode == 1 ? "zyx" : "xyz");
    for (const char* p = order; *p; ++p)
        rotate(*p);
    // Set after the turns, so the object turns about its own origin and its position is not swung
    // round with it.
    m._41 = position.x;
    m._42 = position.y;
    m._43 = position.z;
    const float s[3] = {scale.x, scale.y, scale.z};
    // Scaling the rows stretches the object along its own axes before it turns, and leaving out
    // the fourth row keeps the position unscaled. Without turns, scale.x = 2 and position.x = 5
    // take x = 1 to 7.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.m(row, col) *= s[row];
    world = m;
}

void c_3dobject::update_matrix_if_needed()
{
    // In another mode, world is left as it was set from outside, and position, angles and scale
    // have no effect.
    if (matrix_mode == 1)
        update_matrix();
}

void c_3dobject::draw()
{
    if (matrix_mode == 1)
        update_matrix();
    int t = texture, msh = mesh;
    // A value of -1 means "take it from the animation frame", separately for mesh and texture, so
    // an animated object can keep a fixed texture. If no frame is found, the -1 stays.
    if (t == -1 || msh == -1) {
        const frame3d_t* f = find_anim_frame(animation, frame);
        if (t == -1 && f)
            t = f->texture;
        if (msh == -1 && f)
            msh = f->mesh;
    }
    // The world matrix and blending are set before the test for a mesh, so they change on the
    // device even if nothing is drawn.
    d3d_device.set_world_transform(world);
    d3d_device.set_alpha_blending(alpha != 0 ? 1 : 0);
    if (msh < 0)
        return; // nothing to draw: no mesh and no frame
    d3d_set_mesh_texture(msh, t);
}

void d3d_init_objects(int n)
{
    _d3d_objects.alloc(n);
}

void d3d_exit_objects()
{
    _d3d_objects.destroy();
}

void d3d_object_not_in_use(int n)
{
    fatal_error(" %s(%d) : 3D object %d is not in use\n", __FILE__, __LINE__, n);
}

int d3d_add_object_mesh(int mesh, int texture, d3d_draw_callback callback)
{
    const int n = _d3d_objects.get_new();
    c_3dobject& o = _d3d_objects[n];
    o.kind = 1;
    o.mesh = mesh;
    o.texture = texture;
    o.draw_callback = callback;
    return n;
}

int d3d_add_object_mesh_at(float x, float y, float z, float ax, float ay, float az, int mesh, int texture,
                           d3d_draw_callback callback)
{
    const int n = d3d_add_object_mesh(mesh, texture, callback);
    c_3dobject& o = _d3d_objects[n];
    o.position = {x, y, z};
    o.angles = {ax, ay, az};
    return n;
}

// Sets no mesh or texture, so draw takes them from the frame as long as both are -1 in the slot.
int d3d_add_object_anim(int animation, int frame, d3d_draw_callback callback)
{
    const int n = _d3d_objects.get_new();
    c_3dobject& o = _d3d_objects[n];
    o.kind = 2;
    o.animation = animation;
    o.frame = frame;
    o.draw_callback = callback;
    return n;
}

int d3d_add_object_anim_at(float x, float y, float z, float ax, float ay, float az, int animation, int frame)
{
    const int n = d3d_add_object_anim(animation, frame);
    c_3dobject& o = _d3d_objects[n];
    o.position = {x, y, z};
    o.angles = {ax, ay, az};
    return n;
}

int d3d_add_object_anim_at(float x, float y, float z, float ax, float ay, float az, int animation, int frame, float sx,
                           float sy, float sz)
{
    const int n = d3d_add_object_anim_at(x, y, z, ax, ay, az, animation, frame);
    _d3d_objects[n].scale = {sx, sy, sz};
    return n;
}

void d3d_free_object(int n)
{
    if (n >= 0 && _d3d_objects.status() != 0 && n < _d3d_objects.size()) {
        c_3dobject& o = _d3d_objects[n];
        // Back to -1, so that an animated object reusing this slot does not draw the old mesh or
        // texture.
        o.mesh = -1;
        o.texture = -1;
        o.matrix_mode = 1;
    }
    _d3d_objects.free(n); // an index outside the table asserts and changes nothing
}

void d3d_set_object_mode(int mode)
{
    // Not stored per object: objects with matrix_mode 1 follow the new order from their next
    // matrix build on.
    d3d_object_mode = mode;
}
