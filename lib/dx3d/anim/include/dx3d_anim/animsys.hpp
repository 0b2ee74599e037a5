#pragma once
// The animation system: named animations, each a sequence of frames, each frame a mesh
// with its texture. Every mesh file and texture picture is loaded once, however many
// frames use it (names compared without regard to case); frames and animations live in
// frame3d_ptr and anims3d_ptr (dx3d_anim/frames.hpp), where 3D objects of kind 2 find them.
// Every failure is fatal.
#include <cstdint>
#include <string>
#include <vector>

#include "dx3d_anim/frames.hpp"
#include "dx3d_core/t_array.hpp"

// A mesh file or texture picture the system has loaded: its name in upper case, its mesh
// or texture number, and how many frames use it.
struct meshes_t {
    std::string name;
    std::int32_t mesh = -1;
    std::int32_t use_count = 0;
};
struct textures_t {
    std::string name;
    std::int32_t texture = -1;
    std::int32_t use_count = 0;
};
struct anim_name_t {
    std::string name;
};

// What the system calls to load meshes and textures: by default the 3D layer's
// d3d_load_mesh, d3d_add_texture and d3d_add_texture_tiled. Tests put their own in.
struct AnimsysLoaders {
    int (*load_mesh)(int type, const char* name) = nullptr;
    int (*add_texture)(const char* name, int dimension) = nullptr;
    int (*add_texture_tiled)(const char* name) = nullptr;
};
void set_animsys_loaders(const AnimsysLoaders& loaders);
// Back to the 3D layer's functions.
void reset_animsys_loaders();

class c_animsys {
public:
    // Longest animation name (the name field holds one character more).
    static constexpr int kMaxAnimName = 24;

    c_animsys();
    ~c_animsys();
    c_animsys(const c_animsys&) = delete;
    c_animsys& operator=(const c_animsys&) = delete;

    void init(int meshes, int textures, int frames, int anims);
    void exit();
    // A new animation of n frame positions; its number.
    int add_anim(const char* name, int n);
    // A frame of animation a: the mesh and the texture (of dimension d) loaded or shared;
    // the frame number.
    int add_frame(int a, const char* mesh_name, const char* texture_name, int d);
    int find_texture_index(const char* name);
    int find_anim_name_index(const char* name);
    bool has_anim(const char* name);
    void set_flag(int value) { m_use_tiles = value; }
    // Textures (names without regard to case) loaded whole, each on its own, while the
    // others are tiles of the page: pictures whose every texel counts where they are drawn.
    void keep_whole(std::vector<std::string> names) { m_whole = std::move(names); }

    int initialised() const { return m_initialised; }
    int use_tiles() const { return m_use_tiles; }
    int animation_count() const { return m_anim_count; }
    int frame_count() const { return m_frame_count; }
    int texture_count() const { return m_texture_count; }
    int mesh_count() const { return m_mesh_count; }
    const T_ARRAY<meshes_t>& mesh_list() const { return m_meshes; }
    const T_ARRAY<textures_t>& texture_list() const { return m_textures; }
    const T_ARRAY<anim_name_t>& anim_names() const { return m_anim_names; }

private:
    // The entry of a used list slot whose name equals name without regard to case; -1.
    template <class T>
    static int find_name(const T_ARRAY<T>& list, int count, const char* name);

    std::int32_t m_initialised = 0;
    std::int32_t m_anim_count = 0;
    std::int32_t m_frame_count = 0;
    std::int32_t m_texture_count = 0;
    std::int32_t m_mesh_count = 0;
    std::int32_t m_use_tiles = 0;
    std::vector<std::string> m_whole;
    T_ARRAY<meshes_t> m_meshes;
    T_ARRAY<textures_t> m_textures;
    T_ARRAY<anim_name_t> m_anim_names;
};
