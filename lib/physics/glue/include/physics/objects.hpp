#pragma once
// Physical objects: named collision geometries shared by many objects, the template an
// object is built from, the rigid body the game moves, reads and listens to, its contact
// bookkeeping, constant forces and constraints. Positions are game units unless said.
#include <cstdint>
#include <memory>
#include <string>

#include "physics/units.hpp"
#include "physics_kit/kit.hpp"
#include "plat/d3dtypes.hpp"

class PhysicalWorld;
class PhysicalMaterial;
class RealObject;
class CollisionEvent;

// What a geometry is made as: kind 1 a box between a and b, 4 built from triangles,
// any other kind a box of size a centred at the origin.
struct PhysicalObjectDesc {
    PhysicalWorld* world = nullptr;
    std::string name;
    int kind = 0;
    D3DVECTOR a;
    D3DVECTOR b;
};

// A named collision geometry (created by the world, kept in its geometry list).
class PhysicalObject {
public:
    PhysicalObject();
    ~PhysicalObject();
    PhysicalObject(const PhysicalObject&) = delete;
    PhysicalObject& operator=(const PhysicalObject&) = delete;

    void Init(const PhysicalObjectDesc& a_Desc);
    // The convex hull of a_Count points: the first three floats of records 32 bytes apart.
    void InitFromPoints(PhysicalWorld* a_World, const std::string& a_Name, int a_Count, const void* a_Vertices);

    // Building from triangles: begin, add any number, end (compiles the surface).
    void BeginBrushBuild();
    void AddTriangle(const D3DVECTOR& a_P1, const D3DVECTOR& a_P2, const D3DVECTOR& a_P3);
    void EndBrushBuild();

    const std::string& GetName() const { return m_Name; }
    PhysicalWorld* GetWorld() const { return m_World; }
    bool IsBuilding() const { return m_Building != 0; }
    // The surface objects are made from; null while none was made.
    const kit::Surface* GetSurface() const { return m_Surface.get(); }
    // The surface; a geometry never given one gets one that collides with nothing.
    const kit::Surface& UsableSurface();

private:
    std::string m_Name = "Undefined";
    PhysicalWorld* m_World = nullptr;
    std::unique_ptr<kit::TriangleBuilder> m_Builder;
    std::unique_ptr<kit::Surface> m_Surface;
    std::uint8_t m_Building = 0;
};

using CollisionCallback = void (*)(CollisionEvent& a_Event, RealObject* a_Object);

// The description an object is built from.
struct PhysicalObjectTemplate {
    // The kit's part: kit name, mass (1.0), material, no-collision group text, mass
    // centre, unmovable switch, damping.
    kit::ObjectTemplate kit;
    std::string name;
    std::int32_t collisionGroup = 0;
    // 0: an object of the geometry's surface; 1: a ball.
    std::uint8_t kind = 0;
    float radius = 1.0f; // ball radius, game units
    PhysicalObject* geometry = nullptr;
    D3DVECTOR angles;           // table units, 4096 per turn
    D3DVECTOR massCentreOffset; // game units, from the geometry's own mass centre
    std::uint8_t collisionDetection = 0;
    std::uint8_t wake = 0;
    CollisionCallback collisionCallback = nullptr;
    std::int32_t userValue = 0;

    // Stores n and gives the kit the group text: n in lower-case hexadecimal.
    void SetCollisionGroup(std::int32_t a_Group);
    void SetMaterial(const PhysicalMaterial* a_Material);
};

// Releases a template made with new.
void physical_object_desc_destroy(PhysicalObjectTemplate* a_Template);

// A joint of one object to the world. Mode 1: 3 locks the three translations at the
// anchor, 0 none (1 only along the axis, 2 across it). Mode 2: the number of rotation
// axes locked: 0 a ball joint, 1 no turn about the axis, 2 a hinge about the axis, 3 no
// turn at all. LimitAllAxes limits every axis the modes leave free to +-value (metres,
// radians).
class ConstraintTemplate {
public:
    // Anchor (game point) and axis in world terms; either may be null.
    void SetAttachment(RealObject* a_Object, const D3DVECTOR* a_Anchor, const D3DVECTOR* a_Axis, int a_Mode1,
                       int a_Mode2);
    // The same with anchor and axis in the object's own frame.
    void SetAttachmentD(RealObject* a_Object, const D3DVECTOR* a_Anchor, const D3DVECTOR* a_Axis, int a_Mode1,
                        int a_Mode2);
    void LimitAllAxes(float a_Value);
    // The kit's template from what was set.
    kit::ConstraintTemplate Resolve() const;

private:
    void Attach(RealObject* a_Object, const D3DVECTOR* a_Anchor, const D3DVECTOR* a_Axis, int a_Mode1, int a_Mode2,
                bool a_ObjectFrame);
    kit::ConstraintTemplate m_Kit;
    int m_Mode1 = 0;
    int m_Mode2 = 0;
    bool m_Limited = false;
    float m_Limit = 0.0f;
};

// A steady force on one object, in the object's axes at a point of it, pushed every
// internal step while the object is not resting.
class ConstantForceController : public kit::Controller {
public:
    ConstantForceController(RealObject& a_Object, kit::Object& a_Kit, const D3DVECTOR& a_Point);
    void Step(double a_Dt) override;
    // Object axes, game handedness, not scaled.
    void SetForce(const D3DVECTOR& a_Force);
    const D3DVECTOR& GetForce() const { return m_Force; }

private:
    RealObject& m_Object;
    D3DVECTOR m_Force;
    kit::Vec3 m_Used;  // the force with y negated
    kit::Vec3 m_Point; // physics units, object axes
};

// One collision as collision callbacks see it, in game terms.
class CollisionEvent {
public:
    explicit CollisionEvent(const kit::Collision& a_Collision) : m_Collision(a_Collision) {}
    D3DVECTOR GetContactPoint() const { return FromPhysicsUnits(m_Collision.point); }
    // Relative speed at the contact, converted like a point.
    D3DVECTOR GetContactSpeed() const { return FromPhysicsUnits(m_Collision.speed); }
    // The unit normal converted like a point: its length is 10.
    D3DVECTOR GetSurfaceNormal() const { return FromPhysicsUnits(m_Collision.normal); }
    RealObject* GetObjectA() const;
    RealObject* GetObjectB() const;

private:
    const kit::Collision& m_Collision;
};

// The rigid body ("RealObject" and "MapObject"; vehicles derive from it).
class RealObject {
public:
    RealObject();
    virtual ~RealObject();
    RealObject(const RealObject&) = delete;
    RealObject& operator=(const RealObject&) = delete;

    virtual void Init(const PhysicalObjectTemplate& a_Template, const D3DVECTOR& a_Position);
    virtual void CreateConstraint(const ConstraintTemplate& a_Template);
    // A hinge of this object about an axis through a point of its own frame (game units
    // and axes), held by a_Holder (null: the world), its angle bounded by the two limits
    // (radians, either order). The angle is the kit's: right-handed about the axis in
    // physics axes, so with y negated a turn that lifts the object's +x side about the
    // game axis (0, 0, 1) is negative. Null when the world has no environment.
    kit::Constraint* CreateHinge(RealObject* a_Holder, const D3DVECTOR& a_Anchor, const D3DVECTOR& a_Axis,
                                 float a_Limit1, float a_Limit2);
    // Places the object without changing its speeds.
    virtual void MoveToMatrix(const D3DVECTOR& a_Position, const D3DMATRIX& a_Matrix);
    virtual void MoveTo(const D3DVECTOR& a_Position, const D3DVECTOR& a_Angles);

    D3DVECTOR GetPosition() const;
    D3DMATRIX GetMatrix() const;
    // Mass-centre velocity in world axes, y negated, metres per second.
    D3DVECTOR GetVelocity() const;
    // Rotation speed about the object's own axes, rad/s, y negated.
    D3DVECTOR GetAngularVelocity() const;

    // The simulation flag only.
    bool IsActive() const { return m_Active != 0; }
    void SetActive(bool a_Active) { m_Active = a_Active ? 1 : 0; }

    // Wakes the object and pushes it at the point (both converted like points).
    void ApplyImpulse(const D3DVECTOR& a_Point, const D3DVECTOR& a_Impulse);
    // A steady force at a point of the object (game units, object axes), zero at first.
    void AddConstantForce(const D3DVECTOR& a_Point);
    // Object axes, game handedness; nothing without AddConstantForce.
    void SetConstantForce(const D3DVECTOR& a_Force);

    // The integer user value of the template (the main-object index).
    std::int32_t GetUserInt() const { return m_UserValue; }
    // A float slot of its own, apart from the integer user value.
    void SetUserValue(float a_Value) { m_UserFloat = a_Value; }
    float GetUserValue() const { return m_UserFloat; }

    // Contact bookkeeping: open contacts (back to 0 above 25), the in-contact flag and the
    // plane of the last contact (normal x, y, z and fourth value, physics axes).
    int GetContactCount() const { return m_ContactCount; }
    bool InContact() const { return m_InContact != 0; }
    const float* GetContactPlane() const { return m_ContactPlane; }
    // A contact made, with its plane; and one lost (a_ResetPlane: the plane becomes
    // (0, 1, 0, 0) when the count reaches 0).
    void NoteContactCreated(const float a_Plane[4]);
    void NoteContactRemoved(bool a_ResetPlane);
    // The plane of a contact that goes on: the count and flag stay, the plane follows it.
    void NoteContactPlane(const float a_Plane[4]);

    kit::Object* GetKitObject() const { return m_Kit; }
    PhysicalObject* GetGeometry() const { return m_Geometry; }
    std::int32_t GetCollisionGroup() const { return m_CollisionGroup; }
    CollisionCallback GetCollisionCallback() const { return m_Callback; }
    ConstantForceController* GetForceController() const { return m_ForceController; }
    kit::Constraint* GetConstraint() const { return m_Constraint; }
    PhysicalWorld* GetWorld() const { return m_World; }
    void SetWorld(PhysicalWorld* a_World) { m_World = a_World; }

protected:
    // The world's kit environment (the world must be initialised).
    kit::Environment& Environment() const;

private:
    class StateListener : public kit::ObjectListener {
    public:
        explicit StateListener(RealObject& a_Owner) : m_Owner(a_Owner) {}
        void ObjectWoken(kit::Object&) override { m_Owner.m_Active = 1; }
        void ObjectResting(kit::Object&) override { m_Owner.m_Active = 0; }

    private:
        RealObject& m_Owner;
    };

    PhysicalObject* m_Geometry = nullptr;
    kit::Object* m_Kit = nullptr;
    kit::Constraint* m_Constraint = nullptr;
    ConstantForceController* m_ForceController = nullptr;
    std::unique_ptr<StateListener> m_StateListener;
    CollisionCallback m_Callback = nullptr;
    std::unique_ptr<kit::CollisionListener> m_CollisionListener;
    std::int32_t m_CollisionGroup = 0;
    std::uint8_t m_Active = 0;
    std::uint8_t m_InContact = 0;
    std::int32_t m_UserValue = 0;
    float m_UserFloat = 0.0f;
    int m_ContactCount = 0;
    float m_ContactPlane[4] = {0, 1, 0, 0};
    PhysicalWorld* m_World = nullptr;
};

// The collision listener's bookkeeping for a contact between the kit objects' clients
// a and b (either may be null: not a RealObject). plane: b's surface normal and fourth
// value, physics axes; b records the normal negated.
void NoteContactCreated(RealObject* a_A, RealObject* a_B, const float a_Plane[4]);
void NoteContactRemoved(RealObject* a_A, RealObject* a_B);

// set_physical_object_active: the simulation flag, collision detection on or off, then
// woken or put to rest.
void set_physical_object_active(RealObject* a_Object, bool a_Active);
std::string get_physical_object_name(const RealObject* a_Object);
