// The emitter list, the factory of the kinds, the generic emitter, the entry points and the
// vector and matrix utilities; see particles.hpp.
#include "game/effects/particles.hpp"

#include <cmath>
#include <exception>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/trailers.hpp"
#include "game/effects/particle_kinds.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/particle_bursts.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"

namespace {

// Keeps live emitters in one global list and runs it through create, update, draw and delete
// passes. Entry points take matrices, velocities and angles from the main objects and pass them to
// CreateParticleSystem, which builds an emitter for the asked kind and links it in.
// UpdateParticleSystems then ages the emitters and destroys those that report their end, while
// DrawParticleSystems draws what is left. Exceptions raised inside a pass are caught and logged
// there, so a failing effect does not reach the caller.
EmitterList g_Emitters;
c_animsys* g_ParticleAnimations = nullptr;
bool g_FactoriesFailing = false;

// The direction every entry point passes.
const D3DVECTOR kZeroDirection{0.0f, 0.0f, 0.0f};

// The generic emitter: a fountain of "par_spark" meshes whose particles are reborn while the
// emitter is younger than its lifetime.
class CGenericEmitter : public CEmitter {
public:
    // The first particle rises straight up from the emitter's origin, so even a count of 1 shows
    // something. The other count - 1 start at random spots within spread and are placed behind it.
    CGenericEmitter(int count, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d) : CEmitter(m, v, d)
    {
        particles.push_back(std::make_unique<CParticle>(RandomRange(1.0f, 3.0f), RandomRange(0.5f, 2.0f),
                                                        D3DVECTOR{0.0f, 10.0f, 0.0f}, D3DVECTOR{0.0f, 0.0f, 0.0f}));
        for (int i = 1; i < count; ++i) {
            const D3DVECTOR pos{RandomRange(-spread, spread), 0.0f, RandomRange(-spread, spread)};
            const D3DVECTOR vel{RandomRange(-5.0f, 5.0f), RandomRange(10.0f, 20.0f), RandomRange(-5.0f, 5.0f)};
            // Drawing the life in its own statement fixes the order of the random calls as life,
            // then mass; C++ leaves the order of calls within one argument list open.
            const float life = RandomRange(1.0f, 3.0f);
            AddAfterHead(std::make_unique<CParticle>(life, RandomRange(0.5f, 2.0f), vel, pos));
        }
    }
    bool Update(float dt, float) override
    {
        age += dt;
        // Checked before the particles move, so the call that erases the last particle still
        // returns true and the emitter is dropped on the next one.
        if (age > lifetime && particles.empty())
            return false;
        world._41 += dt * velocity.x;
        world._42 += dt * velocity.y;
        world._43 += dt * velocity.z;
        for (auto it = particles.begin(); it != particles.end();) {
            CParticle& p = **it;
            if (p.Update(dt)) {
                ++it;
            } else if (age < lifetime) {
                // An expired particle is reset in place, not replaced. What its last life changed
                // must be set back here, above all the age and the faded alpha, or it would expire
                // again at once or stay invisible to a reader of the colour.
                p.age = 0.0f;
                p.lifetime = RandomRange(2.0f, 5.0f);
                p.mass = 1.0f;
                p.position = {0.0f, 0.0f, 0.0f};
                p.force = {0.0f, 0.0f, 0.0f};
                p.spin = {0.0f, 0.0f, 0.0f};
                p.velocity = {RandomRange(-5.0f, 5.0f), RandomRange(10.0f, 20.0f), RandomRange(-5.0f, 5.0f)};
                for (int c = 0; c < 3; ++c)
                    p.colour[c] = RandomRange(0.5f, 1.0f);
                p.colour[3] = 1.0f;
                p.anim = 0;
                ++it;
            } else {
                // Past the emitter's lifetime dead particles are no longer reborn, so the list
                // drains and the test at the top can end the emitter. The erase gives the next
                // valid iterator.
                it = particles.erase(it);
            }
        }
        return true;
    }
    void Draw(const D3DMATRIX&) override
    {
        for (const auto& p : particles) {
            // Particle positions are offsets from the emitter along the world axes: they are added
            // to the translation only, and the emitter's rotation turns the mesh but not the
            // offset.
            D3DMATRIX m = world;
            m._41 += p->position.x;
            m._42 += p->position.y;
            m._43 += p->position.z;
            // Must come before DoDraw, which sets no transform and draws with the current one.
            d3d_device.set_world_transform(m);
            p->DoDraw();
        }
    }
    const char* Name() const override { return "CEmitter"; }
};

// Puts the emitter directly after the head, or makes it the head of an empty list.
void insert_after_head(std::unique_ptr<CEmitter> e)
{
    // An empty list has no head to step past, and std::next on its end would be undefined. With a
    // head A, adding B and then C gives A, C, B.
    if (g_Emitters.empty())
        g_Emitters.push_back(std::move(e));
    else
        g_Emitters.insert(std::next(g_Emitters.begin()), std::move(e));
}

// Expects a kind already checked by CreateParticleSystem, with PK_EMITTER handled there. A value
// without a case of its own lands in default, so a new kind needs its own case here as well as a
// failure text.
std::unique_ptr<CEmitter> make_kind(int kind, const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& a,
                                    const D3DVECTOR& d)
{
    switch (kind) {
    case PK_SPARK:
        return CreateSparkSystem(m, v, a, d);
    case PK_LEAF:
        return CreateLeafSystem(m, v, a, d);
    case PK_BIRD:
        return CreateBirdSystem(m, v, a, d);
    case PK_MAIL:
        return CreateMailSystem(m, v, a, d);
    case PK_TRASH:
        return CreateTrashSystem(m, v, a, d);
    case PK_PAPER:
        return CreatePaperSystem(m, v, a, d);
    case PK_CARPART:
        // This factory takes pointers and no direction, unlike the others; the pointers refer to
        // the caller's arguments and are good for the length of the call.
        return CreateCarPartSystem(&m, &v, &a);
    case PK_DIRT:
        return CreateDirtSystem(m, v, a, d);
    case PK_DIRTPIECE:
        return CreateDirtpieceSystem(m, v, a, d);
    case PK_WATER:
        return CreateWaterSystem(m, v, a, d);
    default: // PK_WATERDROP_A, PK_WATERDROP_B
        // Both drop kinds make the same call, and the factory is not told which one was asked for.
        return CreateWaterwaveSystem(m, v, a, d);
    }
}

// Indexed directly by kind, so the order must follow the kind values and the last entry must
// belong to PK_WATERDROP_B. Inserting a kind without a text here shifts the messages or reads past
// the end.
constexpr const char* kFailureTexts[] = {
    "",
    "CreateSparkSystem failed",
    "CreateLeafSystem failed",
    "CreateBirdSystem failed",
    "CreateMailSystem failed",
    "CreateTrashSystem failed",
    "CreatePaperSystem failed",
    "CreateCarPartSystem failed",
    "CreateDirtSystem failed",
    "CreateDirtpieceSystem failed",
    "CreateWaterSystem failed",
    "CreateWaterwaveSystem failed",
    "CreateWaterwaveSystem failed",
};

// Carries a factory's null result to the catch block of CreateParticleSystem. It stores just the
// pointer, so the text must outlive the exception, as the string literals of kFailureTexts do.
class ParticleFailure : public std::exception {
public:
    explicit ParticleFailure(const char* text) : m_text(text) {}
    const char* what() const noexcept override { return m_text; }

private:
    const char* m_text;
};

// Does no checking: the index must be valid and the object must have a 3D object.
// particle_player_matrix tests both before calling. The result refers to the object's own matrix,
// so copy it before changing anything.
const D3DMATRIX& object_world(int main_object)
{
    return d3d_get_object(main_objects[main_object].m_object3d).world;
}

// One single-kind burst at the placement object moving with the motion object.
int burst_at_object(int kind, int placement, int motion)
{
    const c_obj_main& m = main_objects[motion];
    // A 0 covers a refused burst as well as a failed factory, since CreateParticleSystem turns
    // both into false.
    return CreateParticleSystem(kind, object_world(placement), m.m_velocity, d3d_get_object(m.m_object3d).angles,
                                kZeroDirection)
               ? 1
               : 0;
}

// The two wheel points of the motion object in world axes and the matrix that turns them:
// a towed trailer's tyres with the trailer's matrix, else sub-objects 2 and 3 placed by the
// placement object's matrix.
void wheel_points(int placement, int motion, D3DVECTOR (&points)[2], D3DMATRIX& matrix)
{
    const int attached = main_objects[motion].m_next_part;
    // -1 means nothing is attached. An attached part that is not a known trailer, or whose record
    // is not initialised, falls through to the motion object's own wheels below.
    if (attached != -1) {
        const int t = find_trailer(attached);
        if (t >= 0 && trailer_records()[static_cast<std::size_t>(t)].initialised) {
            const TrailerRecord& trailer = trailer_records()[static_cast<std::size_t>(t)];
            matrix = object_world(attached);
            // The tyre positions are already in world axes.
            points[0] = get_trailer_tyre_position(trailer, 0);
            points[1] = get_trailer_tyre_position(trailer, 1);
            return;
        }
    }
    // Sub-object positions are local, so they need this transform, whereas the trailer branch must
    // skip it or its points would be moved twice.
    matrix = object_world(placement);
    for (int i = 0; i < 2; ++i)
        d3d_transform_point(points[i], get_subobject_position(motion, 2 + i), matrix);
}

// The spray bursts at both wheel points, `drop` below each point.
void wheel_bursts(int placement, int motion, float drop, const int (&kinds)[2][2])
{
    D3DVECTOR points[2];
    D3DMATRIX matrix;
    wheel_points(placement, motion, points, matrix);
    const c_obj_main& m = main_objects[motion];
    const D3DVECTOR angles = d3d_get_object(m.m_object3d).angles;
    for (int i = 0; i < 2; ++i) {
        // A fresh copy for each wheel keeps the rotation and swaps the translation for the wheel
        // point. With a point at height 2.0 and a drop of 1.5 the burst starts at 0.5.
        D3DMATRIX at = matrix;
        at._41 = points[i].x;
        at._42 = points[i].y - drop;
        at._43 = points[i].z;
        // Row i holds the two kinds for wheel i, so one call asks for four emitters. Results are
        // ignored: if the list fills up part way, the remaining bursts are simply left out.
        for (int kind : kinds[i])
            CreateParticleSystem(kind, at, m.m_velocity, angles, kZeroDirection);
    }
}

} // namespace

// ---- Particles and emitters ---------------------------------------------------------------------

CParticle::CParticle(float life, float m, const D3DVECTOR& v, const D3DVECTOR& p)
    : lifetime(life), position(p), mass(m), velocity(v)
{
}

// Returns false once the age passes the lifetime, leaving position and colour as they were; the
// emitter decides between rebirth and removal. The mass must not be zero, as the force is divided
// by it.
bool CParticle::Update(float dt)
{
    age += dt;
    if (age > lifetime)
        return false;
    // Velocity is stepped first and the position then uses the new value. The weight is scaled by
    // mass and divided by it again, so without force all masses fall alike: a vertical speed of 10
    // with dt 0.1 becomes 9.019 and lifts the particle by 0.9019.
    velocity.x += dt * force.x / mass;
    velocity.y += dt * (force.y - mass * 9.81f) / mass;
    velocity.z += dt * force.z / mass;
    position.x += dt * velocity.x;
    position.y += dt * velocity.y;
    position.z += dt * velocity.z;
    // The floor is height 0 in the particle's own coordinates, which the generic emitter draws
    // relative to itself, not the ground of the world. A fall at -4 comes back as a rise at 3.
    if (position.y <= 0.0f) {
        position.y = 0.0f;
        velocity.y *= -0.75f;
    }
    const float half = lifetime / 2.0f;
    // Alpha stays untouched in the first half of the life and then falls linearly to 0. With a
    // lifetime of 4 and an age of 3, half is 2 and alpha is 1 - 1/2 = 0.5.
    if (age > half)
        colour[3] = 1.0f - (age - half) / half;
    return true;
}

void CParticle::DoDraw()
{
    c_animsys& anims = particle_animations();
    const frame3d_t* f = find_anim_frame(anims.find_anim_name_index("par_spark"), 0);
    // The throw ends the whole draw pass: DrawParticleSystems catches it outside its loop, so
    // emitters later in the list are not drawn in that call.
    if (f == nullptr)
        throw CQuorException("the animation par_spark has no frame 0");
    d3d_draw_mesh(f->mesh);
}

CEmitter::CEmitter(const D3DMATRIX& m, const D3DVECTOR& v, const D3DVECTOR& d) : world(m), direction(d), velocity(v)
{
}

// Takes ownership and returns a reference so the caller can go on setting up the particle. It is
// valid until the particle is erased from the list.
CParticle& CEmitter::AddAfterHead(std::unique_ptr<CParticle> particle)
{
    QUOR_ASSERT_MSG(particle != nullptr, FormatString("%s (%d) Can not insert particle (NULL)", __FILE__, __LINE__));
    // Taken before the move, which empties the pointer but leaves the particle at its address.
    CParticle& p = *particle;
    if (particles.empty())
        particles.push_back(std::move(particle));
    else
        particles.insert(std::next(particles.begin()), std::move(particle));
    return p;
}

EmitterList& particle_emitters()
{
    return g_Emitters;
}

// A null text stands for a catch (...) block, where there is no exception object to ask for a
// message.
void log_particle_exception(const char* where, const char* text, const char* file, int line)
{
    if (text != nullptr)
        LogDebugString(FormatString("%s(%d) : Particle exception in %s: %s", file, line, where, text));
    else
        LogDebugString(FormatString("%s(%d) : Particle exception in %s: unknown exception", file, line, where));
}

void set_particle_factories_failing_for_tests(bool failing)
{
    // Only stores the flag; CreateParticleSystem does not test it, so it has an effect just where
    // code asks particle_factories_failing.
    g_FactoriesFailing = failing;
}

bool particle_factories_failing()
{
    return g_FactoriesFailing;
}

// ---- The passes -------------------------------------------------------------------------------------

bool CreateParticleSystem(int kind, const D3DMATRIX& world, const D3DVECTOR& velocity, const D3DVECTOR& angles,
                          const D3DVECTOR& direction)
{
    (void)direction;
    try {
        if (g_GfxOptions.particles == 0)
            return false;
        // At the limit the new request is refused and no older emitter is evicted. Refusals return
        // false without a log line.
        if (static_cast<int>(g_Emitters.size()) >= kMaxEmitters)
            return false;
        // The range check guards what follows: the kind later indexes kFailureTexts, and make_kind
        // would take an unknown value for a water drop.
        if (kind < PK_EMITTER || kind > PK_WATERDROP_B)
            return false;
        if (kind == PK_EMITTER) {
            // The generic emitter drifts with the turned velocity, whose height part is zero, and
            // gets the normalised copy as its direction.
            const D3DVECTOR h = particle_heading(velocity, angles);
            D3DVECTOR n = h;
            particle_normalize(n);
            // The first emitter in an empty list starts with ten particles; one that joins others
            // starts with a single particle.
            insert_after_head(std::make_unique<CGenericEmitter>(g_Emitters.empty() ? 10 : 1, world, h, n));
            return true;
        }
        std::unique_ptr<CEmitter> e = make_kind(kind, world, velocity, angles, direction);
        // Thrown before the insert, so no null pointer gets into the list, where the passes
        // dereference entries without a test.
        if (e == nullptr)
            throw ParticleFailure(kFailureTexts[kind]);
        insert_after_head(std::move(e));
        return true;
    } catch (const std::exception& e) {
        log_particle_exception("CreateParticleSystem", e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception("CreateParticleSystem", nullptr, __FILE__, __LINE__);
    }
    return false;
}

void UpdateParticleSystems(float dt, const D3DMATRIX& player)
{
    try {
        for (auto it = g_Emitters.begin(); it != g_Emitters.end();) {
            // Passes the player's height from the translation row; the generic emitter ignores it.
            // If an Update throws, the emitters after it miss this time step but remain in the
            // list.
            if ((*it)->Update(dt, player._42))
                ++it;
            else
                it = g_Emitters.erase(it);
        }
    } catch (const std::exception& e) {
        log_particle_exception("UpdateParticleSystems", e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception("UpdateParticleSystems", nullptr, __FILE__, __LINE__);
    }
}

void DrawParticleSystems(const D3DMATRIX& player)
{
    // Decided once, so that switching blending off at the end matches switching it on, even if an
    // option changed in between.
    const bool blend = g_textured_objects != 0 && g_GfxOptions.alpha_blending != 0;
    try {
        if (blend) {
            d3d_device.set_alpha_blending(1);
            d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA);
        }
        for (const auto& e : g_Emitters)
            e->Draw(player);
    } catch (const std::exception& e) {
        log_particle_exception("DrawParticleSystems", e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception("DrawParticleSystems", nullptr, __FILE__, __LINE__);
    }
    // Placed after the try block so that blending is also switched off when a Draw has thrown.
    if (blend)
        d3d_device.set_alpha_blending(0);
}

void DeleteParticleSystems()
{
    try {
        while (!g_Emitters.empty())
            g_Emitters.pop_front();
    } catch (const std::exception& e) {
        log_particle_exception("DeleteParticleSystems", e.what(), __FILE__, __LINE__);
    } catch (...) {
        log_particle_exception("DeleteParticleSystems", nullptr, __FILE__, __LINE__);
    }
}

D3DMATRIX particle_player_matrix(int player)
{
    // The order matters: the index is tested before it is used on main_objects. A player without a
    // 3D object gets the identity, which puts it at the world origin.
    if (player < 0 || player >= main_objects.size() || main_objects[player].m_object3d < 0)
        return d3d_identity();
    return object_world(player);
}

// ---- Entry points -----------------------------------------------------------------------------------

int create_leaf_particles_at_object(int placement, int motion)
{
    return burst_at_object(PK_LEAF, placement, motion);
}

int create_mail_particles_at_object(int placement, int motion)
{
    return burst_at_object(PK_MAIL, placement, motion);
}

int create_trash_particles_at_object(int placement, int motion)
{
    return burst_at_object(PK_TRASH, placement, motion);
}

int create_bird_particles_at_object(int placement, int motion)
{
    return burst_at_object(PK_BIRD, placement, motion);
}

int create_paper_particles_at_object(int placement, int motion)
{
    return burst_at_object(PK_PAPER, placement, motion);
}

int create_carpart_particles_at_object(int placement, int motion)
{
    return burst_at_object(PK_CARPART, placement, motion);
}

int create_dirt_particles_at_object(int placement, int motion)
{
    // Both wheels get the same pair of kinds. The result is 1 even if no emitter could be created,
    // unlike the single-burst functions above.
    wheel_bursts(placement, motion, 1.5f, {{PK_DIRT, PK_DIRTPIECE}, {PK_DIRT, PK_DIRTPIECE}});
    return 1;
}

int create_water_particles_at_object(int placement, int motion)
{
    wheel_bursts(placement, motion, 0.1f, {{PK_WATER, PK_WATERDROP_A}, {PK_WATER, PK_WATERDROP_B}});
    return 1;
}

void install_particle_burst_hooks()
{
    ParticleBurstHooks h;
    // Both parameters of these functions are int, so a caller that swaps placement and motion
    // still compiles.
    h.leaf = &create_leaf_particles_at_object;
    h.mail = &create_mail_particles_at_object;
    h.trash = &create_trash_particles_at_object;
    h.bird = &create_bird_particles_at_object;
    h.paper = &create_paper_particles_at_object;
    h.carpart = &create_carpart_particles_at_object;
    h.dirt = &create_dirt_particles_at_object;
    h.water = &create_water_particles_at_object;
    set_particle_burst_hooks(h);
}

// The pointer is borrowed, not owned: the animations must stay alive while set. Passing null goes
// back to g_AnimSys.
void set_particle_animations(c_animsys* animations)
{
    g_ParticleAnimations = animations;
}

c_animsys& particle_animations()
{
    return g_ParticleAnimations != nullptr ? *g_ParticleAnimations : g_AnimSys;
}

// ---- Utilities ----------------------------------------------------------------------------------------

D3DMATRIX particle_affine_product(const D3DMATRIX& b, const D3DMATRIX& a)
{
    // For row vectors the result applies b first and then a. The last column is written as 0, 0,
    // 0, 1 and never read from the inputs, so both must be affine. If b moves by 1 along x and a
    // doubles and then moves by 5, the product moves by 1 * 2 + 5 = 7.
    D3DMATRIX p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.m(r, c) = b.m(r, 0) * a.m(0, c) + b.m(r, 1) * a.m(1, c) + b.m(r, 2) * a.m(2, c);
    for (int c = 0; c < 3; ++c)
        p.m(3, c) = b.m(3, 0) * a.m(0, c) + b.m(3, 1) * a.m(1, c) + b.m(3, 2) * a.m(2, c) + a.m(3, c);
    p._14 = p._24 = p._34 = 0.0f;
    p._44 = 1.0f;
    return p;
}

D3DMATRIX particle_spin_matrix(const D3DMATRIX& m, const D3DVECTOR& spin)
{
    // Without spin the matrix is returned unchanged, which saves the trigonometry and three
    // products.
    if (spin.x == 0.0f && spin.y == 0.0f && spin.z == 0.0f)
        return m;
    const float cx = std::cos(spin.x), sx = std::sin(spin.x);
    const float cy = std::cos(spin.y), sy = std::sin(spin.y);
    const float cz = std::cos(spin.z), sz = std::sin(spin.z);
    D3DMATRIX rx = d3d_identity(), ry = d3d_identity(), rz = d3d_identity();
    rx._22 = cx;
    rx._23 = sx;
    rx._32 = -sx;
    rx._33 = cx;
    ry._11 = cy;
    ry._13 = -sy;
    ry._31 = sy;
    ry._33 = cy;
    rz._11 = cz;
    rz._12 = sz;
    rz._21 = -sz;
    rz._22 = cz;
    // Applies the turns about z, y and x in that order, in radians, before m. The turns have no
    // translation, so m's position is kept and the mesh spins about its own origin.
    return particle_affine_product(particle_affine_product(particle_affine_product(rz, ry), rx), m);
}

D3DVECTOR particle_heading(const D3DVECTOR& v, const D3DVECTOR& angles)
{
    // The angle is cut to a whole table step and masked, which wraps full turns into the index
    // range of the tables.
    const int i = static_cast<int>(angles.y) & d3d_angle_mask;
    const float c = cos_table[i], s = sin_table[i];
    // Turns the horizontal part about the vertical axis and drops the height. With c = 0 and s =
    // 1, a velocity of (3, 7, 4) gives (-4, 0, 3).
    return {c * v.x - s * v.z, 0.0f, s * v.x + c * v.z};
}

int particle_frame_count(int n)
{
    // Longer frames give a smaller result, cut toward zero: 20 with a frame time of 0.01 gives
    // 16.92 and so 16. Nothing stops it going below zero, as 2 with 0.02 gives -4, so callers must
    // cope with negative counts.
    return static_cast<int>(static_cast<float>(n) - 307.6923f * g_timer.get_frame_time());
}
