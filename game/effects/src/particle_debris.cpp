// The mesh kinds' shared emitter and rules, and the flying debris: birds, leaves, letters,
// trash, paper and car parts; see particle_kinds.hpp.
#include <cmath>
#include <exception>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/effects/particle_kinds.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"

namespace {

// The car-part module's record: a vector and a strength that nothing writes, so every
// car-part burst holds one particle.
struct CarPartRecord {
    D3DVECTOR g{0.0f, 0.0f, 0.0f};
    float strength = 0.0f;
};
const CarPartRecord kCarPartRecord;

// A literal angle counted in 1024 units a turn, as an index of the layer's tables.
int table_index_1024(int units)
{
    // The mask wraps negative angles as well. If the table had 4096 entries, 256 units would give
    // index 1024, and -256 units would give -1024, which masks to 3072.
    return static_cast<int>(static_cast<float>(units) * static_cast<float>(d3d_table_size) / 1024.0f) & d3d_angle_mask;
}

// Yields whole numbers from 0 to modulo - 1; modulo must be above zero.
float crt_rand_f(int modulo)
{
    return static_cast<float>(plat::crt_rand() % modulo);
}

// Birds fly at a constant velocity with no gravity and no floor, and flap by running through the
// animation's frames back and forth until their lifetime ends.
class CBirdEmitter : public CMeshEmitter {
public:
    CBirdEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d) : CMeshEmitter(m, v, d, "par_Bird")
    {
        // Replaces the inherited spread, and must come before the loop that draws the start
        // positions from it.
        spread = 20.0f;
        for (int i = 0; i < std::max(1, n); ++i) {
            const float x = RandomRange(-spread, spread), z = RandomRange(-spread, spread);
            // The sideways speed grows with the distance from the centre, so the flock fans out: a
            // bird starting at x = 10 moves at 40 along x.
            const D3DVECTOR vel{4.0f * x, RandomRange(20.0f, 30.0f), 4.0f * z};
            // x and z are offsets from the emitter's origin, but y is an absolute height.
            // CMeshEmitter::Draw relies on that mix.
            CMeshParticle& p = Add(RandomRange(4.0f, 8.0f), vel, {x, world._42 + 0.12f, z});
            p.frame_timer = RandomRange(0.0f, 0.1f);
            p.frame_direction = static_cast<int>(RandomRange(0.0f, 1.0f));
        }
    }
    const char* Name() const override { return "CBirdEmitter"; }

protected:
    bool Spins() const override { return false; }
    bool Rule(CMeshParticle& p, float dt, float) override
    {
        // At most one frame step happens per update, however long dt is. Three frames play as 0,
        // 1, 2, 1, 0; with a single frame the max and min keep the index at 0.
        if (p.frame_timer > 0.025f) {
            const int last = m_frames - 1;
            if (p.frame_direction == 0) {
                if (p.frame >= last) {
                    p.frame = std::max(0, last - 1);
                    p.frame_direction = 1;
                } else {
                    ++p.frame;
                }
            } else if (p.frame <= 0) {
                p.frame = std::min(1, last);
                p.frame_direction = 0;
            } else {
                --p.frame;
            }
            p.frame_timer = 0.0f;
        }
        p.frame_timer += dt;
        p.age += dt;
        // Returning false makes CMeshEmitter::Update erase the particle.
        if (p.age > p.lifetime)
            return false;
        p.position.x += dt * p.velocity.x;
        p.position.y += dt * p.velocity.y;
        p.position.z += dt * p.velocity.z;
        return true;
    }
};

// Leaves are flung to both sides of the heading and then fall until they settle at the height of
// the emitter's origin.
class CLeafEmitter : public CMeshEmitter {
public:
    CLeafEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d) : CMeshEmitter(m, v, d, "par_Leaf")
    {
        for (int i = 0; i < std::max(1, n); ++i) {
            const float x = RandomRange(-spread, spread), z = RandomRange(-spread, spread);
            D3DVECTOR vel;
            // The first leaf only drifts outward from its starting point. The rest alternate in
            // sign, with odd ones at -1 and even ones at 1, and are weighted by the heading, so an
            // axis the heading lacks gets no speed.
            if (i == 0) {
                vel = {2.0f * x, RandomRange(5.0f, 10.0f), 2.0f * z};
            } else {
                const float sign = i % 2 == 0 ? 1.0f : -1.0f;
                vel.y = RandomRange(7.5f, 10.0f);
                vel.x = sign * RandomRange(20.0f * x, 40.0f * x) * direction.x;
                vel.z = sign * RandomRange(20.0f * z, 40.0f * z) * direction.z;
            }
            // The 0.12 puts the leaf just above the 0.11 band in which particle_settling_rule
            // takes a particle as landed. Started lower, it would never take off.
            Add(RandomRange(4.0f, 8.0f), vel, {x, world._42 + 0.12f, z});
        }
    }
    const char* Name() const override { return "CLeafEmitter"; }

protected:
    void Slow(float dt) override { SlowBy(100.0f, dt); }
    bool Rule(CMeshParticle& p, float dt, float) override
    {
        // The ground is the origin's current height, not the floor that Update passes in.
        return particle_settling_rule(p, dt, world._42, 9.81f, -0.1f, 0.5f);
    }
};

// Letters, trash and paper start alike: from the square at the origin's height, upward.
class CThrownEmitter : public CMeshEmitter {
public:
    CThrownEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d, const char* anim, float spread_v,
                   float up_lo, float up_hi)
        : CMeshEmitter(m, v, d, anim)
    {
        for (int i = 0; i < std::max(1, n); ++i) {
            const float x = RandomRange(-spread, spread), z = RandomRange(-spread, spread);
            // spread_v turns the starting offset into outward speed: an offset of 3 with a factor
            // of 4 gives 12.
            const D3DVECTOR vel{spread_v * x, RandomRange(up_lo, up_hi), spread_v * z};
            // As with the leaves, 0.12 clears the landing band of the settling and bouncing rules.
            Add(RandomRange(4.0f, 8.0f), vel, {x, world._42 + 0.12f, z});
        }
    }
};

class CMailEmitter : public CThrownEmitter {
public:
    CMailEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d)
        : CThrownEmitter(n, m, v, d, "par_mail", 2.0f, 20.0f, 30.0f)
    {
    }
    const char* Name() const override { return "CMailEmitter"; }

protected:
    void Slow(float) override
    {
        // Takes 1% off per update whatever dt is, so the slowdown depends on the frame rate. The
        // vertical speed is left alone.
        velocity.x *= 0.99f;
        velocity.z *= 0.99f;
    }
    bool Rule(CMeshParticle& p, float dt, float) override
    {
        return particle_settling_rule(p, dt, world._42, 20.0f, -0.05f, 0.25f);
    }
};

class CTrashEmitter : public CThrownEmitter {
public:
    CTrashEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d)
        : CThrownEmitter(n, m, v, d, "par_trash", 2.0f, 70.0f, 100.0f)
    {
    }
    const char* Name() const override { return "CTrashEmitter"; }

protected:
    void Slow(float dt) override { SlowBy(50.0f, dt); }
    bool Rule(CMeshParticle& p, float dt, float floor) override
    {
        // Unlike mail and paper, trash uses the floor given to Update, and each bounce keeps
        // between 50% and 90% of the vertical speed.
        return particle_bouncing_rule(p, dt, floor, 150.0f, 0.5f, 0.9f);
    }
};

class CPaperEmitter : public CThrownEmitter {
public:
    CPaperEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d)
        : CThrownEmitter(n, m, v, d, "par_paper", 4.0f, 20.0f, 30.0f)
    {
    }
    const char* Name() const override { return "CPaperEmitter"; }

protected:
    void Slow(float dt) override { SlowBy(150.0f, dt); }
    bool Rule(CMeshParticle& p, float dt, float) override
    {
        return particle_settling_rule(p, dt, world._42, 9.81f, -0.05f, 0.25f);
    }
};

// Car parts carry the emitter's velocity themselves, turned by a random angle, and bounce on the
// floor during a life of at most about a second.
class CCarPartEmitter : public CMeshEmitter {
public:
    CCarPartEmitter(int n, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d)
        : CMeshEmitter(m, v, d, "Par_Damage")
    {
        // There is no minimum here, so n = 0 would make an empty emitter; CreateCarPartSystem
        // passes at least 1.
        for (int i = 0; i < n; ++i) {
            // With g.y at zero the angle lies between -99 and 100 units of 1024, roughly 35
            // degrees to either side.
            const int a = table_index_1024(static_cast<int>(kCarPartRecord.g.y) + 100 - plat::crt_rand() % 200);
            const float c = cos_table[a], s = sin_table[a];
            D3DVECTOR vel;
            // Turns the velocity about the vertical axis, then adds a whole-number jitter from -14
            // to 15. The same is done for z below.
            vel.x = c * velocity.x - s * velocity.z + 15.0f - crt_rand_f(30);
            vel.y = 20.0f + crt_rand_f(20);
            vel.z = s * velocity.x + c * velocity.z + 15.0f - crt_rand_f(30);
            Add(RandomRange(0.5f, 1.0f), vel, {0.0f, world._42, 0.0f});
        }
    }
    const char* Name() const override { return "CCarPartEmitter"; }

protected:
    // The origin stays put because each particle already has the emitter's velocity; moving both
    // would count it twice.
    bool MovesOrigin() const override { return false; }
    bool Rule(CMeshParticle& p, float dt, float floor) override
    {
        p.age += dt;
        if (p.age > p.lifetime)
            return false;
        p.velocity.y -= 100.0f * dt;
        p.position.y += dt * p.velocity.y;
        // Tested after the fall step, so a part that dropped through is put back on the floor
        // before it is drawn. Landing at -50 sends it up again at 40.
        if (p.position.y < floor) {
            p.position.y = floor;
            p.velocity.y = -0.8f * p.velocity.y;
        }
        // Drag takes the fraction dt of the horizontal speed: at dt = 0.02 a speed of 10 becomes
        // 9.8.
        p.velocity.x -= dt * p.velocity.x;
        p.velocity.z -= dt * p.velocity.z;
        p.position.x += dt * p.velocity.x;
        p.position.z += dt * p.velocity.z;
        // Each axis turns by a random rate from 0 to 9 per second, picked anew on each update, so
        // the tumbling is uneven but does not reverse.
        p.spin.x += dt * crt_rand_f(10);
        p.spin.y += dt * crt_rand_f(10);
        p.spin.z += dt * crt_rand_f(10);
        return true;
    }
};

D3DVECTOR scaled(const D3DVECTOR& v, float k)
{
    return {k * v.x, k * v.y, k * v.z};
}

// Takes its argument by value, so the caller's vector is not normalised along with it.
D3DVECTOR unit(D3DVECTOR v)
{
    particle_normalize(v);
    return v;
}

} // namespace

// ---- The mesh kinds' emitter ---------------------------------------------------------------------

void CMeshParticle::DoDraw()
{
    // A missing frame is thrown as an exception, which CMeshEmitter::Draw catches and logs.
    const frame3d_t* f = find_anim_frame(anim, frame);
    if (f == nullptr)
        throw CQuorException(FormatString("no frame %d in animation %d", frame, anim));
    d3d_set_mesh_texture(f->mesh, f->texture);
}

CMeshEmitter::CMeshEmitter(const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d, const char* anim_name)
    : CEmitter(m, v, d)
{
    m_anim = particle_animations().find_anim_name_index(anim_name);
    // m_anim is used as an index straight away, so the name must belong to a loaded animation. The
    // minimum of 1 keeps m_frames - 1, the last frame's index, from going negative.
    m_frames = std::max(1, static_cast<int>(anims3d_ptr[m_anim].frame_count));
}

// The emitter takes ownership of the new particle. The returned reference lets a constructor set
// further fields, as CBirdEmitter does, and is good only while the particle is in the list.
CMeshParticle& CMeshEmitter::Add(float life, const D3DVECTOR& vel, const D3DVECTOR& pos)
{
    auto p = std::make_unique<CMeshParticle>(life, 1.0f, vel, pos);
    p->anim = m_anim;
    // A random starting frame keeps particles of one burst from looking alike.
    p->frame = static_cast<int>(RandomRange(0.0f, static_cast<float>(m_frames - 1)));
    return static_cast<CMeshParticle&>(AddAfterHead(std::move(p)));
}

// Takes k * dt off the speed but applies it to x and z only. With velocity (6, 0, 8), k = 100 and
// dt = 0.02, the length of 10 shrinks to 8 and the result is (4.8, 0, 6.4). A vertical part counts
// in the length yet is not changed.
void CMeshEmitter::SlowBy(float k, float dt)
{
    const float length = particle_vector_length(velocity);
    const D3DVECTOR u = unit(velocity);
    velocity.x = u.x * (length - k * dt);
    velocity.z = u.z * (length - k * dt);
}

// Moves the origin, slows it, and then lets the kind's Rule advance each particle. False means the
// emitter had no particles left on entry, so the call that removes the last one still returns
// true.
bool CMeshEmitter::Update(float dt, float floor)
{
    age += dt;
    if (particles.empty())
        return false;
    if (MovesOrigin()) {
        world._41 += dt * velocity.x;
        world._42 += dt * velocity.y;
        world._43 += dt * velocity.z;
    }
    // Comes after the move, so the origin travels this step at the speed it had before slowing.
    Slow(dt);
    for (auto it = particles.begin(); it != particles.end();) {
        // The cast holds because Add puts only CMeshParticle objects in the list.
        if (Rule(static_cast<CMeshParticle&>(**it), dt, floor))
            ++it;
        else
            it = particles.erase(it);
    }
    return true;
}

void CMeshEmitter::Draw(const D3DMATRIX&)
{
    // The try surrounds the whole loop, so one failing particle ends this emitter's drawing for
    // the frame and leaves a log entry, and nothing is thrown to the caller.
    try {
        for (const auto& q : particles) {
            const auto& p = static_cast<const CMeshParticle&>(*q);
            D3DMATRIX m = world;
            m._41 += p.position.x;
            // Assigned, not added: the particle's y is already a world height. With the origin at
            // 5 and y at 5.12 it is drawn at 5.12, while x and z are offsets from the origin.
            m._42 = p.position.y;
            m._43 += p.position.z;
            if (Scales())
                d3d_matrix_scale_rows(m, p.scale.x, p.scale.y, p.scale.z);
            if (Spins())
                m = particle_spin_matrix(m, p.spin);
            d3d_device.set_world_transform(m);
            q->DoDraw();
        }
    } catch (const std::exception& e) {
        log_particle_exception(FormatString("%s::Draw", Name()).c_str(), e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception(FormatString("%s::Draw", Name()).c_str(), nullptr, __FILE__, __LINE__);
    }
}

// ---- Shared rules --------------------------------------------------------------------------------------

bool particle_settling_rule(CParticle& p, float dt, float ground, float g, float spin_lo, float spin_hi)
{
    p.age += dt;
    if (p.age > p.lifetime)
        return false;
    // Resting at 0.1 keeps the particle inside the 0.11 band, so the next calls take this branch
    // again. Clearing the x and z spin lays it flat while its turn about y is kept.
    if (p.position.y <= ground + 0.11f) {
        p.spin.x = 0.0f;
        p.spin.z = 0.0f;
        p.position.y = ground + 0.1f;
        return true;
    }
    // Velocity is updated before position, so this step already moves with the new speed. The mass
    // must not be zero.
    p.velocity.x += dt * p.force.x / p.mass;
    p.velocity.y += dt * (p.force.y - p.mass * g) / p.mass;
    p.velocity.z += dt * p.force.z / p.mass;
    p.position.x += dt * p.velocity.x;
    p.position.y += dt * p.velocity.y;
    p.position.z += dt * p.velocity.z;
    // The spin step is added per call and not scaled by dt, so tumbling is faster at higher frame
    // rates.
    p.spin.x += RandomRange(spin_lo, spin_hi);
    p.spin.y += RandomRange(spin_lo, spin_hi);
    p.spin.z += RandomRange(spin_lo, spin_hi);
    return true;
}

// Flies like particle_settling_rule, but a fast landing is turned into a bounce, and only a slow
// one puts the particle to rest.
bool particle_bouncing_rule(CParticle& p, float dt, float ground, float g, float r1, float r2)
{
    p.age += dt;
    if (p.age > p.lifetime)
        return false;
    if (p.position.y <= ground + 0.11f) {
        // Below a vertical speed of 3 the particle stops for good: it is pinned inside the landing
        // band with no velocity left.
        if (std::fabs(p.velocity.y) < 3.0f) {
            p.spin.x = 0.0f;
            p.spin.z = 0.0f;
            p.velocity = {0.0f, 0.0f, 0.0f};
            p.position.y = ground + 0.1f;
        } else {
            // Lifted just above the 0.11 band so that the next call goes to the flight branch and
            // the bounce can rise. A landing at -20 with a factor of 0.5 leaves at 10.
            p.position.y = ground + 0.12f;
            p.velocity.y = -RandomRange(r1, r2) * p.velocity.y;
        }
        return true;
    }
    p.velocity.x += dt * p.force.x / p.mass;
    p.velocity.y += dt * (p.force.y - p.mass * g) / p.mass;
    p.velocity.z += dt * p.force.z / p.mass;
    p.position.x += dt * p.velocity.x;
    p.position.y += dt * p.velocity.y;
    p.position.z += dt * p.velocity.z;
    p.spin.x += RandomRange(-0.05f, 0.25f);
    p.spin.y += RandomRange(-0.05f, 0.25f);
    p.spin.z += RandomRange(-0.05f, 0.25f);
    return true;
}

float particle_player_speed()
{
    // Gives 0 when the player's index is outside the object list, instead of reading past it.
    if (g_player_object < 0 || g_player_object >= main_objects.size())
        return 0.0f;
    return main_objects[g_player_object].m_velocity.z;
}

// ---- Factories ------------------------------------------------------------------------------------------

std::unique_ptr<CEmitter> CreateBirdSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR)
{
    // Each factory here can return null in this way, so callers have to check the pointer.
    if (particle_factories_failing())
        return nullptr;
    const D3DVECTOR h = particle_heading(v, angles);
    // The upward 5 is fixed and lifts only the emitter's origin. The birds' own height comes from
    // the velocity that CBirdEmitter gives them, since Draw does not add the origin's y.
    const D3DVECTOR V{11.0f * h.x, 5.0f, 11.0f * h.z};
    return std::make_unique<CBirdEmitter>(particle_frame_count(35), m, V, unit(V));
}

std::unique_ptr<CEmitter> CreateLeafSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR)
{
    if (particle_factories_failing())
        return nullptr;
    const D3DVECTOR V = scaled(particle_heading(v, angles), 11.0f);
    return std::make_unique<CLeafEmitter>(particle_frame_count(40), m, V, unit(V));
}

std::unique_ptr<CEmitter> CreateMailSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR)
{
    if (particle_factories_failing())
        return nullptr;
    // The heading is used unscaled here, unlike in the leaf, trash and paper factories.
    const D3DVECTOR V = particle_heading(v, angles);
    return std::make_unique<CMailEmitter>(particle_frame_count(40), m, V, unit(V));
}

std::unique_ptr<CEmitter> CreateTrashSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR)
{
    if (particle_factories_failing())
        return nullptr;
    const D3DVECTOR V = scaled(particle_heading(v, angles), 6.0f);
    return std::make_unique<CTrashEmitter>(particle_frame_count(35), m, V, unit(V));
}

std::unique_ptr<CEmitter> CreatePaperSystem(D3DMATRIX m, D3DVECTOR v, D3DVECTOR angles, D3DVECTOR)
{
    if (particle_factories_failing())
        return nullptr;
    const D3DVECTOR h = particle_heading(v, angles);
    return std::make_unique<CPaperEmitter>(particle_frame_count(35), m, scaled(h, 11.0f), h);
}

// The three pointers are dereferenced without a test, so they must not be null.
std::unique_ptr<CEmitter> CreateCarPartSystem(const D3DMATRIX* m, const D3DVECTOR* v, const D3DVECTOR* angles)
{
    if (particle_factories_failing())
        return nullptr;
    const D3DVECTOR V = scaled(particle_heading(*v, *angles), 11.0f);
    // The record's strength of 0 gives one part; a strength of 2000 would give two.
    const int n = 1 + static_cast<int>(0.0005f * kCarPartRecord.strength);
    return std::make_unique<CCarPartEmitter>(n, *m, V, unit(V));
}
