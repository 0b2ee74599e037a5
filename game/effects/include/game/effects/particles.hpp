#pragma once
// The mesh particle bursts: short-lived emitters (birds, leaves, letters, trash, paper, car
// parts, mud and water spray, spark streaks), each owning its particles, in one global
// emitter list that the race frame updates and draws. The entry points place a burst at a
// main object and give it that object's motion.
#include <cmath>
#include <list>
#include <memory>

#include "plat/d3dtypes.hpp"

class c_animsys;

enum ParticleKind : int {
    PK_EMITTER = 0,
    PK_SPARK = 1,
    PK_LEAF = 2,
    PK_BIRD = 3,
    PK_MAIL = 4,
    PK_TRASH = 5,
    PK_PAPER = 6,
    PK_CARPART = 7,
    PK_DIRT = 8,
    PK_DIRTPIECE = 9,
    PK_WATER = 10,
    PK_WATERDROP_A = 11,
    PK_WATERDROP_B = 12,
};

// At most this many emitters live at once.
inline constexpr int kMaxEmitters = 100;

// One particle. x and z are offsets from the emitter's origin; what y is depends on the kind.
class CParticle {
public:
    CParticle(float lifetime, float mass, const D3DVECTOR& velocity, const D3DVECTOR& position);
    virtual ~CParticle() = default;
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;

    // One step of dt seconds under gravity, bouncing on y = 0 and fading over the second
    // half of its life; false once it has died.
    virtual bool Update(float dt);
    // Frame 0 of "par_spark" with the current texture and world transform.
    virtual void DoDraw();

    float age = 0.0f;
    float lifetime;
    D3DVECTOR position;
    D3DVECTOR force{0.0f, 0.0f, 0.0f};
    D3DVECTOR spin{0.0f, 0.0f, 0.0f}; // radians about x, y and z
    float mass;
    D3DVECTOR velocity;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha
    int anim = 0;
    int frame = 0;
};

using ParticleList = std::list<std::unique_ptr<CParticle>>;

// One burst.
class CEmitter {
public:
    CEmitter(const D3DMATRIX& world, const D3DVECTOR& velocity, const D3DVECTOR& direction);
    virtual ~CEmitter() = default;
    CEmitter(const CEmitter&) = delete;
    CEmitter& operator=(const CEmitter&) = delete;

    // One step; false once the burst is over (it is then deleted). floor: the player car's
    // height, the ground of some kinds.
    virtual bool Update(float dt, float floor) = 0;
    // Draws the particles; player: the player car's world matrix.
    virtual void Draw(const D3DMATRIX& player) = 0;
    // The class name the debug log names for an unknown exception.
    virtual const char* Name() const = 0;

    // Makes the particle the list's head when the list is empty, else puts it directly
    // after the head; the particle.
    CParticle& AddAfterHead(std::unique_ptr<CParticle> particle);

    float age = 0.0f;
    float lifetime = 9.0f;
    D3DMATRIX world;
    D3DVECTOR direction;
    D3DVECTOR velocity;
    float spread = 5.0f;
    ParticleList particles;
};

using EmitterList = std::list<std::unique_ptr<CEmitter>>;

// The live emitters, head first.
EmitterList& particle_emitters();

// A new burst of a kind (0 to 12) placed by the world matrix, with a velocity in the axes of
// the moving object (z forward), its rotation angles in table units and a direction; false
// when the option `particles` is off, 100 emitters live, the kind is unknown or the kind's
// factory made none (logged).
bool CreateParticleSystem(int kind, const D3DMATRIX& world, const D3DVECTOR& velocity, const D3DVECTOR& angles,
                          const D3DVECTOR& direction);
// Once a frame: every emitter steps dt; finished ones are deleted. The player car's height
// (the matrix's translation y) is the floor.
void UpdateParticleSystems(float dt, const D3DMATRIX& player);
// After the main objects: every emitter draws, alpha blended (source alpha, inverse source
// alpha) in the textured modes with the option `alpha_blending` on.
void DrawParticleSystems(const D3DMATRIX& player);
// Deletes every emitter (race end).
void DeleteParticleSystems();

// The world matrix of the player's 3D object; the identity without one.
D3DMATRIX particle_player_matrix(int player);

// Entry points: a burst at the placement object (its 3D object's world matrix) moving with
// the motion object (its velocity in its own axes and its 3D object's angles). The
// single-kind ones answer whether a burst was made; the wheel ones make a spray and pieces
// at each of two wheel points and always answer 1.
int create_leaf_particles_at_object(int placement, int motion);
int create_mail_particles_at_object(int placement, int motion);
int create_trash_particles_at_object(int placement, int motion);
int create_bird_particles_at_object(int placement, int motion);
int create_paper_particles_at_object(int placement, int motion);
int create_carpart_particles_at_object(int placement, int motion);
int create_dirt_particles_at_object(int placement, int motion);
int create_water_particles_at_object(int placement, int motion);

// Installs the entry points as the race's and the cars' particle hooks (the bird bonus and
// whoever else calls from below).
void install_particle_burst_hooks();

// The animation system the particles take their animations and textures from: the race's
// unless a test gives its own (null: back to the race's).
void set_particle_animations(c_animsys* animations);
c_animsys& particle_animations();

// ---- Utilities shared by the kinds ------------------------------------------------------------

// The small vector helpers are inline: the billboard systems call them for every corner
// of every particle each frame.
inline float particle_vector_length(const D3DVECTOR& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// In place; a zero vector stays zero.
inline void particle_normalize(D3DVECTOR& v)
{
    float l = particle_vector_length(v);
    if (l == 0.0f)
        l = 1.0f;
    v.x /= l;
    v.y /= l;
    v.z /= l;
}
inline D3DVECTOR particle_add(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline D3DVECTOR particle_scale(const D3DVECTOR& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
inline D3DVECTOR particle_cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// P = B x A for affine matrices (fourth column (0, 0, 0, 1)).
D3DMATRIX particle_affine_product(const D3DMATRIX& b, const D3DMATRIX& a);
// Rz x Ry x Rx x M, or M itself for a spin of exactly zero.
D3DMATRIX particle_spin_matrix(const D3DMATRIX& m, const D3DVECTOR& spin);
// The moving object's velocity turned into a horizontal world velocity by its y angle.
D3DVECTOR particle_heading(const D3DVECTOR& velocity, const D3DVECTOR& angles);
// trunc(n - 307.6923 x frame time) at the game's frame time.
int particle_frame_count(int n);
