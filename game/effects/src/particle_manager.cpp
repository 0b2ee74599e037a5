// The particle manager, the hooks the race and the cars build systems through, and the
// line emitter record; see particle_systems.hpp.
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/race/particle_systems.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// The surface the race draws on, where its debug texts go.
void PrintOnBackBuffer(int x, int y, const char* text)
{
    // The surface is asked for on each call, so the text follows the current render focus. Passing
    // it through "%s" keeps a percent sign in it from being read as a format.
    print_text(get_render_focus(), x, y, "%s", text);
}

ParticleManager::TextPrinter g_ManagerPrinter = &PrintOnBackBuffer;

} // namespace

void ParticleManager::SetTextPrinter(TextPrinter printer)
{
    // A null printer puts the default back, so the pointer can be called without a check.
    g_ManagerPrinter = printer != nullptr ? printer : &PrintOnBackBuffer;
}

ParticleManager::~ParticleManager()
{
    Clear();
}

// The manager owns its systems, so each is deleted before the list is emptied. A pending hide or
// show request is dropped too, while the enabled state stays as it was.
void ParticleManager::Clear()
{
    for (ParticleSystem* s : m_Systems)
        delete s;
    m_Systems.clear();
    m_Requested = false;
    m_RequestedVisible = true;
}

void ParticleManager::AddSystem(ParticleSystem* newSystem)
{
    // The check is repeated after the assertion, so a null pointer is not stored even where the
    // assertion returns. From here on the manager deletes the system.
    QUOR_ASSERT(newSystem);
    if (newSystem != nullptr)
        m_Systems.push_back(newSystem);
}

void ParticleManager::Update(float dt)
{
    // While disabled, nothing ages and no system is removed; the systems continue from the same
    // state later.
    if (!m_Enabled)
        return;
    m_DebugTextDue = GetDebugParticleSystem().GetInt() != 0;
    if (m_DebugTextDue) {
        m_DebugParticles = 0;
        // The sum uses the live counts left by each system's previous update, and is taken before
        // ended systems are removed below.
        for (const ParticleSystem* s : m_Systems)
            m_DebugParticles += s->live_count;
        m_DebugSystems = static_cast<int>(m_Systems.size());
    }
    // The request is not cleared here, so it is applied again in every update until Clear.
    // Particles born since the last update, and systems added later, therefore take the same
    // visibility.
    if (m_Requested) {
        for (ParticleSystem* s : m_Systems)
            if (s->relative_to_camera)
                for (SystemParticle& p : s->particles)
                    p.alive = m_RequestedVisible;
    }
    for (auto it = m_Systems.begin(); it != m_Systems.end();) {
        if ((*it)->Update(dt)) {
            ++it;
        } else {
            // A system whose update returns false has no live particles left. It is deleted before
            // its pointer leaves the list, and erase gives the next position, so no system is
            // skipped.
            delete *it;
            it = m_Systems.erase(it);
        }
    }
}

void ParticleManager::DrawDebugText()
{
    if (!m_DebugTextDue)
        return;
    // Clearing the flag shows the counts at most once per Update, however often this is called.
    m_DebugTextDue = false;
    g_ManagerPrinter(10, 5, FormatString("Number of Particles : %d ", m_DebugParticles).c_str());
    g_ManagerPrinter(10, 20, FormatString("Number of Systems   : %d ", m_DebugSystems).c_str());
}

void ParticleManager::Draw()
{
    if (!m_Enabled)
        return;
    for (ParticleSystem* s : m_Systems)
        s->Draw();
}

void ParticleManager::HideCameraParticles()
{
    // Only the wish is stored; the particles change in the next enabled Update.
    m_Requested = true;
    m_RequestedVisible = false;
}

void ParticleManager::ShowCameraParticles()
{
    m_Requested = true;
    m_RequestedVisible = true;
}

// ---- The hooks ---------------------------------------------------------------------------------

namespace {

void CreateManagedSystem(int count, const D3DVECTOR& position, int object, int kind, int blend, const std::string& name)
{
    ParticleManager& manager = ParticleManager::Instance();
    if (!manager.IsEnabled())
        return; // a system built for a disabled manager would never be freed
    manager.AddSystem(new ParticleSystem(count, position, object, kind, blend, name));
}

bool ManagerEnabled()
{
    return ParticleManager::Instance().IsEnabled();
}

void CameraParticles(bool visible)
{
    if (visible)
        ParticleManager::Instance().ShowCameraParticles();
    else
        ParticleManager::Instance().HideCameraParticles();
}

} // namespace

void install_particle_system_hooks()
{
    // The three hooks are filled in together and handed over in one call, so the race code reaches
    // the manager only through these function pointers.
    ParticleSystemHooks hooks;
    hooks.create = &CreateManagedSystem;
    hooks.enabled = &ManagerEnabled;
    hooks.camera_particles = &CameraParticles;
    set_particle_system_hooks(hooks);
}

// ---- The line emitter record -------------------------------------------------------------------

LineEmitterRecord& line_emitter_record()
{
    // The one record is built at the first call and then shared by setup and drawing.
    static LineEmitterRecord record;
    return record;
}

void follow_camera_position(LineEmitterRecord* record)
{
    const D3DMATRIX camera = particle_camera_matrix();
    record->world = d3d_identity();
    record->world._41 = camera._41;
    // Only the translation is taken over, so the lines keep the world's axes when the camera
    // turns. The origin lies 20 units above it: a camera at height 5 gives 25.
    record->world._42 = camera._42 + 20.0f;
    record->world._43 = camera._43;
}

void init_particle_emitters()
{
    LineEmitterRecord& record = line_emitter_record();
    // The record is reset before the option is tested, so switching particles off also drops the
    // callbacks and lines of an earlier setup.
    record = LineEmitterRecord{};
    if (g_GfxOptions.particles == 0)
        return;
    record.name = "Emitter";
    record.world = d3d_identity();
    record.draw = &draw_line_particles;
    record.position = &follow_camera_position;
    record.rain = g_GfxOptions.part_rain;
}

int draw_line_particles(LineEmitterRecord* record)
{
    d3d_device.set_texture(0);
    if (record == nullptr)
        return 0;
    d3d_device.set_world_transform(record->world);
    std::vector<plat::D3DLVERTEX> vertices;
    vertices.reserve(2); // the device gets a real address also for an empty list
    const auto colour = [](const float c[3]) {
        // The fraction is cut, not rounded: 1.0 gives 255 and 0.5 gives 127. The packed colour
        // leaves the alpha byte at 0.
        const auto byte = [](float v) { return static_cast<std::uint32_t>(static_cast<int>(v * 255.0f)) & 0xFFu; };
        return (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
    };
    for (const LineParticle& p : record->particles) {
        // The room for both ends is tested before either is added, so a line is never stored by
        // half.
        if (static_cast<int>(vertices.size()) + 2 > kMaxLineVertices)
            fatal_error("%s (%d) Incorrect index current vertex! \ncur_vertex: %d", __FILE__, __LINE__,
                        static_cast<int>(vertices.size()));
        vertices.push_back({p.from.x, p.from.y, p.from.z, 0, colour(p.from_colour), 0, 0.0f, 0.0f});
        vertices.push_back({p.to.x, p.to.y, p.to.z, 0, colour(p.to_colour), 0, 0.0f, 0.0f});
    }
    // Depth testing is off for the lines alone, so they show over what is already drawn, and it is
    // switched on again after the call.
    d3d_device.set_zbuffer_enable(0);
    if (d3d_device.draw_primitive(plat::D3DPT_LINELIST, plat::D3DVT_LVERTEX, vertices.data(),
                                  static_cast<int>(vertices.size()), plat::D3DDP_WAIT) != plat::D3D_OK)
        fatal_error("%s (%d) DramPrimitive error\n", __FILE__, __LINE__);
    d3d_device.set_zbuffer_enable(1);
    return 1;
}
