// The spark streaks: pairs of points drawn as red and yellow strips fading at the tail; see
// particle_kinds.hpp.
#include <cstdint>
#include <exception>
#include <iterator>

#include "dx3d/device.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/rceng.hpp"
#include "game/effects/particle_kinds.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"

// The texel of the effects texture's bright block that every streak vertex uses.
constexpr float kSparkTexel = 0.98828125f;

CSparkEmitter::CSparkEmitter(int count, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d) : CEmitter(m, v, d)
{
    spread = 1.0f;
    texture = particle_animations().find_texture_index("S_SFX.PCX");
    // Each round makes two particles, so a count of 10 gives five streaks and an odd count loses
    // its last one.
    for (int i = 0; i < count / 2; ++i) {
        const float x = RandomRange(-1.0f, 1.0f), z = RandomRange(-1.0f, 1.0f);
        // The sideways speed is bounded by the distance from the middle: x = 0.5 allows 7.5 either
        // way, while x = 0 allows none. The components of d scale each axis.
        const D3DVECTOR vel{RandomRange(15.0f * x, -15.0f * x) * d.x, RandomRange(2.0f, 5.0f) * d.y,
                            RandomRange(15.0f * z, -15.0f * z) * d.z};
        // Both points share one lifetime, so they end in the same update. Draw relies on this, as
        // it pairs neighbours by their order in the list.
        const float life = RandomRange(0.0f, 1.0f);
        auto rear = std::make_unique<CSparkParticle>(life, RandomRange(0.5f, 2.0f), vel, D3DVECTOR{x, 0.0f, z});
        // The front point starts where the rear one would be after a quarter of a second: a
        // velocity of 4 puts it 1 unit ahead. Its lower upward speed then tilts the streak as it
        // flies.
        const D3DVECTOR front_pos{x + 0.25f * vel.x, 0.25f * vel.y, z + 0.25f * vel.z};
        auto front = std::make_unique<CSparkParticle>(life, RandomRange(0.5f, 2.0f),
                                                      D3DVECTOR{vel.x, vel.y - 2.5f, vel.z}, front_pos);
        // Each rear point follows the previous front point; its front point follows it.
        particles.push_back(std::move(rear));
        particles.push_back(std::move(front));
    }
}

bool CSparkEmitter::Update(float dt, float)
{
    age += dt;
    // Emptiness is tested before the particles are updated, so the emitter reports its end one
    // update after its last particle is gone.
    if (particles.empty())
        return false;
    world._41 += dt * velocity.x;
    world._42 += dt * velocity.y;
    world._43 += dt * velocity.z;
    for (auto it = particles.begin(); it != particles.end();) {
        if ((*it)->Update(dt))
            ++it;
        else
            it = particles.erase(it);
    }
    return true;
}

void CSparkEmitter::Draw(const D3DMATRIX&)
{
    try {
        if (g_textured_objects != 0)
            d3d_device.set_texture(texture);
        for (auto it = particles.begin(); it != particles.end(); ++it) {
            // Particle positions are relative to the emitter, so its world matrix must be set
            // before the streak is drawn.
            d3d_device.set_world_transform(world);
            const auto next = std::next(it);
            static_cast<CSparkParticle&>(**it).DoDrawStreak(next != particles.end() ? next->get() : nullptr);
            // A rear point without a partner is the last entry; leaving here keeps the loop from
            // stepping past the end.
            if (next == particles.end())
                break;
            // Together with the loop's own step this advances by two, to the next rear point.
            it = next;
        }
    } catch (const std::exception& e) {
        log_particle_exception("CSparkEmitter::Draw", e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception("CSparkEmitter::Draw", nullptr, __FILE__, __LINE__);
    }
}

bool CSparkParticle::Update(float dt)
{
    age += dt;
    if (age > lifetime)
        return false;
    // Velocity is changed before position, so the new speed already counts in this step. Gravity
    // is multiplied by the mass and divided again, so only the force depends on the mass.
    velocity.x += dt * force.x / mass;
    velocity.y += dt * (gravity * mass + force.y) / mass;
    velocity.z += dt * force.z / mass;
    position.x += dt * velocity.x;
    position.y += dt * velocity.y;
    position.z += dt * velocity.z;
    const float half = lifetime / 2.0f;
    // The alpha is left alone for the first half of the life, then falls evenly to 0. With a
    // lifetime of 1, an age of 0.75 gives 1 - 0.25 / 0.5 = 0.5.
    if (age > half)
        colour[3] = 1.0f - (age - half) / half;
    return true;
}

void CSparkParticle::DoDrawStreak(const CParticle* front)
{
    if (front == nullptr)
        return;
    try {
        const D3DVECTOR& f = front->position;
        // Only the alpha byte is filled, the colour stays black: 0.5 becomes 127, giving
        // 0x7F000000.
        const auto tail = static_cast<std::uint32_t>(static_cast<int>(colour[3] * 255.0f) & 0xFF) << 24;
        // The strip's two triangles have the same three corners in opposite winding, so the streak
        // is visible from both sides even with back faces culled. The front edge is 0.5 wide and
        // narrows to the rear point.
        const plat::D3DLVERTEX v[4] = {
            {f.x, f.y, f.z, 0, 0xFFFF0000u, 0, kSparkTexel, kSparkTexel},
            {f.x + 0.5f, f.y, f.z, 0, 0xFFFFFF00u, 0, kSparkTexel, kSparkTexel},
            {position.x, position.y, position.z, 0, tail, 0, kSparkTexel, kSparkTexel},
            {f.x, f.y, f.z, 0, 0xFFFF0000u, 0, kSparkTexel, kSparkTexel},
        };
        if (d3d_device.draw_primitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DVT_LVERTEX, v, 4, 0) != plat::D3D_OK)
            fatal_error("%s (%d) DramPrimitive error\n", __FILE__, __LINE__);
    } catch (const std::exception& e) {
        log_particle_exception("CSparkParticle::DoDraw", e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception("CSparkParticle::DoDraw", nullptr, __FILE__, __LINE__);
    }
}

std::unique_ptr<CEmitter> CreateSparkSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR, D3DVECTOR)
{
    if (particle_factories_failing())
        return nullptr;
    D3DVECTOR V;
    // The velocity is reversed before it is turned by the matrix, so the emitter drifts against
    // the given motion: (0, 0, 30) enters the rotation as (0, 0, -30).
    d3d_rotate_vector(V, D3DVECTOR{-v.x, -v.y, -v.z}, m);
    return std::make_unique<CSparkEmitter>(10, m, V, D3DVECTOR{1.0f, 1.0f, 1.0f});
}
