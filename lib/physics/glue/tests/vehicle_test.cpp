/*
 * Tests the vehicle: its limits, gearbox and brakes, its wheels and their contacts, and whole
 * drives over a floor. Decisions of the gearbox are checked against a scripted car system that
 * records torques and locked wheels, while the drives use the real ray-cast one. A frame runs
 * gearbox, steering, translation clip and world step in that order. SetUp replaces the world, so
 * tests that call it again must create their floor and cars anew and drop old pointers. Game units
 * are a tenth of a metre; speeds are in metres per second and forward is +z.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "physics/world.hpp"

namespace {

// A car system whose spins and body speed the test sets, recording what it is told.
class ScriptedCar : public kit::CarSystem {
public:
    explicit ScriptedCar(VehicleObject& v) : m_Vehicle(v) {}
    void SetSpringConstant(int, double) override {}
    void SetSpringDamping(int, double) override {}
    void SetCompressionDamping(int, double) override {}
    void SetPreTension(int, double) override {}
    void SetStabilizer(int, double) override {}
    void SetTorque(int w, double t) override { torque[w] = t; }
    void FixWheel(int w) override { fixed[w] = true; }
    void ReleaseWheel(int w) override { fixed[w] = false; }
    bool IsFixed(int w) const override { return fixed[w]; }
    // The spin comes from the vehicle's own reading, so both sides see the values that Spins wrote
    // into the wheel bodies.
    double WheelSpin(int w) const override { return m_Vehicle.GetWheelSpin(w); }
    // Axis 2 is the forward direction; the script leaves the car without any sideways or vertical
    // speed.
    double BodySpeed(int axis) const override { return axis == 2 ? speed : 0.0; }
    void SetSteering(double a) override { steering = a; }
    void Update() override { ++updates; }

    // The wheels' spins as the vehicle reads them.
    void Spins(double front, double rear)
    {
        // Wheels 0 and 1 are the front axle, 2 and 3 the rear. The x component is the spin about
        // the axle.
        for (int w = 0; w < 4; ++w)
            m_Vehicle.GetWheel(w)->GetKitObject()->SetRotationSpeed(kit::Vec3{w < 2 ? front : rear, 0, 0});
    }

    double torque[4] = {};
    bool fixed[4] = {};
    double speed = 0;
    double steering = 0;
    int updates = 0;

private:
    VehicleObject& m_Vehicle;
};

class VehicleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { d3d_init_math(4096); }
    void SetUp() override
    {
        // The group numbers come from a counter shared by all worlds. Resetting it gives every
        // SetUp the same groups, which repeated runs need in order to be comparable.
        PhysicalWorld::ResetUniqueCollisionIDs();
        // Destroys any previous world, so vehicles and geometries made before a second SetUp must
        // not be used afterwards.
        m_World = std::make_unique<PhysicalWorld>();
        m_World->Init(0.01f);
        m_FloorGroup = PhysicalWorld::GetUniqueCollisionID();
        m_CarGroup = PhysicalWorld::GetUniqueCollisionID();
        m_WheelGroup = PhysicalWorld::GetUniqueCollisionID();
    }

    // A static brush-built floor at height 0 over x in x0..x1, z in z0..z1 (game units).
    void Floor(const char* material, float x0 = -20000, float x1 = 20000, float z0 = -20000, float z1 = 20000)
    {
        // Kind 4 is filled by hand: two triangles that share a diagonal and together cover the
        // rectangle.
        PhysicalObject* g = m_World->CreateShapedPhysicalObject("Road", 4, {}, {});
        g->BeginBrushBuild();
        g->AddTriangle({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1});
        g->AddTriangle({x0, 0, z0}, {x1, 0, z1}, {x0, 0, z1});
        g->EndBrushBuild();
        PhysicalObjectTemplate t;
        t.kit.name = "road";
        t.kit.unmovable = true;
        t.SetMaterial(m_World->FindMaterial(material));
        // This group shares no bit with the car's groups, and groups without a common bit collide.
        t.SetCollisionGroup(int(m_FloorGroup));
        t.geometry = g;
        t.collisionDetection = 1;
        m_World->CreateAndInitObject("MapObject", t, {0, 0, 0});
    }

    VehicleObjectTemplate CarTemplate(float wheelRadius = 3.0f)
    {
        VehicleObjectTemplate t;
        t.body.kit.name = "Veh0";
        t.body.kit.mass = 1200;
        t.body.geometry = m_World->CreateShapedPhysicalObject("CarBody", 0, {30, 6, 50}, {});
        t.body.wake = 1;
        t.body.SetCollisionGroup(int(m_CarGroup));
        for (PhysicalObjectTemplate& w : t.wheels) {
            w.kit.name = "wheel0";
            w.kind = 1;
            w.radius = wheelRadius;
            // The wheels carry the body's group bit as well as their own. Sharing that bit keeps
            // them from colliding with the body they are mounted on.
            w.SetCollisionGroup(int(m_CarGroup | m_WheelGroup));
        }
        return t;
    }

    // The default height is half a unit above where the car settles: the wheel centres lie 2 units
    // below the body's centre and the wheels have a radius of 3, which makes 5.
    VehicleObject* Car(const VehicleObjectTemplate& t, const D3DVECTOR& at = {0, 5.5f, 0})
    {
        // The world creates objects by class name and returns the base type. The vehicle is usable
        // only after Init, which also sets up its wheels.
        auto* v = dynamic_cast<VehicleObject*>(m_World->CreateObject("VehicleObject"));
        v->Init(t, at);
        return v;
    }

    // One frame of the car code: gearbox, steering, clip, then the world.
    bool Frame(VehicleObject* v, float gas, float brake, float steer, bool handbrake = false)
    {
        // The gearbox and steering set the inputs and the clip limits the speed left by the last
        // step, so all three have to come before the world is stepped.
        bool shifted = v->UpdateGearbox(gas, brake, handbrake, false);
        v->SetCarSystemInput(steer);
        v->ClipTranslation();
        m_World->Simulate(0.02f);
        return shifted;
    }

    static float Kmh(VehicleObject* v)
    {
        D3DVECTOR s = v->GetVelocity();
        // Velocities are in metres per second, so 3.6 turns them into km/h.
        return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) * 3.6f;
    }

    std::unique_ptr<PhysicalWorld> m_World;
    std::uint32_t m_FloorGroup = 0, m_CarGroup = 0, m_WheelGroup = 0;
};

TEST_F(VehicleTest, DefaultsFollowTheWheelRadius)
{
    struct Case {
        // The maximum speed starts at the absolute one but not above 180: radius 4 gives 221.19
        // and is cut to 180, radius 3 gives 164.65 and is kept.
        float radius, absolute, max;
    } cases[] = {{3.0f, 164.65f, 164.65f}, {4.0f, 221.19f, 180.0f}};
    for (const Case& c : cases) {
        VehicleObject* v = Car(CarTemplate(c.radius));
        EXPECT_NEAR(v->GetAverageWheelRadius(), c.radius * 0.1f, 1e-6);
        EXPECT_NEAR(v->GetAbsoluteMaxSpeed(), c.absolute, 0.01f);
        EXPECT_NEAR(v->GetMaxSpeed(), c.max, 0.01f);
        EXPECT_EQ(v->GetNumberOfGears(), 5);
        // There is room for a sixth ratio, but with five gears by default it is still 0.
        EXPECT_EQ(v->GetGearRatio(5), 0.0f);
        EXPECT_EQ(v->GetGear(), 0);
        EXPECT_FLOAT_EQ(v->GetWheelRadius(0), c.radius * 0.1f);
        // An index outside 0 to 3 gives a neutral value instead of reading past the array: radius
        // 1, spin 0, offset 0.
        EXPECT_EQ(v->GetWheelRadius(4), 1.0f);
        EXPECT_EQ(v->GetWheelSpin(-1), 0.0f);
        EXPECT_EQ(v->GetWheelOffset(1).x, 15.0f);
        EXPECT_EQ(v->GetWheelOffset(9).x, 0.0f);
        const float rotation[6] = {10, 10, 10, 0.45f, 0.0825f, 0.45f};
        const float translation[6] = {80, 30, 80, 12.5f, 10, 12.5f};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(v->GetRotationClip()[i], rotation[i]);
            EXPECT_EQ(v->GetTranslationClip()[i], translation[i]);
        }
    }
    // The world holds the body and its four wheels per car.
    EXPECT_EQ(m_World->GetFactory().Objects().Count(), 10);
}

TEST_F(VehicleTest, SettersKeepTheirBounds)
{
    VehicleObjectTemplate t = CarTemplate();
    t.numberOfGears = 9; // out of range: the count stays 5
    VehicleObject* v = Car(t);
    EXPECT_EQ(v->GetNumberOfGears(), 5);
    // One to six gears are accepted. 7 and 0 are ignored and leave the previous count.
    v->SetNumberOfGears(7);
    EXPECT_EQ(v->GetNumberOfGears(), 5);
    v->SetNumberOfGears(6);
    EXPECT_EQ(v->GetNumberOfGears(), 6);
    v->SetNumberOfGears(0);
    EXPECT_EQ(v->GetNumberOfGears(), 6);
    // A negative ratio is refused and the 1.3 stays, but 0 is a valid value.
    v->SetGearRatio(2, -1.0f);
    EXPECT_EQ(v->GetGearRatio(2), 1.3f);
    v->SetGearRatio(2, 0.0f);
    EXPECT_EQ(v->GetGearRatio(2), 0.0f);
    // Six ratios exist, so indices 6 and -1 must write nothing; the loop looks for the stray 9 in
    // the valid entries.
    v->SetGearRatio(6, 9.0f);
    v->SetGearRatio(-1, 9.0f);
    for (int g = 0; g < 6; ++g)
        EXPECT_NE(v->GetGearRatio(g), 9.0f);
    v->SetGearRatio(5, 0.7f);
    EXPECT_EQ(v->GetGearRatio(5), 0.7f);
    // A request above the absolute maximum ends up at that maximum, 164.65, while a lower one is
    // taken as it is.
    v->SetMaxSpeed(300);
    EXPECT_NEAR(v->GetMaxSpeed(), 164.65f, 0.01f);
    v->SetMaxSpeed(100);
    EXPECT_EQ(v->GetMaxSpeed(), 100.0f);

    // A single zero among the six values keeps the whole set from being taken, including the valid
    // ones. The next call shows that six positive values are accepted.
    v->SetRotationClip(100, 0, 100, 5, 5, 5);
    const float rotation[6] = {10, 10, 10, 0.45f, 0.0825f, 0.45f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v->GetRotationClip()[i], rotation[i]);
    v->SetRotationClip(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(v->GetRotationClip()[5], 6.0f);
    v->SetTranslationClip(1, 2, 3, 4, 5, 0);
    const float translation[6] = {80, 30, 80, 12.5f, 10, 12.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v->GetTranslationClip()[i], translation[i]);

    v->SetFrontWheelParC(0.25f);
    v->SetRearWheelFactor(3.0f);
    EXPECT_EQ(v->GetTyreValue(2), 0.25f);
    EXPECT_EQ(v->GetTyreValue(9), 3.0f);
    // The mean wheel height is kept in the object's float user value, so code that sets one also
    // changes the other.
    v->SetMeanWheelHeight(-4.5f);
    EXPECT_EQ(v->GetMeanWheelHeight(), -4.5f);
    EXPECT_EQ(v->GetUserValue(), -4.5f);
}

TEST_F(VehicleTest, GearboxAndBrakesOnAScriptedCarSystem)
{
    VehicleObjectTemplate t = CarTemplate();
    t.body.kit.linearDamping = 0.1;
    VehicleObject* v = Car(t);
    // From here on the vehicle drives the recorder, so spins and speed stay as the test sets them
    // and no step of the world is needed.
    ScriptedCar car(*v);
    v->UseCarSystem(&car);
    kit::Object& body = *v->GetKitObject();
    const float r = 0.3f;
    // It is applied to the sum of the four spins, which is why the shift point below is divided by
    // 4 and equal spins of 5 count as 20.
    const float k = 3.8f * 0.039788734f * 60.0f; // RPM per unit of ratio x spin

    // Coasting damping, and the body damping as soon as there is gas.
    v->UpdateGearbox(0, 0, false, false);
    // Without gas the body is damped by 0.25; the smallest gas brings back the 0.1 from the
    // template.
    EXPECT_DOUBLE_EQ(body.LinearDamping(), 0.25);
    v->UpdateGearbox(1, 0, false, false);
    EXPECT_FLOAT_EQ(float(body.LinearDamping()), 0.1f);

    // Full gas in first gear: the four wheels share the engine's torque at its rated
    // power (120 hp at 4000 RPM: 213.6 N m) through the first gear (2.8) and the axle
    // (3.8), half of each axle's share per wheel; a tenth of gas gives a tenth of it.
    const double engine = 120.0 * 745.7 / (4000.0 * 2.0 * M_PI / 60.0);
    const double wheels = engine * 2.8 * 3.8;
    for (float gas : {100.0f, 10.0f}) {
        car.Spins(0, 0);
        car.speed = 0;
        v->UpdateGearbox(gas, 0, false, false);
        const double part = wheels * gas / 100.0;
        // The front axle gets three quarters and the rear one quarter. At full gas the gears turn
        // 213.6 into about 2273 N m, so a front wheel gets 852 and a rear wheel 284.
        EXPECT_NEAR(car.torque[0], 0.75 * 0.5 * part, part * 1e-4) << gas;
        EXPECT_NEAR(car.torque[1], 0.75 * 0.5 * part, part * 1e-4) << gas;
        EXPECT_NEAR(car.torque[2], 0.25 * 0.5 * part, part * 1e-4) << gas;
        EXPECT_NEAR(car.torque[3], 0.25 * 0.5 * part, part * 1e-4) << gas;
    }

    // Shifting: spins giving 4100 RPM in first go up while above max RPM.
    float spin = 4100.0f / (k * 2.8f) / 4.0f;
    car.Spins(spin, spin);
    EXPECT_TRUE(v->UpdateGearbox(100, 0, false, false));
    EXPECT_EQ(v->GetGear(), 1);
    // The spins have not changed, so the RPM falls with the ratio, from 2.8 to 2.2. That gives
    // about 3221, below the maximum of 4000, and the shifting ends there.
    EXPECT_NEAR(v->GetRPM(), 4100.0f * 2.2f / 2.8f, 1.0f);
    // Far above max RPM in the last gear: the RPM stays at max.
    car.Spins(500, 500);
    // One call can pass through several gears: this one goes from the second gear to the fifth,
    // and the call with no spin further down returns to the first.
    v->UpdateGearbox(100, 0, false, false);
    EXPECT_EQ(v->GetGear(), 4);
    EXPECT_EQ(v->GetRPM(), 4000.0f);
    // No drive once the speed reaches the max speed.
    car.speed = 164.65 / 3.6;
    v->UpdateGearbox(100, 0, false, false);
    for (double tq : car.torque)
        EXPECT_EQ(tq, 0.0);
    car.Spins(0, 0);
    v->UpdateGearbox(0, 0, false, false); // back down to first
    EXPECT_EQ(v->GetGear(), 0);

    // Brake 50 while rolling: no brake torque at all.
    car.speed = 10;
    car.Spins(20, 20);
    v->UpdateGearbox(0, 50, false, false);
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(car.torque[w], 0.0);
        // Half a brake neither slows the wheels by torque nor locks them.
        EXPECT_FALSE(car.fixed[w]);
    }
    // Brake 100 while rolling with the front wheels at 20: all four fixed, lock set.
    v->UpdateGearbox(0, 100, false, false);
    for (bool f : car.fixed)
        EXPECT_TRUE(f);
    EXPECT_TRUE(v->IsLocked());
    // Brake 100 while rolling fast: brake torque, M doubled.
    for (int w = 0; w < 4; ++w)
        car.ReleaseWheel(w);
    // The wheels were freed above so that torque, not the lock of the previous call, is what gets
    // checked. With all spins at 40 the brake no longer locks them.
    car.Spins(40, 40);
    v->UpdateGearbox(0, 100, false, false);
    // The brake works on the weight of the body plus four wheels of 1 kg each, 1204 in all.
    float mass = 4 * 1.0f + 1200.0f;
    // The factor is 0.5 in front and 1.5 behind, and the last half splits an axle between its
    // wheels. A front wheel gets 0.5 x 0.3 x 1204 x 10 x 2 x 0.5 = 1806 and a rear one 5418, both
    // against the direction of travel.
    EXPECT_NEAR(car.torque[0], -(0.5f * r * mass * 10 * 2 * 0.5f), 0.5);
    EXPECT_NEAR(car.torque[2], -(1.5f * r * mass * 10 * 2 * 0.5f), 0.5);
    // Standing: backward torque on all four, RPM 10 above the wheels', at most half max.
    car.speed = 0;
    car.Spins(5, 5);
    for (int w = 0; w < 4; ++w)
        car.FixWheel(w);
    v->UpdateGearbox(0, 100, false, false);
    for (int w = 0; w < 4; ++w) {
        // At a standstill the same brake pedal means driving backward, so wheels that were locked
        // have to be released first.
        EXPECT_FALSE(car.fixed[w]) << w;
        // The torque is not doubled here: 903 for a front wheel and 2709 for a rear one.
        EXPECT_NEAR(car.torque[w], -((w < 2 ? 0.5f : 1.5f) * r * mass * 10 * 0.5f), 0.5) << w;
    }
    // Four spins of 5 sum to 20, and 2.8 x 9.07 x 20 + 10 is about 518.
    EXPECT_NEAR(v->GetRPM(), 2.8f * k * 20 + 10, 0.01f);
    car.Spins(30, 30);
    v->UpdateGearbox(0, 100, false, false);
    EXPECT_EQ(v->GetRPM(), 2000.0f); // 2.8 x k x 120 + 10 is above half of 4000

    // Handbrake: rear wheels at 60 or less are fixed; releasing frees them.
    car.speed = 5;
    // The rear wheels sit exactly on the limit of 60, which still locks; 61 in the next part does
    // not.
    car.Spins(50, 60);
    v->UpdateGearbox(0, 0, true, false);
    EXPECT_TRUE(car.fixed[2] && car.fixed[3]);
    EXPECT_TRUE(v->IsRearLocked());
    v->UpdateGearbox(0, 0, false, false);
    EXPECT_FALSE(car.fixed[2] || car.fixed[3]);
    EXPECT_FALSE(v->IsRearLocked());
    // Faster rear wheels get the handbrake torque instead.
    car.Spins(50, 61);
    v->UpdateGearbox(0, 0, true, false);
    EXPECT_FALSE(car.fixed[2]);
    // 1204 x 10 x 10.5 x 0.3 x 0.5 is 18963 per rear wheel, backward.
    EXPECT_NEAR(car.torque[2], -(mass * 10 * 10.5f * r * 0.5f), 1.0);
    EXPECT_GT(car.updates, 0);
}

TEST_F(VehicleTest, NoDriveTorqueWithoutMaxRPMOrWheelRadius)
{
    // Maximum RPM and wheel radius would end up as divisors in the drive. With either at 0 the
    // torque has to be 0 and not infinity or NaN.
    for (bool noRPM : {true, false}) {
        VehicleObjectTemplate t = CarTemplate(noRPM ? 3.0f : 0.0f);
        if (noRPM)
            t.maxRPM = 0;
        VehicleObject* v = Car(t);
        ScriptedCar car(*v);
        v->UseCarSystem(&car);
        car.speed = -5; // also the backward brake drive
        v->UpdateGearbox(100, 0, false, false);
        for (double tq : car.torque) {
            EXPECT_TRUE(std::isfinite(tq));
            EXPECT_EQ(tq, 0.0) << noRPM;
        }
        // Only finite values are required here, because the brake torque may differ from 0 when
        // just the RPM is missing.
        v->UpdateGearbox(0, 100, false, false);
        for (double tq : car.torque)
            EXPECT_TRUE(std::isfinite(tq));
    }
}

TEST_F(VehicleTest, AxlesAtOnePlaceOrNoSpringsGiveNoPreTension)
{
    Floor("Stone");
    VehicleObjectTemplate same = CarTemplate();
    for (D3DVECTOR& o : same.wheelOffsets)
        o.z = 0; // both axles at the mass centre: the share between them is undefined
    VehicleObjectTemplate soft = CarTemplate();
    // A spring constant of 0 on the first axle is the other undefined case, tried on a second car
    // far from the first.
    soft.springConstant[0] = 0;
    VehicleObject* cars[2] = {Car(same, {0, 5.5f, 0}), Car(soft, {500, 5.5f, 0})};
    for (int i = 0; i < 50; ++i)
        Frame(cars[0], 0, 0, 0);
    for (VehicleObject* v : cars) {
        D3DVECTOR p = v->GetPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // Without pre-tension the body may sag, but it must not sink through the floor.
        EXPECT_GT(p.y, 0.0f);
    }
}

TEST_F(VehicleTest, BodyInertiaScaledOrGiven)
{
    // By default the three values are factors on the inertia computed from the shape. The
    // untouched car b supplies the reference.
    VehicleObjectTemplate scaled = CarTemplate();
    scaled.inertia[0] = 2;
    scaled.inertia[1] = 1;
    scaled.inertia[2] = 0.5f;
    VehicleObject* a = Car(scaled);
    VehicleObjectTemplate own = CarTemplate();
    VehicleObject* b = Car(own, {500, 5.5f, 0});
    kit::Vec3 ia = a->GetKitObject()->Inertia(), ib = b->GetKitObject()->Inertia();
    EXPECT_NEAR(ia.x, 2 * ib.x, 1e-6 * ib.x);
    EXPECT_NEAR(ia.y, ib.y, 1e-6 * ib.y);
    EXPECT_NEAR(ia.z, 0.5 * ib.z, 1e-6 * ib.z);

    VehicleObjectTemplate given = CarTemplate();
    // With this switched off, the three values are taken as the inertia itself, with no factor
    // applied.
    given.defaultInertia = 0;
    given.inertia[0] = 1000;
    given.inertia[1] = 1700;
    given.inertia[2] = 1800;
    VehicleObject* c = Car(given, {-500, 5.5f, 0});
    kit::Vec3 ic = c->GetKitObject()->Inertia();
    EXPECT_NEAR(ic.x, 1000, 1e-6);
    EXPECT_NEAR(ic.y, 1700, 1e-6);
    EXPECT_NEAR(ic.z, 1800, 1e-6);
}

TEST_F(VehicleTest, MoveToTakesTheWheelsAlong)
{
    VehicleObject* v = Car(CarTemplate());
    D3DVECTOR at{100, 50, -30}, angles{0, 1024, 0}; // a quarter turn about y
    // No step is simulated, so the wheels must be moved by MoveTo itself. Left behind, they would
    // be out of place until the car system next placed them.
    v->MoveTo(at, angles);
    D3DMATRIX m = RotationFromAngles(angles);
    for (int w = 0; w < 4; ++w) {
        // The wheel offsets are in the body's axes: turn them by the body's matrix, then add its
        // position.
        D3DVECTOR off = TransformPoint(v->GetWheelOffset(w), m);
        D3DVECTOR p = v->GetWheel(w)->GetPosition();
        EXPECT_NEAR(p.x, at.x + off.x, 1e-3) << w;
        EXPECT_NEAR(p.y, at.y + off.y, 1e-3) << w;
        EXPECT_NEAR(p.z, at.z + off.z, 1e-3) << w;
        D3DMATRIX wm = v->GetWheel(w)->GetMatrix();
        EXPECT_NEAR(wm._11, m._11, 1e-5);
        EXPECT_NEAR(wm._13, m._13, 1e-5);
    }

    D3DMATRIX tilt = RotationFromAngles({200, 0, 300});
    v->MoveToMatrix({0, 20, 0}, tilt);
    for (int w = 0; w < 4; ++w) {
        D3DVECTOR off = TransformPoint(v->GetWheelOffset(w), tilt);
        D3DVECTOR p = v->GetWheel(w)->GetPosition();
        EXPECT_NEAR(p.x, off.x, 1e-3);
        EXPECT_NEAR(p.y, 20 + off.y, 1e-3);
    }
}

TEST_F(VehicleTest, ClipTranslationPerAxis)
{
    VehicleObject* v = Car(CarTemplate());
    kit::Object& body = *v->GetKitObject();
    struct Step {
        // The steps build on each other, since the vehicle remembers the last speed and the
        // direction of the last change. With limits of 12.5, 10 and 12.5, a repeated direction
        // allows 5, 3.5 and 5 per call. In the fourth step x reverses and may drop by the full
        // 12.5, from 20 to 7.5.
        kit::Vec3 in, out;
    } steps[] = {
        // x and y rise from rest (a reversal of the last change: the full acceleration), z
        // keeps falling (0.4 of it).
        {{10, 10, -10}, {10, 10, -5}},
        {{30, 30, -30}, {15, 13.5, -10}}, // same direction: 0.4, 0.35, 0.4 of the acceleration
        {{30, 30, -30}, {20, 17, -15}},
        {{0, 0, 0}, {7.5, 7, -2.5}}, // every axis reverses: the full acceleration
        {{0, 0, 0}, {2.5, 3.5, 0}},
        {{500, 500, 500}, {15, 13.5, 5}},
    };
    for (const Step& s : steps) {
        // Writes the speed as a simulation step might have left it; the clip then pulls it back
        // toward the speed of its previous call.
        body.SetCentreVelocity(s.in);
        v->ClipTranslation();
        kit::Vec3 got = body.CentreVelocity();
        EXPECT_NEAR(got.x, s.out.x, 1e-5);
        EXPECT_NEAR(got.y, s.out.y, 1e-5);
        EXPECT_NEAR(got.z, s.out.z, 1e-5);
    }
    // The speed limit: 80, 30, 80.
    v->SetTranslationClip(80, 30, 80, 1000, 1000, 1000);
    body.SetCentreVelocity({200, -200, 60});
    v->ClipTranslation();
    kit::Vec3 got = body.CentreVelocity();
    EXPECT_NEAR(got.x, 80, 1e-5);
    EXPECT_NEAR(got.y, -30, 1e-5);
    EXPECT_NEAR(got.z, 60, 1e-5);
}

TEST_F(VehicleTest, WheelRaysFindGroundAndItsFriction)
{
    // Rubber under the front half only: the rear wheels hang over a gap.
    Floor("Rubber", -2000, 2000, 0, 2000);
    VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
    m_World->Simulate(0.02f);
    auto* rays = dynamic_cast<PhysicalRayController*>(v->GetCarSystem());
    ASSERT_NE(rays, nullptr);
    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(rays->LastHit(w).hit) << w;
        // The friction is that of the material the ray hit. A ray that finds nothing reports 0, so
        // such a wheel has no grip.
        EXPECT_FLOAT_EQ(rays->LastHit(w).friction, 0.95f);
    }
    for (int w = 2; w < 4; ++w) {
        EXPECT_FALSE(rays->LastHit(w).hit) << w;
        EXPECT_EQ(rays->LastHit(w).friction, 0.0f);
        EXPECT_NEAR(rays->SuspensionLength(w), 0.2, 1e-6); // hanging at full travel
    }
    EXPECT_EQ(v->WheelsOnGround(), 2) << "the front wheels on the rubber, the rear ones over the gap";
    // High in the air no ray reaches the ground.
    v->MoveTo({0, 500.0f, 0}, {0, 0, 0});
    m_World->Simulate(0.02f);
    EXPECT_EQ(v->WheelsOnGround(), 0);
}

TEST_F(VehicleTest, OnlyFourWheelCarsCastRays)
{
    Floor("Stone");
    VehicleObject* v = Car(CarTemplate());
    // Starts from the setup of a working car and changes only the number of wheels, so the refusal
    // cannot have another cause.
    kit::CarSetup setup = dynamic_cast<PhysicalRayController*>(v->GetCarSystem())->Setup();
    setup.wheels.resize(3);
    m_World->GetEnvironment()->AddCar(
        std::make_unique<PhysicalRayController>(*m_World->GetEnvironment(), setup, m_CarGroup));
    std::string text;
    try {
        // Adding the car is accepted; the exception comes from the first step, when the rays are
        // to be cast.
        m_World->Simulate(0.02f);
    } catch (const CPhysicsException& e) {
        text = e.what();
    }
    EXPECT_EQ(text.rfind("Physics exception in: physics/PhysicalRayController (", 0), 0u) << text;
    const std::string tail = ")\nRaycast car only support 4 wheel, not 3 wheels";
    // The min keeps substr within the text when no exception came and the text is empty; the
    // comparison then fails normally.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail);
}

TEST_F(VehicleTest, AtRestItSettlesAndStays)
{
    Floor("Stone");
    VehicleObject* v = Car(CarTemplate(), {0, 6.0f, 0});
    // Two seconds to swing out on the springs. The 150 frames after that watch 3 s for drift.
    for (int i = 0; i < 100; ++i)
        Frame(v, 0, 0, 0);
    D3DVECTOR settled = v->GetPosition();
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        Frame(v, 0, 0, 0);
        D3DVECTOR p = v->GetPosition();
        worst = std::max(worst, std::hypot(p.x - settled.x, p.y - settled.y, p.z - settled.z));
    }
    EXPECT_LT(worst, 0.1f); // 1 cm
    // The springs' pre-tension carries the car at its wheel offsets: the wheel centres
    // 2 units below the body's centre, one radius above the floor.
    EXPECT_NEAR(settled.y, 5.0f, 0.3f);
    for (int w = 0; w < 4; ++w)
        EXPECT_NEAR(v->GetWheel(w)->GetPosition().y, 3.0f, 0.3f) << w;
}

TEST_F(VehicleTest, FullGasReachesTheMaxSpeedThroughTheGears)
{
    Floor("Stone");
    VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
    int upshifts = 0;
    float topRPM = 0;
    for (int i = 0; i < 1500; ++i) {
        int before = v->GetGear();
        // Frame reports shifts in both directions, so the gears are compared to count upshifts
        // only.
        if (Frame(v, 100, 0, 0) && v->GetGear() > before)
            ++upshifts;
        topRPM = std::max(topRPM, v->GetRPM());
    }
    float kmh = Kmh(v);
    // The drive ends at the maximum speed, so the car may overshoot it by half a percent and has
    // to come within 3 percent of it in 30 s.
    EXPECT_LE(kmh, 164.65f * 1.005f);
    EXPECT_GE(kmh, 164.65f * 0.97f);
    EXPECT_GE(upshifts, 3);
    EXPECT_LE(topRPM, 4000.0f);
    EXPECT_GT(v->GetVelocity().z, 0); // forward is +z
    // Rolling at 45.7 m/s on a radius of 0.3 m means a spin of about 152, so 100 leaves a wide
    // margin.
    EXPECT_GT(v->GetWheelSpin(0), 100.0f);
    // A wheel's speed is the body's at the wheel; its spin rolls it along the ground.
    for (int w = 0; w < 4; ++w) {
        EXPECT_NEAR(v->GetWheel(w)->GetVelocity().z, v->GetVelocity().z, 0.5f) << w;
        EXPECT_NEAR(v->GetWheelSpin(w) * 0.3f, v->GetVelocity().z, 0.5f) << w;
    }
}

TEST_F(VehicleTest, ARestingCarWakesForDriveAndSteering)
{
    for (int input = 0; input < 2; ++input) {
        SetUp();
        Floor("Stone");
        VehicleObject* v = Car(CarTemplate(), {0, 5.5f, 0});
        int guard = 0;
        // The guard ends the wait after about 10 s, so a car that keeps moving fails the assertion
        // below instead of hanging the test.
        while (v->IsActive() && ++guard < 500)
            Frame(v, 0, 0, 0);
        ASSERT_FALSE(v->IsActive()) << "the car never came to rest";
        D3DVECTOR before = v->GetPosition();
        for (int i = 0; i < 50; ++i)
            Frame(v, input == 0 ? 100.0f : 0.0f, input == 1 ? 100.0f : 0.0f, input == 1 ? 0.3f : 0.0f);
        // The inputs have to wake the body. A resting body is not simulated, so torque on its
        // wheels alone would have no effect.
        EXPECT_TRUE(v->IsActive()) << input;
        D3DVECTOR after = v->GetPosition();
        // Gas drives it forward; the brake's backward drive at a standstill, backward.
        if (input == 0)
            EXPECT_GT(after.z - before.z, 5.0f);
        else
            EXPECT_LT(after.z - before.z, -1.0f);
    }
}

TEST_F(VehicleTest, FullBrakeLocksStopsAndReverses)
{
    Floor("Stone");
    VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
    for (int i = 0; i < 250; ++i)
        Frame(v, 100, 0, 0);
    ASSERT_GT(Kmh(v), 60.0f);
    bool stopped = false, reversed = false;
    for (int i = 0; i < 1000 && !reversed; ++i) {
        Frame(v, 0, 100, 0);
        float along = float(v->GetCarSystem()->BodySpeed(2));
        // Once set, stopped stays set, and reversed counts only afterwards. This proves the order:
        // first to a halt, then backward with the pedal still down.
        stopped = stopped || std::fabs(along) < 0.2f;
        reversed = stopped && along < -2.0f;
    }
    EXPECT_TRUE(v->IsLocked());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(reversed);
}

TEST_F(VehicleTest, SteeringTurnsTowardItsSign)
{
    for (float steer : {0.5f, -0.5f}) {
        SetUp();
        Floor("Stone");
        VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
        int guard = 0;
        // Steering needs some speed to show. The guard again limits the wait, and the assertion
        // below reports a car that does not get to 50 km/h.
        while (Kmh(v) < 50.0f && ++guard < 1000)
            Frame(v, 100, 0, 0);
        ASSERT_LT(guard, 1000);
        D3DVECTOR start = v->GetPosition();
        for (int i = 0; i < 50; ++i)
            Frame(v, 10, 0, steer);
        D3DVECTOR p = v->GetPosition();
        D3DVECTOR vel = v->GetVelocity();
        if (steer > 0) {
            EXPECT_GT(p.x - start.x, 5.0f);
            EXPECT_GT(vel.x, 1.0f);
        } else {
            EXPECT_LT(p.x - start.x, -5.0f);
            EXPECT_LT(vel.x, -1.0f);
        }
        // This entry is the vertical part of the body's up axis: 1 when level, and less the more
        // the car leans.
        EXPECT_LT(std::fabs(v->GetMatrix()._22 - 1.0f), 0.05f); // still upright
    }
}

// A placed wheel is the body turned by the wheel's steering about y and its roll about the
// axle: its pose follows the steering each step, into a turn, across and back to straight.
TEST_F(VehicleTest, PlacedWheelsFollowTheSteering)
{
    Floor("Stone");
    VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
    auto* car = dynamic_cast<kit::RaycastCar*>(v->GetCarSystem());
    ASSERT_NE(car, nullptr);
    // The car has to roll first, so the check covers steering and roll together and not steering
    // alone.
    for (int i = 0; i < 100; ++i)
        Frame(v, 60, 0, 0);
    double seen[3] = {};
    const float steers[] = {0.5f, -0.5f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 30; ++i)
            Frame(v, 30, 0, steers[k]);
        seen[k] = car->SteeringAngle(0);
        const kit::Pose body = v->GetKitObject()->GetPose();
        for (int w = 0; w < 4; ++w) {
            const kit::Pose wheel = v->GetWheel(w)->GetKitObject()->GetPose();
            // The wheel's turn in the body's axes: steer x roll.
            double rel[3][3] = {};
            // The inverse of a rotation is its transpose, so the transposed body matrix times the
            // wheel's removes the body's own turn and leaves the wheel's.
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    for (int j = 0; j < 3; ++j)
                        rel[a][b] += body.rotation.m[j][a] * wheel.rotation.m[j][b];
            const double s = car->SteeringAngle(w), r = car->RollAngle(w);
            // The product of a turn by s about y and a turn by r about x, in this order. With s at
            // 0 only the roll remains; swapping the two would tilt the axle as the wheel rolls.
            const double want[3][3] = {{std::cos(s), std::sin(s) * std::sin(r), std::sin(s) * std::cos(r)},
                                       {0, std::cos(r), -std::sin(r)},
                                       {-std::sin(s), std::cos(s) * std::sin(r), std::cos(s) * std::cos(r)}};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    EXPECT_NEAR(rel[a][b], want[a][b], 1e-9)
                        << "steer " << steers[k] << " wheel " << w << " entry " << a << b;
        }
    }
    // The front wheels did turn one way, the other, and back.
    EXPECT_GT(std::fabs(seen[0]), 0.05);
    EXPECT_GT(std::fabs(seen[1]), 0.05);
    // A negative product means that the two angles have opposite signs, whichever side is
    // positive.
    EXPECT_LT(seen[0] * seen[1], 0.0);
    EXPECT_NEAR(seen[2], 0.0, 1e-9);
}

TEST_F(VehicleTest, WheelContactsFeedTheBookkeeping)
{
    Floor("Stone");
    VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
    for (int i = 0; i < 100; ++i)
        Frame(v, 0, 0, 0);
    for (int w = 0; w < 4; ++w) {
        RealObject* wheel = v->GetWheel(w);
        EXPECT_EQ(wheel->GetContactCount(), 1) << w;
        EXPECT_TRUE(wheel->InContact());
        EXPECT_NEAR(wheel->GetContactPlane()[1], -1.0f, 1e-3) << w; // the floor's up, physics axes
    }
    // Wheel contacts are booked on the wheels, not on the body that carries them.
    EXPECT_EQ(v->GetContactCount(), 0);

    // A wall beside the right-hand wheels.
    PhysicalObjectTemplate wall;
    wall.kit.name = "wall";
    wall.kit.unmovable = true;
    wall.SetCollisionGroup(int(m_FloorGroup));
    // The wheel centres are at x 15 with a radius of 3, so they reach 18 and touch a wall that
    // starts at 17.5. The body reaches only 15 and stays clear.
    wall.geometry = m_World->CreateShapedPhysicalObject("Wall", 1, {17.5f, 0, -100}, {40, 40, 100});
    m_World->CreateAndInitObject("MapObject", wall, {0, 0, 0});
    for (int i = 0; i < 5; ++i)
        Frame(v, 0, 0, 0);
    for (int w : {1, 3}) {
        RealObject* wheel = v->GetWheel(w);
        // Floor and wall count separately, while the plane is that of the latest contact: its
        // normal points from the wall back to the car, toward -x. The left-hand wheel keeps its
        // single contact.
        EXPECT_EQ(wheel->GetContactCount(), 2) << w;
        const float* plane = wheel->GetContactPlane();
        EXPECT_NEAR(plane[1], 0.0f, 1e-3) << w;
        EXPECT_NEAR(plane[0], -1.0f, 1e-3) << w;
    }
    EXPECT_EQ(v->GetWheel(0)->GetContactCount(), 1);
}

TEST_F(VehicleTest, WithRayCastByteTheWheelsFeedNothing)
{
    Floor("Stone");
    VehicleObjectTemplate t = CarTemplate();
    // This switch also turns off collision detection for the wheel bodies, so they report no
    // contacts although the car still stands on its rays.
    t.rayCastWheels = 1;
    VehicleObject* v = Car(t, {0, 5.0f, 0});
    for (int i = 0; i < 20; ++i)
        Frame(v, 0, 0, 0);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(v->GetWheel(w)->GetContactCount(), 0);
    EXPECT_FALSE(v->GetWheel(0)->GetKitObject()->CollisionDetection());
}

// Builds a car, runs 1000 frames and returns the matrices of the body, a front wheel and a rear
// wheel as 48 numbers for comparison.
std::vector<float> ScriptedRun(VehicleTest& test, const std::function<VehicleObject*()>& make,
                               const std::function<void(VehicleObject*, int)>& frame)
{
    VehicleObject* v = make();
    for (int i = 0; i < 1000; ++i)
        frame(v, i);
    std::vector<float> out;
    for (RealObject* o : {static_cast<RealObject*>(v), v->GetWheel(0), v->GetWheel(3)}) {
        D3DMATRIX m = o->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out.push_back(m.m(r, c));
    }
    (void)test;
    return out;
}

TEST_F(VehicleTest, AScriptedRunTwiceGivesIdenticalPoses)
{
    auto make = [&] {
        // Both runs start from a fresh world with the same group numbers; leftovers from the first
        // would make them differ.
        SetUp();
        Floor("Stone");
        return Car(CarTemplate(), {0, 6.0f, 0});
    };
    auto frame = [&](VehicleObject* v, int i) {
        float gas = i < 600 ? 100.0f : 0.0f;
        float brake = i >= 800 ? 100.0f : 0.0f;
        // The steering changes side every 100 frames. Together with gas, then coasting, then brake
        // and finally the handbrake, the run passes through the main paths of the gearbox.
        float steer = (i / 100) % 2 ? 0.3f : -0.2f;
        Frame(v, gas, brake, steer, i > 900);
    };
    std::vector<float> first = ScriptedRun(*this, make, frame);
    std::vector<float> second = ScriptedRun(*this, make, frame);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(VehicleTest, TheDynamicsStepsCarSystemOperations)
{
    // The down force pushes the body down for the time given, then stops.
    // No floor: both cars fall freely, one of them pushed by its own weight for 0.1 s.
    VehicleObject* v = Car(CarTemplate(), {0, 500, 0});
    VehicleObject* plain = Car(CarTemplate(), {200, 500, 0});
    kit::CarSystem* car = v->GetCarSystem();
    car->SetDownForce(1200 * 9.81, 0.1);
    m_World->Simulate(0.1f);
    // The push acts on the body but has to move the wheels too: 0.981 x 1200 / 1204 is about 0.978
    // m/s. Gravity cancels out because the second car falls beside the first.
    const float extra = 9.81f * 0.1f * 1200 / (1200 + 4 * 1.0f); // the wheels weigh 1 kg each
    EXPECT_NEAR(v->GetVelocity().y - plain->GetVelocity().y, -extra, 0.02f);
    m_World->Simulate(0.1f);
    EXPECT_NEAR(v->GetVelocity().y - plain->GetVelocity().y, -extra, 0.02f) << "no push after its time";

    // A wheel's spin is set; a fixed wheel keeps 0.
    car->SetWheelSpin(2, 1.0);
    EXPECT_EQ(car->WheelSpin(2), 1.0);
    car->FixWheel(3);
    car->SetWheelSpin(3, 1.0);
    EXPECT_EQ(car->WheelSpin(3), 0.0);
    car->SetWheelSpin(7, 1.0); // no such wheel: ignored
}

TEST_F(VehicleTest, EachWheelsOwnFrictionDecidesItsGrip)
{
    auto speedAfterGas = [&](double friction) {
        SetUp();
        Floor("Stone");
        VehicleObject* v = Car(CarTemplate(), {0, 5.0f, 0});
        VehicleObject* other = Car(CarTemplate(), {100, 5.0f, 0});
        // Set on one car only, to show that friction belongs to a car's own wheels and not to the
        // template that both were made from.
        for (int w = 0; w < 4; ++w)
            v->GetCarSystem()->SetWheelFriction(w, friction);
        for (int i = 0; i < 100; ++i) {
            Frame(v, 100, 0, 0);
            // Each Frame steps the world, so 100 rounds are 200 steps, or 4 s, for both cars.
            Frame(other, 100, 0, 0);
        }
        auto* rays = dynamic_cast<PhysicalRayController*>(v->GetCarSystem());
        EXPECT_EQ(rays->WheelFriction(0), friction);
        return std::make_pair(Kmh(v), Kmh(other));
    };
    auto [none, untouched] = speedAfterGas(0.0);
    EXPECT_LT(none, 1.0f) << "no grip: the wheels spin, the car stays";
    EXPECT_GT(untouched, 20.0f) << "the other car of the same template keeps its friction";
    auto [full, other] = speedAfterGas(1.0);
    EXPECT_GT(full, 20.0f);
}

} // namespace
