/*
 * Ties game objects to their kit objects and converts units at that border. RealObject::Init
 * creates the ball or polygon body, stores the RealObject as the body's client and attaches the
 * listeners; later calls work through that body and do little or nothing without it. Kit contact
 * events find their way back through the client pointer and update each object's contact count,
 * flag and plane. Constraint templates gather attachments and limits first and become kit
 * constraints in Resolve.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/exception.hpp"
#include "physics/objects.hpp"
#include "physics/world.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr const char* kSource = "physics/PhysicalObject";
// Contact counts start again at 0 above this.
constexpr int kMaxContacts = 25;

// The cast relies on Init having stored a RealObject as the client; a null kit object or client
// gives null.
RealObject* ClientOf(kit::Object* a_Object)
{
    return a_Object ? static_cast<RealObject*>(a_Object->Client()) : nullptr;
}

// Hears the kit's collisions and contacts of objects with a collision callback.
class CollisionListenerImpl : public kit::CollisionListener {
public:
    void Collided(const kit::Collision& a_Collision) override
    {
        // Both objects get the same event, each with itself as the second argument, so a callback
        // can tell which side it is.
        CollisionEvent event(a_Collision);
        RealObject* a = ClientOf(a_Collision.a);
        RealObject* b = ClientOf(a_Collision.b);
        if (a && a->GetCollisionCallback())
            a->GetCollisionCallback()(event, a);
        if (b && b->GetCollisionCallback())
            b->GetCollisionCallback()(event, b);
    }
    void ContactCreated(kit::Object& a_A, kit::Object& a_B, const std::array<double, 4>& a_Plane) override
    {
        float plane[4] = {float(a_Plane[0]), float(a_Plane[1]), float(a_Plane[2]), float(a_Plane[3])};
        NoteContactCreated(ClientOf(&a_A), ClientOf(&a_B), plane);
    }
    void ContactRemoved(kit::Object& a_A, kit::Object& a_B) override
    {
        NoteContactRemoved(ClientOf(&a_A), ClientOf(&a_B));
    }
};

} // namespace

void PhysicalObjectTemplate::SetCollisionGroup(std::int32_t a_Group)
{
    // The group is kept as a number and as hexadecimal text for the kit: 26 becomes "1a" and -1
    // becomes "ffffffff", which fits the buffer.
    collisionGroup = a_Group;
    char text[16];
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(a_Group));
    kit.nocollGroup = text;
}

void PhysicalObjectTemplate::SetMaterial(const PhysicalMaterial* a_Material)
{
    // The template keeps a pointer into the material, so the material must outlive its use.
    kit.material = a_Material ? &a_Material->Kit() : nullptr;
}

void physical_object_desc_destroy(PhysicalObjectTemplate* a_Template)
{
    delete a_Template;
}

RealObject* CollisionEvent::GetObjectA() const
{
    return ClientOf(m_Collision.a);
}
RealObject* CollisionEvent::GetObjectB() const
{
    return ClientOf(m_Collision.b);
}

RealObject::RealObject() = default;
// The kit object, controller and constraint belong to the environment, which is gone
// (or never steps again) when objects are deleted: nothing of the kit is touched here.
RealObject::~RealObject() = default;

kit::Environment& RealObject::Environment() const
{
    return *m_World->GetEnvironment();
}

void RealObject::Init(const PhysicalObjectTemplate& a_Template, const D3DVECTOR& a_Position)
{
    // Works on a copy, so the caller's template stays unchanged and can serve for further objects.
    kit::ObjectTemplate tmpl = a_Template.kit;
    const D3DVECTOR& off = a_Template.massCentreOffset;
    if ((off.x != 0 || off.y != 0 || off.z != 0) && a_Template.geometry && a_Template.geometry->GetSurface()) {
        // The offset is relative to the surface's own mass centre, not to the origin: a game
        // offset of (0, 5, 0) adds (0, -0.5, 0) in physics units. A zero offset leaves the
        // template's mass centre settings alone.
        kit::Vec3 own = a_Template.geometry->GetSurface()->MassCentre();
        kit::Vec3 o = ToPhysicsUnits(off);
        tmpl.hasMassCentre = true;
        tmpl.massCentre = kit::Vec3{own.x + o.x, own.y + o.y, own.z + o.z};
    }
    // Throws before any member is set or a kit object made. A ball (kind 1) needs no geometry.
    if (a_Template.kind == 0 && !a_Template.geometry)
        throw CPhysicsException(
            kSource, __LINE__, FormatString("Geometry not defined while initing object named (%s)", tmpl.name.c_str()));

    m_Geometry = a_Template.geometry;
    kit::Pose pose;
    pose.position = ToPhysicsUnits(a_Position);
    pose.rotation = ToPhysicsMatrix(RotationFromAngles(a_Template.angles));

    if (a_Template.kind == 1) {
        m_Kit = Environment().CreateBall(0.1 * a_Template.radius, tmpl, pose);
    } else {
        m_Kit = Environment().CreatePolygonObject(m_Geometry->UsableSurface(), tmpl, pose);
    }
    // The client must be set before events arrive, because the listeners find the RealObject
    // through it.
    m_Kit->SetClient(this);

    if (a_Template.collisionCallback) {
        m_Callback = a_Template.collisionCallback;
        m_CollisionListener = std::make_unique<CollisionListenerImpl>();
        // The kit gets a raw pointer while this object owns the listener, so the listener must
        // live as long as the kit may call it.
        m_Kit->SetCollisionListener(m_CollisionListener.get());
    }
    if (a_Template.collisionDetection)
        m_Kit->SetCollisionDetection(true);
    m_UserValue = a_Template.userValue;
    if (a_Template.wake)
        m_Kit->Wake();
    m_StateListener = std::make_unique<StateListener>(*this);
    m_Kit->SetObjectListener(m_StateListener.get());
    m_CollisionGroup = a_Template.collisionGroup;
}

void RealObject::CreateConstraint(const ConstraintTemplate& a_Template)
{
    if (!m_World || !m_World->GetEnvironment())
        return;
    // The environment owns the constraint; this object remembers the one created last.
    m_Constraint = Environment().CreateConstraint(a_Template.Resolve());
}

kit::Constraint* RealObject::CreateHinge(RealObject* a_Holder, const D3DVECTOR& a_Anchor, const D3DVECTOR& a_Axis,
                                         float a_Limit1, float a_Limit2)
{
    if (!m_World || !m_World->GetEnvironment() || !m_Kit)
        return nullptr;
    kit::HingeTemplate t;
    t.object = m_Kit;
    t.holder = a_Holder ? a_Holder->GetKitObject() : nullptr;
    t.anchor = ToPhysicsUnits(a_Anchor);
    t.axis = ToPhysicsDirection(a_Axis);
    // The limits may come in either order: 0.5 and -0.5 give low -0.5 and high 0.5.
    t.low = std::min(a_Limit1, a_Limit2);
    t.high = std::max(a_Limit1, a_Limit2);
    return Environment().CreateHinge(t);
}

void RealObject::MoveToMatrix(const D3DVECTOR& a_Position, const D3DMATRIX& a_Matrix)
{
    if (!m_Kit)
        return;
    kit::Pose pose;
    pose.position = ToPhysicsUnits(a_Position);
    pose.rotation = ToPhysicsMatrix(a_Matrix);
    m_Kit->Place(pose);
}

void RealObject::MoveTo(const D3DVECTOR& a_Position, const D3DVECTOR& a_Angles)
{
    MoveToMatrix(a_Position, RotationFromAngles(a_Angles));
}

D3DVECTOR RealObject::GetPosition() const
{
    return m_Kit ? FromPhysicsUnits(m_Kit->GetPose().position) : D3DVECTOR{};
}

D3DMATRIX RealObject::GetMatrix() const
{
    // Without a kit object the result is built from a default rotation and a zero translation.
    if (!m_Kit)
        return FromPhysicsMatrix(kit::Mat3{}, D3DVECTOR{});
    kit::Pose pose = m_Kit->GetPose();
    return FromPhysicsMatrix(pose.rotation, FromPhysicsUnits(pose.position));
}

D3DVECTOR RealObject::GetVelocity() const
{
    // Converted as a direction, so the speed stays in metres per second: 10 m/s reads as 10, not
    // as 100 game units.
    return m_Kit ? FromPhysicsDirection(m_Kit->CentreVelocity()) : D3DVECTOR{};
}

D3DVECTOR RealObject::GetAngularVelocity() const
{
    return m_Kit ? FromPhysicsDirection(m_Kit->RotationSpeed()) : D3DVECTOR{};
}

void RealObject::ApplyImpulse(const D3DVECTOR& a_Point, const D3DVECTOR& a_Impulse)
{
    // The impulse is scaled like a point, unlike the constant force: (0, 100, 0) arrives as (0,
    // -10, 0).
    if (m_Kit)
        m_Kit->PushImpulse(ToPhysicsUnits(a_Point), ToPhysicsUnits(a_Impulse));
}

void RealObject::AddConstantForce(const D3DVECTOR& a_Point)
{
    if (!m_Kit)
        return;
    auto controller = std::make_unique<ConstantForceController>(*this, *m_Kit, a_Point);
    // The pointer is taken before the move below empties the unique_ptr. The environment owns the
    // controller afterwards, and SetConstantForce reaches it through this pointer.
    m_ForceController = controller.get();
    Environment().AddController(std::move(controller));
}

void RealObject::SetConstantForce(const D3DVECTOR& a_Force)
{
    if (m_ForceController)
        m_ForceController->SetForce(a_Force);
}

void RealObject::NoteContactCreated(const float a_Plane[4])
{
    // The 26th simultaneous contact sets the count back to 0, yet the object is still marked as in
    // contact below.
    if (++m_ContactCount > kMaxContacts)
        m_ContactCount = 0;
    m_InContact = 1;
    for (int i = 0; i < 4; ++i)
        m_ContactPlane[i] = a_Plane[i];
}

void RealObject::NoteContactPlane(const float a_Plane[4])
{
    // Replaces the plane alone; the count and the contact flag belong to the created and removed
    // notes.
    for (int i = 0; i < 4; ++i)
        m_ContactPlane[i] = a_Plane[i];
}

void RealObject::NoteContactRemoved(bool a_ResetPlane)
{
    // The count stops at 0, so a removal after the count has wrapped does not make it negative.
    if (m_ContactCount > 0)
        --m_ContactCount;
    // While other contacts remain, the flag and the last noted plane stay.
    if (m_ContactCount != 0)
        return;
    m_InContact = 0;
    if (a_ResetPlane) {
        m_ContactPlane[0] = 0;
        m_ContactPlane[1] = 1;
        m_ContactPlane[2] = 0;
        m_ContactPlane[3] = 0;
    }
}

void NoteContactCreated(RealObject* a_A, RealObject* a_B, const float a_Plane[4])
{
    if (!a_A)
        return;
    a_A->NoteContactCreated(a_Plane);
    if (a_B) {
        // The second object sees the contact from the other side: the first three values change
        // sign and the fourth is kept, so (0, 1, 0, 2) becomes (0, -1, 0, 2).
        float negated[4] = {-a_Plane[0], -a_Plane[1], -a_Plane[2], a_Plane[3]};
        a_B->NoteContactCreated(negated);
    }
}

void NoteContactRemoved(RealObject* a_A, RealObject* a_B)
{
    if (!a_A)
        return;
    // When its last contact ends, the first object's plane goes back to (0, 1, 0, 0), while the
    // second keeps the plane noted last.
    a_A->NoteContactRemoved(true);
    if (a_B)
        a_B->NoteContactRemoved(false);
}

void set_physical_object_active(RealObject* a_Object, bool a_Active)
{
    if (!a_Object)
        return;
    // The flag is stored even when there is no kit object to switch.
    a_Object->SetActive(a_Active);
    kit::Object* k = a_Object->GetKitObject();
    if (!k)
        return;
    k->SetCollisionDetection(a_Active);
    if (a_Active)
        k->Wake();
    else
        k->Rest();
}

std::string get_physical_object_name(const RealObject* a_Object)
{
    return a_Object && a_Object->GetKitObject() ? a_Object->GetKitObject()->Name() : std::string();
}

ConstantForceController::ConstantForceController(RealObject& a_Object, kit::Object& a_Kit, const D3DVECTOR& a_Point)
    : kit::Controller(a_Kit), m_Object(a_Object), m_Point(ToPhysicsUnits(a_Point))
{
}

void ConstantForceController::SetForce(const D3DVECTOR& a_Force)
{
    m_Force = a_Force;
    // Converted once here, without scaling, so that Step need not repeat it; the game-unit force
    // is kept beside it.
    m_Used = ToPhysicsDirection(a_Force);
}

void ConstantForceController::Step(double)
{
    kit::Object& object = Bound();
    double length = std::sqrt(m_Used.x * m_Used.x + m_Used.y * m_Used.y + m_Used.z * m_Used.z);
    // A force of practically zero is skipped. A resting object is not pushed either, so setting a
    // force does not by itself get it moving.
    if (length < 1e-10 || object.IsResting())
        return;
    kit::Pose pose = object.GetPose();
    // Point and force are both held in the object's frame: the point is turned and moved with the
    // pose, the force only turned, so the push follows the body as it rotates.
    object.PushForce(kit::ToWorld(pose, m_Point), kit::RotateToWorld(pose, m_Used));
}

void ConstraintTemplate::Attach(RealObject* a_Object, const D3DVECTOR* a_Anchor, const D3DVECTOR* a_Axis, int a_Mode1,
                                int a_Mode2, bool a_ObjectFrame)
{
    // The kit object is read now, not in Resolve, so the RealObject must have been initialised
    // before it is attached.
    m_Kit.object = a_Object ? a_Object->GetKitObject() : nullptr;
    m_Kit.hasAnchor = a_Anchor != nullptr;
    if (a_Anchor)
        m_Kit.anchor = ToPhysicsUnits(*a_Anchor);
    m_Kit.hasAxis = a_Axis != nullptr;
    if (a_Axis)
        m_Kit.axis = ToPhysicsDirection(*a_Axis);
    m_Kit.objectFrame = a_ObjectFrame;
    // The modes are only stored here, so LimitAllAxes may be called before or after the
    // attachment.
    m_Mode1 = a_Mode1;
    m_Mode2 = a_Mode2;
}

void ConstraintTemplate::SetAttachment(RealObject* a_Object, const D3DVECTOR* a_Anchor, const D3DVECTOR* a_Axis,
                                       int a_Mode1, int a_Mode2)
{
    Attach(a_Object, a_Anchor, a_Axis, a_Mode1, a_Mode2, false);
}

void ConstraintTemplate::SetAttachmentD(RealObject* a_Object, const D3DVECTOR* a_Anchor, const D3DVECTOR* a_Axis,
                                        int a_Mode1, int a_Mode2)
{
    Attach(a_Object, a_Anchor, a_Axis, a_Mode1, a_Mode2, true);
}

void ConstraintTemplate::LimitAllAxes(float a_Value)
{
    m_Limited = true;
    m_Limit = a_Value;
}

// Indices 0 to 2 are translations and 3 to 5 rotations, with 0 and 3 belonging to the axis. Modes
// 3 and 2 with a limit of 0.5 lock 0, 1, 2, 4 and 5 and leave rotation 3 limited to 0.5; without a
// limit it would be free.
kit::ConstraintTemplate ConstraintTemplate::Resolve() const
{
    using K = kit::ConstraintTemplate;
    K t = m_Kit;
    bool locked[6] = {false, false, false, false, false, false};
    // Translations: 3 all, 1 along the axis, 2 across it.
    if (m_Mode1 >= 3 || m_Mode1 == 1)
        locked[0] = true;
    if (m_Mode1 >= 2)
        locked[1] = locked[2] = true;
    // Rotations: 1 about the axis, 2 the two across it (a hinge about the axis), 3 all.
    if (m_Mode2 == 1 || m_Mode2 >= 3)
        locked[3] = true;
    if (m_Mode2 >= 2)
        locked[4] = locked[5] = true;
    for (int a = 0; a < 6; ++a) {
        // A lock wins over the common limit, which applies the same number to translations and
        // rotations.
        if (locked[a]) {
            t.limit[a] = K::LOCKED;
        } else if (m_Limited) {
            t.limit[a] = K::LIMITED;
            t.value[a] = m_Limit;
        } else {
            t.limit[a] = K::FREE;
        }
    }
    return t;
}
