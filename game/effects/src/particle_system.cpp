// The billboard particle systems of Particles.ini and their render-state routines; see
// particle_systems.hpp.
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

// The message is made only for a failed check.
template <class Message>
void Check(bool ok, const char* file, int line, Message&& message)
{
    // The message comes as a callable, so its formatting costs nothing while the check holds.
    if (!ok)
        GetAssertHandler()("0", file, line, message());
}

// What one section of Particles.ini gives a system (game/effects/particle_ini.hpp). The
// INI layer parses a file once and keeps it, and reading a key never changes the parsed
// file (a missing key's default goes to the file on disk only), so a section's values are
// read once per parsed file: a system is made at every burst, and each key asked through a
// settings object resolves the file's path anew. A custom name's particle number is read
// first, as a system always did. The colours' assertions are raised again for a section
// already read, as reading it raised them.
const ParticleSectionValues& ValuesOf(const std::string& section, bool custom)
{
    struct Entry {
        bool read = false;
        ParticleSectionValues values;
    };
    // The outer key is the parsed file's address, so another parsed file gets entries of its own.
    // Map nodes do not move when others are added, which keeps the returned references valid.
    static std::map<const CIniFile*, std::map<std::string, Entry, std::less<>>> s_Files;
    const CIniFile* file = CIniSystem::Instance().GetFile(CQuorSettings::GetIniFolder() + kParticlesIni);
    Entry& e = s_Files[file][section];
    const bool known = e.read;
    // The number is tested apart from the read mark: a section first read for a built-in kind has
    // none yet, and gets it when the same name is later asked for as a custom one.
    if (custom && !e.values.particle_number)
        e.values.particle_number = read_particle_number(section);
    if (!known) {
        // Marked read only once every key was read: an assertion that throws leaves the
        // section to be read again.
        read_particle_section(section, e.values);
        e.read = true;
    } else {
        if (!e.values.colour_start_ok)
            particle_colour_tokens_failed();
        if (!e.values.colour_end_ok)
            particle_colour_tokens_failed();
    }
    return e.values;
}

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3DVECTOR Normalized(const D3DVECTOR& v)
{
    D3DVECTOR n = v;
    particle_normalize(n);
    return n;
}

// A packed ARGB colour; the alpha is cut into 0..255 so it never spills into red.
std::uint32_t Argb(float alpha, const unsigned char rgb[3])
{
    // The conversion drops the fraction before the limits apply: 127.9 gives 127, 300 gives 255
    // and -5 gives 0.
    int a = static_cast<int>(alpha);
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(rgb[0]) << 16) |
           (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
}

bool ValidObject(int object)
{
    // The range is tested first, so the table is never indexed with a bad number. An object with a
    // negative 3D index has no matrix to follow and counts as invalid too.
    return object >= 0 && object < main_objects.size() && main_objects[object].m_object3d >= 0;
}

} // namespace

D3DMATRIX particle_camera_matrix()
{
    // Asked for once per particle of a system that follows the camera: the inverse of the
    // last view serves until the view changes.
    static D3DMATRIX last_view{};
    static D3DMATRIX camera{};
    static bool known = false;
    // The flag is needed besides the comparison: the stored view starts as all zeros, and a view
    // equal to that would otherwise return a matrix that was never computed.
    if (!known || std::memcmp(&last_view, &d3d_device.view, sizeof last_view) != 0) {
        d3d_matrix_invert(camera, d3d_device.view);
        last_view = d3d_device.view;
        known = true;
    }
    return camera;
}

ParticleSystem::ParticleSystem(int count, const D3DVECTOR& pos, int obj, int kind_value, int blend,
                               const std::string& custom_name)
    : blend_mode(blend), object(obj), position(pos), kind(kind_value), particle_count(count)
{
    // A custom name takes precedence over the kind, and its section also supplies the particle
    // count in place of the argument.
    const std::string section = custom_name.empty() ? std::string(particle_kind_section(kind)) : custom_name;
    assertion_failure(count > 0, "%s (%d) Invalid particle number", __FILE__, __LINE__);
    const ParticleSectionValues& v = ValuesOf(section, !custom_name.empty());
    if (!custom_name.empty())
        particle_count = *v.particle_number;
    blend_mode = v.blend_mode;
    direction = v.direction;
    displacement = v.displacement;
    distortion = v.distortion;
    generation_radius = v.generation_radius;
    gravity = v.gravity;
    const float life_min = v.life_min;
    const float life_max = v.life_max;
    positioning = v.positioning;
    relative_to_camera = v.relative_to_camera;
    render_style = v.render_style;
    spread = v.spread;
    stretch_part = v.stretch_part;
    texture_name = v.texture_name;
    std::memcpy(texture_rect, v.texture_rect, sizeof texture_rect);
    alpha_start = v.alpha_start;
    alpha_end = v.alpha_end;
    alpha_side = v.alpha_side;
    angle_min = v.angle_min;
    angle_max = v.angle_max;
    particle_life_min = v.particle_life_min;
    particle_life_max = v.particle_life_max;
    std::memcpy(colour_start, v.colour_start, sizeof colour_start);
    std::memcpy(colour_end, v.colour_end, sizeof colour_end);
    size_start = v.size_start;
    size_end = v.size_end;
    speed_min = v.speed_min;
    speed_max = v.speed_max;

    Check(blend_mode >= 0 && blend_mode <= 4, __FILE__, __LINE__,
          [&] { return FormatString("Unknown blendmode: %i'.", blend_mode); });
    Check(positioning >= 0 && positioning <= 3, __FILE__, __LINE__,
          [&] { return FormatString("Unknown positionmode: %i'.", positioning); });
    Check(render_style >= 0 && render_style <= 2, __FILE__, __LINE__,
          [&] { return FormatString("Unknown renderstyle: %i'.", render_style); });
    Check(life_max >= life_min, __FILE__, __LINE__, [&] {
        return FormatString("System lifetime invalid (min/max): %f / %f'.", static_cast<double>(life_min),
                            static_cast<double>(life_max));
    });
    Check(particle_life_max >= particle_life_min, __FILE__, __LINE__, [&] {
        return FormatString("Particle lifetime invalid (min/max): %f / %f'.", static_cast<double>(particle_life_min),
                            static_cast<double>(particle_life_max));
    });
    Check(speed_max >= speed_min, __FILE__, __LINE__, [&] {
        return FormatString("Particle speed invalid (min/max): %f / %f'.", static_cast<double>(speed_min),
                            static_cast<double>(speed_max));
    });
    Check(angle_max >= angle_min, __FILE__, __LINE__, [&] {
        return FormatString("Particle angle invalid (min/max): %f / %f'.", static_cast<double>(angle_min),
                            static_cast<double>(angle_max));
    });

    // The lifetime is drawn once. A total below -0.1 makes the system endless, as Update then
    // keeps respawning particles.
    life_total = life_remaining = RandomRange(life_min, life_max);
    position = particle_add(position, displacement);
    texture = particle_animations().find_texture_index(texture_name.c_str());
    // Spawn shortens lifetimes by this factor, so it has to be known before the first particles
    // are made.
    if (relative_to_camera)
        UpdateCameraFactor();

    direction = Normalized(direction);
    // The helper axis is vertical unless the direction is itself nearly vertical, where the cross
    // product would collapse to almost nothing. The default direction (0, 1, 0) therefore uses the
    // z axis.
    D3DVECTOR w{0.0f, direction.y >= 0.0f ? 1.0f : -1.0f, 0.0f};
    if (IsWithinCube(direction, w, 0.1f))
        w = {0.0f, 0.0f, direction.z >= 0.0f ? 1.0f : -1.0f};
    // Side and up span the plane across the direction; Spawn uses them to tilt velocities, so they
    // must be ready before the loop below.
    side = particle_cross(w, direction);
    up = particle_cross(side, direction);

    for (int i = 0; i < particle_count; ++i) {
        SystemParticle p;
        // The first particles are not rebirths, so with spread set they start at random ages and
        // the system looks as if it had been running.
        Spawn(p, false);
        particles.push_back(p);
    }
}

void ParticleSystem::UpdateCameraFactor()
{
    const float speed = ValidObject(object) ? main_objects[object].m_velocity.z : 0.0f;
    // The forward speed divided by 60, held within 0.01 to 0.99: a speed of 30 gives 0.5, and a
    // missing object or reversing gives 0.01.
    camera_factor = speed * (1.0f / 60.0f);
    if (camera_factor > 0.99f)
        camera_factor = 0.99f;
    if (camera_factor < 0.01f)
        camera_factor = 0.01f;
}

void ParticleSystem::Frame(D3DMATRIX& rotation, D3DVECTOR& translation) const
{
    // The camera takes precedence over the object, and without either the frame is the world's
    // own. The translation is handed out separately because placing adds it after the rotation.
    if (relative_to_camera) {
        rotation = particle_camera_matrix();
    } else if (ValidObject(object)) {
        rotation = d3d_get_object(main_objects[object].m_object3d).world;
    } else {
        rotation = d3d_identity();
    }
    translation = {rotation._41, rotation._42, rotation._43};
}

D3DVECTOR ParticleSystem::Place(const D3DVECTOR& stored) const
{
    // These modes store world positions, so the frame need not be fetched.
    if (positioning == 0 || positioning == 2)
        return stored;
    D3DMATRIX a;
    D3DVECTOR t;
    Frame(a, t);
    return Place(stored, a, t);
}

D3DVECTOR ParticleSystem::Place(const D3DVECTOR& stored, const D3DMATRIX& rotation, const D3DVECTOR& translation) const
{
    if (positioning == 0 || positioning == 2)
        return stored;
    // Mode 1 follows the frame's position but not its turning; the remaining mode turns the offset
    // with the frame before moving it.
    if (positioning == 1)
        return particle_add(particle_add(stored, position), translation);
    D3DVECTOR turned;
    d3d_rotate_vector(turned, particle_add(stored, position), rotation);
    return particle_add(turned, translation);
}

void ParticleSystem::Age(SystemParticle& p, float m) const
{
    // Past the end of its life (m below 0) a channel is held at 0..255 instead of wrapping.
    for (int c = 0; c < 3; ++c) {
        // The value m is the share of life left, 1 at birth and 0 at the end, so each channel runs
        // from start to end. An alpha from 255 to 0 at m = 0.25 gives 63.75.
        const int v = static_cast<int>(static_cast<float>(colour_end[c]) -
                                       m * static_cast<float>(colour_end[c] - colour_start[c]));
        p.colour[c] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    p.alpha = alpha_end - m * (alpha_end - alpha_start);
    p.size = size_end - m * (size_end - size_start);
}

void ParticleSystem::Spawn(SystemParticle& p, bool rebirth)
{
    const float r = generation_radius;
    const D3DVECTOR offset{RandomRange(-r, r), RandomRange(-r, r), RandomRange(-r, r)};
    // Mode 0 fixes the particle in the world at birth. Mode 2 does so too, but starts from where
    // the frame stands now, so later movement leaves the particle behind. The others keep only the
    // offset and are placed when drawn.
    switch (positioning) {
    case 0:
        p.position = particle_add(position, offset);
        break;
    case 2: {
        D3DMATRIX a;
        D3DVECTOR t;
        Frame(a, t);
        D3DVECTOR turned;
        d3d_rotate_vector(turned, particle_add(position, offset), a);
        p.position = particle_add(turned, t);
        break;
    }
    default:
        p.position = offset;
        break;
    }

    // A random tilt away from the direction and a random turn around it give a cone. The part
    // along the direction is speed * cos(theta) and the part across it speed * sin(theta): at
    // speed 20 and 30 degrees, about 17.3 and 10.
    const float theta = DegToRad(RandomRange(angle_min, angle_max));
    const float speed = RandomRange(speed_min, speed_max);
    const float phi = DegToRad(RandomRange(0.0f, 360.0f));
    const float c = speed * std::cos(theta);
    const float radius = std::tan(theta) * c;
    p.velocity = particle_add(particle_add(particle_scale(direction, c), particle_scale(up, radius * std::cos(phi))),
                              particle_scale(side, radius * std::sin(phi)));

    for (int i = 0; i < 3; ++i)
        p.colour[i] = colour_start[i];
    p.alpha = alpha_start;
    p.alive = true;
    p.lifetime = p.remaining = RandomRange(particle_life_min, particle_life_max);
    p.gravity = gravity;
    p.size = size_start;

    if (relative_to_camera) {
        // Faster travel shortens the life and raises the velocity by the same ratio, so without
        // gravity the distance covered stays equal. A factor of 0.5 gives k = 0.75: a life of 4
        // becomes 3 and a velocity of 15 becomes 20.
        const float k = 1.0f - camera_factor / 2.0f;
        p.lifetime *= k;
        p.remaining *= k;
        p.velocity = particle_scale(p.velocity, 1.0f / k);
    }
    if (render_style == 1) {
        // A streak starts with no length: its tail shares the head's place and speed, and is left
        // behind until its own movement begins.
        p.tail_position = p.position;
        p.tail_velocity = p.velocity;
    }
    // The random age t is applied in one large step, with the same order of operations as Update.
    // A life of 4 and t = 1 leave m = 0.75, so the tail is moved only if the stretch part is below
    // 0.25.
    if (!rebirth && spread) {
        const float t = RandomRange(0.0f, p.lifetime);
        p.remaining -= t;
        const float m = p.lifetime > 0.0f ? p.remaining / p.lifetime : 0.0f;
        Age(p, m);
        p.velocity.y -= t * p.gravity;
        p.position = particle_add(p.position, particle_scale(p.velocity, t));
        if (render_style == 1 && 1.0f - m > stretch_part) {
            p.tail_velocity.y -= t * p.gravity;
            p.tail_position = particle_add(p.tail_position, particle_scale(p.tail_velocity, t));
        }
    }
}

bool ParticleSystem::Update(float dt)
{
    live_count = 0;
    // A negative total is not counted down.
    if (life_total >= 0.0f)
        life_remaining -= dt;
    if (relative_to_camera) {
        UpdateCameraFactor();
        // The emission point shifts with the speed: a factor of 0.5 puts it at height 35 and
        // distance 195, while near 0 it is about 40 and 91.
        position.y = 40.0f - 10.0f * camera_factor;
        position.z = 210.0f * camera_factor + 90.0f;
    }
    // Streaks of camera systems release their tails earlier at speed, as the waiting share
    // shrinks: a factor of 0.5 leaves 60 percent of it.
    const float limit = relative_to_camera ? stretch_part * (1.0f - 0.8f * camera_factor) : stretch_part;
    for (auto it = particles.begin(); it != particles.end();) {
        SystemParticle& p = *it;
        // A hidden particle is frozen: it neither moves nor ages. It still counts as live, so
        // hiding does not make the manager delete the system.
        if (!p.alive) {
            ++live_count;
            ++it;
            continue;
        }
        p.remaining -= dt;
        const float m = p.lifetime > 0.0f ? p.remaining / p.lifetime : 0.0f;
        Age(p, m);
        p.velocity.y -= dt * p.gravity;
        p.position = particle_add(p.position, particle_scale(p.velocity, dt));
        // The tail waits until this share of the life has passed, then moves with its own
        // velocity. With a limit of 0.2 and a life of 2 it stays put for 0.4 seconds, and that
        // sets the streak's length.
        if (render_style == 1 && limit < 1.0f - m) {
            p.tail_velocity.y -= dt * p.gravity;
            p.tail_position = particle_add(p.tail_position, particle_scale(p.tail_velocity, dt));
        }
        if (p.remaining > 0.0f) {
            // An expired particle is reborn in its own slot while the system's time lasts or the
            // system is endless. Afterwards particles are erased one by one, so the effect runs
            // out instead of stopping at once.
            ++live_count;
        } else if (life_remaining > 0.0f || life_total < -0.1f) {
            Spawn(p, true);
            ++live_count;
        } else if (life_total > 0.0f) {
            p.alive = false;
            it = particles.erase(it);
            continue;
        }
        ++it;
    }
    // False tells the manager that nothing is left and the system can be deleted.
    return live_count > 0;
}

void ParticleSystem::Draw()
{
    d3d_device.set_texture(texture);
    ParticleSupport::SetBlendMode(blend_mode);
    // The corners below are computed in world space, so no further transform may apply.
    ParticleSupport::SetWorldTransform(d3d_identity());
    const D3DMATRIX camera = particle_camera_matrix();
    // The inverted view's first two rows are the camera's right and up axes. The first is negated,
    // so r points left, where the texture's left edge goes. Both are halved, so a size of 4 gives
    // a square 4 wide.
    D3DVECTOR r{-camera._11, -camera._12, -camera._13};
    D3DVECTOR u{camera._21, camera._22, camera._23};
    r = particle_scale(Normalized(r), 0.5f);
    u = particle_scale(Normalized(u), 0.5f);
    // The quads still test against the scene's depth, but do not write it, so overlapping
    // particles cannot cut holes in each other.
    ParticleSupport::SetDepthWrites(false);

    const float u_left = texture_rect[0], v_top = texture_rect[1], u_right = texture_rect[2],
                v_bottom = texture_rect[3];
    // The system's frame does not change while it draws.
    D3DMATRIX frame_rotation = d3d_identity();
    D3DVECTOR frame_translation{0.0f, 0.0f, 0.0f};
    if (positioning != 0 && positioning != 2)
        Frame(frame_rotation, frame_translation);
    const auto place = [&](const D3DVECTOR& stored) { return Place(stored, frame_rotation, frame_translation); };
    // The list is drawn from its end, so the first particles are blended over the later ones.
    for (auto it = particles.rbegin(); it != particles.rend(); ++it) {
        const SystemParticle& p = *it;
        if (!p.alive)
            continue;
        // An angle that runs from pi at birth to 0 at the end drives the sway; a lifetime of zero
        // is guarded against division. At half life the shift in x is about -0.63, and it fades to
        // nothing at the end.
        const float f = p.lifetime != 0.0f ? std::numbers::pi_v<float> * p.remaining / p.lifetime : 0.0f;
        const auto distort = [&](D3DVECTOR& at) {
            if (!distortion)
                return;
            at.x += std::cos(2.2f * f) * std::sin(1.9f * f) * 4.27f;
            at.z -= std::cos(2.2f * f) * std::sin(1.8f * f) * 3.14f;
        };
        const float s = p.size;
        D3DVECTOR centre, c1, c2, c3, c4;
        if (render_style == 1) {
            const D3DVECTOR tail = place(p.tail_position);
            const D3DVECTOR head = place(p.position);
            // The sway moves only this middle point of a streak; the corners are taken from its
            // two ends.
            centre = particle_scale(particle_add(tail, head), 0.5f);
            distort(centre);
            // The ends are sorted by height, so the texture's lower edge stays at the lower end
            // whether the particle rises or falls.
            const bool head_lower = head.y < tail.y;
            const D3DVECTOR e1 = head_lower ? head : tail;
            const D3DVECTOR e2 = head_lower ? tail : head;
            // Each end is lengthened by half the size: a streak of length 10 and size 4 is drawn
            // 14 long and 4 wide.
            const D3DVECTOR w = particle_scale(Normalized(Sub(e2, e1)), s / 2.0f);
            const D3DVECTOR sr = particle_scale(r, s);
            c1 = Sub(particle_add(e1, sr), w);
            c2 = particle_add(particle_add(e2, sr), w);
            c3 = particle_add(Sub(e2, sr), w);
            c4 = Sub(Sub(e1, sr), w);
        } else {
            centre = place(p.position);
            distort(centre);
            const D3DVECTOR sr = particle_scale(r, s), su = particle_scale(u, s);
            c1 = Sub(particle_add(centre, sr), su);
            c2 = particle_add(particle_add(centre, sr), su);
            c3 = particle_add(Sub(centre, sr), su);
            c4 = Sub(Sub(centre, sr), su);
        }
        const std::uint32_t middle = Argb(p.alpha, p.colour);
        // The corners keep a constant alpha while the middle fades with age, which gives the
        // particle a soft edge.
        const std::uint32_t corner = Argb(alpha_side, p.colour);
        // The fan starts at the middle and repeats the first corner at the end to close it, so six
        // vertices make four triangles.
        const plat::D3DLVERTEX v[6] = {
            {centre.x, centre.y, centre.z, 0, middle, 0, (u_left + u_right) / 2.0f, (v_top + v_bottom) / 2.0f},
            {c1.x, c1.y, c1.z, 0, corner, 0, u_left, v_bottom},
            {c2.x, c2.y, c2.z, 0, corner, 0, u_left, v_top},
            {c3.x, c3.y, c3.z, 0, corner, 0, u_right, v_top},
            {c4.x, c4.y, c4.z, 0, corner, 0, u_right, v_bottom},
            {c1.x, c1.y, c1.z, 0, corner, 0, u_left, v_bottom},
        };
        ParticleSupport::DrawFan(v, 6);
    }
    // The device state is shared, so blending and depth writes are put back for whatever is drawn
    // next.
    ParticleSupport::SetBlendMode(0);
    ParticleSupport::SetDepthWrites(true);
}

namespace ParticleSupport {

void SetBlendMode(int mode)
{
    switch (mode) {
    case 0:
        d3d_device.set_alpha_blending(0);
        return;
    // Mode 1 adds the colour weighted by its alpha, so overlaps brighten and black adds nothing.
    case 1:
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_ONE);
        return;
    // Mode 2 is the usual transparency, which can also darken what lies behind.
    case 2:
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA);
        return;
    // Mode 3 weights the colour by itself and ignores alpha: 0.5 over 0.25 gives 0.25 + 0.25 =
    // 0.5.
    case 3:
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCCOLOR, plat::D3DBLEND_ONE);
        return;
    // Mode 4 also ignores alpha and approaches white without passing it: 0.5 over 0.5 gives 0.5 +
    // 0.25 = 0.75.
    case 4:
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_ONE, plat::D3DBLEND_INVSRCCOLOR);
        return;
    default:
        // If the handler returns, the blending set before stays in force.
        GetAssertHandler()("0", __FILE__, __LINE__, FormatString("Unknown blendmode: %i'.", mode));
    }
}

void SetWorldTransform(const D3DMATRIX& matrix)
{
    d3d_device.set_world_transform(matrix);
}

void SetDepthWrites(bool on)
{
    d3d_device.set_zwrite_enable(on ? 1 : 0);
}

void DrawFan(const plat::D3DLVERTEX* vertices, int count)
{
    // All triangles share the first vertex, so a count of n draws n - 2 of them; a failed draw is
    // fatal.
    if (d3d_device.draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, vertices, count, 0) != plat::D3D_OK)
        fatal_error("%s (%d) DramPrimitive error\n", __FILE__, __LINE__);
}

} // namespace ParticleSupport
