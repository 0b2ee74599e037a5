/*
 * Builds a four-wheeled car from a chassis and four wheel objects, then turns gas, brake,
 * handbrake and steering into torques, wheel locks and steering on the kit's car system. Init has
 * to come first, on an object that already knows its world, because it creates the wheels and the
 * controller. In a drive update UpdateGearbox picks the gear and sets the engine torque, then
 * calls UpdateBrakes, which may replace it. The ray controller answers the car system's ground
 * queries and puts the wheel bodies where suspension, steering and roll say; the wheel spins read
 * back from those bodies feed the gearbox and the brakes.
 */
#include "physics/vehicle.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "physics/exception.hpp"
#include "physics/world.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr const char* kRaySource = "physics/PhysicalRayController";
constexpr double kGravity = 9.81;
constexpr float kWattsPerHorsepower = 745.7f;
// The friction of a body made without a material.
constexpr float kDefaultFriction = 0.5f;

RealObject* ClientOf(kit::Object* a_Object)
{
    return a_Object ? static_cast<RealObject*>(a_Object->Client()) : nullptr;
}

bool AnyZero(const float a_Values[6])
{
    return std::any_of(a_Values, a_Values + 6, [](float v) { return v == 0.0f; });
}

} // namespace

VehicleObjectTemplate::VehicleObjectTemplate()
{
    // Wheels 0 and 1 are the front pair (positive z), 2 and 3 the rear pair. The rest of the code
    // relies on this order wherever it tests for an index below 2.
    const D3DVECTOR offsets[4] = {{-15, -2, 15}, {15, -2, 15}, {-15, -2, -15}, {15, -2, -15}};
    for (int i = 0; i < 4; ++i)
        wheelOffsets[i] = offsets[i];
}

// m_Alive is shared with the post-step hook as a weak pointer. The hook captures this, and the
// environment may still hold it after the vehicle is gone, so it checks the flag before touching
// any member.
VehicleObject::VehicleObject() : m_Alive(std::make_shared<bool>(true))
{
}

VehicleObject::~VehicleObject()
{
    *m_Alive = false;
}

// Builds the chassis first, since its matrix, mass, group and kit object are all needed below.
// Wheels follow, then the controller that takes them over, then tuning values and clips. GetWorld
// must already return the world, which PhysicalWorld::CreateObject sees to before Init is called.
void VehicleObject::Init(const VehicleObjectTemplate& a_Template, const D3DVECTOR& a_Position)
{
    PhysicalObjectTemplate body = a_Template.body;
    body.kit.inertia = kit::Vec3{a_Template.inertia[0], a_Template.inertia[1], a_Template.inertia[2]};
    body.kit.inertiaScales = a_Template.defaultInertia != 0;
    RealObject::Init(body, a_Position);

    D3DMATRIX matrix = GetMatrix();
    kit::CarSetup setup;
    setup.body = GetKitObject();
    setup.wheels.resize(4);
    D3DVECTOR world[4];
    for (int i = 0; i < 4; ++i) {
        // TransformPoint only turns the offset with the chassis; the position is added by hand to
        // get the wheel's place in the world.
        D3DVECTOR turned = TransformPoint(a_Template.wheelOffsets[i], matrix);
        world[i] = D3DVECTOR{turned.x + a_Position.x, turned.y + a_Position.y, turned.z + a_Position.z};
        m_WheelOffsets[i] = a_Template.wheelOffsets[i];
        setup.wheels[i].offset = ToPhysicsUnits(a_Template.wheelOffsets[i]);
    }
    for (int i = 0; i < 4; ++i)
        m_Wheels[i] = GetWorld()->CreateAndInitObject("RealObject", a_Template.wheels[i], world[i]);

    float radiusSum = 0;
    for (RealObject* w : m_Wheels)
        radiusSum += float(w->GetKitObject()->BoundingRadius());
    // The mean radius sets the highest speed the car may ever be given, and later serves as the
    // lever arm for engine and brakes. A mean radius of 0.3 gives 0.3 x 565.4867 - 5 = 164.6, and
    // the template's own maximum is cut to that.
    m_AverageWheelRadius = radiusSum / 4;
    m_AbsoluteMaxSpeed = m_AverageWheelRadius * 565.4867f - 5.0f;
    m_MaxSpeed = std::min(a_Template.maxSpeed, m_AbsoluteMaxSpeed);

    for (int i = 0; i < 4; ++i) {
        kit::WheelSetup& w = setup.wheels[i];
        kit::Object* k = m_Wheels[i]->GetKitObject();
        w.wheel = k;
        w.friction = k->GetMaterial() ? k->GetMaterial()->Friction() : kDefaultFriction;
        w.radius = k->BoundingRadius();
        w.spring = a_Template.springConstant[i];
        w.damping = a_Template.springDamping[i];
        w.compressionDamping = a_Template.compressionDamping[i];
        w.maxForce = a_Template.suspensionMaxForce[i];
    }
    for (int axle = 0; axle < 2; ++axle) {
        setup.stabilizer[axle] = a_Template.stabilizer[axle];
        // The first wheel of the axle stands for both. Dividing by 3.6 and by the radius turns the
        // speed limit into a spin limit: 164.6 at radius 0.3 gives about 152. A zero radius yields
        // 0 instead of a division by zero.
        double r = setup.wheels[axle * 2].radius;
        setup.maxSpin[axle] = r > 0 ? (m_AbsoluteMaxSpeed / 3.6) / r : 0.0;
    }
    setup.travel = a_Template.carSystemFactor;
    setup.extraGravityForce = a_Template.extraGravityFactor * GetKitObject()->Mass() * kGravity;
    setup.extraGravityHeight = a_Template.extraGravityHeight * kInputUnitsScale;

    auto controller = std::make_unique<PhysicalRayController>(Environment(), setup, GetKitObject()->Group());
    m_CarSystem = Environment().AddCar(std::move(controller));

    // Pre-tension from the mass centre's place between the axles.
    double c = a_Template.body.massCentreOffset.z;
    // a and b are the z distances of the front and rear axle with the mass centre's offset added.
    // With a = 1 and b = -2 the front factor is 2 x 0.5 / -3 = -0.333 and the rear 1 x 0.5 / -3 =
    // -0.167, each times gravity over its own spring constant, so the nearer axle carries more.
    // Equal axle places or a zero spring constant would divide by zero and leave both at 0.
    double a = setup.wheels[0].offset.z + c;
    double b = setup.wheels[2].offset.z + c;
    double kf = a_Template.springConstant[0], kr = a_Template.springConstant[2];
    double front = 0, rear = 0;
    if (b != a && kf != 0 && kr != 0) {
        front = (kGravity / kf) * (-b) * 0.5 / (b - a);
        rear = (kGravity / kr) * a * 0.5 / (b - a);
    }
    for (int i = 0; i < 4; ++i)
        m_CarSystem->SetPreTension(i, i < 2 ? front : rear);

    m_Further[0] = a_Template.further[0];
    m_Further[1] = a_Template.further[1];
    m_Horsepower = a_Template.horsepower;
    m_MaxRPM = a_Template.maxRPM;
    m_MinRPM = a_Template.minRPM;
    m_FrontDriveShare = a_Template.frontDriveShare;
    m_FrontBrakePower = a_Template.frontBrakePower;
    m_RearBrakePower = a_Template.rearBrakePower;
    m_HandbrakePower = a_Template.handbrakePower;
    m_AxleRatio = a_Template.axleRatio;
    for (int g = 0; g < 5; ++g)
        m_GearRatios[g] = a_Template.gearRatios[g];
    SetNumberOfGears(a_Template.numberOfGears);
    for (int i = 0; i < 10; ++i)
        m_Tyre[i] = a_Template.tyre[i];
    m_BodyDamping = float(a_Template.body.kit.linearDamping);

    GetKitObject()->SetRotationLimits(kit::Vec3{10, 10, 10}, kit::Vec3{0.45, 0.0825, 0.45});
    const float* r = a_Template.rotationClip;
    SetRotationClip(r[0], r[1], r[2], r[3], r[4], r[5]);
    const float* t = a_Template.translationClip;
    SetTranslationClip(t[0], t[1], t[2], t[3], t[4], t[5]);
    GetKitObject()->SetLinearDamping(m_BodyDamping);

    // Only with rayCastWheels at 0 are the wheel balls also tested for contacts after each step.
    // The suspension itself runs on rays in either case.
    if (a_Template.rayCastWheels == 0) {
        std::weak_ptr<bool> alive = m_Alive;
        kit::Environment* env = &Environment();
        env->AddPostStepHook([this, alive, env] {
            // Locking keeps the flag in existence during the call. An expired pointer or a false
            // flag both mean the vehicle is being or has been destroyed.
            auto flag = alive.lock();
            if (!flag || !*flag)
                return;
            // Each wheel's ball against the world: its touches feed the contact count,
            // flag and plane of the wheel (and of what it touches). The wheel's plane is
            // the one of its touch this step, so a wall reached on an object the wheel
            // already touches (a stage piece holding both road and rails) is seen.
            // The four wheels are tested together (they are close: one look into the
            // broadphase for all).
            kit::Object* wheels[4];
            std::uint32_t groups[4];
            for (int i = 0; i < 4; ++i) {
                wheels[i] = m_Wheels[i]->GetKitObject();
                groups[i] = wheels[i]->Group();
            }
            std::vector<kit::Environment::Touch>* touches = m_Touches;
            env->ContactTests(wheels, groups, 4, touches);
            for (int i = 0; i < 4; ++i) {
                const std::vector<kit::Environment::Touch>& now = touches[i];
                std::vector<kit::Object*>& seen = m_Seen;
                seen.clear();
                for (const kit::Environment::Touch& touch : now) {
                    seen.push_back(touch.other);
                    float plane[4] = {float(touch.plane[0]), float(touch.plane[1]), float(touch.plane[2]),
                                      float(touch.plane[3])};
                    // An object already in last step's list only refreshes the wheel's plane; one
                    // that was not there is reported as a new contact.
                    if (std::find(m_Touching[i].begin(), m_Touching[i].end(), touch.other) != m_Touching[i].end())
                        m_Wheels[i]->NoteContactPlane(plane);
                    else
                        ::NoteContactCreated(m_Wheels[i], ClientOf(touch.other), plane);
                }
                // What was touched last step but not in this one has ended. The swap then makes
                // this step's list the reference for the next, and hands the old storage to m_Seen
                // for reuse.
                for (kit::Object* old : m_Touching[i])
                    if (std::find(seen.begin(), seen.end(), old) == seen.end())
                        ::NoteContactRemoved(m_Wheels[i], ClientOf(old));
                m_Touching[i].swap(seen);
            }
        });
    }
}

void VehicleObject::SetSpringConstant(int a_Wheel, float a_Value)
{
    if (m_CarSystem)
        m_CarSystem->SetSpringConstant(a_Wheel, a_Value);
}

void VehicleObject::SetSpringDamping(int a_Wheel, float a_Value)
{
    if (m_CarSystem)
        m_CarSystem->SetSpringDamping(a_Wheel, a_Value);
}

void VehicleObject::SetSpringCompressionDamping(int a_Wheel, float a_Value)
{
    if (m_CarSystem)
        m_CarSystem->SetCompressionDamping(a_Wheel, a_Value);
}

void VehicleObject::SetStabilizer(int a_Axle, float a_Value)
{
    if (m_CarSystem)
        m_CarSystem->SetStabilizer(a_Axle, a_Value);
}

// Cuts the value to the limit Init derived from the wheel radius, so no caller can raise the speed
// beyond it.
void VehicleObject::SetMaxSpeed(float a_Value)
{
    m_MaxSpeed = std::min(a_Value, m_AbsoluteMaxSpeed);
}

// A count outside 1 to 6 is ignored and the previous one stays.
void VehicleObject::SetNumberOfGears(int a_Count)
{
    if (a_Count >= 1 && a_Count <= 6)
        m_NumberOfGears = a_Count;
}

void VehicleObject::SetGearRatio(int a_Gear, float a_Ratio)
{
    // The comparison with 0 also turns away NaN, which would otherwise spread through the RPM and
    // torque sums.
    if (a_Gear >= 0 && a_Gear < 6 && a_Ratio >= 0)
        m_GearRatios[a_Gear] = a_Ratio;
}

void VehicleObject::SetRotationClip(float a_SX, float a_SY, float a_SZ, float a_AX, float a_AY, float a_AZ)
{
    float v[6] = {a_SX, a_SY, a_SZ, a_AX, a_AY, a_AZ};
    // One zero among the six replaces all six by the defaults, so an axis cannot be frozen by
    // passing 0 and a partly filled set is not mixed with defaults.
    if (AnyZero(v)) {
        const float defaults[6] = {10, 10, 10, 0.45f, 0.0825f, 0.45f};
        std::copy(defaults, defaults + 6, v);
    }
    std::copy(v, v + 6, m_RotationClip);
    if (GetKitObject())
        GetKitObject()->SetRotationLimits(kit::Vec3{v[0], v[1], v[2]}, kit::Vec3{v[3], v[4], v[5]});
}

// Follows the same all-or-nothing rule for zeros as the rotation clip. The values are only stored;
// they take effect when ClipTranslation runs.
void VehicleObject::SetTranslationClip(float a_SX, float a_SY, float a_SZ, float a_AX, float a_AY, float a_AZ)
{
    float v[6] = {a_SX, a_SY, a_SZ, a_AX, a_AY, a_AZ};
    if (AnyZero(v)) {
        const float defaults[6] = {80, 30, 80, 12.5f, 10, 12.5f};
        std::copy(defaults, defaults + 6, v);
    }
    std::copy(v, v + 6, m_TranslationClip);
}

float VehicleObject::GetWheelSpin(int a_Wheel) const
{
    if (a_Wheel < 0 || a_Wheel > 3 || !m_Wheels[a_Wheel])
        return 0.0f;
    return m_Wheels[a_Wheel]->GetAngularVelocity().x;
}

float VehicleObject::GetWheelRadius(int a_Wheel) const
{
    // The fallback is 1, not 0, so a caller may divide by the result.
    if (a_Wheel < 0 || a_Wheel > 3 || !m_Wheels[a_Wheel] || !m_Wheels[a_Wheel]->GetKitObject())
        return 1.0f;
    return float(m_Wheels[a_Wheel]->GetKitObject()->BoundingRadius());
}

D3DVECTOR VehicleObject::GetWheelOffset(int a_Wheel) const
{
    return a_Wheel >= 0 && a_Wheel < 4 ? m_WheelOffsets[a_Wheel] : D3DVECTOR{};
}

// The first wheel stands for all four; UpdateBrakes multiplies this by 4 for the wheels' total.
float VehicleObject::WheelMass() const
{
    return m_Wheels[0] && m_Wheels[0]->GetKitObject() ? float(m_Wheels[0]->GetKitObject()->Mass()) : 0.0f;
}

void VehicleObject::SetCarSystemInput(float a_Steering)
{
    if (!m_CarSystem)
        return;
    m_CarSystem->SetSteering(a_Steering);
    m_CarSystem->Update();
}

// Chooses the gear from the wheel spins, sets the drive torque and applies the brakes, then
// updates the car system. Returns true only if the gear differs from the one on entry. Without a
// car system or a body it does nothing and returns false.
bool VehicleObject::UpdateGearbox(float a_Gas, float a_Brake, bool a_Handbrake, bool)
{
    if (!m_CarSystem || !GetKitObject())
        return false;
    int entry = m_Gear;
    float t = a_Gas * -0.01f;
    // With neither gas nor brake the body's damping goes to 0.25, so a coasting car slows down;
    // any pedal brings back the template's damping.
    GetKitObject()->SetLinearDamping(t == 0 && a_Brake == 0 ? 0.25 : m_BodyDamping);

    float speed = float(std::fabs(m_CarSystem->BodySpeed(2)));
    float spin = 0;
    for (int i = 0; i < 4; ++i)
        spin += std::fabs(GetWheelSpin(i));
    // The factor 0.039788734 equals 1 / (8 pi): a quarter for the mean of four wheels, and 1 / (2
    // pi) from radians to turns. Four wheels at 100 rad/s with axle ratio 4 and gear ratio 1 give
    // 4 x 400 x 0.039788734 x 60, about 3820 RPM.
    auto rpm = [&] { return m_AxleRatio * m_GearRatios[m_Gear] * spin * 0.039788734f * 60.0f; };
    float value = rpm();
    // Shifting up runs first, then down, and the second loop can undo the first. With limits 3000
    // and 6000 and ratios 3 and 1, 6300 RPM shifts up to 2100, drops back to 6300, and is then
    // stored as 6000 with no gear change reported.
    while (value > m_MaxRPM && m_Gear < m_NumberOfGears - 1) {
        ++m_Gear;
        value = rpm();
    }
    while (value < m_MinRPM && m_Gear > 0) {
        --m_Gear;
        value = rpm();
    }
    m_RPM = std::min(value, m_MaxRPM);

    float r = m_AverageWheelRadius;
    // speed is an absolute value, so the limit cuts the engine in both directions. The tests on
    // radius and max RPM protect the division below.
    if (m_MaxSpeed * 0.2777778f > speed && r > 0 && m_MaxRPM > 0) {
        // The engine's torque at its rated power and max RPM (N m: horsepower x 745.7 W
        // over the angular speed max RPM x 2 pi / 60) through the gear and the axle, as a
        // force at the wheels' radius (metres); the car system takes torques in N m.
        float g = m_GearRatios[m_Gear] * m_Horsepower * t * m_AxleRatio * kWattsPerHorsepower * 60.0f /
                  (r * m_MaxRPM * 2.0f * float(M_PI));
        for (int j = 0; j < 4; ++j) {
            // The share is per axle and the 0.5 halves it per wheel: a front share of 0.4 gives
            // each front wheel 0.2 and each rear wheel 0.3 of the torque. The minus sign cancels
            // the one in t, so positive gas drives forward.
            float share = j < 2 ? m_FrontDriveShare : 1.0f - m_FrontDriveShare;
            m_CarSystem->SetTorque(j, share * r * g * -0.5f);
        }
    } else {
        for (int j = 0; j < 4; ++j)
            m_CarSystem->SetTorque(j, 0.0);
    }
    // The brakes come after the drive torque because their SetTorque calls have to override it.
    UpdateBrakes(a_Brake, a_Handbrake);
    m_CarSystem->Update();
    return m_Gear != entry;
}

// The speed the car reaches in first gear at max RPM, or the general limit if that is lower. With
// 6000 RPM, axle 4, gear 3 and radius 0.3 it is 628.3 / 12 x 0.3 = 15.7 m/s.
float VehicleObject::GetReverseTopSpeed() const
{
    const float top = m_MaxSpeed * 0.2777778f;
    const float ratio = m_AxleRatio * m_GearRatios[0];
    // Written as a negated test so that a NaN ratio takes this exit too, as well as zero.
    if (!(ratio > 0.0f))
        return top;
    // The mean wheel turns axle x gear times slower than the engine.
    const float first = m_MaxRPM * 2.0f * float(M_PI) / 60.0f / ratio * m_AverageWheelRadius;
    return std::min(first, top);
}

// The foot brake works against the motion while the car rolls forward, and drives it backwards
// once it stands or already reverses. The handbrake is handled last, so its torque or lock on the
// rear wheels prevails over what the foot brake set.
void VehicleObject::UpdateBrakes(float a_Brake, bool a_Handbrake)
{
    if (!m_CarSystem || !GetKitObject())
        return;
    float b = a_Brake * 0.01f;
    float body = float(GetKitObject()->Mass());
    // The brake force grows with the total mass and the pedal. A body of 1000 with four wheels of
    // 25 at full pedal gives 1100 x 1 x 10 = 11000, doubled below when rolling forward. With power
    // 0.5 and radius 0.3 each wheel then gets -(0.5 x 0.3 x 22000 x 0.5) = -1650.
    float m = (4 * WheelMass() + body) * b * 10;
    float v = float(m_CarSystem->BodySpeed(2));
    float r = m_AverageWheelRadius;
    auto power = [&](int w) { return w < 2 ? m_FrontBrakePower : m_RearBrakePower; };
    auto release = [&] {
        if (!m_Lock)
            return;
        m_CarSystem->ReleaseWheel(0);
        m_CarSystem->ReleaseWheel(1);
        // While m_RearLock is set the handbrake holds wheels 2 and 3, so lifting the foot brake
        // frees just the front pair.
        if (!m_RearLock) {
            m_CarSystem->ReleaseWheel(2);
            m_CarSystem->ReleaseWheel(3);
        }
    };

    if (b == 0) {
        release();
    } else if (v > 0) {
        m = 2 * m;
        // Above 80 percent pedal, all four wheels are fixed as soon as either front wheel spins
        // below 30; until then they are slowed by torque.
        if (b > 0.8f) {
            if (GetWheelSpin(0) < 30 || GetWheelSpin(1) < 30) {
                for (int w = 0; w < 4; ++w)
                    m_CarSystem->FixWheel(w);
                m_Lock = 1;
            } else {
                for (int w = 0; w < 4; ++w)
                    m_CarSystem->SetTorque(w, -(power(w) * r * m * 0.5f));
            }
        }
        m_CarSystem->Update();
    } else {
        release();
        // The same negative torque that brakes forward motion pushes the car backwards, until it
        // reaches the reverse limit. Past that the torque is zeroed, which also removes any engine
        // torque set before.
        const bool drives = -v < GetReverseTopSpeed();
        for (int w = 0; w < 4; ++w)
            m_CarSystem->SetTorque(w, drives ? -(power(w) * r * m * 0.5f) : 0.0f);
        // The shown RPM climbs by 10 a call but stays within half the maximum: with 6000 it reads
        // at most 3000 here.
        m_RPM = std::min(m_RPM + 10.0f, m_MaxRPM * 0.5f);
        m_CarSystem->Update();
    }

    if (a_Handbrake) {
        if (GetWheelSpin(2) > 60 || GetWheelSpin(3) > 60) {
            float torque = -((4 * WheelMass() + body) * 10 * m_HandbrakePower * r * 0.5f);
            m_CarSystem->SetTorque(2, torque);
            m_CarSystem->SetTorque(3, torque);
        } else if (!m_RearLock) {
            m_RearLock = 1;
            m_CarSystem->FixWheel(2);
            m_CarSystem->FixWheel(3);
        }
    } else if (m_RearLock) {
        m_RearLock = 0;
        m_CarSystem->ReleaseWheel(2);
        m_CarSystem->ReleaseWheel(3);
    }
}

// Limits how far each axis of the velocity may move from the value kept at the last call, then
// limits the velocity itself. Works directly on the kit's velocity, in its axes.
void VehicleObject::ClipTranslation()
{
    kit::Object* k = GetKitObject();
    if (!k)
        return;
    kit::Vec3 v = k->CentreVelocity();
    double cur[3] = {v.x, v.y, v.z};
    const float scale[3] = {0.4f, 0.35f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        float c = m_TranslationClip[i], a = m_TranslationClip[3 + i];
        float now = float(cur[i]), prev = m_Prev[i], old = m_Old[i];
        // A change that continues the previous trend gets only a scaled part of the limit, a
        // reversal gets all of it. With acceleration clip 12.5 on x the limits are 5 and 12.5:
        // from old 8 and prev 10, a new 20 becomes 15, while a new 0 passes as 0.
        bool keeps = (prev > old && now > prev) || (prev <= old && now <= prev);
        float limit = keeps ? a * scale[i] : a;
        float result = prev + std::clamp(now - prev, -limit, limit);
        result = std::clamp(result, -c, c);
        m_Old[i] = prev;
        // The clipped value is kept, not the measured one, so the next call starts from the
        // velocity the body was really given.
        m_Prev[i] = result;
        cur[i] = result;
    }
    k->SetCentreVelocity(kit::Vec3{cur[0], cur[1], cur[2]});
}

// Sets the wheels at their rest offsets with the chassis's own orientation. The body must have
// been moved before, since its matrix and position are read back here.
void VehicleObject::MoveWheels()
{
    D3DMATRIX m = GetMatrix();
    D3DVECTOR p = GetPosition();
    for (int i = 0; i < 4; ++i) {
        if (!m_Wheels[i])
            continue;
        D3DVECTOR turned = TransformPoint(m_WheelOffsets[i], m);
        m_Wheels[i]->MoveToMatrix(D3DVECTOR{p.x + turned.x, p.y + turned.y, p.z + turned.z}, m);
    }
}

void VehicleObject::MoveToMatrix(const D3DVECTOR& a_Position, const D3DMATRIX& a_Matrix)
{
    RealObject::MoveToMatrix(a_Position, a_Matrix);
    MoveWheels();
}

int VehicleObject::WheelsOnGround() const
{
    int count = 0;
    // A null car system also makes this cast fail, and the count then comes from the m_OnGround
    // flags.
    if (const auto* rays = dynamic_cast<const kit::RaycastCar*>(m_CarSystem)) {
        for (int w = 0; w < 4; ++w)
            count += rays->LastHit(w).hit ? 1 : 0;
        return count;
    }
    for (std::uint8_t on : m_OnGround)
        count += on != 0 ? 1 : 0;
    return count;
}

void VehicleObject::MoveTo(const D3DVECTOR& a_Position, const D3DVECTOR& a_Angles)
{
    RealObject::MoveTo(a_Position, a_Angles);
    MoveWheels();
}

PhysicalRayController::PhysicalRayController(kit::Environment& a_Env, const kit::CarSetup& a_Setup,
                                             std::uint32_t a_Group)
    : kit::RaycastCar(a_Env, a_Setup), m_Group(a_Group), m_Steer(a_Setup.wheels.size())
{
    // The wheel bodies are taken out of collision, brought to rest and held, because from here on
    // PlaceWheels decides where they are.
    for (const kit::WheelSetup& w : a_Setup.wheels) {
        if (!w.wheel)
            continue;
        w.wheel->SetCollisionDetection(false);
        w.wheel->Rest();
        w.wheel->SetHeld(true);
    }
}

void PhysicalRayController::CastRays(int a_Count, const kit::Ray* a_Rays, kit::WheelHit* a_Hits)
{
    if (a_Count != 4)
        throw CPhysicsException(kRaySource, __LINE__,
                                FormatString("Raycast car only support 4 wheel, not %d wheels", a_Count));
    kit::RayHit hits[4];
    // The huge start distance marks a miss: a ray that leaves it unchanged, or brings no object,
    // is reported as no hit.
    for (kit::RayHit& h : hits)
        h.distance = 1e20;
    Setup().body->Env().CastRays(a_Rays, hits, 4, m_Group, Setup().body);
    for (int i = 0; i < 4; ++i) {
        kit::WheelHit& out = a_Hits[i];
        // Clearing first keeps a miss from showing last step's hit.
        out = kit::WheelHit{};
        if (hits[i].distance >= 1e20 || !hits[i].object)
            continue;
        out.hit = true;
        out.ray = hits[i];
        const kit::Material* m = hits[i].object->GetMaterial();
        out.friction = m ? float(m->Friction()) : kDefaultFriction;
    }
}

// Keeps the sine and cosine per wheel and recomputes them only when the steering angle changes.
// The comparison is on the bits, so 0.0 and -0.0 count as different and an unchanged NaN as the
// same. The reference points into m_Steer and changes with the wheel's next new angle.
const PhysicalRayController::SteerTurn& PhysicalRayController::TurnFor(int a_Wheel, double a_Angle)
{
    SteerTurn& t = m_Steer[a_Wheel];
    const auto bits = std::bit_cast<std::uint64_t>(a_Angle);
    if (!t.known || t.angleBits != bits) {
        t.cosine = std::cos(a_Angle);
        t.sine = std::sin(a_Angle);
        t.angleBits = bits;
        t.known = true;
    }
    return t;
}

// Moves each wheel body to the end of its suspension ray and gives it a matching motion. Null
// wheels are skipped, as in the constructor.
void PhysicalRayController::PlaceWheels()
{
    kit::Object& body = *Setup().body;
    kit::Pose pose = body.GetPose();
    for (int i = 0; i < WheelCount(); ++i) {
        kit::Object* wheel = Setup().wheels[i].wheel;
        if (!wheel)
            continue;
        kit::Vec3 start = RayStart(i), dir = RayDirection(i);
        double len = SuspensionLength(i);
        kit::Vec3 local{start.x + dir.x * len, start.y + dir.y * len, start.z + dir.z * len};
        double r = RollAngle(i);
        // Body orientation x steering about the body's y x rolling about the axle.
        const SteerTurn& turn = TurnFor(i, SteeringAngle(i));
        double cs = turn.cosine, ss = turn.sine, cr = std::cos(r), sr = std::sin(r);
        // steer {{cs, 0, ss}, {0, 1, 0}, {-ss, 0, cs}} x roll {{1, 0, 0}, {0, cr, -sr}, {0, sr, cr}}:
        // each entry has one product that is not a zero factor's; the sum from 0 over
        // the three products is that product added to +0 (the zero products only turn a
        // -0 into +0), so it is written so.
        const double sr3[3][3] = {{0.0 + cs, 0.0 + ss * sr, 0.0 + ss * cr},
                                  {0.0, 0.0 + cr, 0.0 + -sr},
                                  {0.0 + -ss, 0.0 + cs * sr, 0.0 + cs * cr}};
        kit::Pose wp;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += pose.rotation.m[a][k] * sr3[k][b];
                wp.rotation.m[a][b] = sum;
            }
        wp.position = kit::ToWorld(pose, local);
        wheel->Place(wp);
        // The wheel travels with the chassis point it sits on, including what the chassis's
        // turning adds there. Its spin goes on x, the component GetWheelSpin reads for the gearbox
        // and the brakes.
        wheel->SetCentreVelocity(body.VelocityAt(wp.position));
        wheel->SetRotationSpeed(kit::Vec3{WheelSpin(i), 0, 0});
    }
}
