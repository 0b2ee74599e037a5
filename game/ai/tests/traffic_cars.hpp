#pragma once
// Traffic cars of the generated stage in a test's hands: the agent of a traffic car and a pool
// car put in a lane at a chosen place and speed (whether two cars touch is the stage fixture's).
#include <gtest/gtest.h>

#include <cmath>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/traffic.hpp"
#include "physics/objects.hpp"
#include "physics/units.hpp"
#include "physics_kit/kit.hpp"

namespace trafficcars {

inline int entry_of(int car)
{
    return CAIManager::Instance().GetTrafficIndex(car);
}

inline CAIObject& agent_of(int car)
{
    return *CAIManager::Instance().GetObject(entry_of(car));
}

// A pool car put in play where the pool places cars (`pool_chunk`, away from the others),
// then moved onto the side's lane at the chunk (side 1: the right, driven in chunk order; 0:
// the left, against it), `further` metres along its way and `aside` metres to its right,
// turned `turn` degrees to the right of its way, still but for its forward speed, driving
// its lane at that cruise speed.
inline void put_in_lane(int car, int pool_chunk, int chunk, int lane, float speed, float further = 0.0f, int side = 1,
                        float aside = 0.0f, float turn = 0.0f)
{
    for (int i = 0; i < 200 && main_objects[car].m_active == 0; ++i)
        place_traffic_car(car, pool_chunk);
    ASSERT_NE(main_objects[car].m_active, 0);
    c_obj_main& o = main_objects[car];
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, chunk, lane, side);
    p.y += 2.0f;
    rceng_remove_object_from_waypoint(car);
    const float heading = rceng_get_chunk_heading(chunk, side);
    o.m_physics->MoveTo(p, {0, heading, 0});
    const D3DMATRIX m = o.m_physics->GetMatrix();
    p.x += (further * m.m(2, 0) + aside * m.m(0, 0)) / kInputUnitsScale;
    p.z += (further * m.m(2, 2) + aside * m.m(0, 2)) / kInputUnitsScale;
    o.m_physics->MoveTo(p, {0, heading + turn * 4096.0f / 360.0f, 0});
    kit::Object& k = *o.m_physics->GetKitObject();
    k.SetCentreVelocity({0, 0, 0});
    k.SetRotationSpeed({0, 0, 0});
    c_3dobject& t = d3d_get_object(o.m_object3d);
    t.world = o.m_physics->GetMatrix();
    t.position = o.m_physics->GetPosition();
    o.m_chunk = o.m_prev_chunk = chunk;
    o.m_side = side;
    o.m_waypoint = rceng_get_waypoint_index(chunk, lane, side);
    rceng_add_object_to_waypoint(car, 0);
    CAIObject& a = agent_of(car);
    a.ChangeState(DRIVING);
    a.m_TrafficSide = side;
    a.m_CruiseSpeed = speed;
    a.m_TrafficChunk = chunk;
    set_traffic_forward_speed(car, speed);
}

} // namespace trafficcars
