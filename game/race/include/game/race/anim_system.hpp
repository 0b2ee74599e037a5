#pragma once
// The race's animation system: the race load puts it into palette mode, the animation
// configuration (game/cars/anim_main.hpp) sets its capacities and fills it.
#include "dx3d_anim/animsys.hpp"

extern c_animsys g_AnimSys;
