/*
 * Lets a single physics body be driven as a simple car. Speeds are read along the body's own axes,
 * and points given in those axes are turned into world terms before an impulse is applied. Yaw
 * rate and surface contact go to the kit object beneath the body, and without one they do nothing
 * or answer false.
 */
#include "game/cars/physics_simple_car.hpp"

#include "physics/objects.hpp"
#include "physics_kit/kit.hpp"

PhysicsSimpleCar::PhysicsSimpleCar(RealObject& body, float inverse_mass, const D3DVECTOR corners[8])
    : m_Body(body), m_InverseMass(inverse_mass)
{
    for (int i = 0; i < 8; ++i)
        m_Corners[i] = corners[i];
}

float PhysicsSimpleCar::UpY() const
{
    // The y part of the body's up axis: 1 upright, 0 on its side, -1 on its roof.
    return m_Body.GetMatrix().m(1, 1);
}

float PhysicsSimpleCar::LateralSpeed() const
{
    const D3DMATRIX m = m_Body.GetMatrix();
    const D3DVECTOR v = m_Body.GetVelocity();
    return v.x * m.m(0, 0) + v.y * m.m(0, 1) + v.z * m.m(0, 2);
}

float PhysicsSimpleCar::ForwardSpeed() const
{
    const D3DMATRIX m = m_Body.GetMatrix();
    const D3DVECTOR v = m_Body.GetVelocity();
    return v.x * m.m(2, 0) + v.y * m.m(2, 1) + v.z * m.m(2, 2);
}

D3DVECTOR PhysicsSimpleCar::ToWorld(const D3DVECTOR& v) const
{
    return TransformPoint(v, m_Body.GetMatrix());
}

void PhysicsSimpleCar::SetConstantForce(const D3DVECTOR& force)
{
    m_Body.SetConstantForce(force);
}

void PhysicsSimpleCar::ApplyImpulse(const D3DVECTOR& impulse, const D3DVECTOR& point)
{
    // ToWorld only turns the point; the body's position is added below to place it in the world.
    // The impulse itself is not turned.
    const D3DVECTOR at = ToWorld(point);
    const D3DVECTOR p = m_Body.GetPosition();
    m_Body.ApplyImpulse(D3DVECTOR{p.x + at.x, p.y + at.y, p.z + at.z}, impulse);
}

void PhysicsSimpleCar::SetYawRate(float rate)
{
    kit::Object* k = m_Body.GetKitObject();
    if (k == nullptr || k->IsResting())
        return;
    // The kit's rotation speed is about the body's own axes, y pointing down.
    kit::Vec3 w = k->RotationSpeed();
    // Only y is replaced, so pitch and roll carry on as they were.
    w.y = static_cast<double>(rate);
    k->SetRotationSpeed(w);
}

D3DVECTOR PhysicsSimpleCar::Velocity() const
{
    return m_Body.GetVelocity();
}

// One touch that passes is enough. A level floor has y = -1 and a wall 0, so leaning on a wall
// alone does not count.
bool PhysicsSimpleCar::RestsOnSurface() const
{
    kit::Object* k = m_Body.GetKitObject();
    if (k == nullptr)
        return false;
    // A surface under the body: a touch whose normal points up (the kit's y points down),
    // at most about 45 degrees from straight up.
    for (const kit::Environment::Touch& t : k->Env().ContactTest(*k, k->Group()))
        if (t.plane[1] < -0.7)
            return true;
    return false;
}
