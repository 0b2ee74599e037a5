#pragma once
// Skid marks: while the player's car skids, each wheel whose skid flag is set lays a dark
// band on the road, a triangle strip that grows by one pair of vertices a frame, lives
// twenty seconds and (with GAME.INI [GFX OPTIONS] fade_skmarks) fades out. The strips
// come from a fixed pool of 50; a strip takes at most 49 pairs.
#include <plat/d3d.hpp>

#include <array>

inline constexpr int kSkidStrips = 50;
inline constexpr int kSkidStripVertices = 100;
// The level from which the car leaves marks.
inline constexpr int kSkidMarkLevel = 5;

struct SkidStrip {
    int count = 0; // vertices in use, even
    std::array<plat::D3DLVERTEX, kSkidStripVertices> vertices{};
    int active = 0;
    int life = 0; // frames the strip lives
    int age = 0;  // frames lived
};

void init_skidmarks();
// One frame of the player's car (its main object) at a skid level.
void handle_skidmarks(int object, int level);
void draw_skidmarks();

// The pool and the strip each wheel extends (-1 none), for tests.
const std::array<SkidStrip, kSkidStrips>& skid_strips();
const std::array<int, 4>& skid_wheel_slots();
// The alpha of a mark laid at a level: 200 at level 5, 20 less a level above, 0 from 15.
std::uint32_t skid_alpha(int level);
