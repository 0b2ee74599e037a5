/*
 * Turns model and texture names into the numbers the 3D layer works with, loading only what is not
 * there yet. A model request first searches g_model_table; on a miss the mesh is found or loaded,
 * the texture is found or added, and both numbers are stored under the model name for the next
 * request.
 */
#include "engine/models.hpp"

#include <cstring>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"

c_model g_model_table[kMaxModels];

void reset_model_table_for_tests()
{
    for (c_model& m : g_model_table)
        m = c_model{};
}

int find_texture_by_name(const char* name)
{
    write_debug_log("Zoeken naar: %s\n", name);
    const std::size_t length = std::strlen(name);
    // The last four characters stay out of the comparison, and case is ignored, so "road.bmp" also
    // finds a stored "ROAD.tga". A name of fewer than four characters is compared whole.
    const std::size_t stem = length >= 4 ? length - 4 : length;
    if (_d3d_texture_ptr.status() != 0)
        for (int i = 0; i < _d3d_texture_ptr.size(); ++i) {
            if (!_d3d_texture_ptr.get_used(i) || _d3d_texture_ptr[i].name.empty())
                continue;
            const char* own = _d3d_texture_ptr[i].name.get();
            write_debug_log("Compare %s with", name);
            write_debug_log(" %s\n", own);
            if (std::strlen(own) >= stem && plat::strnicmp(own, name, stem) == 0) {
                write_debug_log("Found %s\n", own);
                return i;
            }
        }
    write_debug_log("Need to create new texture %s\n", name);
    return -1;
}

int get_texture_by_name(const char* name, int textured, int full, int dimension)
{
    const int found = find_texture_by_name(name);
    if (found != -1)
        return found;
    // A zero textured flag decides first: full and dimension are then not used.
    if (textured == 0)
        return d3d_add_texture_tiled(name);
    return full != 0 ? d3d_add_texture(name, dimension) : d3d_add_texture_mode4(name, dimension);
}

int get_mesh_and_texture(const char* model, const char* texture_name, const char* mesh_name, int* mesh, int* texture,
                         int textured, int full, int dimension)
{
    // The name is kept in 128 characters with its end.
    if (std::strlen(model) >= static_cast<std::size_t>(kModelNameSize))
        fatal_error("(%s):%d Model name longer than %d characters: %.40s...", "obj_mstx", __LINE__, kModelNameSize - 1,
                    model);
    int free_record = -1;
    // A negative m_mesh marks a free record. The whole table is searched before a free record is
    // taken, since a match may stand behind a gap.
    for (int i = 0; i < kMaxModels; ++i) {
        const c_model& m = g_model_table[i];
        // A known model returns its stored pair, and the texture and mesh arguments are not looked
        // at.
        if (m.m_mesh >= 0 && plat::stricmp(m.m_model_name, model) == 0) {
            *mesh = m.m_mesh;
            *texture = m.m_texture;
            return 1;
        }
        if (m.m_mesh < 0 && free_record < 0)
            free_record = i;
    }
    if (free_record < 0)
        fatal_error("Error during object loading. (%s):%d", "obj_mstx", __LINE__);
    int m = d3d_find_mesh(mesh_name);
    if (m < 0)
        m = d3d_load_mesh(MESH_TYPE_LVERTEX, mesh_name);
    const int t = get_texture_by_name(texture_name, textured, full, dimension);
    c_model& record = g_model_table[free_record];
    record.m_mesh = m;
    record.m_texture = t;
    plat::copy_bounded(record.m_model_name, sizeof record.m_model_name, model);
    *mesh = m;
    *texture = t;
    return 1;
}
