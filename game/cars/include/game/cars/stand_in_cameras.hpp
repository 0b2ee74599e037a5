#pragma once
// Stand-in for the game camera as the car objects will see it: what the cars calls of it
// until it is built. Each function does nothing yet or gives a neutral answer; a few keep
// what tests script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_cameras.cpp.
#include "plat/d3dtypes.hpp"

// The active game camera's matrix and position.
D3DMATRIX seam_camera_matrix();
D3DVECTOR seam_camera_position();
