#pragma once
// The cloud puffs and the spark pool: two fixed tables of small billboards with pictures
// from the effects texture "S_SFX.PCX".
// - 70 cloud puffs: a six-vertex fan (centre alpha 128, corners 16) facing the camera. An
//   active puff grows by 33 / life a frame, its centre alpha drops by 128 / life (at least
//   1, never below 0), and it ends when its age reaches its life; every puff drifts by its
//   velocity (units a tenth of a second), which dies out by 15 x frame time (at most 0.99)
//   a frame. They draw farthest first from the camera (ties by index), adding their light
//   to what lies behind (source alpha, destination one) in the textured modes. In the
//   textured modes a device without those blend factors, or alpha blending switched off,
//   turns the `clouds` option off at set-up.
// - 100 sparks: one two-sided triangle each, set up inactive.
// Nothing in the race activates a puff or a spark yet; a puff needs a life of at least 1.
#include <array>

#include "plat/d3d.hpp"

constexpr int kCloudPuffs = 70;
constexpr int kSparks = 100;

struct CloudPuff {
    D3DMATRIX matrix{};
    std::array<plat::D3DLVERTEX, 6> vertices{};
    D3DVECTOR velocity{};
    int life = 0;
    int age = 0;
    float width = 0, height = 0;
    int active = 0;
};

struct Spark {
    std::array<plat::D3DLVERTEX, 6> vertices{};
    int active = 0;
};

void init_clouds();
// Once a frame inside the scene, while `clouds` is on.
void draw_clouds();
void init_sparks();

// The tables (a puff is activated by filling its record).
std::array<CloudPuff, kCloudPuffs>& cloud_puffs();
const std::array<Spark, kSparks>& spark_pool();
