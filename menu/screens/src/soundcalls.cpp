/*
 * Passes the menu's sound requests on to the sound module and logs each one first, so the log
 * fills even when there is no manager or module to play it. The log is one list for the whole
 * process and grows until Clear.
 */
#include "menu/soundcalls.hpp"

#include "menu/mdldatabase.hpp"
#include "menu/menumanager.hpp"

namespace menu::sound {
namespace {

std::vector<Call>& calls()
{
    static std::vector<Call> c;
    return c;
}

} // namespace

void PlayEffect(TSndEffect effect, int volume)
{
    calls().push_back({"PlayEffect", effect, volume});
    if (GlobalMenuManager && GlobalMenuManager->SoundModule())
        GlobalMenuManager->SoundModule()->PlayEffect(effect, volume);
}

void PlayMusic(TSndMusic music, int volume)
{
    calls().push_back({"PlayMusic", music, volume});
    if (GlobalMenuManager && GlobalMenuManager->SoundModule())
        GlobalMenuManager->SoundModule()->PlayMusic(music, volume);
}

void SetMusicVolume(int volume)
{
    // A volume change has no sound to name, so the volume fills the value's place as well.
    calls().push_back({"SetMusicVolume", volume, volume});
    if (GlobalMenuManager && GlobalMenuManager->SoundModule())
        GlobalMenuManager->SoundModule()->SetMusicVolume(volume);
}

void PlayPlayerEffect(TSndEffect effect)
{
    // Without a database the effect is still requested and logged, at volume 0.
    int volume = 0;
    if (GlobalMenuManager && GlobalMenuManager->DatabaseModule())
        volume = GlobalMenuManager->DatabaseModule()->GetEffectsVolume();
    PlayEffect(effect, volume);
}

// Refers to the live list, so later calls and Clear show through it.
const std::vector<Call>& Recorded()
{
    return calls();
}

std::vector<TSndEffect> RecordedEffects()
{
    std::vector<TSndEffect> out;
    for (const Call& c : calls())
        if (c.what == "PlayEffect")
            out.push_back(static_cast<TSndEffect>(c.value));
    return out;
}

void Clear()
{
    calls().clear();
}

} // namespace menu::sound
