#pragma once
// A straight road in memory for the agents: `chunks` chunks of 120 along +z, `lanes`
// lanes on the right side 40 apart (lane l at x = 20 + 40 l) whose waypoints
// (waypoint lanes * c + l, on chunk c's entry line) link like the sample stage's: next
// in the same lane, first side link to the outer lane and second side link to the inner
// lane of the next chunk, previous back. The AI manager of `opponents` racers, and main
// objects whose cars a test places on the road.
#include <gtest/gtest.h>

#include <functional>

#include "ai_fixture.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/race/race_setup.hpp"

namespace aitest {

class AiRoad : public AiFolder {
protected:
    void TearDown() override
    {
        set_ai_seam_recording(false);
        g_road.m_chunks.destroy();
        g_chunks.destroy();
        g_driver_map.destroy();
        g_RaceInfo = RaceInfo();
        AiFolder::TearDown();
    }

    // `files` writes the case's own INI files before anything reads them.
    void Build(int chunks, int lanes, int opponents = 3, int objects = 8, const std::function<void()>& files = {})
    {
        start_case(opponents);
        if (files)
            files();
        set_ai_seam_recording(true);
        m_lanes = lanes;
        alloc_road_for_tests(chunks);
        alloc_driver_map(chunks * lanes);
        for (int c = 0; c < chunks; ++c) {
            c_chunk& k = g_road.chunk(c);
            k.m_point = {0, 0, 120.0f * static_cast<float>(c)};
            k.m_direction = {0, 0, 1};
            k.m_lateral = {1, 0, 0};
            k.m_up = {0, 1, 0};
            k.m_right_count = lanes;
            for (int l = 0; l < lanes; ++l) {
                k.m_right_waypoints[l] = Wp(c, l);
                c_waypoint& w = g_driver_map[Wp(c, l)];
                w.m_type = 0;
                w.m_trigger = 0;
                w.m_position = {20.0f + 40.0f * static_cast<float>(l), 0, 120.0f * static_cast<float>(c)};
                const bool last = c + 1 == chunks;
                w.m_links[0] = last ? -1 : Wp(c + 1, l);
                w.m_links[1] = last || l + 1 == lanes ? -1 : Wp(c + 1, l + 1);
                w.m_links[2] = last || l == 0 ? -1 : Wp(c + 1, l - 1);
                w.m_links[3] = c == 0 ? -1 : Wp(c - 1, l);
            }
        }
        make_objects(objects);
        for (int i = 0; i < objects; ++i)
            _d3d_objects.get_new(); // in use, for the engine's road queries
        for (int i = 0; i < objects; ++i) {
            main_objects[i].m_chunk = -1;
            main_objects[i].m_side = 1;
            main_objects[i].m_waypoint = -1;
        }
        CAIManager::CreateInstance();
    }

    int Wp(int chunk, int lane) const { return chunk * m_lanes + lane; }

    // The car at `ahead` past chunk's entry line in a lane, facing +z at `speed`, listed on
    // its waypoint.
    static void Place(int object, int chunk, float lane, float speed = 0, float ahead = 10)
    {
        c_obj_main& o = main_objects[object];
        o.m_chunk = chunk;
        o.m_prev_chunk = chunk;
        o.m_velocity = {0, 0, speed};
        _d3d_objects[o.m_object3d].position = {20.0f + 40.0f * lane, 0, 120.0f * static_cast<float>(chunk) + ahead};
        o.m_waypoint = get_nearest_waypoint(object, 1);
        g_driver_map[o.m_waypoint].add_obstacle(object);
    }
    // Links racer `entry` to car `object`.
    static CAIObject& Link(int entry, int object)
    {
        CAIObject& a = *CAIManager::Instance().GetObject(entry);
        a.SetObjectIndex(object);
        return a;
    }

    int m_lanes = 0;
};

} // namespace aitest
