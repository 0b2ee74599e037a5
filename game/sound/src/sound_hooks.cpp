/*
 * Connects the race and car code to the sound layer by filling two tables of callbacks, so those
 * parts call through hooks instead of the sound code itself. The lambdas adapt argument types and
 * order, and several check that engine and sound system exist before touching them. The file also
 * holds the steps that create the voices and update listener, sound system and speech.
 */
#include "game/sound/sound_hooks.hpp"

#include <string>

#include "game/cars/stand_in_sound.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/sound/cop_radio.hpp"
#include "game/sound/game_sound.hpp"
#include "game/sound/snd_voices.hpp"
#include "sound/sndengine.hpp"
#include "sound/soundsystem.hpp"

namespace {

// Turns an index into a source, or null when it is negative, past the end or there is no engine.
// The stop, volume and pitch hooks then do nothing, and the playing test answers false.
SndSource3d* static_3d(int source)
{
    if (source < 0 || !CSndEngine::HasInstance() || source >= CSndEngine::Instance()->Get3dSources().Count())
        return nullptr;
    return CSndEngine::Instance()->Get3dSources().Get(source);
}

void say(int person, int event)
{
    CSndVoices::Instance().Say(person, event);
}

} // namespace

void install_game_sound_hooks()
{
    RaceSoundHooks race;
    race.play_static_sample = [](const char* name) { play_static_sample(name, false); };
    race.say = say;
    race.create_object_sound_source = [](int object, const std::string& type) {
        return create_object_sound_source(object, type.c_str());
    };
    race.create_3d_source_of_type = create_3d_source_of_type;
    // The race code passes a number; anything but 0 means loop.
    race.handle_object_sound = [](int object, int value) { handle_object_sound(object, value != 0); };
    race.cop_radio_set_location = [](int location) { g_VocalSystem.SetLocation(location); };
    race.sound_3d_running = sound_3d_running;
    race.set_room_type = [](int type) {
        if (CSndEngine::HasInstance() && CSndEngine::Instance()->IsEnabled() && SoundSystem::HasInstance())
            SoundSystem::Instance().SetRoomType(type);
    };
    set_race_sound_hooks(race);

    CarSoundHooks cars;
    cars.create_3d_source = [](const std::string& type) { return CSndEngine::Instance()->Create3dSource(type); };
    cars.find_static_sound_source = [](const std::string& name) { return find_static_sound_source(name.c_str()); };
    cars.static_sound_playing = [](int source) {
        const SndSource3d* s = static_3d(source);
        return s != nullptr && s->IsActive();
    };
    // The hook takes the source first and the object second, the reverse of the function it calls.
    // A negative source means the car has no such sound.
    cars.handle_object_sound_source = [](int source, int object, int play) {
        if (source >= 0)
            handle_object_sound_source(object, source, play != 0);
    };
    cars.stop_static_sound = [](int source) {
        if (SndSource3d* s = static_3d(source))
            s->Stop();
    };
    cars.set_static_sound_volume = [](int source, int volume) {
        if (SndSource3d* s = static_3d(source))
            s->SetVolume(volume);
    };
    cars.set_static_sound_pitch = [](int source, int pitch) {
        if (SndSource3d* s = static_3d(source))
            s->SetPitch(pitch);
    };
    cars.voices_say = say;
    cars.cop_radio_queue_event = [](int event, int value) { g_VocalSystem.QueueEvent(event, value); };
    cars.cop_radio_setup_racers = [](int car) { g_VocalSystem.SetupRacers(car); };
    set_car_sound_hooks(cars);
}

// The voices make their 2D sources as they are constructed, so the sound engine must have been
// started before this.
void create_sound_voices()
{
    CSndVoices::CreateInstance();
}

void update_sound(float)
{
    // Nothing to hear before the sound has started.
    if (!CSndEngine::HasInstance())
        return;
    // The listener is set before the sound system's update, so that update works with this frame's
    // camera.
    update_sound_listener();
    if (CSndEngine::HasInstance() && CSndEngine::Instance()->IsEnabled() && SoundSystem::HasInstance())
        SoundSystem::Instance().Update(0);
}

void update_sound_voices()
{
    // Allows the call in frames before the voices are created or after they are gone.
    if (CSndVoices::Exists())
        CSndVoices::Instance().Update();
}
