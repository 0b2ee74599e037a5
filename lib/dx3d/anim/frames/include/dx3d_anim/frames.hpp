#pragma once
// The frames and animations of the animation system, in the named arrays that a 3D object
// of kind 2 reads when it is drawn: frame k of animation a is
// frame3d_ptr[anims3d_ptr[a].frames[k]]. Kept apart from the animation system itself so the
// 3D objects can read them without depending on the loaders.
#include <cstdint>
#include <vector>

#include "dx3d_core/t_array.hpp"

// A frame: the mesh and texture it draws, and their entries in the animation system's
// mesh and texture lists.
struct frame3d_t {
    std::int32_t mesh = -1;
    std::int32_t texture = -1;
    std::int32_t ld_mesh = -1;
    std::int32_t ld_texture = -1;
};

// An animation: frame_count positions holding frame numbers (-1 for an empty position).
struct anim3d_t {
    std::int32_t frame_count = 0;
    std::vector<std::int32_t> frames;
    std::uint8_t in_use = 0; // 1 once a frame was added
};

extern T_ARRAY<frame3d_t> frame3d_ptr;
extern T_ARRAY<anim3d_t> anims3d_ptr;

// Frame k of animation a, or null when a is not a used animation, k is not one of its
// positions or the position holds no frame yet.
const frame3d_t* find_anim_frame(int anim, int k);
