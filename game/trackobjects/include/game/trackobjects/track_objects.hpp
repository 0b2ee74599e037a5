#pragma once
// The track objects: every record of the stage's track-object file becomes a main object
// with its look, the per-frame handler of its type and its type's set-up.
#include <string>

class CollisionEvent;
class RealObject;

enum TrackObjectType {
    TOB_STATIC = 0,
    TOB_PLAY_SAMPLE = 1,
    TOB_PILON = 2,
    TOB_WERKBORD = 3,
    TOB_TRAFFIC_LIGHT = 4,
    TOB_COLLISION_PHYSICS = 5,
    TOB_WERKLAMP = 6,
    TOB_RADAR_TRAP = 7,
    TOB_WERKPIJLBORD = 8,
    TOB_POLICE_CAR = 9,
    TOB_POLICE_BLOCKADE = 10,
    TOB_CACHED_1 = 11,
    TOB_ANIMATED = 12,
    TOB_START_ANIMATION = 13,
    TOB_CACHED_1_COLLISION = 14,
    TOB_ANIMATION_COLLISION = 15,
    TOB_CACHED_2 = 16,
    TOB_CACHED_2_COLLISION = 17,
    TOB_LANTAARNPAAL = 18,
    TOB_TRASHCAN = 19,
    TOB_MAILBOX = 20,
    TOB_LIGHT_OBSTACLE = 21,
    TOB_PAPER = 22,
    TOB_BIRDS = 23,
    TOB_LEAVES = 24,
    TOB_BONUS_ITEM = 25,
    TOB_WATER = 26,
    TOB_MUD = 27,
    TOB_SUPERCOP = 28,
    TOB_SCRIPTED = 29,
    TOB_SIMPLE_ANIMATION = 30,
    TOB_PEDESTRIAN_AREA = 31,
    TOB_PEDESTRIAN = 32,
    TOB_PARTICLE_SYSTEM = 33,
    TOB_DESTROYABLE = 34,
    TOB_BRIDGE = 35,
    TOB_EUROCOP = 36,
    TOB_TYPE_COUNT = 37
};

inline constexpr int AI_NUM_LOCALCOPS = 14;
inline constexpr int AI_NUM_EUROCOPS = 4;

// One record of the stage's track-object file, while the stage loads. Failures are fatal
// or thrown as CQuorException naming the object, its type and chunk.
void tob_add_track_object(int type, const char* name, const char* stage_file, float rx, float ry, float rz, float px,
                          float py, float pz, int parameter, int chunk, int textured);
// The type's name; "Unknown (<n>)" for any other number.
std::string tob_type_name(int type);
// Registers every type's handler with the engine, starts the shared blinkers and lights,
// the bonus items and the stage's characters; installs the placement the engine calls
// for each record and the answers the race asks of the track objects.
void init_track_object_types();
// 1 for types 11 and 14, 2 for 16 and 17, else 0.
int tob_cache_pipeline_of_type(int type);
// The collision callback of the hittable objects: state 0 becomes 1 (hit).
void tob_mark_hit(CollisionEvent& event, RealObject* object);
// The object touches the player's car (touching: the car) or the object connected to it.
bool object_touches_player(int object, int* touching);
// Closer than 0.825 x the sum of the two objects' mesh radii.
bool objects_within_pickup_range(int a, int b);

// The model-name list: entry n is main object n's mesh file name less its extension.
const std::string& get_string_list_entry(int n);
void set_object_model_name(int n, const std::string& file_name);

// -1 until a start animation is placed; the start sequence sets 1, its last frame 0.
int get_start_animation_flag();
void set_start_animation_flag(int flag);

// Police cars placed on this run's stage.
int local_cop_count();
int euro_cop_count();
int supercop_count();

// Tests: the list, the counters, the flag and the animation types as at program start.
void reset_track_objects_for_tests();
