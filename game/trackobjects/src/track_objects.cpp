/*
 * Places track objects by type number and ties each type to its handler. init_track_object_types
 * has to run first: it fills the engine's handler table, which placement reads, and registers the
 * placement callback. tob_add_track_object then takes one object through its steps: the name is
 * resolved to a 3D animation or to a mesh and texture, a main object is created, and set_up_type
 * adds what the type needs, such as a body, a sound source or a police car. Police car counts,
 * model names by object number and the start animation flag share one TrackObjectState.
 * tob_mark_hit links physics to the handlers by raising an object's user value from 0 to 1.
 */
#include "game/trackobjects/track_objects.hpp"

#include <cmath>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/boxes.hpp"
#include "engine/engine_seams.hpp"
#include "engine/models.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/texture_cache.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/characters/anim_character.hpp"
#include "game/characters/pedestrian.hpp"
#include "game/characters/pedestrian_settings.hpp"
#include "game/race/bonus.hpp"
#include "game/race/config_files.hpp"
#include "game/race/cop_car_types.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "game/race/vehicle_data.hpp"
#include "game/trackobjects/anim_types.hpp"
#include "game/trackobjects/bridge.hpp"
#include "game/trackobjects/etappe_anims.hpp"
#include "game/trackobjects/stand_in_kinds.hpp"
#include "game/trackobjects/tob_handlers.hpp"
#include "game/trackobjects/tob_kinds.hpp"
#include "physics/objects.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"

namespace {

constexpr const char* kTobSource = "track_objects.cpp";
// First slots of the police cars in the AI table; a car's slot is the base plus its number within
// its kind. The bases leave room for 14 local cops (8 to 21) and 4 euro cops (22 to 25), so the
// AI_NUM limits must not exceed that, or two kinds would share a slot.
constexpr int kAiLocalCopSlot = 8;
constexpr int kAiEuroCopSlot = 22;
constexpr int kAiSupercopSlot = 26;

struct TrackObjectState {
    // Indexed by main object number, with the extension already removed; an object without a mesh
    // name has an empty entry.
    std::vector<std::string> model_names;
    int local_cops = 0;
    int euro_cops = 0;
    int supercops = 0;
    // -1 until an object of type TOB_START_ANIMATION is placed, which sets it to 0.
    int start_animation_flag = -1;
};

// The static is built on the first call, so it can be used whatever the order in which other
// files' globals are initialised.
TrackObjectState& state()
{
    static TrackObjectState s;
    return s;
}

// Indexed directly by type number, so the order must follow the TOB_ constants. A new type needs
// its name here too: a missing one would be a null pointer, from which tob_type_name cannot build
// a string.
constexpr const char* kTypeNames[TOB_TYPE_COUNT] = {"Static",
                                                    "PlaySample",
                                                    "Pilon",
                                                    "RoadWork Sign",
                                                    "TrafficLight",
                                                    "CollisionPhysics",
                                                    "Roadworks Lamp",
                                                    "RadarTrap",
                                                    "RoadworkArrowSign",
                                                    "Police Car",
                                                    "Police Blockade",
                                                    "Cached 1",
                                                    "animated object",
                                                    "start animation",
                                                    "Cached 1 + collision",
                                                    "animation + collision",
                                                    "Cached 2",
                                                    "Cached 2 + collision",
                                                    "Lantaarnpaal",
                                                    "Particle trashcan",
                                                    "Particle mailbox",
                                                    "Light obstacle",
                                                    "Particle Paper",
                                                    "Particle Birds",
                                                    "Particle Leafs",
                                                    "Bonus item",
                                                    "Water particle",
                                                    "Mud particle",
                                                    "Supercop",
                                                    "Scripted",
                                                    "Simple Animation",
                                                    "Pedestrian Area",
                                                    "Pedestrian",
                                                    "Particle System",
                                                    "Destroyable",
                                                    "bridge",
                                                    "Eurocop"};

bool is_police(int type)
{
    return type == TOB_POLICE_CAR || type == TOB_EUROCOP || type == TOB_SUPERCOP;
}

// Types that cannot fall back on a mesh and texture; add_track_object_steps throws when no 3D
// animation exists for their name.
bool needs_animation(int type)
{
    return is_police(type) || type == TOB_SCRIPTED || type == TOB_DESTROYABLE;
}

// Cuts the last four characters without looking for a dot: "PILON.D3D" becomes "PILON". A name of
// four characters or fewer, the empty one included, gives "".
std::string strip_extension(const std::string& file)
{
    return file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
}

// The stage-INI entry of a name; not found is fatal.
void find_entry(const std::string& name, std::string& texture, std::string& mesh)
{
    if (!find_etappe_animation(name, texture, mesh))
        fatal_error("(%s):%d Could not find anim %s in etappe INI file", kTobSource, __LINE__, name.c_str());
}

// The object's look: the mesh and texture of its stage-INI entry, through a cache pipeline
// for the cached types. Returns the mesh file name it looked up ("" when none).
std::string resolve_look(int type, const std::string& name, bool animated, int textured, int& mesh, int& texture,
                         std::string& system_name)
{
    std::string texture_name;
    std::string mesh_name;
    // With textured at 0 a cached type is treated like an ordinary one and does not touch the
    // texture caches.
    const int pipeline = textured != 0 ? tob_cache_pipeline_of_type(type) : 0;
    if (pipeline != 0) {
        // Pipelines count from 1 because 0 means none, while the texture cache counts from 0:
        // pipeline 2 is cache index 1.
        const int index = pipeline - 1;
        const std::string detail = "CACHED_PIPELINE_" + std::to_string(pipeline);
        const char* cache = pipeline == 1 ? "CACHE_PIPELINE_1" : "CACHE_PIPELINE_2";
        write_debug_log("%s[%d] : Cached object %s found\n", kTobSource, __LINE__, cache);
        find_entry(name, texture_name, mesh_name);
        // While the flag is 0 the object's texture fills the cache and is loaded with a 1 as the
        // last argument but one. Once the flag is set, further textures are loaded with a 0 there
        // and added to the pipeline instead.
        if (texture_cache_get_flag(index) == 0) {
            write_debug_log("%s[%d] : First time, filling the cache %s \n", kTobSource, __LINE__, cache);
            get_mesh_and_texture(name.c_str(), texture_name.c_str(), mesh_name.c_str(), &mesh, &texture, textured, 1,
                                 seam_texture_detail_level(detail));
            texture_cache_fill_pipeline(index, texture);
            write_debug_log("Texture cache %s filled\n", cache);
        } else {
            write_debug_log("%s[%d] : Cache %s allready filled, loading only to sysmem\n", kTobSource, __LINE__, cache);
            get_mesh_and_texture(name.c_str(), texture_name.c_str(), mesh_name.c_str(), &mesh, &texture, textured, 0,
                                 seam_texture_detail_level(detail));
            texture_cache_add_to_pipeline(index, texture);
            write_debug_log("Added texture to cache %s \n", cache);
        }
    } else {
        // For a particle system the mesh field of the INI entry holds the system's name. It goes
        // back through system_name, and set_up_type passes it on to tob_add_particle_system.
        if (type == TOB_PARTICLE_SYSTEM) {
            find_entry(name, texture_name, mesh_name);
            system_name = mesh_name;
        }
        // An animated object takes its look from the 3D animation, so nothing is loaded here and
        // mesh and texture keep the caller's -1.
        if (!animated) {
            // A particle system has already had its entry looked up above, so a second search is
            // skipped.
            if (type != TOB_PARTICLE_SYSTEM)
                find_entry(name, texture_name, mesh_name);
            get_mesh_and_texture(name.c_str(), texture_name.c_str(), mesh_name.c_str(), &mesh, &texture, textured, 1,
                                 seam_texture_detail_level(texture_name));
        }
    }
    // Animated objects are exempt, since -1 is normal for them; for the others a negative index
    // means the load failed.
    if (!animated && (mesh < 0 || texture < 0))
        fatal_error("(%s):%d. Anim %s not found in etappe?.ini file", kTobSource, __LINE__, name.c_str());
    return mesh_name;
}

// The object must already exist in main_objects. Its body is created before the engine is told
// about it, and a null callback means that hits are not reported to this code.
void add_physics(int object, float mass, float friction, float elasticity, int unmovable, CollisionCallback callback)
{
    init_main_object_physics(object, 0, 0, 0, 0, 0, 0, mass, friction, elasticity, unmovable, callback, 0, 1);
    rceng_register_physics_object(object);
}

void add_unmovable_physics(int object)
{
    write_debug_log("Adding Unmovable physics to object %d \n", object);
    // The object sinks by one unit before its body is set up. Keep this order, so that the setup
    // sees the lowered position.
    d3d_get_object(main_objects[object].m_object3d).position.y -= 1.0f;
    // Mass 0 goes with the unmovable flag: the body is an obstacle that stays where it is, with no
    // hit callback.
    add_physics(object, 0.0f, 1.0f, 0.6f, 1, nullptr);
}

// A police car of a counted kind (local or euro): its slot in the AI table and its car.
void add_counted_cop(int object, int type, int& count, int limit, int first_slot, const char* condition)
{
    // Checked before the slot is worked out, because a car past the limit would get a slot that
    // belongs to the next kind or lies outside its range.
    if (count >= limit) {
        GetAssertHandler()(condition, kTobSource, __LINE__,
                           FormatString("%s(%d) : Maximum number of Cops reached (%d)", kTobSource, __LINE__, limit));
        return; // a handler that returns places no car beyond the table
    }
    // Uses the count before it is raised: the first local cop gets 8 + 0 = 8, the third 8 + 2 =
    // 10.
    const int slot = first_slot + count;
    // Raised before the vehicle is looked up, so a car whose model is not found still uses up its
    // slot and counts towards the limit.
    ++count;
    std::string model;
    init_cop_car_types(type, model);
    void* ai = seam_ai_object(slot);
    const int vehicle = g_VehicleDataList.FindVehicleIndex(model);
    if (vehicle == -1) {
        GetAssertHandler()(
            "vehicleIndex != -1", kTobSource, __LINE__,
            FormatString("%s(%d) : No vehicle %s for a police car", kTobSource, __LINE__, model.c_str()));
        // The main object exists by now and stays; it just gets no car behaviour if the assert
        // handler returns.
        return;
    }
    seam_init_cop_car(object, vehicle, ai, slot);
}

// The super cop: its car from the stage's "SuperCopCar", in the AI table's super cop slot.
void add_supercop(int object, int type)
{
    // There is one fixed slot and no count here; set_up_type enforces the limit of one before
    // calling.
    std::string model;
    init_cop_car_types(type, model);
    const int vehicle = g_VehicleDataList.FindVehicleIndex(model);
    if (vehicle == -1) {
        GetAssertHandler()(
            "vehicleIndex != -1", kTobSource, __LINE__,
            FormatString("%s(%d) : No vehicle %s for the super cop", kTobSource, __LINE__, model.c_str()));
        return;
    }
    seam_init_supercop_car(object, vehicle, seam_ai_object(kAiSupercopSlot), kAiSupercopSlot);
}

// Runs last in placement, on an object that already has its handler, model name and chunk. Types
// without a case need nothing beyond their look and handler, so the default is not an error.
void set_up_type(int type, int object, const std::string& name, int parameter, const std::string& system_name)
{
    c_obj_main& o = main_objects[object];
    switch (type) {
    case TOB_PLAY_SAMPLE:
        write_debug_log("Adding object %d with type play sample!\n", parameter);
        // -1 stands for no sound; the object is still created, but without a source and without
        // being marked for constant handling.
        if (parameter != -1) {
            o.m_sound_source = seam_add_3d_source_of_type(parameter);
            o.m_always_handle = 1;
        }
        break;
    case TOB_PILON:
        tob_add_pilon(object);
        break;
    case TOB_WERKBORD:
        tob_add_werkbord(object);
        break;
    case TOB_WERKLAMP:
        tob_add_werklamp(object);
        break;
    case TOB_WERKPIJLBORD:
        tob_add_werkpijlbord(object);
        break;
    case TOB_LANTAARNPAAL:
        tob_add_lantaarnpaal(object);
        break;
    case TOB_COLLISION_PHYSICS:
    case TOB_CACHED_1_COLLISION:
    case TOB_CACHED_2_COLLISION:
        add_unmovable_physics(object);
        break;
    case TOB_ANIMATION_COLLISION:
        // The same fixed body as the plain collision types get, plus the animation registration of
        // TOB_ANIMATED, but without m_always_handle.
        add_unmovable_physics(object);
        anm_type_add_object(object);
        break;
    case TOB_POLICE_BLOCKADE:
        // Movable, and reports hits through tob_mark_hit. At 2000 against 400 for the light
        // obstacle, and with more friction, it is much harder to push aside.
        add_physics(object, 2000.0f, 1.4f, 0.2f, 0, &tob_mark_hit);
        break;
    case TOB_LIGHT_OBSTACLE:
        add_physics(object, 400.0f, 0.9f, 0.2f, 0, &tob_mark_hit);
        break;
    case TOB_ANIMATED:
        write_debug_log("init_ot_animation\n");
        anm_type_add_object(object);
        o.m_always_handle = 1;
        break;
    case TOB_START_ANIMATION:
        write_debug_log("Loading start anim= [%s]\n", name.c_str());
        write_debug_log("init_ot_start_anim\n");
        anm_type_add_object(object);
        o.m_always_handle = 1;
        // Moves the flag from -1 to 0, which tells readers of get_start_animation_flag that the
        // track has a start animation.
        state().start_animation_flag = 0;
        break;
    case TOB_POLICE_CAR:
        // The counter goes in by reference and add_counted_cop raises it, so local and euro cops
        // are limited separately by the same code.
        add_counted_cop(object, type, state().local_cops, AI_NUM_LOCALCOPS, kAiLocalCopSlot,
                        "( nrLocalCops < AI_NUM_LOCALCOPS )");
        break;
    case TOB_EUROCOP:
        add_counted_cop(object, type, state().euro_cops, AI_NUM_EUROCOPS, kAiEuroCopSlot,
                        "( nrEuroCops < AI_NUM_EUROCOPS )");
        break;
    case TOB_SUPERCOP:
        // Unlike the counted cops, which go through the assert handler and may carry on, a second
        // super cop is a fatal error.
        if (state().supercops >= 1)
            fatal_error("%s(%d) : Maximum number of Supercops reached (%d)", kTobSource, __LINE__, 1);
        ++state().supercops;
        add_supercop(object, type);
        break;
    case TOB_BONUS_ITEM:
        init_bonus_item(object, name.c_str());
        break;
    case TOB_PARTICLE_SYSTEM:
        tob_add_particle_system(object, system_name);
        break;
    case TOB_TRASHCAN:
        tob_add_trash_emitter(object);
        break;
    case TOB_MAILBOX:
        tob_add_letter_emitter(object);
        break;
    case TOB_PAPER:
        tob_add_paper_box(object);
        break;
    case TOB_SCRIPTED:
        tob_add_scripted_object(object, name);
        break;
    case TOB_DESTROYABLE:
        tob_add_destroyable(object, name);
        break;
    case TOB_BRIDGE:
        tob_add_bridge(object, name);
        break;
    case TOB_SIMPLE_ANIMATION:
        tob_add_simple_animation(object, name);
        break;
    case TOB_PEDESTRIAN_AREA:
        add_pedestrian_area(object);
        break;
    case TOB_PEDESTRIAN:
        add_pedestrian(object, name);
        break;
    default:
        break;
    }
}

// name is taken by reference because step 2 replaces it for police cars; the caller's error text
// then shows the animation name that was really searched for.
void add_track_object_steps(int type, std::string& name, float rx, float ry, float rz, float px, float py, float pz,
                            int parameter, int chunk, int textured)
{
    // 1. Police cars the race does not want.
    if ((type == TOB_POLICE_CAR && g_RaceOptions.local_cops == 0) ||
        (type == TOB_EUROCOP && g_RaceOptions.euro_cops == 0) ||
        (type == TOB_SUPERCOP && g_RaceOptions.super_cops == 0))
        return;
    // 2. A police car is drawn from its model's animation.
    if (is_police(type)) {
        std::string model;
        init_cop_car_types(type, model);
        // A model called "COP" would give "COP_Anim". From here on the new name is used for the
        // animation search and for the setup of the type.
        name = model + "_Anim";
    }
    // 3.-4.
    const bool animated = seam_find_anim_name_index(name) >= 0;
    write_debug_log("Adding trackobject in chunk nr. %d", chunk);
    // Tested before anything is loaded or created, so a failure leaves no half-built object
    // behind.
    if (!animated && needs_animation(type))
        throw CQuorException(
            FormatString("%s (%d)\nTrack object needs a corresponding animation!", kTobSource, __LINE__));
    // 5. The look.
    int mesh = -1;
    // Both stay at -1 unless resolve_look loads something, and that is how it detects a failed
    // load.
    int texture = -1;
    std::string system_name;
    const std::string mesh_name = resolve_look(type, name, animated, textured, mesh, texture, system_name);
    // 6. Degrees to the 3D layer's angle units, y negated.
    const float units = static_cast<float>(d3d_table_size) / 360.0f;
    const float ax = rx * units;
    const float ay = -ry * units;
    const float az = rz * units;
    // 7.-8.
    const static_handler handler = rceng_get_static_handler(type);
    write_debug_log("Creating object ");
    int object = -1;
    // An animated object is created from its animation index, the others from the mesh and texture
    // that resolve_look returned.
    if (animated) {
        write_debug_log("based on 3D anim\n");
        object = add_main_object(px, py, pz, ax, ay, az, seam_find_anim_name_index(name), 0, handler, 0, parameter);
    } else {
        write_debug_log("based on mesh/texture\n");
        object = add_main_object_mesh(px, py, pz, ax, ay, az, mesh, texture, handler, 0, parameter);
    }
    // 9.-10.
    set_object_model_name(object, mesh_name);
    // Set before set_up_type, so that the setup of a type can already read the chunk.
    main_objects[object].m_chunk = chunk;
    write_debug_log("Object created succesfully\n");
    // 11.
    set_up_type(type, object, name, parameter, system_name);
}

// Adapter for the engine's callback type: it spreads the two vectors into single floats, rotation
// first, in the order tob_add_track_object expects.
void place_from_engine(int type, const char* model, const char* file, const D3DVECTOR& rotation,
                       const D3DVECTOR& position, int value, int chunk, int textured)
{
    tob_add_track_object(type, model, file, rotation.x, rotation.y, rotation.z, position.x, position.y, position.z,
                         value, chunk, textured);
}

// Adapter for the hook table: it drops the second argument and which of the player's objects was
// touched, and returns only whether there is contact.
bool touches_player_hook(int index, int)
{
    int touching = -1;
    return object_touches_player(index, &touching);
}

} // namespace

void tob_add_track_object(int type, const char* name, const char*, float rx, float ry, float rz, float px, float py,
                          float pz, int parameter, int chunk, int textured)
{
    // A null name becomes an empty string, so the steps and the error texts can use it without a
    // check.
    std::string current = name != nullptr ? name : "";
    try {
        add_track_object_steps(type, current, rx, ry, rz, px, py, pz, parameter, chunk, textured);
    } catch (const CQuorException& e) {
        // Wraps the error with the object's name, type and chunk, keeping the first message on the
        // last line. The handler below does the same for exceptions of other types, which have no
        // text to pass on.
        throw CQuorException(FormatString("Error initing track object %s with type %s in chunk %d\n%s", current.c_str(),
                                          tob_type_name(type).c_str(), chunk, e.what()));
    } catch (...) {
        throw CQuorException(FormatString("Error initing track object %s with type %s in chunk %d", current.c_str(),
                                          tob_type_name(type).c_str(), chunk));
    }
}

// Accepts every int, because it also builds error texts: a type outside the table gives, for
// example, "Unknown (99)" instead of a read past the end.
std::string tob_type_name(int type)
{
    if (type >= 0 && type < TOB_TYPE_COUNT)
        return kTypeNames[type];
    return "Unknown (" + std::to_string(type) + ")";
}

// Call this before the track is placed. Besides the handlers it starts the blinkers, traffic
// lights, bonus items and stage characters, and gives the engine the functions it calls back.
void init_track_object_types()
{
    // Only two handlers are set by position: entry 23 (birds) and entry 25 (bonus item), the same
    // places as in kTypeNames. The rest are assigned by constant below, so renumbering the types
    // means moving these two by hand.
    static const static_handler kHandlers[TOB_TYPE_COUNT] = {nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, &tob_handle_birds,
                                                             nullptr, &handle_bonus_item,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr, nullptr,
                                                             nullptr};
    // A working copy that the named assignments can change, as the table above is constant. Types
    // not assigned keep the entry from that table, mostly null.
    static_handler handlers[TOB_TYPE_COUNT];
    for (int t = 0; t < TOB_TYPE_COUNT; ++t)
        handlers[t] = kHandlers[t];
    handlers[TOB_PLAY_SAMPLE] = &tob_handle_play_sample;
    handlers[TOB_PILON] = &tob_handle_pilon;
    handlers[TOB_WERKBORD] = &tob_handle_werkbord;
    handlers[TOB_TRAFFIC_LIGHT] = &tob_handle_traffic_light;
    handlers[TOB_WERKLAMP] = &tob_handle_werklamp;
    handlers[TOB_WERKPIJLBORD] = &tob_handle_werkpijlbord;
    handlers[TOB_POLICE_BLOCKADE] = &tob_handle_lit_object;
    handlers[TOB_ANIMATED] = &tob_handle_animated;
    handlers[TOB_START_ANIMATION] = &tob_handle_start_animation;
    handlers[TOB_ANIMATION_COLLISION] = &tob_handle_animated;
    handlers[TOB_LANTAARNPAAL] = &tob_handle_lit_object;
    handlers[TOB_LIGHT_OBSTACLE] = &tob_handle_lit_object;
    handlers[TOB_TRASHCAN] = &tob_handle_trash_emitter;
    handlers[TOB_MAILBOX] = &tob_handle_letter_emitter;
    handlers[TOB_PAPER] = &tob_handle_paper_box;
    handlers[TOB_LEAVES] = &tob_handle_leaves;
    handlers[TOB_WATER] = &tob_handle_water;
    handlers[TOB_MUD] = &tob_handle_mud;
    handlers[TOB_SCRIPTED] = &tob_handle_scripted_object;
    handlers[TOB_PARTICLE_SYSTEM] = &tob_handle_particle_system;
    handlers[TOB_DESTROYABLE] = &tob_handle_destroyable;
    // Null entries are written as well, so a handler set earlier for such a type does not survive.
    for (int t = 0; t < TOB_TYPE_COUNT; ++t)
        rceng_set_static_handler(t, handlers[t]);

    init_werklamp_blink();
    init_werkpijlbord_blink();
    init_traffic_lights();
    init_bonus_items();
    load_stage_characters();

    // From here the engine can place objects through this code; the handlers are already in its
    // table by then.
    rceng_set_track_object_placement(&place_from_engine);
    TrackObjectHooks hooks;
    hooks.get_start_animation_flag = &get_start_animation_flag;
    hooks.set_start_animation_flag = &set_start_animation_flag;
    hooks.objects_within_pickup_range = &objects_within_pickup_range;
    hooks.object_touches_player = &touches_player_hook;
    hooks.scripted_object_init_physics = &ScriptedObject_InitPhysics;
    hooks.scripted_object_collision = &ScriptedObjectCollisionFunc;
    hooks.bridge_trigger = &bridge_trigger;
    set_track_object_hooks(hooks);
}

// Returns 1 or 2, and 0 for a type that is not cached; resolve_look takes 1 off to get the cache
// index.
int tob_cache_pipeline_of_type(int type)
{
    if (type == TOB_CACHED_1 || type == TOB_CACHED_1_COLLISION)
        return 1;
    if (type == TOB_CACHED_2 || type == TOB_CACHED_2_COLLISION)
        return 2;
    return 0;
}

// Collision callback of the movable objects. It leaves only a mark and the type's handler acts on
// it later, so no particles or sounds are started from inside the collision.
void tob_mark_hit(CollisionEvent&, RealObject* object)
{
    // The body carries its main object number as user int; -1, also used for a null body, means
    // there is no object to mark.
    const int index = object != nullptr ? object->GetUserInt() : -1;
    // Only 0 changes to 1. A hit while the handler is in a later state must not restart its cycle.
    if (index != -1 && main_objects[index].m_user_value == 0)
        main_objects[index].m_user_value = 1;
}

// Tries the car first, then what is connected to it, so if both touch, the car is reported.
// *touching is written only when the result is true; callers have to set it themselves beforehand.
bool object_touches_player(int object, int* touching)
{
    if (g_player_object >= 0 && main_objects_touch(object, g_player_object)) {
        *touching = g_player_object;
        return true;
    }
    // Looked up even when there is no player car, so this part can give true with g_player_object
    // below 0.
    const int connected = seam_player_connected_object();
    if (connected != -1 && main_objects_touch(object, connected)) {
        *touching = connected;
        return true;
    }
    return false;
}

bool objects_within_pickup_range(int a, int b)
{
    const D3DVECTOR& pa = d3d_get_object(main_objects[a].m_object3d).position;
    const D3DVECTOR& pb = d3d_get_object(main_objects[b].m_object3d).position;
    const float dx = pa.x - pb.x;
    const float dy = pa.y - pb.y;
    const float dz = pa.z - pb.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float radii =
        d3d_get_mesh(main_objects[a].get_mesh()).bounds.radius + d3d_get_mesh(main_objects[b].get_mesh()).bounds.radius;
    // The bounding spheres must overlap clearly, not just meet. With radii 2 and 4 the limit is 6
    // * 0.825 = 4.95, so a distance of 4.9 is in range and 5 is not; exactly the limit does not
    // count.
    return radii * 0.825f > distance;
}

// A number outside the list gives a reference to a lasting empty string. A reference into the list
// is good only until set_object_model_name makes the list grow or the state is reset, so copy the
// string to keep it.
const std::string& get_string_list_entry(int n)
{
    static const std::string empty;
    const auto& list = state().model_names;
    if (n < 0 || n >= static_cast<int>(list.size()))
        return empty;
    return list[static_cast<std::size_t>(n)];
}

void set_object_model_name(int n, const std::string& file_name)
{
    if (n < 0)
        return;
    auto& list = state().model_names;
    // Objects need not be named in order: naming number 5 in an empty list makes six entries, with
    // 0 to 4 empty.
    if (static_cast<int>(list.size()) <= n)
        list.resize(static_cast<std::size_t>(n) + 1);
    list[static_cast<std::size_t>(n)] = strip_extension(file_name);
}

// -1 when no start animation has been placed, 0 from its placement on, or whatever
// set_start_animation_flag stored last.
int get_start_animation_flag()
{
    return state().start_animation_flag;
}

void set_start_animation_flag(int flag)
{
    state().start_animation_flag = flag;
}

// Counts the slots handed out, including one whose vehicle model was not found.
int local_cop_count()
{
    return state().local_cops;
}

int euro_cop_count()
{
    return state().euro_cops;
}

// 0 or 1; it is raised before the car is set up, so 1 does not prove that the vehicle was found.
int supercop_count()
{
    return state().supercops;
}

void reset_track_objects_for_tests()
{
    // Assigning a fresh state puts the counts back to 0 and the start flag to -1 together. The
    // animation types, stage animations, handlers and bridges keep their own state and are reset
    // one by one below.
    state() = TrackObjectState{};
    g_AnimTypes.Reset();
    free_etappe_animations();
    reset_track_object_handlers_for_tests();
    reset_bridge_for_tests();
}
