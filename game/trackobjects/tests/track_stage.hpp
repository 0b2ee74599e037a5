#pragma once
// The generated stage E00 loaded as the race loads it, on a recording 3D device: the
// product's INI files in a scratch game folder, the stage's animations in the race's
// animation system, the animation types, the track-object types registered, the stage's
// object lines held around the engine's stage load, the frame clock at 0.02 s on a manual
// clock; the general animations (the particles') loaded before the stage's; the product's
// bonus script loaded for the scripted objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "engine/engine_seams.hpp"
#include "engine/models.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/texture_cache.hpp"
#include "engine/timer.hpp"
#include "fixture.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/characters/pedestrian_settings.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/config_files.hpp"
#include "game/race/cop_car_types.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "game/race/stand_ins.hpp"
#include "game/race/vehicle_data.hpp"
#include "game/scripting/script_binding.hpp"
#include "game/trackobjects/anim_types.hpp"
#include "game/trackobjects/etappe_anims.hpp"
#include "game/trackobjects/stand_ins.hpp"
#include "game/trackobjects/tob_handlers.hpp"
#include "game/trackobjects/track_objects.hpp"
#include "gen/track_objects.hpp"
#include "physics/world.hpp"
#include "plat/clock.hpp"
#include "shared/object.hpp"
#include "vezaroz/fileio.hpp"

namespace tobtest {

namespace fs = std::filesystem;
namespace gto = gen::track_objects;

// The parts a record's object splits into: one per further frame of the animation of a
// destroyable or a scripted object (the sample script splits its crate).
inline int parts_of(const gto::Record& r)
{
    if (r.type != TOB_DESTROYABLE && r.type != TOB_SCRIPTED)
        return 0;
    for (const gto::Anim& a : gto::anims())
        if (std::string(a.name) == r.name)
            return static_cast<int>(a.pictures.size()) - 1;
    return 0;
}

// A parked police car, which TrackStage leaves off.
inline bool is_police_record(const gto::Record& r)
{
    return r.type == TOB_LOCAL_COP_CAR || r.type == TOB_EURO_COP_CAR || r.type == TOB_SUPER_COP_CAR;
}

// The records and their parts (the police cars and the super cop left off).
inline int placed_objects()
{
    int n = 0;
    for (const gto::Record& r : gto::kRecords)
        if (!is_police_record(r))
            n += 1 + parts_of(r);
    return n;
}

inline fs::path product_game()
{
    return testsupport::product_dir() / "Game";
}

// The game folder with the 3D library started, the product's INI files and containers.
class TrackFolder : public gametest::RecordingDevice {
protected:
    void SetUp() override
    {
        RecordingDevice::SetUp();
        plat::set_clock(&m_clock);
        new_case();
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 1);
        fs::remove_all("Ini");
        fs::copy(product_game() / "Ini", "Ini", fs::copy_options::recursive);
        config_files().RegisterDefaults();
        config_files().Register("ANMTYPES.INI", kAnimationDefinitions);
        config_files().Register("CARS.INI", kCarConfigurations);
        for (const char* c : {"TOBJ", "CARS", "HUD", "CHARS"})
            ASSERT_TRUE(xvga_init_fileio(nullptr, (product_game() / (std::string(c) + ".IMG")).string().c_str()));
        reset_track_objects_for_tests();
        // The script whose events the stage's scripted objects fire.
        fs::copy_file(product_game() / "bonus.qso", "bonus.qso", fs::copy_options::overwrite_existing);
        script_link_table() = qs::LinkTable{};
        init_script_engine();
        // The characters the stage's simple animated objects are made of.
        if (!CObjectManager::Exists())
            CObjectManager::CreateInstance();
        reset_trackobject_seams_for_tests();
        reset_race_seams_for_tests();
        reset_bonus_seams_for_tests();
        reset_car_seams_for_tests();
        reset_race_timers_for_tests();
        // The race's track time, which the light fade of knocked-away objects counts on.
        clock_init_timer(3, 268435455, 0);
        clock_start_timer(3);
        reset_texture_cache_for_tests();
        reset_model_table_for_tests();
        set_track_object_hooks({});
        rceng_set_track_object_placement(nullptr);
    }
    void TearDown() override
    {
        set_track_object_hooks({});
        rceng_set_track_object_placement(nullptr);
        reset_track_objects_for_tests();
        exit_script_engine();
        CSingletonKiller::FreeInstance(); // the object manager and the animation system
        reset_characters_for_tests();
        g_timer.m_frame_time = 0.0f;
        g_player_object = -1;
        xvga_exit_fileio();
        set_debug_output(0, 0);
        plat::set_clock(nullptr);
        RecordingDevice::TearDown();
    }

    static std::string Log() { return testsupport::read_text("debug.txt"); }
    static bool Logged(const std::string& line) { return Log().find(line) != std::string::npos; }

    plat::ManualClock m_clock{50000};
};

// The stage loaded with its track objects.
class TrackStage : public TrackFolder {
protected:
    void SetUp() override
    {
        TrackFolder::SetUp();
        load_etappe_info();
        // The stage's parked police cars and its super cop are drawn from the cars'
        // animations, which the race's car set-up loads and this fixture does not: they stay
        // off here.
        g_RaceOptions.local_cops = 0;
        g_RaceOptions.euro_cops = 0;
        g_RaceOptions.super_cops = 0;
        g_VehicleDataList.Load(kCarConfigurations);
        d3d_init_meshes(400);
        d3d_init_objects(600);
        d3d_init_textures(200);
        load_anim_config();
        // The general animations hold the particles' meshes and the effects texture the
        // stage's particle system draws with.
        load_3d_anims("general", "General Animations");
        load_3d_anims(std::to_string(g_RaceInfo.etappe), "Etappe Animations");
        anm_type_load(kAnimationDefinitions);
        PhysicalWorld::ResetUniqueCollisionIDs();
        reset_main_object_names_for_tests();
        rceng_init_engine(200, 0, 1, 2, 3);
        rceng_set_textured_objects(1);
        init_track_object_types();
        g_timer.m_frame_time = 0.02f;
        if (load_stage_now())
            LoadStage();
    }
    void TearDown() override
    {
        release_anim_config();
        gametest::end_stage_engine();
        TrackFolder::TearDown();
    }
    virtual bool load_stage_now() const { return true; }

    static void LoadStage()
    {
        load_etappe_animations("E00");
        rceng_load_etappe((product_game() / "E00").string().c_str());
        free_etappe_animations();
    }
    // The first main object of a type placed from the stage (by its handler and name).
    static int ObjectNamed(const std::string& model, int n = 0)
    {
        for (int i = 0; i < main_objects.size(); ++i)
            if (main_objects.get_used(i) && get_string_list_entry(i) == model && n-- == 0)
                return i;
        return -1;
    }
    // One frame of the race: the clock and every placed object's handler.
    void Frame()
    {
        m_clock.advance_ms(20);
        for (int i = 0; i < main_objects.size(); ++i)
            if (main_objects.get_used(i) && main_objects[i].m_active != 0 && main_objects[i].m_handler != nullptr)
                main_objects[i].m_handler(i);
    }
    // The main object of the n-th record of a type: records are placed in file order,
    // each followed by its parts.
    static int RecordObject(int type, int n = 0)
    {
        int k = 0;
        for (const gto::Record& r : gto::kRecords) {
            if (r.type == type && n-- == 0)
                return k;
            k += 1 + parts_of(r);
        }
        return -1;
    }
    static int Frame3d(int object) { return d3d_get_object(main_objects[object].m_object3d).frame; }
};

} // namespace tobtest
