// The ray-cast car: suspension rays, springs, dampers, stabilizers and tyre forces.
#include <algorithm>
#include <cmath>

#include "physics_kit/kit.hpp"

namespace kit {

namespace {

// Runs one car step as rays, then suspension forces, then tyre forces, then wheel placement. The
// setters only store values in the setup and wheel records; Step reads them, turns them into
// impulses on the body and writes back each wheel's hit, length, spin and roll for the readers and
// for PlaceWheels. A resting body gets no impulses, so Update has to follow new torque or steering
// to wake it. Suspension length runs from 0 at the top of the travel to twice the travel at the
// bottom, with the rest position in the middle.
Vec3 Add(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Scale(const Vec3& a, double s)
{
    return Vec3{a.x * s, a.y * s, a.z * s};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector too short to have a direction gives zero, not a division by almost nothing; a force
// along it then vanishes.
Vec3 Normalized(const Vec3& a)
{
    double l = std::sqrt(Dot(a, a));
    return l > 1e-12 ? Scale(a, 1.0 / l) : Vec3{};
}

// Tyre forces act this far from the ground toward the mass centre's height, so they
// roll and pitch the body less than at the contact point.
constexpr double kForceHeight = 0.8;

} // namespace

RaycastCar::RaycastCar(Environment& env, const CarSetup& setup)
    : m_Env(env), m_Setup(setup), m_Wheels(setup.wheels.size())
{
    // Until the first step finds the ground, each wheel reads as sitting at its rest offset, the
    // middle of the travel.
    for (Wheel& w : m_Wheels)
        w.length = m_Setup.travel;
}

RaycastCar::~RaycastCar() = default;

void RaycastCar::SetSpringConstant(int wheel, double value)
{
    if (Valid(wheel))
        m_Setup.wheels[wheel].spring = value;
}
void RaycastCar::SetSpringDamping(int wheel, double value)
{
    if (Valid(wheel))
        m_Setup.wheels[wheel].damping = value;
}
void RaycastCar::SetCompressionDamping(int wheel, double value)
{
    if (Valid(wheel))
        m_Setup.wheels[wheel].compressionDamping = value;
}
void RaycastCar::SetPreTension(int wheel, double value)
{
    if (Valid(wheel))
        m_Wheels[wheel].preTension = value;
}
void RaycastCar::SetStabilizer(int axle, double value)
{
    if (axle == 0 || axle == 1)
        m_Setup.stabilizer[axle] = value;
}
void RaycastCar::SetTorque(int wheel, double torque)
{
    if (Valid(wheel))
        m_Wheels[wheel].torque = torque;
}
void RaycastCar::FixWheel(int wheel)
{
    if (Valid(wheel)) {
        m_Wheels[wheel].fixed = true;
        m_Wheels[wheel].spin = 0;
    }
}
void RaycastCar::ReleaseWheel(int wheel)
{
    if (Valid(wheel))
        m_Wheels[wheel].fixed = false;
}
bool RaycastCar::IsFixed(int wheel) const
{
    return Valid(wheel) && m_Wheels[wheel].fixed;
}
double RaycastCar::WheelSpin(int wheel) const
{
    return Valid(wheel) ? m_Wheels[wheel].spin : 0.0;
}

void RaycastCar::SetWheelFriction(int wheel, double friction)
{
    if (Valid(wheel))
        m_Setup.wheels[static_cast<std::size_t>(wheel)].friction = friction;
}

double RaycastCar::WheelFriction(int wheel) const
{
    return Valid(wheel) ? m_Setup.wheels[static_cast<std::size_t>(wheel)].friction : 0.0;
}

void RaycastCar::SetWheelSpin(int wheel, double spin)
{
    // A fixed wheel keeps spin 0. On the ground the value lasts only until the next step, which
    // sets the spin from the ground speed; in the air it stays.
    if (Valid(wheel) && !m_Wheels[wheel].fixed)
        m_Wheels[wheel].spin = spin;
}

void RaycastCar::SetDownForce(double force, double seconds)
{
    m_DownForce = force;
    m_DownForceTime = seconds;
}

double RaycastCar::BodySpeed(int axis) const
{
    Pose pose = m_Setup.body->GetPose();
    Vec3 local = RotateToLocal(pose, m_Setup.body->CentreVelocity());
    return axis == 0 ? local.x : axis == 1 ? local.y : local.z;
}

void RaycastCar::SetSteering(double angle)
{
    m_Steering = angle;
}

void RaycastCar::Update()
{
    // Zero torque and straight steering leave a resting body asleep, so an idle car can stay at
    // rest.
    bool drive = m_Steering != 0;
    for (const Wheel& w : m_Wheels)
        drive = drive || w.torque != 0;
    if (drive && m_Setup.body->IsResting())
        m_Setup.body->Wake();
}

// The index is not checked here or in the readers below, unlike in the setters: it must be below
// WheelCount().
Vec3 RaycastCar::RayStart(int wheel) const
{
    const Vec3& o = m_Setup.wheels[wheel].offset;
    return Vec3{o.x, o.y - m_Setup.travel, o.z}; // the top of the travel (y points down)
}

Vec3 RaycastCar::RayDirection(int) const
{
    return Vec3{0, 1, 0};
}
double RaycastCar::SuspensionLength(int wheel) const
{
    return m_Wheels[wheel].length;
}
double RaycastCar::SteeringAngle(int wheel) const
{
    return wheel < 2 ? m_Steering : 0.0;
}
double RaycastCar::RollAngle(int wheel) const
{
    return m_Wheels[wheel].roll;
}
const WheelHit& RaycastCar::LastHit(int wheel) const
{
    return m_Wheels[wheel].hit;
}

void RaycastCar::Step(double dt)
{
    Object& body = *m_Setup.body;
    const int n = WheelCount();
    const double travel = m_Setup.travel;
    Pose pose = body.GetPose();
    std::vector<Ray>& rays = m_Rays;
    std::vector<WheelHit>& hits = m_Hits;
    rays.assign(static_cast<size_t>(n), Ray{});
    hits.assign(static_cast<size_t>(n), WheelHit{});
    for (int i = 0; i < n; ++i) {
        rays[i].from = ToWorld(pose, RayStart(i));
        rays[i].direction = RotateToWorld(pose, RayDirection(i));
        // Long enough to reach the ground with the wheel at the bottom of its travel. With travel
        // 0.1 and radius 0.3 the ray is 0.5 long, and a hit at 0.4 gives length 0.1, the rest
        // position.
        rays[i].length = 2 * travel + m_Setup.wheels[i].radius;
    }
    CastRays(n, rays.data(), hits.data());

    for (int i = 0; i < n; ++i) {
        Wheel& w = m_Wheels[i];
        w.hit = hits[i];
        w.length = w.hit.hit ? std::clamp(w.hit.ray.distance - m_Setup.wheels[i].radius, 0.0, 2 * travel) : 2 * travel;
    }

    // The rays are cast before this test so that hits, lengths and wheel poses stay current for a
    // resting car too. The down force time does not run while the body rests.
    if (body.IsResting()) {
        for (Wheel& w : m_Wheels)
            w.spin = 0;
        PlaceWheels();
        return;
    }

    Vec3 gravity = m_Env.Gravity();
    double g = std::sqrt(Dot(gravity, gravity));
    // The steady extra force counts as added load: 981 N at g = 9.81 is 100 kg more. Without
    // gravity it is left out, which also avoids dividing by zero.
    double loadMass = body.Mass() + (g > 0 ? m_Setup.extraGravityForce / g : 0.0);
    double share = body.Mass() / std::max(n, 1);

    // Springs and dampers along the ground normal.
    std::vector<double>& force = m_Force;
    force.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const Wheel& w = m_Wheels[i];
        if (!w.hit.hit)
            continue;
        const WheelSetup& s = m_Setup.wheels[i];
        Vec3 v = body.VelocityAt(w.hit.ray.point);
        double approach = Dot(w.hit.ray.normal, v); // < 0: compressing
        // A negative pre-tension lengthens the spring. With travel 0.1, -0.0001 m/kg and 1000 kg,
        // rest is 0.2, so at length 0.1 a 15000 N/m spring pushes with 1500 N.
        double rest = travel - w.preTension * loadMass;
        double f = s.spring * (rest - w.length) - (approach < 0 ? s.compressionDamping : s.damping) * approach;
        // The suspension never pulls the body toward the ground; a maxForce of 0 or less means no
        // upper limit.
        force[i] = std::max(0.0, s.maxForce > 0 ? std::min(f, s.maxForce) : f);
    }
    // Stabilizers: the more compressed side of an axle is pushed up, the other down.
    for (int axle = 0; axle < 2; ++axle) {
        int l = 2 * axle, r = 2 * axle + 1;
        if (r >= n || !m_Wheels[l].hit.hit || !m_Wheels[r].hit.hit)
            continue;
        // At 10000 N/m with lengths 0.08 left and 0.12 right, this is 400 N: more on the left,
        // less on the right.
        double anti = m_Setup.stabilizer[axle] * (m_Wheels[r].length - m_Wheels[l].length);
        force[l] = std::max(0.0, force[l] + anti);
        force[r] = std::max(0.0, force[r] - anti);
    }

    Vec3 centre = ToWorld(pose, body.MassCentre());
    for (int i = 0; i < n; ++i) {
        Wheel& w = m_Wheels[i];
        const WheelSetup& s = m_Setup.wheels[i];
        int axle = i < 2 ? 0 : 1;
        double maxSpin = m_Setup.maxSpin[axle];
        // A wheel in the air gets no forces and torque does not change its spin; unless fixed, it
        // keeps rolling at the spin it had.
        if (!w.hit.hit) {
            if (w.fixed)
                w.spin = 0;
            w.roll += w.spin * dt;
            continue;
        }
        const Vec3& normal = w.hit.ray.normal;
        const Vec3& point = w.hit.ray.point;
        body.PushImpulse(point, Scale(normal, force[i] * dt), false);

        double steer = SteeringAngle(i);
        Vec3 heading = RotateToWorld(pose, Vec3{std::sin(steer), 0, std::cos(steer)});
        // The heading is laid into the ground plane, so tyre forces have no part along the normal
        // and do not add to the suspension's push.
        Vec3 fwd = Normalized(Sub(heading, Scale(normal, Dot(normal, heading))));
        Vec3 side = Normalized(Cross(normal, fwd));
        Vec3 v = body.VelocityAt(point);
        double along = Dot(v, fwd), across = Dot(v, side);
        double grip = s.friction * w.hit.friction * force[i];

        double fl;
        if (w.fixed) {
            // The force that would stop this wheel's share of the mass within one step, cut to the
            // grip. For 250 kg at 1 m/s and dt 0.01 that is 25000 N, so a grip of 3000 N decides.
            fl = std::clamp(-along * share / dt, -grip, grip);
        } else {
            fl = s.radius > 0 ? w.torque / s.radius : 0.0;
            // Only torque in the direction of the spin is cut at the limit; torque against it
            // still slows the car.
            if (maxSpin > 0 && std::fabs(w.spin) >= maxSpin && fl * w.spin > 0)
                fl = 0;
        }
        double fs = std::clamp(-across * share / dt, -grip, grip);
        double total = std::hypot(fl, fs);
        if (total > grip && total > 0) {
            // Both parts shrink by one factor, keeping the direction: 3000 and 4000 N with a grip
            // of 2500 N become 1500 and 2000 N.
            fl *= grip / total;
            fs *= grip / total;
        }
        Vec3 at = Add(point, Scale(normal, kForceHeight * Dot(normal, Sub(centre, point))));
        body.PushImpulse(at, Scale(Add(Scale(fwd, fl), Scale(side, fs)), dt), false);

        if (w.fixed) {
            w.spin = 0;
        } else {
            // A free wheel on the ground rolls without slipping, so its spin follows the ground
            // speed, not the torque.
            w.spin = s.radius > 0 ? along / s.radius : 0.0;
            if (maxSpin > 0)
                w.spin = std::clamp(w.spin, -maxSpin, maxSpin);
        }
        w.roll = std::fmod(w.roll + w.spin * dt, 2 * M_PI);
    }

    // The down force of the dynamics step, at the mass centre, while its time lasts (a
    // step counts when at least half of it is left).
    if (m_DownForceTime > 0.5 * dt) {
        if (m_DownForce != 0 && g > 0)
            body.PushImpulse(centre, Scale(gravity, m_DownForce * dt / g), false);
        // Time runs down even when the force is 0. With dt 0.01, 0.024 s gives two steps of push:
        // 0.004 is left, less than half a step.
        m_DownForceTime -= dt;
    }
    if (m_Setup.extraGravityForce != 0 && g > 0) {
        Vec3 down = Scale(gravity, 1.0 / g);
        // The height is negated because the body's y axis points down.
        Vec3 at = ToWorld(pose, Add(body.MassCentre(), Vec3{0, -m_Setup.extraGravityHeight, 0}));
        body.PushImpulse(at, Scale(down, m_Setup.extraGravityForce * dt), false);
    }
    PlaceWheels();
}

} // namespace kit
