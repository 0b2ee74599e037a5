// The active police cars, their blink phase on the clock tests drive, and a parked police
// car made into a real car of its cop agent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/road_records.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/racers.hpp"
#include "game/race/stand_ins.hpp"
#include "plat/clock.hpp"

namespace {

class ActiveCops : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_cops_for_tests();
        plat::set_clock(&m_clock);
    }
    void TearDown() override
    {
        plat::set_clock(nullptr);
        reset_cops_for_tests();
    }
    static int Listed(int object)
    {
        return static_cast<int>(std::count(active_cops().begin(), active_cops().end(), object));
    }
    plat::ManualClock m_clock{1000};
};
using ActiveCopsDeathTest = ActiveCops;

TEST_F(ActiveCopsDeathTest, ActivatingBeforeTheListIsReadyIsFatal)
{
    EXPECT_EXIT(set_cop_active(5, true), ::testing::ExitedWithCode(1), "Array of active cops not initted yet!");
}

TEST_F(ActiveCops, TheListHoldsEachCarOnceWhileTheCountFollowsEveryCall)
{
    init_active_cops();
    for (int slot = 0; slot < kMaxActiveCops; ++slot)
        EXPECT_EQ(active_cops()[static_cast<std::size_t>(slot)], -1);
    const struct {
        int object;
        bool active;
        int count, listed;
        bool any;
    } steps[] = {
        {5, true, 1, 1, true},   {5, true, 2, 1, true},   {5, false, 1, 1, true},
        {5, false, 0, 1, false}, {5, false, 0, 1, false}, // never below 0; the slot stays
        {9, true, 1, 1, true},
    };
    for (const auto& s : steps) {
        set_cop_active(s.object, s.active);
        EXPECT_EQ(active_cop_count(), s.count) << s.object << " " << s.active;
        EXPECT_EQ(Listed(s.object), s.listed) << s.object;
        EXPECT_EQ(any_cop_active(), s.any);
    }
    EXPECT_EQ(active_cops()[0], 5);
    EXPECT_EQ(active_cops()[1], 9);
    remove_active_cop(5); // the cop's release frees its slot
    EXPECT_EQ(Listed(5), 0);
    set_cop_active(11, true);
    EXPECT_EQ(active_cops()[0], 11); // the first free slot

    // A full list takes no more cars.
    for (int object = 100; object < 100 + kMaxActiveCops; ++object)
        set_cop_active(object, true);
    EXPECT_EQ(Listed(-1), 0);
    EXPECT_EQ(Listed(100 + kMaxActiveCops - 3), 1);
    EXPECT_EQ(Listed(100 + kMaxActiveCops - 2), 0);

    // The next race's set-up starts it with no cop active: no siren's blink, no count left
    // over from the cars of the race before.
    init_active_cops();
    EXPECT_EQ(Listed(-1), kMaxActiveCops);
    EXPECT_EQ(active_cop_count(), 0);
    EXPECT_FALSE(any_cop_active());
    set_cop_active(7, true);
    EXPECT_EQ(active_cop_count(), 1);
}

TEST_F(ActiveCops, TheBlinkPhaseChangesOnlyWhileACopIsActiveAndAtMostEvery200Ms)
{
    init_active_cops();
    const int start = cop_blink_phase();
    const struct {
        const char* what;
        int advance_ms;
        int activate; // +1 activate, -1 deactivate, 0 nothing
        bool flipped;
    } steps[] = {
        {"no cop active", 1000, 0, false}, {"a cop active: the first change", 0, 1, true},
        {"199 ms later", 199, 0, false},   {"200 ms after the change", 1, 0, true},
        {"at once again", 0, 0, false},    {"the cop stops", 500, -1, false},
        {"active again", 0, 1, true},
    };
    int phase = start;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        m_clock.advance_ms(static_cast<std::uint64_t>(s.advance_ms));
        if (s.activate != 0)
            set_cop_active(3, s.activate > 0);
        update_cop_blink();
        EXPECT_EQ(cop_blink_phase() != phase, s.flipped);
        phase = cop_blink_phase();
    }
}

// ---- The police car ------------------------------------------------------------------------

std::map<int, int> g_OwnObjects; // agent -> object

int local_cop_test_handler(int)
{
    return 1;
}

class PoliceCar : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        g_OwnObjects.clear();
        reset_bonus_seams_for_tests();
        const std::string file = config_files().GetFileName(kCarConfigurations);
        const int police = FindCarLine("Police_Dutch");
        ASSERT_GE(police, 0);
        g_VehicleDataList.LoadVehicle(file, "cars", police);
        m_vehicle = g_VehicleDataList.FindVehicleIndex("Police_Dutch");
        ASSERT_GE(m_vehicle, 0);
        const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
        car_seam_values().animations.push_back({v.m_AnimationName, LoadSection(v.m_AnimationName)});
        LoadRecord(v.m_DynamicsType);
        car_damage_manager().ReadSettings();
        CarAiLink link;
        link.set_own_object = [](int agent, int object) { g_OwnObjects[agent] = object; };
        link.local_cop_handler = &local_cop_test_handler;
        set_car_ai_link(link);
    }
    void TearDown() override
    {
        set_car_ai_link(CarAiLink());
        reset_bonus_seams_for_tests();
        CarStage::TearDown();
    }
    static int FindCarLine(const std::string& name)
    {
        std::vector<std::string> names;
        get_racer_names(names);
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    int m_vehicle = -1;
};

TEST_F(PoliceCar, AParkedPoliceCarBecomesACarOfItsCopAgent)
{
    // Parked as a track object would be: a plain engine object on the road.
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, 20, 1, 1);
    const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
    const int object =
        add_main_object(p.x, p.y + 5.0f, p.z, 0, 0, 0, seam_find_anim_name_index(v.m_AnimationName), 0, nullptr, 0, 0);
    main_objects[object].m_chunk = 20;
    main_objects[object].m_prev_chunk = -1;
    const int kAgent = 26;
    EXPECT_TRUE(init_cop_car(object, m_vehicle, kAgent));

    const c_obj_main& o = main_objects[object];
    EXPECT_EQ(o.m_prev_chunk, 20);
    EXPECT_EQ(o.m_handler, &local_cop_test_handler);
    EXPECT_NE(dynamic_cast<VehicleObject*>(o.m_physics), nullptr);
    EXPECT_EQ(o.m_always_handle, 1);
    EXPECT_EQ(o.m_shadow, g_CarShadowObject);
    EXPECT_GE(o.m_waypoint, 0);
    EXPECT_EQ(g_OwnObjects[kAgent], object);
    EXPECT_EQ(car_damage_manager().GetDamageEntry(object).m_Key, object);
    // The cop lights come after the wheels, lights and windows.
    EXPECT_GT(o.m_sub_count, 4);
    const std::vector<std::string>& calls = bonus_seam_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "sound source " + std::to_string(object) + " POLITIE_SIRENE"),
              calls.end());
}

// Police cars placed as the stage places them: the local police car on the right side's
// shoulder on the straight after the S-bend (chunk 70, 95 to the right of the centre line)
// and the super cop on the right side's outer lane in a bend (chunk 100), each turned to
// face the way the road goes there (the track object's rotation about y). Each car's body
// faces that way, so it sets off along the road; the super cop drives on the driving side
// (the right: its lanes' waypoints).
TEST_F(PoliceCar, PoliceCarsPlacedAlongTheRoadFaceItsWayAndKeepToTheDrivingSide)
{
    CarAiLink link = car_ai_link();
    link.supercop_handler = [](int) { return 0; };
    link.set_object_index = [](int, int) {};
    set_car_ai_link(link);
    const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
    struct Case {
        int chunk;
        float across; // to the driver's right of the centre line
        bool super_cop;
    } cases[] = {{70, 95.0f, false}, {100, 60.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        const c_chunk& chunk = g_road.chunk(c.chunk);
        const D3DVECTOR& e = chunk.m_point;
        const D3DVECTOR& l = chunk.m_lateral;
        const D3DVECTOR& d = chunk.m_direction;
        // The 3D layer's angle (y negated) of the heading along the road, 4096 to the turn.
        const float heading = -std::atan2(d.x, d.z) * 4096.0f / (2.0f * 3.14159265f);
        const int object = add_main_object(e.x + l.x * c.across, e.y + 5.0f, e.z + l.z * c.across, 0, heading, 0,
                                           seam_find_anim_name_index(v.m_AnimationName), 0, nullptr, 0, 0);
        main_objects[object].m_chunk = c.chunk;
        if (c.super_cop)
            EXPECT_TRUE(init_supercop_car(object, m_vehicle, 26));
        else
            EXPECT_TRUE(init_cop_car(object, m_vehicle, 8));
        const D3DMATRIX m = main_objects[object].m_physics->GetMatrix();
        EXPECT_GT(m._31 * d.x + m._33 * d.z, 0.99f) << "the body faces along the road";
        EXPECT_EQ(main_objects[object].m_side, racer_side_flag());
        ASSERT_GE(main_objects[object].m_waypoint, 0);
        const int* right = chunk.m_right_waypoints;
        EXPECT_NE(std::find(right, right + chunk.m_right_count, main_objects[object].m_waypoint),
                  right + chunk.m_right_count)
            << "a waypoint of the right side's lanes";
    }
}

TEST_F(PoliceCar, ThePlacedSuperCopBecomesTheCarOfItsAgentWithItsOwnHandler)
{
    static int s_Linked = -1;
    CarAiLink link = car_ai_link();
    link.supercop_handler = [](int) { return 0; };
    link.set_object_index = [](int, int object) { s_Linked = object; };
    set_car_ai_link(link);
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, 40, 1, 1);
    const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
    const int object =
        add_main_object(p.x, p.y + 5.0f, p.z, 0, 0, 0, seam_find_anim_name_index(v.m_AnimationName), 0, nullptr, 0, 0);
    main_objects[object].m_chunk = 40;
    main_objects[object].m_prev_chunk = -1;
    EXPECT_TRUE(init_supercop_car(object, m_vehicle, 26));

    const c_obj_main& o = main_objects[object];
    EXPECT_EQ(o.m_prev_chunk, 40);
    EXPECT_EQ(o.m_handler, link.supercop_handler);
    EXPECT_NE(dynamic_cast<VehicleObject*>(o.m_physics), nullptr);
    EXPECT_EQ(o.m_always_handle, 1);
    EXPECT_EQ(o.m_shadow, g_CarShadowObject);
    ASSERT_GE(o.m_waypoint, 0);
    const c_waypoint& w = g_driver_map[o.m_waypoint];
    EXPECT_NE(std::find(w.m_obstacles, w.m_obstacles + w.m_obstacle_count, object), w.m_obstacles + w.m_obstacle_count)
        << "an obstacle on its waypoint";
    EXPECT_EQ(s_Linked, object) << "agent 26 drives it";
    EXPECT_EQ(g_OwnObjects[26], object);
    EXPECT_EQ(car_damage_manager().GetDamageEntry(object).m_Key, object);
    const std::vector<std::string>& calls = bonus_seam_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "sound source " + std::to_string(object) + " POLITIE_SIRENE"),
              calls.end());

    // Driven on, the car takes its obstacle entry along: the lane it left is free again.
    const int start = o.m_waypoint;
    D3DVECTOR ahead;
    rceng_get_waypoint_position(&ahead, 45, 1, 1);
    main_objects[object].m_physics->MoveTo({ahead.x, ahead.y + 5.0f, ahead.z}, {0, 0, 0});
    update_physics_objects();
    const auto listed = [&](int waypoint) {
        const c_waypoint& at = g_driver_map[waypoint];
        return std::find(at.m_obstacles, at.m_obstacles + at.m_obstacle_count, object) !=
               at.m_obstacles + at.m_obstacle_count;
    };
    EXPECT_FALSE(listed(start)) << "the waypoint it was placed on";
    ASSERT_NE(o.m_waypoint, start);
    EXPECT_TRUE(listed(o.m_waypoint)) << "the waypoint it is at";
}

} // namespace
