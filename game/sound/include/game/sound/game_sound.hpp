#pragma once
// The game's sound entry points over the sound engine (sound/sndengine.hpp): start-up from
// the player's sound options and SOUND.INI, one static source per sound type for the sounds
// played by name, the race music, the effects and music volumes, the 3D listener that
// follows the active camera and the player's car, and the 3D sources that sound at objects
// of the main-object table. Engine positions and object velocities reach the sound library
// x 0.1, the listener's velocity x 0.001.
#include <vector>

inline constexpr int MAX_LEN_STATIC_SS_NAME = 64;

// The 3D provider choices of the options: 0, 1, 2.
inline constexpr int MILES_FAST_2D_PROVIDER = 0;
inline constexpr int EAX_PROVIDER = 1;
inline constexpr int A3D_PROVIDER = 2;
extern const char* const g_ProviderNames[3];

// The racing memory below which the music stays off.
inline constexpr unsigned kMusicMemoryNeeded = 17000000u;

struct StaticSndSource {
    char name[MAX_LEN_STATIC_SS_NAME] = {};
    int m_SourceIndex = -1; // in the 2D, 3D or music list
    bool m_Is3d = false;
    bool m_IsMusic = false;
};

// One per sound type of SOUND.INI, in the type list's order, while the sound runs.
const std::vector<StaticSndSource>& static_sound_sources();

// Starts the engine from the options and loads SOUND.INI. An engine that cannot start
// turns the sound option off and goes on disabled, so the types and sources still exist.
// Starts opening the sound card for InitSndFxEngine ahead, on a thread of its own, when
// the sound is on: the open is the slowest part of its start.
void PrepareSndFxEngine();
void InitSndFxEngine();
// Stops the music, drops the static sources and ends the engine.
void exit_sound();
// Plays the race's current music track (not on a machine with too little memory).
void start_music();

void apply_sfx_volume();
void apply_music_volume();
void apply_room_type();

// The source index of the static source of exactly that name (case counts), or -1.
int find_static_sound_source(const char* name);
// A 2D or music type by name (only while sound is on); an unknown name is fatal.
void play_static_sample(const char* name, bool loop);

// Once a frame: the listener from the active camera and the player's car.
void update_sound_listener();

// A 3D source of the type for the object (-1 without a type name); stored in the object.
int create_object_sound_source(int object, const char* typeName);
// A 3D source of the sound type at that index of SOUND.INI's type list (an index outside
// it asserts); its index in the 3D list.
int create_3d_source_of_type(int sound_type);
// The object's own 3D source, when it has one.
void handle_object_sound(int object, bool loop);
// 3D source `source` placed at the object and played, or stopped out of its type's range.
void handle_object_sound_source(int object, int source, bool loop);

// The engine is enabled and a 3D provider is open.
bool sound_3d_running();
