// Joints: six-axis joints of a body to the world, and hinges of a body to the world or another
// body with limits that change while they run.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit_internal.hpp"

namespace kit {

Constraint::Constraint(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl))
{
}
Constraint::~Constraint() = default;

Constraint* Environment::CreateConstraint(const ConstraintTemplate& tmpl)
{
    if (!tmpl.object)
        return nullptr;
    Object& object = *tmpl.object;
    btRigidBody& body = *object.Inner().body;
    const btVector3& centre = object.Inner().massCentre;
    const btTransform& t = body.getWorldTransform();

    // Anchor and axis in the body's frame (origin at the mass centre).
    btVector3 anchor = tmpl.hasAnchor ? ToBt(tmpl.anchor) : btVector3(0, 0, 0);
    btVector3 axis = tmpl.hasAxis ? ToBt(tmpl.axis) : btVector3(1, 0, 0);
    if (tmpl.objectFrame || !tmpl.hasAnchor)
        anchor -= centre;
    else
        anchor = t.invXform(anchor);
    if (!tmpl.objectFrame && tmpl.hasAxis)
        axis = t.getBasis().transpose() * axis;
    if (axis.length2() < 1e-20)
        axis = btVector3(1, 0, 0);
    axis.normalize();
    btVector3 y, z;
    btPlaneSpace1(axis, y, z);
    btMatrix3x3 basis(axis.x(), y.x(), z.x(), axis.y(), y.y(), z.y(), axis.z(), y.z(), z.z());
    btTransform frame(basis, anchor);

    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(body, frame, RO_XYZ);
    btVector3 lo, hi;
    for (int a = 0; a < 6; ++a) {
        double l = 1, h = -1; // free
        if (tmpl.limit[a] == ConstraintTemplate::LOCKED)
            l = h = 0;
        else if (tmpl.limit[a] == ConstraintTemplate::LIMITED) {
            l = -std::fabs(tmpl.value[a]);
            h = std::fabs(tmpl.value[a]);
        }
        lo[a % 3] = l;
        hi[a % 3] = h;
        if (a == 2) {
            joint->setLinearLowerLimit(lo);
            joint->setLinearUpperLimit(hi);
        } else if (a == 5) {
            joint->setAngularLowerLimit(lo);
            joint->setAngularUpperLimit(hi);
        }
    }
    m_Impl->world->addConstraint(joint.get(), true);
    auto impl = std::make_unique<Constraint::Impl>();
    impl->joint = std::move(joint);
    m_Impl->constraints.push_back(std::make_unique<Constraint>(std::move(impl)));
    return m_Impl->constraints.back().get();
}

namespace {

// Before every internal step, keeps the velocities of a body hinged to the world or to a
// fixed body to what the hinge allows: a turn about the axis only, the pivot standing
// still, and no more turn in the step than takes it to a limit (one beyond a limit is
// turned back). So the limits hold whatever pushes the body, and the joint's own solve
// only corrects drift.
class HingeGuard : public Controller {
public:
    HingeGuard(Object& object, const Constraint::Impl& hinge) : Controller(object), m_Hinge(hinge) {}
    void Step(double dt) override
    {
        btRigidBody& body = *Bound().Inner().body;
        if (!body.isActive() || dt <= 0)
            return;
        btHingeConstraint& h = *m_Hinge.hinge;
        const btTransform& t = body.getWorldTransform();
        const btVector3 axis = (t.getBasis() * h.getAFrame().getBasis().getColumn(2)).normalized();
        const btVector3 pivot = t * h.getAFrame().getOrigin();
        // The turn about the axis that keeps the body's momentum about it (a push through
        // the mass centre turns it too); the hinge's angle grows with that turn.
        const btVector3 arm = body.getCenterOfMassPosition() - pivot;
        const btVector3 sweep = axis.cross(arm); // the centre's velocity per unit of turn
        const btVector3 local = t.getBasis().transpose() * axis;
        const btVector3& inv = body.getInvInertiaDiagLocal();
        double inertia = 0;
        for (int i = 0; i < 3; ++i)
            inertia += inv[i] != 0 ? local[i] * local[i] / inv[i] : 0;
        const double mass = body.getInvMass() != 0 ? 1.0 / body.getInvMass() : 0;
        const double weight = mass * sweep.length2() + inertia;
        if (weight <= 0)
            return;
        double spin =
            (mass * body.getLinearVelocity().dot(sweep) + inertia * body.getAngularVelocity().dot(axis)) / weight;
        if (m_Hinge.low <= m_Hinge.high) {
            const double angle = h.getHingeAngle();
            if (angle + spin * dt > m_Hinge.high)
                spin = (m_Hinge.high - angle) / dt;
            else if (angle + spin * dt < m_Hinge.low)
                spin = (m_Hinge.low - angle) / dt;
        }
        const btVector3 w = axis * spin;
        body.setAngularVelocity(w);
        body.setLinearVelocity(w.cross(body.getCenterOfMassPosition() - pivot));
    }

private:
    const Constraint::Impl& m_Hinge;
};

} // namespace

Constraint* Environment::CreateHinge(const HingeTemplate& tmpl)
{
    if (!tmpl.object)
        return nullptr;
    btRigidBody& body = *tmpl.object->Inner().body;
    // The pivot and axis in the body's frame (origin at the mass centre).
    const btVector3 pivot = ToBt(tmpl.anchor) - tmpl.object->Inner().massCentre;
    btVector3 axis = ToBt(tmpl.axis);
    if (axis.length2() < 1e-20)
        axis = btVector3(0, 0, 1);
    axis.normalize();
    std::unique_ptr<btHingeConstraint> hinge;
    bool fixed_holder = true;
    if (tmpl.holder) {
        btRigidBody& holder = *tmpl.holder->Inner().body;
        fixed_holder = holder.getInvMass() == 0;
        // The same point and direction in the holder's frame, as they are now.
        const btTransform& a = body.getWorldTransform();
        const btTransform& b = holder.getWorldTransform();
        const btVector3 pivotInHolder = b.invXform(a * pivot);
        const btVector3 axisInHolder = b.getBasis().transpose() * (a.getBasis() * axis);
        hinge = std::make_unique<btHingeConstraint>(body, holder, pivot, pivotInHolder, axis, axisInHolder);
    } else {
        hinge = std::make_unique<btHingeConstraint>(body, pivot, axis);
    }
    hinge->setLimit(tmpl.low, tmpl.high);
    m_Impl->world->addConstraint(hinge.get(), true);
    auto impl = std::make_unique<Constraint::Impl>();
    impl->hinge = hinge.get();
    impl->low = tmpl.low;
    impl->high = tmpl.high;
    impl->joint = std::move(hinge);
    m_Impl->constraints.push_back(std::make_unique<Constraint>(std::move(impl)));
    Constraint* made = m_Impl->constraints.back().get();
    if (fixed_holder && tmpl.object->Inner().dynamic)
        AddController(std::make_unique<HingeGuard>(*tmpl.object, made->Inner()));
    return made;
}

void Constraint::SetHingeLimits(double a, double b)
{
    if (!m_Impl->hinge)
        return;
    m_Impl->low = std::min(a, b);
    m_Impl->high = std::max(a, b);
    m_Impl->hinge->setLimit(m_Impl->low, m_Impl->high);
    m_Impl->hinge->getRigidBodyA().activate(true);
}

double Constraint::HingeAngle() const
{
    return m_Impl->hinge ? m_Impl->hinge->getHingeAngle() : 0.0;
}

} // namespace kit
