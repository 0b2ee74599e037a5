// The wheel spray: mud spray, dirt pieces, water spray and water drops; see
// particle_kinds.hpp.
#include <algorithm>
#include <cmath>

#include "game/effects/particle_kinds.hpp"
#include "shared/utils.hpp"

namespace {

// The constants that tell one spray kind from another; each subclass passes its own set to the
// shared constructor.
struct SprayStart {
    float spread;
    const char* anim;
    float slow; // k of the velocity's slowing
    bool moves; // the origin moves with the velocity
};

// The start of a spray or piece burst: n particles in the square of the spread at the
// origin's height, their velocity and lifetime from the kind.
class CSprayEmitter : public CMeshEmitter {
public:
    CSprayEmitter(const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d, const SprayStart& s)
        : CMeshEmitter(m, v, d, s.anim), m_slow(s.slow), m_moves(s.moves)
    {
        spread = s.spread;
    }

protected:
    // Derived constructors must call this, not the base constructor: StartOne is virtual and
    // reaches the subclass only once the base part is built. At least one particle is made, even
    // for n of 0 or less.
    void Start(int n)
    {
        for (int i = 0; i < std::max(1, n); ++i) {
            const float x = RandomRange(-spread, spread), z = RandomRange(-spread, spread);
            StartOne(x, z);
        }
    }
    // Receives a point within the spread and adds one particle there.
    virtual void StartOne(float x, float z) = 0;
    bool MovesOrigin() const override { return m_moves; }
    void Slow(float dt) override { SlowBy(m_slow, dt); }
    bool Scales() const override { return true; }

    float m_slow;
    bool m_moves;
};

// Mud and water spray: standing where it was made, stretched with the player's speed.
class CFlatSprayEmitter : public CSprayEmitter {
public:
    CFlatSprayEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d, bool water)
        : CSprayEmitter(m, v, d, {0.7f, water ? "par_water" : "par_dirt", 50.0f, false}), m_water(water)
    {
        Start(n);
    }
    const char* Name() const override { return m_water ? "CWaterEmitter" : "CDirtEmitter"; }

protected:
    void StartOne(float x, float z) override
    {
        // The sideways velocity is twice the offset from the middle, so the spray opens outwards:
        // a particle at x = 0.7 leaves at 1.4, one in the middle goes straight up.
        const D3DVECTOR vel{2.0f * x, RandomRange(1.0f, 2.0f), 2.0f * z};
        const float life = m_water ? RandomRange(1.0f, 2.0f) : RandomRange(3.0f, 4.0f);
        CMeshParticle& p = Add(life, vel, {x, world._42, z});
        // This size holds only until the first update, where Rule replaces it.
        p.scale = {1.0f, 1.0f, RandomRange(3.0f, 4.0f)};
    }
    bool Rule(CMeshParticle& p, float dt, float) override
    {
        p.age += dt;
        if (p.age > p.lifetime)
            return false;
        // The speed is read anew in each update and without its sign, so the spray stretches alike
        // in both directions of travel and shrinks as the player slows.
        const float q = std::fabs(particle_player_speed());
        // Width and length are drawn again each time, which makes the spray flicker. At a speed of
        // 10, water is 0.3 to 0.5 wide and 1.4 to 1.8 long, dirt 0.2 to 0.4 and 2.5 to 2.9. The
        // lower bound of 0.1 keeps it from vanishing at a standstill.
        if (m_water)
            p.scale = {std::max(0.1f, RandomRange(0.03f * q, 0.05f * q)), 1.0f,
                       std::max(0.1f, RandomRange(0.14f * q, 0.18f * q))};
        else
            p.scale = {std::max(0.1f, RandomRange(0.02f * q, 0.04f * q)), 1.0f,
                       std::max(0.1f, RandomRange(0.25f * q, 0.29f * q))};
        return true;
    }

private:
    bool m_water;
};

class CDirtpieceEmitter : public CSprayEmitter {
public:
    CDirtpieceEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d)
        : CSprayEmitter(m, v, d, {2.7f, "par_dirtpieces", 150.0f, true}), m_speed(particle_player_speed())
    {
        Start(n);
    }
    const char* Name() const override { return "CDirtpieceEmitter"; }

protected:
    void StartOne(float x, float z) override
    {
        // The absolute values keep the throw upwards when reversing: a speed of 20 or -20 gives 8
        // to 20.
        const D3DVECTOR vel{4.0f * x, RandomRange(std::fabs(0.4f * m_speed), std::fabs(m_speed)), 4.0f * z};
        Add(RandomRange(2.0f, 8.0f), vel, {x, world._42, z});
    }
    bool Rule(CMeshParticle& p, float dt, float) override
    {
        // The pieces bounce at the height of the emitter's own origin; the floor handed in is not
        // used, unlike for the water drops.
        return particle_bouncing_rule(p, dt, world._42, 150.0f, 0.5f, 0.9f);
    }

private:
    float m_speed;
};

class CWaterdropEmitter : public CSprayEmitter {
public:
    CWaterdropEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d)
        : CSprayEmitter(m, v, d, {3.7f, "par_waterdrops", 50.0f, true}), m_speed(particle_player_speed())
    {
        Start(n);
    }
    const char* Name() const override { return "CWaterdropEmitter"; }

protected:
    void StartOne(float x, float z) override
    {
        // A speed of 20 throws the drops up at 36 to 50, with a lifetime of 1.0 to 1.2, so faster
        // driving gives higher and longer-lived drops.
        const D3DVECTOR vel{2.0f * x, RandomRange(std::fabs(1.8f * m_speed), std::fabs(2.5f * m_speed)), 2.0f * z};
        // Driving backwards gives a negative lifetime: the drop ends in its first update.
        Add(RandomRange(0.05f * m_speed, 0.06f * m_speed), vel, {x, world._42, z});
    }
    bool Rule(CMeshParticle& p, float dt, float floor) override
    {
        // Here the floor passed by the caller is the bouncing height, not the emitter's origin.
        return particle_bouncing_rule(p, dt, floor, 160.0f, 1.5f, 2.9f);
    }

private:
    float m_speed;
};

// The heading is scaled by k to become the emitter's velocity; the factories pass 6 or 11.
D3DVECTOR six_h(const D3DVECTOR& v, const D3DVECTOR& angles, float k)
{
    const D3DVECTOR h = particle_heading(v, angles);
    return {k * h.x, k * h.y, k * h.z};
}

int spray_count(int n)
{
    // The scaled count may fall below one, and a burst must still have a particle.
    return std::max(1, particle_frame_count(n));
}

} // namespace

std::unique_ptr<CEmitter> CreateDirtSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR d)
{
    // Callers must be ready for a null emitter; the other factories here return it under the same
    // condition.
    if (particle_factories_failing())
        return nullptr;
    return std::make_unique<CFlatSprayEmitter>(spray_count(15), m, six_h(v, angles, 6.0f), d, false);
}

std::unique_ptr<CEmitter> CreateDirtpieceSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR d)
{
    if (particle_factories_failing())
        return nullptr;
    return std::make_unique<CDirtpieceEmitter>(spray_count(15), m, six_h(v, angles, 11.0f), d);
}

std::unique_ptr<CEmitter> CreateWaterSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR d)
{
    // The same class as the dirt spray, with the water flag set and a base count of 20 instead of
    // 15.
    if (particle_factories_failing())
        return nullptr;
    return std::make_unique<CFlatSprayEmitter>(spray_count(20), m, six_h(v, angles, 6.0f), d, true);
}

std::unique_ptr<CEmitter> CreateWaterwaveSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR d)
{
    if (particle_factories_failing())
        return nullptr;
    // The wave is made of bouncing drops, with the largest base count of these factories.
    return std::make_unique<CWaterdropEmitter>(spray_count(25), m, six_h(v, angles, 6.0f), d);
}
