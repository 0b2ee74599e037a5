#pragma once
// The timeline's test rig: the overlay's rig with a straight road of 100 chunks along z
// (chunk c from z = 10 c), the finish trigger on chunk 0, the player's car at chunk 50, the
// main loop running and no opponents; cars are main objects with a 3D object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/overlay/ovl_portraits.hpp"
#include "game/overlay/ovl_timeline.hpp"
#include "game/race/ghost_car.hpp"
#include "ghostfile/ghost_file.hpp"
#include "overlay_rig.hpp"

namespace overlay_test {

inline constexpr int kChunks = 100;
inline constexpr float kChunkLength = 10.0f;

class TimelineRig : public OverlayRig {
protected:
    explicit TimelineRig(bool gl = false, int width = 640, int height = 480) : OverlayRig(gl, width, height)
    {
        alloc_road_for_tests(kChunks);
        for (int i = 0; i < kChunks; ++i)
            g_road.chunk(i).m_point = {0.0f, 0.0f, kChunkLength * static_cast<float>(i)};
        for (int i = 0; i < kChunks; ++i)
            g_road.chunk(i).compute_frame(g_road.chunk((i + kChunks - 1) % kChunks).m_point,
                                          g_road.chunk((i + 1) % kChunks).m_point);
        g_road.chunk(0).m_triggers[0] = 14;
        init_main_objects(64);
        reset_player_seams_for_tests();
        reset_ghost_car_for_tests();
        g_RaceInfo.visible_chunks = 10;
        g_RaceInfo.nr_laps = 3;
        player_info.object = Car(50.0f);
        SetOpponents(0);
        g_MainLoopRunning = 1;
    }
    ~TimelineRig() override
    {
        free_overlay_singletons();
        reset_ghost_car_for_tests();
        reset_player_seams_for_tests();
        g_MainLoopRunning = 0;
        free_main_objects();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
    }

    static void SetOpponents(int n)
    {
        for (const auto& [key, value] : {std::pair{"opponents", n > 0 ? 1 : 0}, std::pair{"NrOpponents", n}}) {
            CQuorSettings s(key, "OPTIONS", "GAME.INI");
            s.Set(std::to_string(value).c_str());
            s.Write();
        }
        // The set-up's reset forgets the opponents read; the rest of it stays as it was.
        const RaceInfo race = g_RaceInfo;
        const GfxOptions gfx = g_GfxOptions;
        const PlayerInfo player = player_info;
        reset_race_setup_for_tests();
        g_RaceInfo = race;
        g_GfxOptions = gfx;
        player_info = player;
    }
    // A car (a main object with a 3D object) at track position p.
    static int Car(float p)
    {
        const int o = main_objects.get_new();
        main_objects[o] = c_obj_main();
        main_objects[o].m_object3d = d3d_add_object_mesh(-1, -1);
        Move(o, p);
        return o;
    }
    static void Move(int object, float p)
    {
        main_objects[object].m_chunk = static_cast<int>(std::floor(p)) % kChunks;
        d3d_get_object(main_objects[object].m_object3d).position = {0.5f, 1.0f, kChunkLength * p};
    }
    static COvlTimeline& Loaded()
    {
        CRaceOverlay& overlay = loaded_overlay();
        overlay.SetState(OS_GAME_PLAYING);
        return *overlay.GetTimeline();
    }
    template <class T>
    static std::vector<T*> MarkersOf(const COvlTimeline& t)
    {
        std::vector<T*> out;
        for (COvlTimelineObject* m : t.GetMarkers())
            if (auto* x = dynamic_cast<T*>(m))
                out.push_back(x);
        return out;
    }
    // The overlay drawn over the screen cleared to a grey, read back.
    static hud_test::Rig::Shot FrameOn(float grey)
    {
        c_material* background = d3d_background_material();
        background->SetDiffuse(grey, grey, grey);
        d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render();
        return hud_test::Rig::shot();
    }
    static int Alpha(const CHudComponent* c) { return static_cast<int>(c->GetRGBA() >> 24); }
    // A ghost file of the sample stage for a car type, two records at chunk 50.
    static std::unique_ptr<CGhostCar> Ghost(int carType)
    {
        StageRecord stage;
        stage.name = "E00";
        g_RaceInfo.stages = {stage};
        g_RaceInfo.etappe = 0;
        ghostfile::Header h;
        h.set_name("E00");
        h.car_type = carType;
        h.start_chunk = 50;
        ghostfile::Record r;
        r.rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        r.position = {0.5f, 1.0f, 505.0f};
        r.chunk = 50;
        std::vector<ghostfile::Record> rs = {r, r};
        rs[1].time = 100;
        const auto b = ghostfile::write_ghost_file(h, rs);
        testsupport::write_bytes("E00.gho", std::vector<unsigned char>(b.begin(), b.end()));
        std::unique_ptr<CGhostCar> ghost = CGhostCar::Play("E00.gho");
        // Its first place, at race time 0.
        clock_init_timer(3, 268435455, 0);
        if (ghost)
            ghost->Update();
        return ghost;
    }
    static int FlagMesh(int frame)
    {
        const int anim = m_FlagAnim();
        return find_anim_frame(anim, frame)->mesh;
    }
    static int m_FlagAnim() { return HudAnimSystem().find_anim_name_index("HUD_FLAG"); }
};

} // namespace overlay_test
