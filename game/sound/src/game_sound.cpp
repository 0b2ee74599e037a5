/*
 * Ties the game's settings, race data and world objects to the sound engine. Start-up initialises
 * the engine, chooses speaker type and 3D provider, loads the sound types and then builds a table
 * with one entry per type, in type order. Static samples and music are later found in that table
 * by name, while object sounds hold a 3D source index and are placed anew on each update relative
 * to the listener. Positions of camera and objects are scaled by 0.1 on the way to the engine, so
 * both sides must keep the same factor. The table's indices point into the engine's sources, so it
 * is filled after the types are loaded and emptied before the engine exits.
 */
#include "game/sound/game_sound.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/sndengine.hpp"
#include "sound/soundsystem.hpp"
#include "vezaroz/gfx.hpp"

// Indexed by the provider setting, so the order must follow the provider constants. Each text is
// searched for inside the names the engine reports, which may hold more words around it.
const char* const g_ProviderNames[3] = {"Miles Fast 2D", "Creative Labs EAX", "Aureal A3D"};

// An asserted condition reported with the given text.
#define SOUND_ASSERT_TEXT(cond, text, msg)                                                                             \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GetAssertHandler()(text, __FILE__, __LINE__, (msg));                                                       \
    } while (0)

namespace {

constexpr int SQ_LOW = 0;
constexpr int SQ_NORMAL = 1;
constexpr int SQ_HIGH = 2;

std::vector<StaticSndSource> g_StaticSndSource;

CSndEngine& engine()
{
    return *CSndEngine::Instance();
}

// Opens the first provider whose name holds `wanted`; true when one opened.
bool open_provider(const char* wanted)
{
    // A provider that matches but fails to open does not end the search; later matches are still
    // tried.
    for (int i = 0; i < engine().GetNr3dProviders(); ++i)
        if (engine().Get3dProviderName(i).find(wanted) != std::string::npos && engine().Set3dProvider(i))
            return true;
    return false;
}

// Compares whole names, case included. If two types share a name the first one wins, and an empty
// table gives -1 like an unknown name.
int static_index(const char* name)
{
    for (std::size_t i = 0; i < g_StaticSndSource.size(); ++i)
        if (std::strcmp(g_StaticSndSource[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// The object's own-axis velocity turned about the vertical axis by its yaw.
D3DVECTOR turned_velocity(const D3DVECTOR& v, float yaw, float scale)
{
    // The yaw is cut to a whole table step and masked, so negative or large angles wrap round to a
    // table index. Vertical speed is dropped. With sine 1 and cosine 0, a velocity of (0, 0, 10)
    // and scale 0.001 becomes (-0.01, 0, 0).
    const int a = static_cast<int>(yaw) & d3d_angle_mask;
    const float s = sin_table[a];
    const float c = cos_table[a];
    return D3DVECTOR{(v.x * c - v.z * s) * scale, 0.0f, (v.x * s + v.z * c) * scale};
}

// Entry i belongs to sound type i. A non-zero maximum range makes a type 3D whatever its groups
// say; only then does MUSIC in the groups count, and the rest become 2D. m_SourceIndex is an index
// within the collection of that kind, so it must be read together with the m_Is3d and m_IsMusic
// flags.
void make_static_sources()
{
    SndTypeList& types = engine().GetSndTypes();
    const int count = types.Count();
    g_StaticSndSource.clear();
    if (count == 0)
        return;
    g_StaticSndSource.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const SndType& sndType = types.GetType(i);
        StaticSndSource& s = g_StaticSndSource[static_cast<std::size_t>(i)];
        QUOR_ASSERT_MSG(sndType.GetName().size() < MAX_LEN_STATIC_SS_NAME,
                        FormatString("Sound type name too long! Type: %d", i));
        // strncpy fills a short name up with zeros but writes no terminator after a cut one, so
        // the last byte keeps the value resize gave it. A cut name no longer matches a lookup by
        // the full name.
        std::strncpy(s.name, sndType.GetName().c_str(), MAX_LEN_STATIC_SS_NAME - 1);
        if (sndType.GetMaxRange() != 0.0f) {
            s.m_Is3d = true;
            s.m_SourceIndex = engine().Add3dSource(sndType);
        } else if (sndType.GetGroups().find("MUSIC") != std::string::npos) {
            s.m_IsMusic = true;
            s.m_SourceIndex = engine().AddMusicSource(sndType);
        } else {
            s.m_SourceIndex = engine().Add2dSource(sndType);
        }
    }
}

// Gives a reference into the race's own music list, so it holds only while that list is unchanged.
// With an empty list no index passes the check and the call is fatal.
const std::string& current_track()
{
    static const std::string none;
    const int index = g_RaceInfo.music_index;
    const int count = static_cast<int>(g_RaceInfo.musics.size());
    if (index < 0 || index >= count)
        fatal_error("%s (%d) Illegal index music (%d of %d)!", __FILE__, __LINE__, index, count);
    return g_RaceInfo.musics[static_cast<std::size_t>(index)];
}

} // namespace

const std::vector<StaticSndSource>& static_sound_sources()
{
    return g_StaticSndSource;
}

void PrepareSndFxEngine()
{
    const int sq = get_sound_quality();
    if (get_sound_on() && (sq == SQ_LOW || sq == SQ_NORMAL || sq == SQ_HIGH))
        SoundSystem::Instance().Prepare(sq);
}

// The order matters: engine first, then window, speaker type and provider, then the type settings,
// and last the sources built from those types. With sound off the middle part is skipped, but
// types and sources are still made.
void InitSndFxEngine()
{
    const int sq = get_sound_quality();
    QUOR_ASSERT_MSG(sq == SQ_LOW || sq == SQ_NORMAL || sq == SQ_HIGH,
                    FormatString("Invalid sound quality %d read from .ini file", sq));
    if (sq != SQ_LOW && sq != SQ_NORMAL && sq != SQ_HIGH)
        return;
    if (!engine().Init(sq, !get_sound_on())) {
        write_debug_log("Warning: Could not initialize CSndEngine (sound card busy?) -> disabling all sound.\n");
        set_sound_on(false);
        // Disabled, the engine still loads the types and makes the sources, so whatever
        // asks for a source by type name later gets a silent one.
        engine().Init(sq, true);
    }
    // Asked again because a failed start above has just switched the sound off.
    if (get_sound_on()) {
        if (engine().IsEnabled())
            SoundSystem::Instance().SetDirectSoundWindow(xvga_window);
        const int speaker = get_speaker_type();
        SOUND_ASSERT_TEXT(CSndEngine::IsSpeakerTypeAllowed(speaker),
                          "g_SndEngine.IsSpeakerTypeAllowed((TSdxSpeakerType)skelet2d_get_speaker_type())",
                          FormatString("Invalid speaker type %d read from .ini file", speaker));
        if (engine().IsEnabled() && CSndEngine::IsSpeakerTypeAllowed(speaker))
            SoundSystem::Instance().SetSpeakerType(speaker);
        const int provider_index = get_sound_system();
        const bool valid = provider_index == MILES_FAST_2D_PROVIDER || provider_index == EAX_PROVIDER ||
                           provider_index == A3D_PROVIDER;
        SOUND_ASSERT_TEXT(valid,
                          "provider_index == MILES_FAST_2D_PROVIDER || provider_index == EAX_PROVIDER || "
                          "provider_index == A3D_PROVIDER",
                          FormatString("Invalid 3D sound provider %d read from .ini file", provider_index));
        // An invalid setting falls back to the Miles entry, so the name table is never indexed
        // with it.
        const char* wanted = valid ? g_ProviderNames[provider_index] : g_ProviderNames[MILES_FAST_2D_PROVIDER];
        bool ok = open_provider(wanted);
        // The Miles provider is the fallback for the other settings; when it was the one asked
        // for, there is nothing else to try.
        if (!ok && provider_index != MILES_FAST_2D_PROVIDER) {
            write_debug_log("Warning : Couldn't open requested 3D sound provider %s\n", wanted);
            ok = open_provider(g_ProviderNames[MILES_FAST_2D_PROVIDER]);
        }
        QUOR_ASSERT_MSG(ok, "Couldn't open Miles Fast 2D provider");
    }
    config_files().Register("SOUND.INI", "Sound Settings");
    const std::string file = config_files().GetFileName("Sound Settings");
    engine().LoadSettings(file.c_str());
    make_static_sources();
}

// Does nothing without an engine. Music is stopped only at a non-zero volume, as start_music plays
// none at zero; in that case the current track must still be in the race's list and in the table,
// or the exit is fatal.
void exit_sound()
{
    if (!CSndEngine::HasInstance())
        return;
    if (get_music_volume() != 0) {
        const std::string& track = current_track();
        const int i = static_index(track.c_str());
        if (i < 0)
            fatal_error("%s (%d) Static sound source for music not found!\nName:%s", __FILE__, __LINE__, track.c_str());
        if (SndSourceMusic* m =
                engine().GetMusicSources().Get(g_StaticSndSource[static_cast<std::size_t>(i)].m_SourceIndex))
            m->Stop();
    }
    g_StaticSndSource.clear();
    engine().Exit();
}

// The track index is checked even when music is off, because current_track runs before the volume
// test.
void start_music()
{
    const std::string& track = current_track();
    if (get_music_volume() <= 0)
        return;
    // Having exactly the needed amount is not enough. Setting the volume to 0 here also keeps
    // exit_sound from looking for a track to stop.
    if (xvga_total_memory <= kMusicMemoryNeeded) {
        set_music_volume(0);
        write_debug_log("%d total memory: %d needed for music -> disabling music\n",
                        static_cast<int>(xvga_total_memory), static_cast<int>(kMusicMemoryNeeded));
        return;
    }
    play_static_sample(track.c_str(), true);
    engine().SetMusicVolume(get_music_volume());
}

void apply_sfx_volume()
{
    engine().Set2dVolume(get_sfx_volume());
    engine().Set3dVolume(get_sfx_volume());
}

void apply_music_volume()
{
    engine().SetMusicVolume(get_music_volume());
}

// Hands the sound system the room type it already has, so the setting is applied again after a
// source has been started.
void apply_room_type()
{
    if (engine().IsEnabled() && SoundSystem::HasInstance())
        SoundSystem::Instance().SetRoomType(SoundSystem::Instance().GetRoomType());
}

// Returns the index within the source's own collection, without telling which kind it is; -1 means
// the name is unknown.
int find_static_sound_source(const char* name)
{
    const int i = static_index(name);
    return i < 0 ? -1 : g_StaticSndSource[static_cast<std::size_t>(i)].m_SourceIndex;
}

// For 2D and music types only; a 3D type is reported and not played. An unknown name is fatal, but
// with sound off the name is not even looked up. Music returns before the effects volume and room
// type are applied, and start_music sets its volume itself.
void play_static_sample(const char* name, bool loop)
{
    if (!get_sound_on())
        return;
    const int ssIndex = static_index(name);
    if (ssIndex < 0)
        fatal_error("%s (%d) Static sample %s not found!", __FILE__, __LINE__, name);
    const StaticSndSource& s = g_StaticSndSource[static_cast<std::size_t>(ssIndex)];
    SOUND_ASSERT_TEXT(!s.m_Is3d, "!g_StaticSndSource[ssIndex].m_Is3d", std::string());
    if (s.m_Is3d)
        return;
    if (s.m_IsMusic) {
        engine().GetMusicSources().Get(s.m_SourceIndex)->Play(loop);
        return;
    }
    engine().Get2dSources().Get(s.m_SourceIndex)->Play(loop);
    apply_sfx_volume();
    apply_room_type();
}

void update_sound_listener()
{
    if (!get_sound_on())
        return;
    const c_camera& cam = active_camera();
    float m[16];
    // Works on a copy, so the camera's own matrix stays as it is. Elements 12 to 14 take the
    // position and 8 to 10 are negated, which reverses the z axis handed to the engine.
    std::memcpy(m, &cam.m_orientation, sizeof m);
    m[12] = cam.m_position.x;
    m[13] = cam.m_position.y;
    m[14] = cam.m_position.z;
    m[8] = -m[8];
    m[9] = -m[9];
    m[10] = -m[10];
    D3DVECTOR v{0, 0, 0};
    const int player = player_info.object;
    // Without a valid player object, for instance index -1, the listener is treated as standing
    // still.
    if (player >= 0 && player < main_objects.size()) {
        const c_obj_main& o = main_objects[player];
        v = turned_velocity(o.m_velocity, d3d_get_object(o.m_object3d).angles.y, 0.001f);
    }
    // Brings the position to the engine's scale: a coordinate of 250 becomes 25.
    m[12] *= 0.1f;
    m[13] *= 0.1f;
    m[14] *= 0.1f;
    const float vel[3] = {v.x, v.y, v.z};
    engine().SetListener(m, vel);
}

int create_object_sound_source(int object, const char* typeName)
{
    // A missing name leaves the object's stored source untouched; otherwise the index is kept in
    // the object for handle_object_sound.
    if (typeName == nullptr || *typeName == '\0')
        return -1;
    const int index = engine().Create3dSource(typeName);
    main_objects[object].m_sound_source = index;
    return index;
}

// Takes a position in the engine's type list, not a name, and adds a source outside the static
// table.
int create_3d_source_of_type(int sound_type)
{
    return engine().Add3dSource(engine().GetSndTypes().GetType(sound_type));
}

void handle_object_sound(int object, bool loop)
{
    const int source = main_objects[object].m_sound_source;
    if (source != -1)
        handle_object_sound_source(object, source, loop);
}

// Places the source at the object and plays it, or stops it when the listener is out of range.
// Unlike handle_object_sound, it takes the source from the caller, so an object can drive more
// than the one it stores.
void handle_object_sound_source(int object, int source, bool loop)
{
    if (!get_sound_on())
        return;
    const c_obj_main& o = main_objects[object];
    const c_3dobject& obj3d = d3d_get_object(o.m_object3d);
    const D3DVECTOR v{o.m_velocity.x * 0.1f, o.m_velocity.y * 0.1f, o.m_velocity.z * 0.1f};
    const D3DVECTOR velocity = turned_velocity(v, obj3d.angles.y, 1.0f);
    const D3DVECTOR position{obj3d.position.x * 0.1f, obj3d.position.y * 0.1f, obj3d.position.z * 0.1f};
    write_debug_log("Handling sound source object %s\n", o.m_name.c_str());
    SndSource3d* s = engine().Get3dSources().Get(source);
    if (s == nullptr)
        return;
    D3DVECTOR listener, forward, listener_velocity;
    engine().GetListener(listener, forward, listener_velocity);
    const D3DVECTOR d{position.x - listener.x, position.y - listener.y, position.z - listener.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A distance equal to the range already counts as out of reach. With the listener at the
    // origin and an object at (300, 0, 400), the scaled position is (30, 0, 40) and the distance
    // 50: a range of 60 plays, a range of 50 stops.
    if (!(s->GetType().GetMaxRange() > distance)) {
        if (s->IsActive())
            s->Stop();
        return;
    }
    s->SetPosition(position);
    s->SetVelocity(velocity);
    // At distance 0 there is no direction and the division below would give NaN, so fixed axes are
    // used.
    if (distance == 0.0f)
        s->SetOrientation(D3DVECTOR{0, 0, 1}, D3DVECTOR{0, 1, 0});
    else
        s->SetOrientation(D3DVECTOR{0, 1, 0}, D3DVECTOR{d.x / distance, d.y / distance, d.z / distance});
    s->Play(loop);
    apply_sfx_volume();
    apply_room_type();
}

bool sound_3d_running()
{
    // The instance test must come first, because engine() dereferences the pointer.
    return CSndEngine::HasInstance() && engine().IsEnabled() && SoundSystem::HasInstance() &&
           SoundSystem::Instance().GetOpenProvider() != 0;
}
