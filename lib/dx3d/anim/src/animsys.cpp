/*
 * Builds animations out of frames, loading a mesh or texture only when its name is not yet listed.
 * init sizes the arrays, add_anim reserves a named animation with empty positions, and add_frame
 * finds or loads the mesh and texture, makes a frame of them and puts its number in the first
 * empty position. Loading goes through a replaceable table of functions. init has to come first:
 * add_anim and add_frame call fatal_error without it.
 */
#include "dx3d_anim/animsys.hpp"

#include <algorithm>
#include <new>
#include <string_view>

#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_core/named_arrays.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

AnimsysLoaders default_loaders()
{
    return {&d3d_load_mesh, &d3d_add_texture, &d3d_add_texture_tiled};
}

// One table for all c_animsys objects; a replacement stays in force until it is set again or
// reset.
AnimsysLoaders g_loaders = default_loaders();

// Turns null into an empty string, since neither a %s argument nor a string_view may be built from
// null.
const char* text(const char* s)
{
    return s ? s : "";
}

} // namespace

void set_animsys_loaders(const AnimsysLoaders& loaders)
{
    g_loaders = loaders;
}

void reset_animsys_loaders()
{
    g_loaders = default_loaders();
}

c_animsys::c_animsys()
    : m_meshes(named_arrays::meshlist), m_textures(named_arrays::texturelist), m_anim_names(named_arrays::animnamelist)
{
}

// exit logs a line before it makes its own check, so testing here keeps an unused or already
// closed system quiet.
c_animsys::~c_animsys()
{
    if (m_initialised)
        exit();
}

void c_animsys::init(int meshes, int textures, int frames, int anims)
{
    write_debug_log("init animsys: meshes %d, textures %d, frames %d, anims %d\n", meshes, textures, frames, anims);
    m_meshes.alloc(meshes);
    m_textures.alloc(textures);
    frame3d_ptr.alloc(frames);
    anims3d_ptr.alloc(anims);
    m_anim_names.alloc(anims);
    // These are capacities, not numbers of entries in use: after init with 20 animations,
    // animation_count() is 20 before the first add_anim. The loops that run up to them therefore
    // test get_used on each slot.
    m_mesh_count = meshes;
    m_texture_count = textures;
    m_frame_count = frames;
    m_anim_count = anims;
    m_initialised = 1;
}

void c_animsys::exit()
{
    write_debug_log("Exit animsys\n");
    if (!m_initialised)
        return;
    write_debug_log("%s[%d] : \n", __FILE__, __LINE__);
    for (int i = 0; i < m_anim_count; ++i) {
        write_debug_log("%s[%d] : \n", __FILE__, __LINE__);
        if (anims3d_ptr.get_used(i)) {
            write_debug_log("%s[%d] : \n", __FILE__, __LINE__);
            // Swapping with an empty temporary gives the memory back; clear() would be free to
            // keep it.
            std::vector<std::int32_t>().swap(anims3d_ptr[i].frames);
        }
    }
    write_debug_log("%s[%d] : \n", __FILE__, __LINE__);
    m_meshes.destroy();
    m_textures.destroy();
    m_anim_names.destroy();
    m_initialised = 0;
}

int c_animsys::add_anim(const char* name, int n)
{
    write_debug_log("adding anim: %s, frames %d\n", text(name), n);
    if (!m_initialised)
        fatal_error("Animsystem not initialised (%s[%d])\n", __FILE__, __LINE__);
    const int a = anims3d_ptr.get_new();
    write_debug_log("  - anim index %d\n", a);

    anim3d_t& anim = anims3d_ptr[a];
    anim.frame_count = n;
    write_debug_log("  - allocate memory for frame indices\n");
    try {
        // Converted to size_t, a negative n would become huge and make assign throw length_error,
        // which the handler below does not catch. Throwing bad_alloc leads it to the same fatal
        // message.
        if (n < 0)
            throw std::bad_alloc();
        anim.frames.assign(static_cast<std::size_t>(n), -1);
    } catch (const std::bad_alloc&) {
        fatal_error("%s[%d] not enough memory to allocated frame index table (anim %d)\n", __FILE__, __LINE__, a);
    }
    // Separate from the array's own used mark: the slot is taken already, but in_use turns 1 only
    // when add_frame stores a frame.
    anim.in_use = 0;

    write_debug_log("  - add name to list\n");
    // find_anim_name_index returns a position in this list as the animation number, so this array
    // and anims3d_ptr must hand out their slots in step.
    const int slot = m_anim_names.get_new();
    const std::string_view given = text(name);
    if (given.size() > static_cast<std::size_t>(kMaxAnimName))
        fatal_error("%s[%d] anim name is to long max [%d]\n", __FILE__, __LINE__, kMaxAnimName + 1);
    m_anim_names[slot].name = std::string(given);
    return a;
}

// A linear search in which the lowest matching slot wins, so of two animations with the same name
// the first is found. Taking the smaller of count and the list size keeps the index inside the
// list.
template <class T>
int c_animsys::find_name(const T_ARRAY<T>& list, int count, const char* name)
{
    const std::string_view wanted = text(name);
    const int n = std::min(count, list.size());
    for (int i = 0; i < n; ++i)
        if (list.get_used(i) && plat::iequals(list[i].name, wanted))
            return i;
    return -1;
}

int c_animsys::add_frame(int a, const char* mesh_name, const char* texture_name, int d)
{
    write_debug_log("adding frame: anim %d, mesh %s, texture %s\n", a, text(mesh_name), text(texture_name));
    if (!m_initialised)
        fatal_error("Animsystem not initialised (%s[%d])\n", __FILE__, __LINE__);
    if (!anims3d_ptr.get_used(a))
        fatal_error(" %s(%d) : add_frame : anim %d was not added\n", __FILE__, __LINE__, a);

    write_debug_log(" get mesh index: %s\n", text(mesh_name));
    int ld_mesh = find_name(m_meshes, m_mesh_count, mesh_name);
    if (ld_mesh >= 0) {
        write_debug_log("  - already used: index %d\n", ld_mesh);
        ++m_meshes[ld_mesh].use_count;
    } else {
        ld_mesh = m_meshes.get_new();
        write_debug_log("  - not yet used: adding to list %d\n", ld_mesh);
        meshes_t& e = m_meshes[ld_mesh];
        e.name = plat::to_upper(text(mesh_name)); // a copy: the caller's text stays as it is
        e.mesh = g_loaders.load_mesh(2, e.name.c_str());
        e.use_count = 1;
    }

    write_debug_log(" get texture index: %s\n", text(texture_name));
    int ld_texture = find_name(m_textures, m_texture_count, texture_name);
    if (ld_texture >= 0) {
        write_debug_log("  - already used: index %d\n", ld_texture);
        ++m_textures[ld_texture].use_count;
    } else {
        ld_texture = m_textures.get_new();
        write_debug_log("  - not yet used: adding to list %d\n", ld_texture);
        textures_t& e = m_textures[ld_texture];
        e.name = plat::to_upper(text(texture_name));
        const bool whole =
            std::any_of(m_whole.begin(), m_whole.end(), [&](const std::string& n) { return plat::iequals(n, e.name); });
        // Only a flag of exactly 1 selects tiles, and a name given to keep_whole overrides it.
        // This is decided at the first load: later frames with the same name share that texture,
        // whatever their d or the current flag, so set_flag and keep_whole must come before it.
        e.texture = m_use_tiles == 1 && !whole ? g_loaders.add_texture_tiled(e.name.c_str())
                                               : g_loaders.add_texture(e.name.c_str(), d);
        e.use_count = 1;
    }

    const int f = frame3d_ptr.get_new();
    write_debug_log("  - framelist: frame %d\n", f);
    frame3d_t& frame = frame3d_ptr[f];
    // Copies the loader's numbers next to the list positions: if list entry 3 holds mesh number
    // 17, mesh is 17 and ld_mesh is 3.
    frame.mesh = m_meshes[ld_mesh].mesh;
    frame.texture = m_textures[ld_texture].texture;
    frame.ld_mesh = ld_mesh;
    frame.ld_texture = ld_texture;
    write_debug_log("  - framelist: mesh       %d\n", frame.mesh);
    write_debug_log("  - framelist: texture    %d\n", frame.texture);
    write_debug_log("  - framelist: ld_mesh    %d\n", frame.ld_mesh);
    write_debug_log("  - framelist: ld_texture %d\n", frame.ld_texture);

    anim3d_t& anim = anims3d_ptr[a];
    // Frames play positions in the order of the calls: with {5, -1, -1}, new frame 6 gives {5, 6,
    // -1}. An animation takes at most the n frames given to add_anim, and one added with n = 0
    // fails on its first frame.
    const auto free_pos = std::find(anim.frames.begin(), anim.frames.end(), -1);
    if (free_pos == anim.frames.end())
        fatal_error("(%s[%d]) no free index in index frame list for anim [%d] max frames (%d)\n", __FILE__, __LINE__, a,
                    anim.frame_count - 1);
    write_debug_log("  - indexlist: index %d\n", static_cast<int>(free_pos - anim.frames.begin()));
    *free_pos = f;
    anim.in_use = 1;
    return f;
}

// Returns the number the loader gave the texture, not the list position i, unlike
// find_anim_name_index.
int c_animsys::find_texture_index(const char* name)
{
    const int i = find_name(m_textures, m_texture_count, name);
    if (i < 0)
        fatal_error("find_texture_index : texture <%s> not found.\n", text(name));
    return m_textures[i].texture;
}

int c_animsys::find_anim_name_index(const char* name)
{
    const int i = find_name(m_anim_names, m_anim_count, name);
    if (i < 0)
        fatal_error("find_anim_name_index : anim <%s> not found.\n", text(name));
    return i;
}

// Asks the same question as find_anim_name_index but answers a miss with false instead of a fatal
// error. Before init the count is 0, so the answer is false.
bool c_animsys::has_anim(const char* name)
{
    return find_name(m_anim_names, m_anim_count, name) >= 0;
}
