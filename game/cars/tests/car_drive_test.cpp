// The dynamics step driving the player's car in 0.02 s frames: a physics vehicle built from
// the generated sample record on a flat floor, and the sample car made by init_car_object
// on the generated stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "car_stage_fixture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/physics_dynamics_vehicle.hpp"
#include "game/cars/physics_simple_car.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/scripted_driver.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/car_controls.hpp"
#include "game/race/stand_ins.hpp"
#include "physics/world.hpp"
#include "testsupport/testsupport.hpp"

namespace {

constexpr int kDrivenDynamicsType = 0;
constexpr float kPi = 3.14159265f;

// A car under test as the drive checks see it: one frame of the dynamics step and the
// physics, its forward speed in km/h, its heading in degrees (growing when it turns right),
// its gear and its controls.
class DrivenCar {
public:
    virtual ~DrivenCar() = default;
    virtual void Frame() = 0;
    virtual float Kmh() const = 0;
    virtual float Heading() const = 0;
    virtual int Gear() const = 0;
    virtual CCarControls& Controls() = 0;

    // Holds the controls for a number of frames.
    void Drive(float gas, float brake, float steer, int frames)
    {
        Controls().SetGas(gas);
        Controls().SetBrake(brake);
        Controls().SetSteer(steer);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
};

// The heading of a vehicle in degrees, growing when it turns right (toward +x).
float HeadingOf(const VehicleObject& vehicle)
{
    const D3DMATRIX m = vehicle.GetMatrix();
    return std::atan2(m.m(2, 0), m.m(2, 2)) * 180.0f / kPi;
}

// Full gas from rest passes 100 km/h within 10 s with at least two upshifts, but not
// sooner than the engine's rated power could give the body that energy (0.5 m v^2 / P);
// full brake then stops the car (below 1 km/h) within 8 s.
void ExpectAccelerationAndBraking(DrivenCar& car, const vehicle_dynamics_data& record)
{
    int upshifts = 0;
    int frames = 0;
    car.Controls().SetGas(100.0f);
    for (; frames < 500 && car.Kmh() < 100.0f; ++frames) {
        const int gear = car.Gear();
        car.Frame();
        upshifts += car.Gear() > gear ? 1 : 0;
    }
    EXPECT_GE(car.Kmh(), 100.0f) << "within 10 s";
    EXPECT_GE(upshifts, 2);
    const float v = 100.0f / 3.6f;
    const float watts = record.engine_hp[0] * 745.7f;
    EXPECT_GE(static_cast<float>(frames) * 0.02f, 0.5f * record.mass * v * v / watts)
        << "faster than " << record.engine_hp[0] << " hp can move " << record.mass << " kg";

    car.Controls().SetGas(0.0f);
    car.Controls().SetBrake(100.0f);
    int stop = 0;
    for (; stop < 400 && std::fabs(car.Kmh()) >= 1.0f; ++stop)
        car.Frame();
    EXPECT_LT(stop, 400) << "below 1 km/h within 8 s; still " << car.Kmh();
}

// From rest to 40 km/h, then full lock (steer 100 right, -100 left) at a little gas turns
// the heading that way by 30 degrees or more within 2 s.
void ExpectFullLockTurns(DrivenCar& car, float steer)
{
    car.Controls().SetGas(100.0f);
    for (int i = 0; i < 500 && car.Kmh() < 40.0f; ++i)
        car.Frame();
    ASSERT_GE(car.Kmh(), 40.0f);
    const float start = car.Heading();
    car.Controls().SetGas(30.0f);
    car.Controls().SetSteer(steer);
    float turned = 0.0f;
    for (int i = 0; i < 100 && std::fabs(turned) < 30.0f; ++i) {
        car.Frame();
        turned = car.Heading() - start;
    }
    if (steer > 0)
        EXPECT_GE(turned, 30.0f) << "right within 2 s";
    else
        EXPECT_LE(turned, -30.0f) << "left within 2 s";
}

class CarDrive : public ::testing::Test, public DrivenCar {
protected:
    static void SetUpTestSuite() { d3d_init_math(4096); }
    void SetUp() override
    {
        reset_vehicle_dynamics_for_tests();
        reset_dynamics_seams_for_tests();
        reset_race_seams_for_tests();
        g_timer.m_frame_time = 0.02f;
        LoadSampleRecord();
        PhysicalWorld::ResetUniqueCollisionIDs();
        m_World = std::make_unique<PhysicalWorld>();
        m_World->Init(0.01f);
        m_RoadGroup = PhysicalWorld::GetUniqueCollisionID();
        m_CarGroup = PhysicalWorld::GetUniqueCollisionID();
        m_WheelGroup = PhysicalWorld::GetUniqueCollisionID();
        m_Controls.SetDynamicsType(kDrivenDynamicsType);
    }
    void TearDown() override
    {
        if (m_Objects) {
            main_objects[1].m_physics = nullptr;
            free_main_objects();
            m_Objects = false;
        }
        g_player_object = -1;
        m_Car.reset();
        m_World.reset();
        g_timer.m_frame_time = 0.0f;
        reset_vehicle_dynamics_for_tests();
        reset_dynamics_seams_for_tests();
        reset_race_seams_for_tests();
    }

    static void LoadSampleRecord()
    {
        std::ifstream in(testsupport::product_dir() / "Game" / "VDYNS" / "VDYNS0.DAT", std::ios::binary);
        ASSERT_TRUE(in) << "the generated dynamics record";
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        plat::ByteReader r(bytes.data(), bytes.size());
        vdyns::read_vehicle_dynamics(r, get_vehicle_dynamics(kDrivenDynamicsType));
        ASSERT_EQ(bytes.size(), vdyns::kRecordSize);
    }

    // A static surface of two triangles per quad (game units) in the given group.
    void Static(const char* name, const std::vector<std::array<D3DVECTOR, 4>>& quads, std::uint32_t group)
    {
        PhysicalObject* g = m_World->CreateShapedPhysicalObject(name, 4, {}, {});
        g->BeginBrushBuild();
        for (const auto& q : quads) {
            g->AddTriangle(q[0], q[1], q[2]);
            g->AddTriangle(q[0], q[2], q[3]);
        }
        g->EndBrushBuild();
        PhysicalObjectTemplate t;
        t.kit.name = name;
        t.kit.unmovable = true;
        t.SetMaterial(m_World->FindMaterial("Stone"));
        t.SetCollisionGroup(int(group));
        t.geometry = g;
        t.collisionDetection = 1;
        m_World->CreateAndInitObject("MapObject", t, {0, 0, 0});
    }
    void Floor(std::uint32_t group)
    {
        Static("Road", {{D3DVECTOR{-20000, 0, -20000}, {20000, 0, -20000}, {20000, 0, 20000}, {-20000, 0, 20000}}},
               group);
    }

    // The car the record describes, as the player's.
    void MakeCar(const D3DVECTOR& at = {0, 6.0f, 0})
    {
        const vehicle_dynamics_data& d = get_vehicle_dynamics(kDrivenDynamicsType);
        VehicleObjectTemplate t;
        t.body.kit.name = "Veh0";
        t.body.kit.mass = d.mass;
        t.body.geometry = m_World->CreateShapedPhysicalObject("CarBody", 0, {30, 8, 50}, {});
        t.body.wake = 1;
        t.body.SetCollisionGroup(int(m_CarGroup));
        for (PhysicalObjectTemplate& w : t.wheels) {
            w.kit.name = "wheel";
            w.kind = 1;
            w.radius = d.wheel_radius;
            w.SetCollisionGroup(int(m_CarGroup | m_WheelGroup));
        }
        t.extraGravityFactor = d.body_extra_gravity;
        t.horsepower = d.engine_hp[0];
        t.maxRPM = d.max_rpm[0];
        t.minRPM = d.min_rpm[0];
        t.frontDriveShare = d.front_drive_share[0];
        t.frontBrakePower = d.front_brake_power[0];
        t.rearBrakePower = d.rear_brake_power[0];
        t.handbrakePower = d.handbrake_power;
        t.maxSpeed = d.max_speed[0];
        t.axleRatio = d.axle_ratio[0];
        t.numberOfGears = d.number_of_gears[0];
        std::copy(d.gear_ratio[0].begin(), d.gear_ratio[0].end(), t.gearRatios);
        const float tyre[10] = {d.front_par_a[0],  d.front_par_b[0], d.front_par_c[0], d.front_par_d[0],
                                d.front_factor[0], d.rear_par_a[0],  d.rear_par_b[0],  d.rear_par_c[0],
                                d.rear_par_d[0],   d.rear_factor[0]};
        std::copy(std::begin(tyre), std::end(tyre), t.tyre);
        for (int w = 0; w < 4; ++w) {
            t.springConstant[w] = w < 2 ? d.front_spring[0] : d.rear_spring[0];
            t.springDamping[w] = w < 2 ? d.front_dampening[0] : d.rear_dampening[0];
        }
        t.stabilizer[0] = d.front_stabilizer[0];
        t.stabilizer[1] = d.rear_stabilizer[0];
        m_Vehicle = dynamic_cast<VehicleObject*>(m_World->CreateObject("VehicleObject"));
        m_Vehicle->Init(t, at);
        m_Vehicle->AddConstantForce({0, 0, 0});
        m_Car = std::make_unique<PhysicsDynamicsVehicle>(*m_Vehicle);
        // The player's car is main object 1.
        if (!m_Objects)
            init_main_objects(4);
        m_Objects = true;
        main_objects[1].m_physics = m_Vehicle;
        g_player_object = 1;
    }

    void Frame() override
    {
        update_car_dynamics(1, m_Controls);
        m_World->Simulate(0.02f);
    }
    float Kmh() const override { return m_Car->ForwardSpeed() * 3.6f; }
    int Gear() const override { return m_Vehicle->GetGear(); }
    CCarControls& Controls() override { return m_Controls; }
    float Heading() const override { return HeadingOf(*m_Vehicle); }
    std::unique_ptr<PhysicalWorld> m_World;
    std::uint32_t m_RoadGroup = 0, m_CarGroup = 0, m_WheelGroup = 0;
    VehicleObject* m_Vehicle = nullptr;
    std::unique_ptr<PhysicsDynamicsVehicle> m_Car;
    CCarControls m_Controls;
    bool m_Objects = false;
};

TEST_F(CarDrive, FullGasPassesHundredThroughTheGearsAndFullBrakeStopsIt)
{
    Floor(m_RoadGroup);
    MakeCar();
    Drive(0, 0, 0, 50); // settle
    ExpectAccelerationAndBraking(*this, get_vehicle_dynamics(kDrivenDynamicsType));
}

// A player holding the brake from a slow roll forward (8 km/h): the car stops, then backs
// away as a reverse gear drives it, and however long the brake is held (20 s) it reverses no
// faster than cars reverse (60 km/h); with the brake's full force behind it and no limit it
// passed 200 km/h backward within 6 s.
TEST_F(CarDrive, HoldingTheBrakeStopsTheCarThenReversesItAtAReverseGearsPace)
{
    Floor(m_RoadGroup);
    MakeCar();
    Drive(0, 0, 0, 50);
    Controls().SetGas(30.0f);
    for (int i = 0; i < 500 && Kmh() < 8.0f; ++i)
        Frame();
    ASSERT_GE(Kmh(), 8.0f);
    Controls().SetGas(0.0f);
    Controls().SetBrake(100.0f);
    float after_six = 0.0f, fastest = 0.0f;
    for (int frame = 1; frame <= 1000; ++frame) {
        Frame();
        fastest = std::min(fastest, Kmh());
        if (frame == 300)
            after_six = Kmh();
    }
    EXPECT_LT(after_six, -10.0f) << "backing away after 6 s";
    EXPECT_GT(fastest, -60.0f) << "km/h at the most backward (the dashboard's figure in English: "
                               << static_cast<int>(fastest * 1.5f * 0.6214f) << "); after 6 s " << after_six;
}

TEST_F(CarDrive, FullLockAtFortyTurnsTheHeadingItsWay)
{
    for (float steer : {100.0f, -100.0f}) {
        SetUp();
        Floor(m_RoadGroup);
        MakeCar();
        Drive(0, 0, 0, 50);
        ExpectFullLockTurns(*this, steer);
    }
}

TEST_F(CarDrive, WheelsAgainstARailLoseFrictionAndSlowTheCar)
{
    // The road is found by the wheels' rays only (its group shares the wheels' bit), so a
    // wheel's only contact is the rail beside the car's right wheels. The rail reaches
    // below the floor: the wheel balls hang lower than the rays' floor and meet its face.
    Floor(m_WheelGroup);
    Static("Rail", {{D3DVECTOR{18.4f, -10, -500}, {18.4f, 10, -500}, {18.4f, 10, 500}, {18.4f, -10, 500}}},
           m_RoadGroup);
    MakeCar();
    Drive(0, 0, 0, 50);
    m_Vehicle->GetKitObject()->SetCentreVelocity({1.0, 0.0, 5.0}); // into the rail, forward
    m_World->Simulate(0.02f);
    const D3DVECTOR before = m_Vehicle->GetVelocity();
    update_car_dynamics(1, m_Controls);
    const D3DVECTOR after = m_Vehicle->GetVelocity();

    auto* rays = dynamic_cast<kit::RaycastCar*>(m_Vehicle->GetCarSystem());
    ASSERT_NE(rays, nullptr);
    for (int w : {1, 3}) {
        EXPECT_EQ(m_Vehicle->GetWheel(w)->GetContactCount(), 1) << w;
        EXPECT_EQ(rays->WheelFriction(w), 0.0) << "wall wheel " << w;
        EXPECT_EQ(m_Vehicle->wheel_skid_flags[w], 0) << w;
    }
    for (int w : {0, 2}) {
        EXPECT_GT(rays->WheelFriction(w), 0.8) << w;
        EXPECT_EQ(m_Vehicle->wheel_skid_flags[w], 0) << "no contact: airborne " << w;
    }
    EXPECT_NEAR(after.x, before.x * 0.95f, 1e-4f);
    EXPECT_NEAR(after.z, before.z * 0.95f, 1e-4f);
    EXPECT_EQ(after.y, before.y);
}

// A closed road of 24 chunks on a circle of 80 m around (800, 0, 0), one lane on the
// right side whose waypoints are the chunks' entry points: chunk 0 starts at the origin
// and the road runs toward +z, bending right.
class RingRoad {
public:
    static constexpr int kChunks = 24;
    static constexpr float kRadius = 800.0f;

    RingRoad()
    {
        std::vector<D3DVECTOR> p;
        for (int i = 0; i < kChunks; ++i) {
            const float a = 2.0f * kPi * float(i) / kChunks;
            p.push_back(D3DVECTOR{kRadius - kRadius * std::cos(a), 0.0f, kRadius * std::sin(a)});
        }
        g_chunks.alloc(kChunks);
        g_road.m_chunks.alloc(kChunks);
        g_driver_map.alloc(kChunks);
        for (int i = 0; i < kChunks; ++i) {
            g_road.m_chunks[i] = i;
            c_chunk& c = g_chunks[i];
            c.m_point = p[i];
            c.compute_frame(p[(i + kChunks - 1) % kChunks], p[(i + 1) % kChunks]);
            c.m_right_count = 1;
            c.m_right_waypoints[0] = i;
            g_driver_map[i].m_position = p[i];
        }
    }
    ~RingRoad()
    {
        g_driver_map.destroy();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
    }
};

TEST_F(CarDrive, TheScriptedDriverCompletesALap)
{
    RingRoad road;
    Floor(m_RoadGroup);
    MakeCar({0, 6.0f, 0});
    Drive(0, 0, 0, 50);
    c_obj_main& car = main_objects[1];
    car.m_chunk = 0;

    int advanced = 0; // chunks entered in driving order
    float worst = 0.0f;
    for (int frame = 0; frame < 3000 && advanced < RingRoad::kChunks; ++frame) {
        scripted_drive(1, 50.0f, 0, 1, m_Controls);
        Frame();
        const D3DVECTOR p = m_Vehicle->GetPosition();
        const int chunk = g_road.find_chunk(car.m_chunk, p.x, p.y, p.z);
        if (chunk == rceng_wrap_chunk(car.m_chunk + 1))
            ++advanced;
        else
            ASSERT_EQ(chunk, car.m_chunk) << "no chunk skipped, none driven backwards";
        car.m_chunk = chunk;
        worst = std::max(worst, std::fabs(std::hypot(p.x - RingRoad::kRadius, p.z) - RingRoad::kRadius));
    }
    EXPECT_EQ(advanced, RingRoad::kChunks) << "a lap within 60 s";
    EXPECT_EQ(car.m_chunk, 0);
    EXPECT_LT(worst, 150.0f) << "stays within 15 m of the lane";
    car.m_chunk = -1;
}

// A plain box as a traffic car: 1000 kg, 20 x 10 x 40 game units, resting on the road.
class SimpleCar : public CarDrive {
protected:
    RealObject* Box(const D3DVECTOR& angles)
    {
        PhysicalObjectTemplate t;
        t.kit.name = "traffic";
        t.kit.mass = 1000;
        t.geometry = m_World->CreateShapedPhysicalObject("TrafficBody", 0, {20, 10, 40}, {});
        t.angles = angles;
        t.wake = 1;
        RealObject* box = m_World->CreateAndInitObject("RealObject", t, {0, 5.0f, 0});
        box->AddConstantForce({0, 0, 0});
        return box;
    }
    static constexpr D3DVECTOR kCorners[8] = {{-10, -5, -20}, {10, -5, -20}, {10, 5, -20}, {-10, 5, -20},
                                              {-10, -5, 20},  {10, -5, 20},  {10, 5, 20},  {-10, 5, 20}};
};

TEST_F(SimpleCar, UprightBoxGetsTheForcesTiltedNothing)
{
    Floor(m_RoadGroup);
    const float control[3] = {100.0f, 100.0f, 0.0f};
    RealObject* upright = Box({0, 0, 0});
    PhysicsSimpleCar car(*upright, 1.0f / 1000.0f, kCorners);
    apply_simple_car_forces(car, control);
    const D3DVECTOR f = upright->GetForceController()->GetForce();
    EXPECT_FLOAT_EQ(f.x, -(1000.0f * 0.0033333334f * 100.0f) * 0.1f);
    EXPECT_EQ(f.y, 0.0f);
    EXPECT_FLOAT_EQ(f.z, 1.2f * 1000.0f);

    RealObject* tilted = Box({0, 0, 4096.0f / 12}); // rolled 30 degrees: up y 0.87
    PhysicsSimpleCar leaning(*tilted, 1.0f / 1000.0f, kCorners);
    ASSERT_LT(leaning.UpY(), 0.9f);
    apply_simple_car_forces(leaning, control);
    const D3DVECTOR none = tilted->GetForceController()->GetForce();
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST_F(SimpleCar, SideGripWorksAgainstTheLateralSpeed)
{
    RealObject* box = Box({0, 0, 0});
    for (double lateral : {2.0, -2.0}) {
        box->GetKitObject()->SetCentreVelocity({lateral, 0, 0});
        box->GetKitObject()->SetRotationSpeed({0, 0, 0});
        PhysicsSimpleCar car(*box, 1.0f / 1000.0f, kCorners);
        const float control[3] = {0.0f, 0.0f, 0.0f};
        apply_simple_car_forces(car, control);
        // The grip's impulse cancels the lateral speed.
        EXPECT_NEAR(car.LateralSpeed(), 0.0, 1e-3) << lateral;
    }
}

// The sample car ("Arrow", record 0) made by init_car_object as the player's car on the
// generated stage, its 3D object and chunk following the body as the object loop has them.
// Chunks 104 to 15 are one straight of 40 chunks (480 m); the bends turn 7.5 degrees a chunk.
class StageDrive : public gametest::CarStage, public DrivenCar {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        reset_race_seams_for_tests();
        g_timer.m_frame_time = 0.02f;
    }
    void TearDown() override
    {
        g_timer.m_frame_time = 0.0f;
        reset_race_seams_for_tests();
        CarStage::TearDown();
    }

    // The car on chunk's entry line in a lane of the right side, at rest on its wheels.
    void Start(int chunk, int lane)
    {
        if (m_index >= 0)
            free_main_object(m_index);
        car_creation_record r = Record(CK_PLAYER, chunk, 1);
        r.lane = lane;
        m_index = init_car_object(r);
        m_vehicle = dynamic_cast<VehicleObject*>(main_objects[m_index].m_physics);
        ASSERT_NE(m_vehicle, nullptr);
        m_speed = std::make_unique<PhysicsDynamicsVehicle>(*m_vehicle);
        m_controls = CCarControls{};
        m_controls.SetDynamicsType(g_VehicleDataList.GetVehicle(0).m_DynamicsType);
        Drive(0, 0, 0, 50);
    }
    void Frame() override
    {
        update_car_dynamics(m_index, m_controls);
        g_PhysicalWorld.Simulate(0.02f);
        c_3dobject& body = d3d_get_object(main_objects[m_index].m_object3d);
        body.position = m_vehicle->GetPosition();
        body.world = m_vehicle->GetMatrix();
        rceng_update_object_chunk(m_index);
    }
    float Kmh() const override { return m_speed->ForwardSpeed() * 3.6f; }
    int Gear() const override { return m_vehicle->GetGear(); }
    CCarControls& Controls() override { return m_controls; }
    float Heading() const override { return HeadingOf(*m_vehicle); }
    int Chunk() const { return main_objects[m_index].m_chunk; }
    // The chunks from `from` to the car's chunk along the road.
    int Ahead(int from) const { return (Chunk() - from + gametest::kStageChunks) % gametest::kStageChunks; }
    // The plane kind under the car's body (1: road).
    int Ground() const
    {
        const D3DVECTOR p = m_vehicle->GetPosition();
        int index = 0, kind = -1, triangle = 0;
        g_road.chunk(Chunk()).find_plane_under(p.x, p.y, p.z, &index, &kind, &triangle);
        return kind;
    }

    int m_index = -1;
    VehicleObject* m_vehicle = nullptr;
    std::unique_ptr<PhysicsDynamicsVehicle> m_speed;
    CCarControls m_controls;
};

TEST_F(StageDrive, FullGasPassesHundredThroughTheGearsAndFullBrakeStopsIt)
{
    Start(104, 0);
    ExpectAccelerationAndBraking(*this, get_vehicle_dynamics(m_controls.m_DynamicsType));
    EXPECT_GE(Ahead(104), 1) << "driven along the road";
    EXPECT_LT(Ahead(104), 40) << "stopped on the straight";
    EXPECT_EQ(Ground(), 1) << "on the road";
}

TEST_F(StageDrive, FullLockAtFortyTurnsTheHeadingItsWay)
{
    for (float steer : {100.0f, -100.0f}) {
        Start(104, 0);
        ExpectFullLockTurns(*this, steer);
    }
}

TEST_F(StageDrive, WheelsPushedIntoTheRailLoseFrictionAndSlowTheCar)
{
    // The road and its rails are one object a chunk: the right wheels, already on the road,
    // reach the right rail on that same object.
    Start(104, 1);
    const auto is_wall = [](const D3DVECTOR& n) { return std::fabs(n.y) < 0.3f; };
    PhysicsDynamicsVehicle& car = *m_speed;
    bool touching = false;
    for (int frame = 0; frame < 150 && !touching; ++frame) {
        const D3DMATRIX m = m_vehicle->GetMatrix();
        const kit::Vec3 v = m_vehicle->GetKitObject()->CentreVelocity();
        m_vehicle->GetKitObject()->SetCentreVelocity(
            {2.0 * m.m(0, 0) + 1.0 * m.m(2, 0), v.y, 2.0 * m.m(0, 2) + 1.0 * m.m(2, 2)});
        g_PhysicalWorld.Simulate(0.02f);
        touching = true;
        for (int w : {1, 3})
            touching = touching && car.WheelContactCount(w) == 1 && is_wall(car.WheelContactNormal(w));
    }
    ASSERT_TRUE(touching) << "the right wheels against the rail";
    for (int w : {0, 2})
        ASSERT_FALSE(is_wall(car.WheelContactNormal(w))) << "left wheel " << w << " off the rail";

    const D3DVECTOR before = m_vehicle->GetVelocity();
    update_car_dynamics(m_index, m_controls);
    const D3DVECTOR after = m_vehicle->GetVelocity();
    auto* rays = dynamic_cast<kit::RaycastCar*>(m_vehicle->GetCarSystem());
    ASSERT_NE(rays, nullptr);
    for (int w : {1, 3}) {
        EXPECT_EQ(rays->WheelFriction(w), 0.0) << "wall wheel " << w;
        EXPECT_EQ(m_vehicle->wheel_skid_flags[w], 0) << w;
    }
    for (int w : {0, 2})
        EXPECT_GT(rays->WheelFriction(w), 0.8) << w;
    EXPECT_NEAR(after.x, before.x * 0.95f, 1e-4f);
    EXPECT_NEAR(after.z, before.z * 0.95f, 1e-4f);
    EXPECT_EQ(after.y, before.y);
}

TEST_F(StageDrive, TheScriptedDriverCompletesALapOnTheRoad)
{
    Start(0, 0);
    const int start = Chunk(); // on the entry line: chunk 0, or the last one when it rolled back
    int advanced = 0, off_road = 0, frames = 0;
    for (; frames < 12000 && advanced < gametest::kStageChunks; ++frames) {
        const int before = Chunk();
        scripted_drive(m_index, 60.0f, 0, 1, m_controls);
        Frame();
        if (Chunk() == rceng_wrap_chunk(before + 1))
            ++advanced;
        else
            ASSERT_EQ(Chunk(), before) << "no chunk skipped, none driven backwards; frame " << frames;
        off_road += Ground() == 1 ? 0 : 1;
    }
    EXPECT_EQ(advanced, gametest::kStageChunks) << "a lap within 240 s";
    EXPECT_EQ(Chunk(), start);
    EXPECT_EQ(off_road, 0) << "frames off the road of " << frames;
}

// A car turned across the road and standing: the driver leaves it there for 3 s, then puts
// it back on the road at its chunk, on a lane's waypoint and facing along the road, and
// counts again from 0. A car still rolling at 1 m/s or more is left alone.
TEST_F(StageDrive, TheScriptedDriverPutsItsStuckCarBackOnTheRoadAfterThreeSeconds)
{
    reset_reposition_for_tests();
    Start(104, 1);
    const D3DVECTOR at = m_vehicle->GetPosition();
    // The road's direction in the car's heading degrees.
    const auto road = [this] {
        const D3DVECTOR& d = g_road.chunk(Chunk()).m_direction;
        return std::atan2(d.x, d.z) * 180.0f / kPi;
    };
    const float along = rceng_get_chunk_heading(Chunk(), 1);
    m_vehicle->MoveTo({at.x + 15.0f, at.y, at.z}, {0.0f, along + 1024.0f, 0.0f}); // a quarter turn
    m_vehicle->GetKitObject()->SetCentreVelocity({0, 0, 0});
    ASSERT_GT(std::fabs(std::remainder(Heading() - road(), 360.0f)), 45.0f) << "across the road";

    float stood = 0.0f;
    int frames = 0;
    bool moved = false;
    for (; frames < 200 && !moved; ++frames) {
        m_vehicle->GetKitObject()->SetCentreVelocity({0, 0, 0});
        moved = scripted_drive_unstick(m_index, 0.02f, stood);
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(frames, static_cast<int>(kScriptedStuckSeconds / 0.02f) + 1) << "after 3 s, not before";
    EXPECT_EQ(stood, 0.0f);
    D3DVECTOR lane;
    rceng_get_waypoint_position(&lane, Chunk(), 0, 1);
    const D3DVECTOR p = m_vehicle->GetPosition();
    EXPECT_LT(std::hypot(p.x - lane.x, p.z - lane.z), 1.0f) << "on lane 0's waypoint";
    EXPECT_LT(std::fabs(std::remainder(Heading() - road(), 360.0f)), 5.0f) << "along the road";

    stood = 2.5f;
    const D3DMATRIX m = m_vehicle->GetMatrix();
    m_vehicle->GetKitObject()->SetCentreVelocity({1.5 * m.m(2, 0), 0, 1.5 * m.m(2, 2)});
    EXPECT_FALSE(scripted_drive_unstick(m_index, 1.0f, stood)) << "rolling";
    EXPECT_EQ(stood, 0.0f);
}

} // namespace

// The scripted driver's lane choice: out to pass a car it must slow behind when the passing
// lane lets it go faster, back once the driving lane is as quick, never beside a car.
TEST(ScriptedLaneChoice, PassesASlowerCarWhereTheOtherLaneIsFreeAndComesBack)
{
    const ScriptedLaneView free{};
    const ScriptedLaneView slow_close{true, 100.0f, 60.0f, false}; // 10 m ahead at 60 km/h
    const ScriptedLaneView slow_far{true, 3000.0f, 60.0f, false};  // 300 m ahead: no matter yet
    const ScriptedLaneView beside{false, 0.0f, 0.0f, true};
    const ScriptedLaneView fast_close{true, 250.0f, 120.0f, false}; // pulling away
    struct Case {
        const char* what;
        int lane;
        ScriptedLaneView driving, passing;
        int expected;
    };
    for (const Case& c : {
             Case{"free road stays in the driving lane", 0, free, free, 0},
             Case{"a slow car close ahead is passed", 0, slow_close, free, 1},
             Case{"a slow car far ahead is not yet passed", 0, slow_far, free, 0},
             Case{"a car pulling away is followed", 0, fast_close, free, 0},
             Case{"no pass into a lane with a car beside", 0, slow_close, beside, 0},
             Case{"both lanes as slow: it stays behind", 0, slow_close, slow_close, 0},
             Case{"past the car it goes back", 1, free, free, 0},
             Case{"still behind the car it passes it stays out", 1, slow_close, free, 1},
             Case{"the passed car still beside: it stays out", 1, beside, free, 1},
         }) {
        EXPECT_EQ(scripted_choose_lane(c.lane, 100.0f, 100.0f, c.driving, c.passing), c.expected) << c.what;
    }
}
