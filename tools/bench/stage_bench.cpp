// stage_bench [PRODUCT_DIR]: nine default cars driving for 10 simulated seconds on the
// loaded sample stage E00 against the same cars on one flat brush-built floor. Prints both
// times and the ratio; exits 1 when the stage costs more than twice the floor.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "physics/vehicle.hpp"
#include "physics/world.hpp"

namespace {

constexpr int kCars = 9;
constexpr int kFrames = 500; // 10 s of 0.02 s

// Forgets the world's objects and types, so the next Init starts a fresh world.
void forget_world()
{
    FactoryManager<RealObject>& f = g_PhysicalWorld.GetFactory();
    while (f.Objects().Count() > 0)
        f.RemoveObject(0);
    f.ClearCreators();
}

std::vector<VehicleObject*> place_cars(const std::vector<D3DVECTOR>& at)
{
    std::vector<VehicleObject*> cars;
    const std::uint32_t wheels = PhysicalWorld::GetUniqueCollisionID();
    PhysicalObject* body = g_PhysicalWorld.CreateShapedPhysicalObject("CarBody", 0, {30, 6, 50}, {});
    for (const D3DVECTOR& p : at) {
        VehicleObjectTemplate t;
        t.body.kit.name = "car";
        t.body.kit.mass = 1200;
        t.body.geometry = body;
        t.body.wake = 1;
        t.body.SetCollisionGroup(static_cast<std::int32_t>(g_shared_collision_group));
        for (PhysicalObjectTemplate& w : t.wheels) {
            w.kit.name = "wheel";
            w.kind = 1;
            w.radius = 3.0f;
            w.SetCollisionGroup(static_cast<std::int32_t>(g_shared_collision_group | wheels));
        }
        auto* car = dynamic_cast<VehicleObject*>(g_PhysicalWorld.CreateObject("VehicleObject"));
        car->Init(t, p);
        cars.push_back(car);
    }
    return cars;
}

// Seconds of wall time for the frames: full gas up to 60 km/h, straight on.
double drive(const std::vector<VehicleObject*>& cars)
{
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        for (VehicleObject* car : cars) {
            const D3DVECTOR v = car->GetVelocity();
            car->UpdateGearbox(std::sqrt(v.x * v.x + v.z * v.z) * 3.6f < 60.0f ? 100.0f : 0.0f, 0, false, false);
            car->SetCarSystemInput(0.0f);
            car->ClipTranslation();
        }
        g_PhysicalWorld.Simulate(0.02f);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The nine start places: three lanes on chunks 0, 1 and 2 of the stage, 6 above the road.
std::vector<D3DVECTOR> start_places()
{
    std::vector<D3DVECTOR> at;
    for (int c = 0; c < 3; ++c)
        for (int lane : {0, 1})
            for (int side : {0, 1}) {
                if (static_cast<int>(at.size()) == kCars)
                    break;
                D3DVECTOR p;
                rceng_get_waypoint_position(&p, c, lane, side);
                p.y += 6.0f;
                at.push_back(p);
            }
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string product = argc > 1 ? argv[1] : RUZI_DEFAULT_PRODUCT_DIR;
    d3d_init_math(4096);

    // The stage.
    PhysicalWorld::ResetUniqueCollisionIDs();
    rceng_init_engine(100, 0, 1, 2, 3);
    rceng_set_textured_objects(1);
    rceng_load_etappe((product + "/Game/E00").c_str());
    const std::vector<D3DVECTOR> at = start_places();
    const double stage = drive(place_cars(at));
    rceng_exit_engine();
    forget_world();

    // One flat floor under the same places, at the stage's start height.
    PhysicalWorld::ResetUniqueCollisionIDs();
    rceng_init_engine(100, 0, 1, 2, 3);
    PhysicalObject* g = g_PhysicalWorld.CreateShapedPhysicalObject("Floor", 4, {}, {});
    g->BeginBrushBuild();
    const float y = at[0].y - 6.0f;
    g->AddTriangle({-20000, y, -20000}, {20000, y, 20000}, {20000, y, -20000});
    g->AddTriangle({-20000, y, -20000}, {-20000, y, 20000}, {20000, y, 20000});
    g->EndBrushBuild();
    PhysicalObjectTemplate t;
    t.kit.name = "floor";
    t.kit.unmovable = true;
    t.SetMaterial(g_PhysicalWorld.FindMaterial("Stone"));
    t.SetCollisionGroup(static_cast<std::int32_t>(g_road_collision_group));
    t.geometry = g;
    t.collisionDetection = 1;
    g_PhysicalWorld.CreateAndInitObject("MapObject", t, {0, 0, 0});
    const double floor = drive(place_cars(at));
    rceng_exit_engine();
    forget_world();

    const double ratio = stage / floor;
    std::printf("stage %.3f s, floor %.3f s, ratio %.2f (goal: at most 2)\n", stage, floor, ratio);
    return ratio <= 2.0 ? 0 : 1;
}
