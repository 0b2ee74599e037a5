#pragma once
// A car with a plain physics object (traffic) as the simple force model sees it: speeds and
// the up axis from its body, the box around its mesh, pushes through the body.
#include "game/cars/car_dynamics.hpp"

class RealObject;

class PhysicsSimpleCar : public SimpleCarBody {
public:
    // corners: the eight corners of the box around the car's mesh (car axes), in the
    // 3D layer's order.
    PhysicsSimpleCar(RealObject& body, float inverse_mass, const D3DVECTOR corners[8]);

    float UpY() const override;
    float InverseMass() const override { return m_InverseMass; }
    float LateralSpeed() const override;
    float ForwardSpeed() const override;
    D3DVECTOR BoxCorner(int n) const override { return m_Corners[n & 7]; }
    D3DVECTOR ToWorld(const D3DVECTOR& v) const override;
    void SetConstantForce(const D3DVECTOR& force) override;
    // The point is turned into the world and moved to the body's position.
    void ApplyImpulse(const D3DVECTOR& impulse, const D3DVECTOR& point) override;
    // Keeps the roll and pitch rates.
    void SetYawRate(float rate) override;
    D3DVECTOR Velocity() const override;
    // Touched by a surface under it (the kit's contact test).
    bool RestsOnSurface() const override;

private:
    RealObject& m_Body;
    float m_InverseMass;
    D3DVECTOR m_Corners[8];
};
