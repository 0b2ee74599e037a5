// A default car drives a lap of the generated stage, steered at the waypoint two chunks
// ahead: its chunk follows the road, the chunk triggers fire in order, and it stays on the
// road's triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.hpp"
#include "physics/vehicle.hpp"

using engine_test::Engine;

namespace {

// Shared by all Record handlers, in the order they fire. It is global, so the test clears it
// before driving.
std::vector<std::string> g_triggers;

// The number is a template argument, so each trigger gets a plain function of its own that knows
// which trigger it stands for without using its parameter.
template <int Trigger>
void Record(int)
{
    g_triggers.push_back(std::to_string(Trigger));
}

using Lap = Engine;

TEST_F(Lap, ADefaultCarDrivesALapOfTheGeneratedStage)
{
    rceng_set_textured_objects(1);
    rceng_load_etappe((testsupport::product_dir() / "Game" / "E00").string().c_str());
    const int n = g_road.chunk_count();
    ASSERT_EQ(n, 128);
    rceng_set_trigger_handler(13, Record<13>);
    rceng_set_trigger_handler(14, Record<14>);
    rceng_set_trigger_handler(15, Record<15>);
    rceng_set_trigger_handler(17, Record<17>);
    rceng_set_trigger_handler(48, Record<48>);
    rceng_set_trigger_handler(72, Record<72>);
    g_triggers.clear();

    VehicleObjectTemplate t;
    t.body.kit.name = "car";
    t.body.kit.mass = 1200;
    t.body.geometry = g_PhysicalWorld.CreateShapedPhysicalObject("CarBody", 0, {30, 6, 50}, {});
    t.body.wake = 1;
    t.body.SetCollisionGroup(static_cast<std::int32_t>(g_shared_collision_group));
    // Drawn once before the loop, so all wheels carry the same number beside the shared group.
    const std::uint32_t wheels = PhysicalWorld::GetUniqueCollisionID();
    for (PhysicalObjectTemplate& w : t.wheels) {
        w.kit.name = "wheel";
        w.kind = 1;
        w.radius = 3.0f;
        w.SetCollisionGroup(static_cast<std::int32_t>(g_shared_collision_group | wheels));
    }
    D3DVECTOR start;
    rceng_get_waypoint_position(&start, 0, 0, 1);
    start.y += 6.0f;
    auto* car = dynamic_cast<VehicleObject*>(g_PhysicalWorld.CreateObject("VehicleObject"));
    ASSERT_NE(car, nullptr);
    car->Init(t, start);

    // The car's place in the object table, moved with the car.
    const int object = Cube(start);
    // The chunk functions take an index into the object table, so this cube stands in for the car
    // there. It has no body of its own and moves only when the loop copies the car's position.
    c_obj_main& o = main_objects[object];
    o.m_chunk = 0;
    std::vector<int> visited = {0};
    int off_road = 0, frames = 0;
    // A full lap is 129 entries: the 128 chunks and chunk 0 again. The cap of 20000 steps of 0.02
    // s gives up after 400 simulated seconds.
    for (; frames < 20000 && static_cast<int>(visited.size()) <= n; ++frames) {
        const D3DVECTOR p = car->GetPosition();
        const D3DMATRIX m = car->GetMatrix();
        D3DVECTOR target;
        rceng_get_waypoint_position(&target, rceng_wrap_chunk(o.m_chunk + 2), 0, 1);
        const float tx = target.x - p.x, tz = target.z - p.z;
        // Project the offset to the target on the car's own forward and sideways axes, leaving out
        // height. A target straight ahead gives across = 0 and no steering.
        const float ahead = tx * m._31 + tz * m._33, across = tx * m._11 + tz * m._13;
        // The factor 2 reaches the limit of 1 when the target is half a radian, about 29 degrees,
        // off the nose.
        float steer = 2.0f * std::atan2(across, ahead);
        steer = steer > 1.0f ? 1.0f : (steer < -1.0f ? -1.0f : steer);
        const D3DVECTOR v = car->GetVelocity();
        const float kmh = std::sqrt(v.x * v.x + v.z * v.z) * 3.6f;
        // Full throttle below 60 km/h and none above it keeps the speed near 60.
        car->UpdateGearbox(kmh < 60.0f ? 100.0f : 0.0f, 0.0f, false, false);
        car->SetCarSystemInput(steer);
        car->ClipTranslation();
        g_PhysicalWorld.Simulate(0.02f);

        d3d_get_object(o.m_object3d).position = car->GetPosition();
        const int before = o.m_chunk;
        rceng_update_object_chunk(object);
        rceng_check_chunk_triggers(object);
        // Only changes are recorded, so a skipped chunk or a step backwards breaks the sequence
        // checked after the loop.
        if (o.m_chunk != before)
            visited.push_back(o.m_chunk);
        int index = 0, kind = 0, triangle = 0;
        const D3DVECTOR q = car->GetPosition();
        g_road.chunk(o.m_chunk).find_plane_under(q.x, q.y, q.z, &index, &kind, &triangle);
        if (kind != 1)
            ++off_road;
    }
    ASSERT_EQ(static_cast<int>(visited.size()), n + 1) << "after " << frames << " frames";
    for (int i = 0; i <= n; ++i)
        ASSERT_EQ(visited[static_cast<std::size_t>(i)], i % n) << "visit " << i;
    EXPECT_EQ(off_road, 0);
    EXPECT_EQ(g_triggers, (std::vector<std::string>{"17", "48", "15", "17", "72", "13", "14"}));
}

} // namespace
