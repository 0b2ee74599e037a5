#pragma once
// The emitter and particle classes of the burst kinds and their factories (particles.hpp
// makes them through CreateParticleSystem). Each factory takes the burst's world matrix, the
// moving object's velocity in its own axes, its angles in table units and a direction, and
// returns the new emitter or none.
#include <memory>

#include "game/effects/particles.hpp"

// A particle drawn as a frame of its kind's animation with that frame's texture; the bird,
// spray and piece fields are used by their kinds only.
class CMeshParticle : public CParticle {
public:
    using CParticle::CParticle;
    void DoDraw() override;

    float frame_timer = 0.0f; // birds: seconds since the last wing beat
    int frame_direction = 0;  // birds: 0 frames count up, 1 down
    D3DVECTOR scale{1.0f, 1.0f, 1.0f};
};

// The mesh kinds' emitter: particles of one animation, moved by the kind's rule and drawn
// at the origin's x and z plus their own, at their own height.
class CMeshEmitter : public CEmitter {
public:
    CMeshEmitter(const D3DMATRIX& world, const D3DVECTOR& velocity, const D3DVECTOR& direction, const char* anim_name);
    bool Update(float dt, float floor) override;
    void Draw(const D3DMATRIX& player) override;

    int animation() const { return m_anim; }
    int frames() const { return m_frames; }

protected:
    // A particle of mass 1 on a random frame of the animation, added after the head.
    CMeshParticle& Add(float lifetime, const D3DVECTOR& velocity, const D3DVECTOR& position);
    // The kind's rule for one particle; false once it has died.
    virtual bool Rule(CMeshParticle& p, float dt, float floor) = 0;
    // Whether the origin moves with the velocity, how the velocity slows, whether the
    // particles turn by their spin and stretch by their scale when drawn.
    virtual bool MovesOrigin() const { return true; }
    virtual void Slow(float /*dt*/) {}
    virtual bool Spins() const { return true; }
    virtual bool Scales() const { return false; }
    // V.xz := unit(V) x (|V| - k dt).
    void SlowBy(float k, float dt);

    int m_anim = 0;
    int m_frames = 1;
};

// The rules the debris and piece kinds share. Settling: a particle at or below ground + 0.11
// lies still at ground + 0.1 without x and z spin. Bouncing: one that reaches the ground
// slower than 3 comes to rest, a faster one rebounds with RandomRange(r1, r2) of its speed.
bool particle_settling_rule(CParticle& p, float dt, float ground, float g, float spin_lo, float spin_hi);
bool particle_bouncing_rule(CParticle& p, float dt, float ground, float g, float r1, float r2);
// The player car's forward speed (its velocity's z in its own axes); 0 without a player.
float particle_player_speed();

// A spark: a rear or front point of a streak.
class CSparkParticle : public CParticle {
public:
    using CParticle::CParticle;
    bool Update(float dt) override;
    // The streak from this rear point to its front point; nothing without one.
    void DoDrawStreak(const CParticle* front);
    void DoDraw() override { DoDrawStreak(nullptr); }

    float gravity = -10.0f;
};

class CSparkEmitter : public CEmitter {
public:
    CSparkEmitter(int count, const D3DMATRIX& world, const D3DVECTOR& velocity, const D3DVECTOR& direction);
    bool Update(float dt, float floor) override;
    void Draw(const D3DMATRIX& player) override;
    const char* Name() const override { return "CSparkEmitter"; }

    int texture = -1;
};

std::unique_ptr<CEmitter> CreateSparkSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateLeafSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateBirdSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateMailSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateTrashSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreatePaperSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateCarPartSystem(const D3DMATRIX* m, const D3DVECTOR* v, const D3DVECTOR* angles);
std::unique_ptr<CEmitter> CreateDirtSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateDirtpieceSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateWaterSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);
std::unique_ptr<CEmitter> CreateWaterwaveSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR direction);

// Tests: while set, every factory answers none, as when memory runs out.
void set_particle_factories_failing_for_tests(bool failing);
bool particle_factories_failing();

// Logs an exception caught in `where` (text null: an unknown one), with the source and line.
void log_particle_exception(const char* where, const char* text, const char* file, int line);
