// The opening bridge; see bridge.hpp.
#include <algorithm>
#include <cmath>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/race/race_setup.hpp"
#include "game/trackobjects/bridge.hpp"
#include "physics/objects.hpp"
#include "physics/world.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

constexpr const char* kBridgeIni = "Bridge.ini";
constexpr float kDegreesPerRadian = 57.295776f;
// The far side of each range: the deck may swing this far the other way.
constexpr float kSlack = 1.25f;

CTOBridge* g_TheOneBridge = nullptr;

// The open angle's run-wide memory: the first call answers 0, the second takes the
// reference direction.
struct OpenAngleMemory {
    bool called = false;
    bool has_reference = false;
    D3DVECTOR reference{0.0f, 0.0f, 0.0f};
    float reference_length = 0.0f;
};
OpenAngleMemory g_OpenAngle;

float read_float(const char* key, const std::string& section, float def)
{
    CQuorSettings s(key, section, def, kBridgeIni);
    return s.GetFloat();
}

int read_int(const char* key, const std::string& section, int def)
{
    CQuorSettings s(key, section, def, kBridgeIni);
    return s.GetInt();
}

// The deck's world matrix: its body's, which the 3D object copies while the body moves,
// and which is also right before the body first moved.
D3DMATRIX deck_matrix(int object)
{
    const c_obj_main& deck = main_objects[object];
    if (deck.m_physics != nullptr)
        return deck.m_physics->GetMatrix();
    return d3d_get_object(deck.m_object3d).world;
}

D3DVECTOR turned_by(const D3DVECTOR& v, const D3DMATRIX& m)
{
    D3DVECTOR result;
    d3d_rotate_vector(result, v, m);
    return result;
}

} // namespace

std::string bridge_track_section(int track)
{
    return FormatString("%s %02d", "Track", track);
}

void BridgeSettings::Load(int track)
{
    const std::string general = "General";
    const std::string section = bridge_track_section(track);
    force_multiplier = read_float("ForceMultiplier", general, 9.81f);
    force_point1 = read_int("ForcePoint1", general, 1);
    force_point2 = read_int("ForcePoint2", general, 7);
    force_push_to_max = read_float("ForcePushToMax", general, 1000.0f);
    chance_to_open = read_float("ChanceToOpen", section, 50.0f) / 100.0f;
    force_factor_max = read_float("ForceFactorMax", section, 10.0f);
    rotation_min = -(read_float("RotationMin", section, 0.0f) / kDegreesPerRadian);
    rotation_max = -(read_float("RotationMax", section, kDegreesPerRadian) / kDegreesPerRadian);
    time_fall = read_float("TimeFall", section, 5.0f);
    time_rise = read_float("TimeRise", section, 5.0f);
    time_to_stay_up = read_float("TimeToStayUp", section, 5.0f);
    mass = read_int("Mass", section, 1000000);
    friction = read_float("Friction", section, 1.4f);
    elasticity = read_float("Elasticity", section, 0.02f);
}

CTOBridge::CTOBridge(int object, const std::string& name) : m_Object(object), m_Name(name)
{
    m_Settings.Load(g_RaceInfo.etappe);
    g_TheOneBridge = this;
}

CTOBridge* CTOBridge::TheOneBridge()
{
    return g_TheOneBridge;
}

void CTOBridge::DoOnInit()
{
    c_obj_main& deck = main_objects[m_Object];
    deck.m_name = m_Name;
    deck.m_user_value = 0;
    InitPhysics();
    c_obj_main& placed = main_objects[m_Object];
    m_Mass = placed.m_inv_mass > 0.0f ? 1.0f / placed.m_inv_mass : 0.0f;
    m_Mesh = placed.get_mesh();
}

void CTOBridge::InitPhysics()
{
    // The body is made 1.0 above the 3D object.
    d3d_get_object(main_objects[m_Object].m_object3d).position.y -= 1.0f;
    init_main_object_physics(m_Object, 0, 0, 0, 0, 0, 0, static_cast<float>(m_Settings.mass), m_Settings.friction,
                             m_Settings.elasticity, 0, nullptr, 0, 1);
    rceng_register_physics_object(m_Object);
    CreateHinge();
}

RealObject* create_anchor_cube(const D3DVECTOR& position)
{
    static const char* const kName = "Anchor Cube";
    PhysicalObject* geometry = g_PhysicalWorld.FindPhysicalObject(kName);
    if (geometry == nullptr) {
        // The unit cube's corners as records of 8 floats (32 bytes), the point first.
        float records[8][8] = {};
        for (int c = 0; c < 8; ++c) {
            records[c][0] = static_cast<float>(c & 1);
            records[c][1] = static_cast<float>((c >> 1) & 1);
            records[c][2] = static_cast<float>((c >> 2) & 1);
        }
        geometry = g_PhysicalWorld.CreatePhysicalObject(kName, 8, records);
    }
    QUOR_ASSERT_MSG(geometry != NULL, "AddGeometry failed");
    if (geometry == nullptr)
        return nullptr;
    PhysicalObjectTemplate t;
    t.name = kName;
    t.kit.name = kName;
    t.kit.unmovable = true;
    // In both shared no-collide groups: it touches neither the road nor the deck.
    t.SetCollisionGroup(static_cast<std::int32_t>(g_road_collision_group | g_shared_collision_group));
    t.geometry = geometry;
    RealObject* anchor = g_PhysicalWorld.CreateAndInitObject("RealObject", t, position);
    QUOR_ASSERT_MSG(anchor != NULL, "AddObject failed");
    return anchor;
}

void CTOBridge::CreateHinge()
{
    RealObject* deck = main_objects[m_Object].m_physics;
    if (deck == nullptr)
        return;
    RealObject* anchor = create_anchor_cube(deck->GetPosition());
    if (anchor == nullptr)
        return;
    m_Hinge = deck->CreateHinge(anchor, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, m_Settings.rotation_max,
                                m_Settings.rotation_min);
}

bool CTOBridge::AgainstLimit(float limit) const
{
    // The open angle counts from where the deck was on the second call, which may be a
    // little open already: a deck stopped by its limit has gone as far as it can.
    constexpr double kAtLimit = 0.01; // radians
    return m_Hinge != nullptr && std::fabs(m_Hinge->HingeAngle() - static_cast<double>(limit)) < kAtLimit;
}

void CTOBridge::SetLimits(float a, float b)
{
    if (m_Hinge != nullptr)
        m_Hinge->SetHingeLimits(a, b);
}

float CTOBridge::GetOpenAngle()
{
    if (!g_OpenAngle.called) {
        g_OpenAngle.called = true;
        return 0.0f;
    }
    const D3DVECTOR up = turned_by({0.0f, 100.0f, 0.0f}, deck_matrix(m_Object));
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (!g_OpenAngle.has_reference) {
        g_OpenAngle.has_reference = true;
        g_OpenAngle.reference = up;
        g_OpenAngle.reference_length = length;
    }
    return open_angle_degrees(up, length, g_OpenAngle.reference, g_OpenAngle.reference_length);
}

float open_angle_degrees(const D3DVECTOR& up, float up_length, const D3DVECTOR& reference, float reference_length)
{
    const float product = up_length * reference_length;
    if (!(product > 0.0f))
        return 0.0f;
    // Rounding can put the cosine just outside [-1, 1]; acos of that would be NaN, and a
    // NaN angle would never end the opening or the closing.
    const float cosine =
        std::clamp((up.x * reference.x + up.y * reference.y + up.z * reference.z) / product, -1.0f, 1.0f);
    return std::acos(cosine) * kDegreesPerRadian;
}

void CTOBridge::DoOnFrameCall()
{
    const float dt = g_timer.get_frame_time();
    const BridgeSettings& s = m_Settings;
    switch (m_State) {
    case Closed:
        m_StateName = "Closed";
        break;
    case OpeningStart:
        m_StateName = "Opening start";
        SetLimits(s.rotation_max, kSlack);
        m_ForceFactor = 1.0f;
        m_TimeInState = 0.0f;
        m_State = Opening;
        break;
    case Opening: {
        m_StateName = "Opening";
        const float angle = GetOpenAngle();
        m_ForceFactor += dt / s.time_rise * (s.force_factor_max - 1.0f);
        m_TimeInState += dt;
        if (angle >= -s.rotation_max * kDegreesPerRadian || AgainstLimit(s.rotation_max)) {
            m_ForceFactor = s.force_push_to_max;
            m_State = OpeningEnd;
        }
        break;
    }
    case OpeningEnd:
        m_StateName = "Opening end";
        m_TimeInState = 0.0f;
        m_State = Open;
        break;
    case Open:
        m_StateName = "Open";
        m_TimeInState += dt;
        if (m_TimeInState >= s.time_to_stay_up) {
            m_TimeInState = 0.0f;
            m_State = ClosingStart;
        }
        break;
    case ClosingStart:
        m_StateName = "Closing start";
        SetLimits(-kSlack, s.rotation_min);
        m_ForceFactor = 1.0f;
        m_TimeInState = 0.0f;
        m_State = Closing;
        break;
    case Closing: {
        m_StateName = "Closing";
        const float angle = GetOpenAngle();
        m_ForceFactor -= dt / s.time_fall;
        m_TimeInState += dt;
        if (angle < -s.rotation_min * kDegreesPerRadian + 1.0f || AgainstLimit(s.rotation_min)) {
            m_ForceFactor = 0.0f;
            m_State = ClosingEnd;
        }
        break;
    }
    case ClosingEnd:
        m_StateName = "Closing end";
        m_TimeInState = 0.0f;
        m_State = Closed;
        break;
    default:
        GetAssertHandler()("false", __FILE__, __LINE__,
                           FormatString("CTOBridge::DoOnFrameCall : Unknown state '%d'.", m_State));
        return;
    }
    if (m_StateName != m_LoggedName) {
        write_debug_log("Bridge %s: %s\n", m_Name.c_str(), m_StateName);
        m_LoggedName = m_StateName;
    }
    c_obj_main& deck = main_objects[m_Object];
    if (deck.m_physics == nullptr || m_Mesh < 0)
        return;
    const c_mesh_bounds& box = d3d_get_mesh(m_Mesh).bounds;
    const int p1 = std::clamp(s.force_point1, 0, 7);
    const int p2 = std::clamp(s.force_point2, 0, 7);
    const D3DVECTOR& a = box.corners[p1];
    const D3DVECTOR& b = box.corners[p2];
    // The middle of the two corners is a point of the deck's mesh; the push takes a world
    // point.
    const D3DMATRIX m = deck_matrix(m_Object);
    const D3DVECTOR local{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    D3DVECTOR point;
    d3d_transform_point(point, local, m);
    const D3DVECTOR direction = turned_by({0.0f, 1.0f, 0.0f}, m);
    const float strength = m_Mass * s.force_multiplier * m_ForceFactor;
    // A closed deck is pushed by nothing: a push of nothing would still wake its body on
    // every pass, and the deck would never come to rest on its land.
    if (strength == 0.0f)
        return;
    deck.apply_impulse(direction.x * strength, direction.y * strength, direction.z * strength, point.x, point.y,
                       point.z);
}

void CTOBridge::Trigger()
{
    if (m_State == Closed)
        m_State = OpeningStart;
}

void tob_add_bridge(int object, const std::string& name)
{
    // Checked before the bridge registers with the object manager, so a refused second
    // bridge leaves nothing half made behind.
    if (g_TheOneBridge != nullptr) {
        GetAssertHandler()("( m_TheOneBridge == NULL )", __FILE__, __LINE__, "Only one bridge allowed per track.");
        return;
    }
    new CTOBridge(object, name); // owned by the object manager
}

void bridge_trigger(int object)
{
    if (object != g_player_object || object < 0)
        return;
    const c_obj_main& car = main_objects[object];
    if (!(car.m_prev_chunk < car.m_chunk))
        return;
    if (g_TheOneBridge == nullptr) {
        GetAssertHandler()("( m_TheOneBridge != NULL )", __FILE__, __LINE__, "There is no bridge to trigger!");
        return;
    }
    if (RandomChance(g_TheOneBridge->GetSettings().chance_to_open))
        g_TheOneBridge->Trigger();
}

CTOBridge::~CTOBridge()
{
    if (g_TheOneBridge == this)
        g_TheOneBridge = nullptr;
}

void reset_bridge_for_tests()
{
    g_TheOneBridge = nullptr;
    g_OpenAngle = OpenAngleMemory{};
}
