/*
 * Defines the shared frame and animation arrays and the checked lookup from an animation and a
 * position to its frame.
 */
#include "dx3d_anim/frames.hpp"

#include "dx3d_core/named_arrays.hpp"

T_ARRAY<frame3d_t> frame3d_ptr(named_arrays::frame3d_ptr);
T_ARRAY<anim3d_t> anims3d_ptr(named_arrays::anims3d_ptr);

const frame3d_t* find_anim_frame(int anim, int k)
{
    if (anim < 0 || anim >= anims3d_ptr.size() || anims3d_ptr.status() == 0 || !anims3d_ptr.get_used(anim))
        return nullptr;
    const anim3d_t& a = anims3d_ptr[anim];
    if (k < 0 || k >= static_cast<int>(a.frames.size()))
        return nullptr;
    const int f = a.frames[static_cast<std::size_t>(k)];
    // An unfilled position holds -1, which f < 0 catches before it can index frame3d_ptr.
    if (f < 0 || f >= frame3d_ptr.size() || frame3d_ptr.status() == 0 || !frame3d_ptr.get_used(f))
        return nullptr;
    return &frame3d_ptr[f];
}
