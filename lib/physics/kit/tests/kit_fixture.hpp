#pragma once
// A small world for the kit's tests: the bit-sharing collision filter, gravity 9.81 down,
// 0.01 s steps; poses, templates and a floor of two triangles.
#include <memory>

#include "physics_kit/kit.hpp"

namespace kit_fixture {

// Two objects collide when their group words share no bit.
class BitFilter : public kit::CollisionFilter {
public:
    bool MayCollide(std::uint32_t a, std::uint32_t b) const override { return (a & b) == 0; }
};

inline std::unique_ptr<kit::Environment> MakeWorld()
{
    auto env = std::make_unique<kit::Environment>(std::make_unique<BitFilter>());
    env->SetGravity({0, 9.81, 0});
    env->SetStep(0.01);
    return env;
}

inline kit::Pose At(double x, double y, double z)
{
    kit::Pose p;
    p.position = {x, y, z};
    return p;
}

inline kit::ObjectTemplate Tmpl(const char* group, double mass = 1.0)
{
    kit::ObjectTemplate t;
    t.nocollGroup = group;
    t.mass = mass;
    return t;
}

// A floor: two triangles covering x, z in -20..20 at height y (y down).
inline std::unique_ptr<kit::Surface> Floor(double y)
{
    kit::TriangleBuilder b;
    b.AddTriangle({-20, y, -20}, {20, y, -20}, {20, y, 20});
    b.AddTriangle({-20, y, -20}, {20, y, 20}, {-20, y, 20});
    return b.Compile();
}

} // namespace kit_fixture
