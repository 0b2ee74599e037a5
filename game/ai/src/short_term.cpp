/*
 * Steers AI cars away from objects they are about to run into. An agent's CAIShortTerm owns a
 * phantom, a tapered box in the physics world that is moved with the car and asked which bodies
 * overlap it. Update places the box, walks those bodies once and condenses them into one steering
 * value, and ApplyShortTermSteer then blends that value into the agent's controls. Placing the box
 * refills the list that the walk uses up, so placement must come first. With no car or no threat
 * the result is marked inactive and the agent's own steering stands.
 */
#include "game/ai/short_term.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_view.hpp"
#include "game/cars/car_objects.hpp"
#include "game/race/cameras.hpp"
#include "physics/kit_ops.hpp"
#include "physics/world.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr const char* kShortTermFile = "AIShortTerm.ini";
constexpr int kTraceFocus = 1;

// The section is the agent type's name for the box sizes and "General" for the values shared by
// all types.
float short_term_value(const char* key, const std::string& section, float fallback)
{
    CQuorSettings s(key, section, fallback, kShortTermFile);
    return s.GetFloat();
}

// Turns v from the matrix's axes into the world and adds at. The matrix's own translation row is
// not used, so the position must be passed separately: v = (0, 0, 10) gives at plus ten times the
// third row.
D3DVECTOR place(const D3DMATRIX& m, const D3DVECTOR& at, const D3DVECTOR& v)
{
    return {at.x + v.x * m._11 + v.y * m._21 + v.z * m._31, at.y + v.x * m._12 + v.y * m._22 + v.z * m._32,
            at.z + v.x * m._13 + v.y * m._23 + v.z * m._33};
}

D3DMATRIX identity_matrix()
{
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Trace lines on the screen from row 80 down.
struct Trace {
    bool on = false;
    int row = 80;
};
// Moves down 16 rows per printed line, and evaluates its arguments only while tracing is on, so
// they must have no side effects the avoidance needs. The do-while makes it a single statement.
#define SHORT_TERM_TRACE(trace, ...)                                                                                   \
    do {                                                                                                               \
        if ((trace).on) {                                                                                              \
            print_text(kTraceFocus, 0, (trace).row, __VA_ARGS__);                                                      \
            (trace).row += 16;                                                                                         \
        }                                                                                                              \
    } while (0)

} // namespace

// ---- the phantom ----

CAIPhantomObject::CAIPhantomObject() : m_Matrix(identity_matrix())
{
}

CAIPhantomObject::~CAIPhantomObject() = default;

// Builds the box once, a second call being refused. With widths 25 and 100, height 15 and length
// 250, the back corners lie at x = ±12.5, z = -125 and the front ones at x = ±50, z = 125, with y
// from 1 to 16.
void CAIPhantomObject::Create(const std::string& name, std::uint32_t collisionGroup, float backWidth, float frontWidth,
                              float height, float length)
{
    AI_ASSERT(m_Vertexs.empty(), "m_Vertexs == NULL", "phantom already defined");
    if (!m_Vertexs.empty())
        return;
    m_VertexCount = 8;
    const float wb = backWidth / 2;
    // Comes to half the front width, but divides by backWidth, which therefore must not be zero.
    const float wf = backWidth * (frontWidth / backWidth) / 2;
    const float l = length / 2, top = height + 1;
    // The corner number is a bit pattern: 1 is the positive x side, 2 the top, 4 the front. The
    // edge table in Draw depends on this order.
    m_Vertexs = {{-wb, 1, -l}, {wb, 1, -l}, {-wb, top, -l}, {wb, top, -l},
                 {-wf, 1, l},  {wf, 1, l},  {-wf, top, l},  {wf, top, l}};
    // Point records 32 bytes apart, the first three floats the position.
    std::array<float, 8 * 8> records{};
    for (std::size_t i = 0; i < 8; ++i) {
        records[i * 8] = m_Vertexs[i].x;
        records[i * 8 + 1] = m_Vertexs[i].y;
        records[i * 8 + 2] = m_Vertexs[i].z;
    }
    PhysicalObject* geometry = g_PhysicalWorld.CreatePhysicalObject(name, 8, records.data());
    AI_ASSERT(geometry != nullptr, "geometryObject != NULL", "AddGeometry failed");
    // After a failure here the body stays null, and SetPlacement then stores the pose without
    // looking for objects.
    if (geometry == nullptr)
        return;
    PhysicalObjectTemplate t;
    t.name = name;
    t.SetCollisionGroup(static_cast<std::int32_t>(collisionGroup));
    t.geometry = geometry;
    m_PhysicalObject = g_PhysicalWorld.CreateAndInitObject("RealObject", t, m_Position);
    AI_ASSERT(m_PhysicalObject != nullptr, "m_PhysicalObject != NULL", "AddObject failed");
    if (m_PhysicalObject != nullptr)
        m_Phantom = kit_make_phantom(*m_PhysicalObject);
}

// Takes a snapshot of the overlapping bodies: the box is moved before it is asked, and the list
// stays as it is until the next placement.
void CAIPhantomObject::SetPlacement(const D3DVECTOR& position, const D3DMATRIX& matrix)
{
    AI_ASSERT(m_PhysicalObject != nullptr, "m_PhysicalObject != 0", "");
    m_Position = position;
    m_Matrix = matrix;
    if (m_PhysicalObject == nullptr)
        return;
    m_PhysicalObject->MoveToMatrix(position, matrix);
    m_Objects = m_Phantom != nullptr ? m_Phantom->Overlapping() : std::vector<RealObject*>{};
    // Set even when nothing overlaps, which tells an empty result from a box that was never
    // placed.
    m_HasObjects = true;
    // The walk runs from the last entry down; an empty list gives -1, so NextObject ends at once.
    m_ObjectIterator = static_cast<int>(m_Objects.size()) - 1;
}

// The whole snapshot is counted, whether or not NextObject has already passed over it.
int CAIPhantomObject::GetObjectCount() const
{
    AI_ASSERT(m_HasObjects, "m_Objects != 0", "");
    return static_cast<int>(m_Objects.size());
}

// Skips null entries, so a null result means the end of the list, and stays null until
// SetPlacement starts a new walk.
RealObject* CAIPhantomObject::NextObject()
{
    AI_ASSERT(m_HasObjects, "m_ObjectIterator != 0", "");
    while (m_ObjectIterator >= 0) {
        RealObject* o = m_Objects[static_cast<std::size_t>(m_ObjectIterator--)];
        if (o != nullptr)
            return o;
    }
    return nullptr;
}

void CAIPhantomObject::Draw() const
{
    if (m_VertexCount != 8)
        return;
    // The twelve pairs are the corners whose numbers differ in one bit, which are exactly the
    // edges of the box.
    static const int edges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                     {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    for (const auto& e : edges)
        ai_seam_add_debug_line(place(m_Matrix, m_Position, m_Vertexs[static_cast<std::size_t>(e[0])]),
                               place(m_Matrix, m_Position, m_Vertexs[static_cast<std::size_t>(e[1])]), 0xFFFFFFFFu,
                               0xFFFFFFFFu, 1.0f);
}

// ---- the avoidance ----

CAIShortTerm::CAIShortTerm(CAIObject* owner, std::uint32_t collisionGroup) : m_Owner(owner)
{
    const std::string& type = owner->GetAgentTypeName();
    const float back = short_term_value("PhantomBackWidth", type, 25.0f);
    const float front = short_term_value("PhantomFrontWidth", type, 100.0f);
    const float height = short_term_value("PhantomHeight", type, 15.0f);
    const float length = short_term_value("PhantomLength", type, 250.0f);
    m_Phantom.Create("PhantomObject", collisionGroup, back, front, height, length);
    // Kept because Update moves the box's centre by up to this much along the car.
    m_HalfLength = length / 2;
    m_MaxOffsetSpeed = short_term_value("MaxOffsetSpeed", "General", 50.0f);
    m_SteerFactor = short_term_value("SteerFactor", "General", 5.0f);
}

CAIShortTerm::~CAIShortTerm() = default;

void CAIShortTerm::Update()
{
    const int car = m_Owner->m_ObjectIndex;
    const c_3dobject* o3d = ai_object3d(car);
    if (o3d == nullptr) {
        // Keeps ApplyShortTermSteer from using a result left over from when the agent had a car.
        m_Active = 0;
        return;
    }
    const c_obj_main& me = main_objects[car];
    const D3DMATRIX& m = o3d->world;
    // Slides the box with speed. For a limit of 50 and a length of 250, a forward velocity of 25
    // puts its centre 62.5 ahead; from 50 on it is 125 ahead, with the back edge at the car.
    // Reversing moves it behind, and a limit of zero leaves it centred.
    const float f = m_MaxOffsetSpeed != 0.0f ? std::clamp(me.m_velocity.z / m_MaxOffsetSpeed, -1.0f, 1.0f) : 0.0f;
    m_Phantom.SetPlacement(place(m, o3d->position, {0, 0, f * m_HalfLength}), m);

    Trace trace;
    trace.on = ai_debug_on() && car == g_camera_object;
    if (trace.on) {
        m_Phantom.Draw();
        SHORT_TERM_TRACE(trace, "%d objects entered phantom (dynamics %i) of '%s'", m_Phantom.GetObjectCount(),
                         m_Owner->m_Controls.m_DynamicsType, me.m_name.c_str());
    }
    const D3DVECTOR own = me.m_velocity;
    float weights = 0.0f, weighted = 0.0f;
    while (RealObject* body = m_Phantom.NextObject()) {
        const int object = body->GetUserInt();
        // The body's user number must lead to an object that has this very body; otherwise the
        // number does not identify it and the body is ignored.
        if (!ai_valid_object(object) || main_objects[object].m_physics != body) {
            SHORT_TERM_TRACE(trace, "not an object");
            continue;
        }
        // A mass of exactly 1.0 is replaced by 10000, so that such a body counts heavily in the
        // average instead of hardly at all.
        double mass = kit_core_mass(*body);
        if (mass == 1.0)
            mass = 10000.0;
        D3DVECTOR p, speed;
        const D3DVECTOR at = body->GetPosition();
        // Position and velocity are brought into the car's axes, where z points ahead, to match
        // m_velocity, which is subtracted below.
        rotate_into_axes(&p, m, D3DVECTOR{at.x - o3d->position.x, at.y - o3d->position.y, at.z - o3d->position.z});
        rotate_into_axes(&speed, m, body->GetVelocity());
        const D3DVECTOR v{speed.x - own.x, speed.y - own.y, speed.z - own.z};
        SHORT_TERM_TRACE(trace, "object %s with mass %5.1f", main_objects[object].m_name.c_str(), mass);
        SHORT_TERM_TRACE(trace, "rel.pos (%5.1f,%5.1f,%5.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                         static_cast<double>(p.z));
        SHORT_TERM_TRACE(trace, "speed (%5.1f,%5.1f,%5.1f)", static_cast<double>(speed.x), static_cast<double>(speed.y),
                         static_cast<double>(speed.z));
        SHORT_TERM_TRACE(trace, "ownspeed (%5.1f,%5.1f,%5.1f)", static_cast<double>(own.x), static_cast<double>(own.y),
                         static_cast<double>(own.z));
        SHORT_TERM_TRACE(trace, "rel.speed (%5.1f,%5.1f,%5.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                         static_cast<double>(v.z));
        // Leaves only objects ahead that are getting closer. It also guarantees that v.z is not
        // zero for the division that follows.
        if (p.z <= 0.0f || v.z >= 0.0f)
            continue;
        const float w = std::fabs(v.z) * static_cast<float>(mass);
        // The sideways place of the object when it draws level, if both keep their velocities.
        // With p.x = 2, p.z = 100, v.x = 1 and v.z = -20 that takes 5 time units, so s = 2 + 5 =
        // 7.
        const float s = p.x - p.z * v.x / v.z;
        // Steers to the side opposite s, harder the closer the pass. With a factor of 5, s = 9
        // gives -0.5 and s = -9 gives 0.5. The added 1 keeps the divisor from zero, and s = 0
        // takes the second branch and gives a full 1.
        const float u =
            std::clamp(s > 0.0f ? -(m_SteerFactor / (s + 1.0f)) : -(m_SteerFactor / (s - 1.0f)), -1.0f, 1.0f);
        weights += w;
        weighted += w * u;
    }
    m_Active = weights > 0.0f ? 1 : 0;
    if (m_Active != 0) {
        // A mean weighted by mass times closing speed, so it stays within -1 to 1. Weights of
        // 20000 at -0.5 and 60000 at 1 give 0.625.
        m_SteerPart = weighted / weights;
        SHORT_TERM_TRACE(trace, "m_SteerPart is %6.3f", static_cast<double>(m_SteerPart));
    }
}

// ---- the agent's side ----

void CAIObject::CreateShortTerm()
{
    // The phantom lives in the physics world of the race; without one (an agent table
    // outside a race) there is nothing to avoid.
    if (g_PhysicalWorld.GetEnvironment() == nullptr)
        return;
    // The new object keeps a plain pointer to this agent, so the agent must stay at the same
    // address while it lives. Calling again replaces and destroys the earlier one.
    m_ShortTerm = std::make_unique<CAIShortTerm>(this, m_CollisionID | g_WheelCollisionGroup | g_road_collision_group);
}

void CAIObject::ApplyShortTermSteer()
{
    // Scales the part to the controls' steering range, then mixes: a part of 0.5, a blend of 0.4
    // and a steer of -20 give 20 - 12 = 8. It must run after the agent has chosen its steer, and
    // once, as a second call would blend again.
    if (m_ShortTerm != nullptr && m_ShortTerm->IsActive())
        m_Controls.SetSteer(m_ShortTerm->GetSteerPart() * 100.0f * m_ShortTermBlend +
                            (1.0f - m_ShortTermBlend) * m_Controls.m_Steer);
}
