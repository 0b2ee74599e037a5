#pragma once
// The billboard particle systems: each system's whole behaviour comes from a section of
// Particles.ini (the kind's section or a custom name). A system spawns its particles in a
// cone, moves, ages and reuses them, and draws each as one soft-edged six-vertex fan (a
// square or a streak) facing the camera. The particle manager owns every live system,
// updates and draws them once a frame and deletes a system once no particle of it counts.
#include <list>
#include <string>

#include <plat/d3d.hpp>

#include "game/effects/particle_ini.hpp"
#include "plat/d3dtypes.hpp"
#include "shared/singleton.hpp"

// One particle of a system.
struct SystemParticle {
    // World position, or relative to the emitter point in positioning modes 1 and 3.
    D3DVECTOR position{0.0f, 0.0f, 0.0f};
    D3DVECTOR tail_position{0.0f, 0.0f, 0.0f}; // a streak's tail (render style 1)
    D3DVECTOR velocity{0.0f, 0.0f, 0.0f};      // units per second
    D3DVECTOR tail_velocity{0.0f, 0.0f, 0.0f};
    unsigned char colour[3] = {0, 0, 0}; // red, green, blue
    float alpha = 0.0f;                  // 0 to 255
    bool alive = false;                  // false: neither moved nor drawn
    float gravity = 0.0f;
    float lifetime = 0.0f; // seconds
    float remaining = 0.0f;
    float size = 0.0f; // billboard edge length
};

class ParticleSystem {
public:
    // count particles (a custom name reads its own SystemParticleNumber instead), at the
    // position (plus the section's displacement), following the main object; blend is
    // replaced by the section's SystemBlending. Invalid values fail their assertions.
    ParticleSystem(int count, const D3DVECTOR& position, int object, int kind, int blend,
                   const std::string& custom_name);
    ~ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Moves, ages and reuses the particles; false when none was counted alive.
    bool Update(float dt);
    // One six-vertex fan per live particle, the last in the list first, depth writes off.
    void Draw();

    // Gives the particle its start state; rebirth false at construction.
    void Spawn(SystemParticle& particle, bool rebirth);
    // Where a particle is drawn: its stored point placed by the positioning mode.
    D3DVECTOR Place(const D3DVECTOR& stored) const;
    // The same in the frame Frame gave (worked out once for all the particles of a draw).
    D3DVECTOR Place(const D3DVECTOR& stored, const D3DMATRIX& rotation, const D3DVECTOR& translation) const;

    int blend_mode = 1;
    D3DVECTOR displacement{0.0f, 0.0f, 0.0f};
    bool distortion = false;
    float generation_radius = 1.0f;
    float gravity = 9.81f;
    float life_total = 0.0f; // below -0.1: endless
    float life_remaining = 0.0f;
    int live_count = 0;
    int object = -1;
    std::list<SystemParticle> particles;
    D3DVECTOR position{0.0f, 0.0f, 0.0f}; // the emitter point
    int positioning = 0;                  // 0 to 3
    bool relative_to_camera = false;
    int render_style = 0; // 1: streaks, 0 and 2: squares
    float alpha_start = 255.0f, alpha_end = 0.0f, alpha_side = 0.0f;
    float size_start = 1.0f, size_end = 5.0f;
    float particle_life_min = 1.0f, particle_life_max = 4.0f;
    unsigned char colour_start[3] = {255, 255, 255};
    unsigned char colour_end[3] = {255, 255, 255};
    float angle_min = 0.0f, angle_max = 10.0f;
    float speed_min = 15.0f, speed_max = 25.0f;
    float camera_factor = 0.01f; // 0.01 to 0.99
    bool spread = false;
    float stretch_part = 0.0f;
    int kind = 0;
    int texture = -1;
    std::string texture_name;
    int particle_count = 0;
    float texture_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // top-left u, v, bottom-right u, v
    D3DVECTOR direction{0.0f, 1.0f, 0.0f};
    D3DVECTOR side{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 0.0f};

private:
    // The followed frame: rotation A and translation T (the camera's or the object's).
    void Frame(D3DMATRIX& rotation, D3DVECTOR& translation) const;
    void UpdateCameraFactor();
    void Age(SystemParticle& particle, float m) const;
};

// The render-state routines of the particle systems.
namespace ParticleSupport {
// 0 off; 1 SRCALPHA/ONE; 2 SRCALPHA/INVSRCALPHA; 3 SRCCOLOR/ONE; 4 ONE/INVSRCCOLOR; any
// other mode fails the assertion "Unknown blendmode: %i'.".
void SetBlendMode(int mode);
void SetWorldTransform(const D3DMATRIX& matrix);
// The device's z-buffer write state (render state 14).
void SetDepthWrites(bool on);
// A triangle fan of lit vertices; a refused draw is fatal.
void DrawFan(const plat::D3DLVERTEX* vertices, int count);
} // namespace ParticleSupport

// The current camera as a world matrix (rows: right, up, viewing direction; translation:
// the eye), the inverse of the device's view transform.
D3DMATRIX particle_camera_matrix();

class ParticleManager : public Singleton<ParticleManager, true> {
public:
    ~ParticleManager() override;

    // The manager owns the system from then on; a null system fails "newSystem".
    void AddSystem(ParticleSystem* system);
    // When enabled: the debug counters (DebugParticleSystem) taken, the camera request,
    // then every system's update; a finished system is deleted.
    void Update(float dt);
    // After the frame's scene: the counters the last update took, "Number of Particles"
    // at (10, 5) and "Number of Systems" at (10, 20) (printed earlier, the frame's clear
    // would wipe them).
    void DrawDebugText();
    // When enabled: every system draws, in list order.
    void Draw();
    void HideCameraParticles();
    void ShowCameraParticles();

    void SetEnabled(bool on) { m_Enabled = on; }
    bool IsEnabled() const { return m_Enabled; }
    const std::list<ParticleSystem*>& Systems() const { return m_Systems; }
    // Deletes every system (tests; the request is forgotten too).
    void Clear();

    // Where the debug counters go: print_text on the back buffer unless a test sets its own.
    using TextPrinter = void (*)(int x, int y, const char* text);
    static void SetTextPrinter(TextPrinter printer);

private:
    friend class Singleton<ParticleManager, true>;
    ParticleManager() = default;

    std::list<ParticleSystem*> m_Systems;
    bool m_Enabled = true;
    bool m_Requested = false;
    bool m_RequestedVisible = true;
    bool m_DebugTextDue = false;
    int m_DebugParticles = 0, m_DebugSystems = 0;
};

// Installs the hooks through which the race and the cars build systems and hide or show
// the weather (game/race/particle_systems.hpp).
void install_particle_system_hooks();

// ---- The line emitter record ------------------------------------------------------------------

// One line particle: its two end points and their colours (0 to 1).
struct LineParticle {
    D3DVECTOR from{0.0f, 0.0f, 0.0f}, to{0.0f, 0.0f, 0.0f};
    float from_colour[3] = {0.0f, 0.0f, 0.0f};
    float to_colour[3] = {0.0f, 0.0f, 0.0f};
};

struct LineEmitterRecord {
    std::string name; // up to 80 characters
    std::list<LineParticle> particles;
    D3DMATRIX world;
    int (*draw)(LineEmitterRecord* record) = nullptr;
    void (*position)(LineEmitterRecord* record) = nullptr;
    int rain = 0;
};

// At most this many line vertices are drawn at once.
inline constexpr int kMaxLineVertices = 8000;

// The one record of the race.
LineEmitterRecord& line_emitter_record();
// With GAME.INI [GFX OPTIONS] `particles` on: the defaults, then the rain preset (the
// camera follower, `part_rain`); otherwise the record stays unset.
void init_particle_emitters();
// Draws the record's particles as a line list with the depth test off; 0 without a record.
int draw_line_particles(LineEmitterRecord* record);
// The record's matrix: the identity moved to the camera's position raised by 20.
void follow_camera_position(LineEmitterRecord* record);
