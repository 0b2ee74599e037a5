#include "sound/voicemanager.hpp"

#include <algorithm>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/soundsystem.hpp"
#include "sound/voice.hpp"

namespace {

// Updates every entry once; an inactive voice is removed by moving the last entry into
// its place, and the walk goes on at that place.
template <typename T, typename OnRemove>
void UpdateList(std::vector<T*>& a_List, int a_Frame, OnRemove a_OnRemove)
{
    std::size_t i = 0;
    while (i < a_List.size()) {
        T* voice = a_List[i];
        QUOR_ASSERT(voice != 0);
        voice->Update(a_Frame);
        if (voice->IsActive()) {
            ++i;
            continue;
        }
        a_OnRemove(voice);
        a_List[i] = a_List.back();
        a_List.pop_back();
    }
}

template <typename T>
void Append(std::vector<T*>& a_List, T* a_pVoice)
{
    if (std::find(a_List.begin(), a_List.end(), a_pVoice) == a_List.end())
        a_List.push_back(a_pVoice);
}

template <typename T>
void Erase(std::vector<T*>& a_List, const Voice* a_pVoice)
{
    a_List.erase(std::remove_if(a_List.begin(), a_List.end(), [&](T* v) { return v == a_pVoice; }), a_List.end());
}

} // namespace

bool VoiceManager::Init()
{
    ClearPlayLists();
    m_ReverbLevel = 0;
    return true;
}

void VoiceManager::ClearPlayLists()
{
    m_StreamList.clear();
    m_2dList.clear();
    m_3dList.clear();
}

void VoiceManager::SetReverbLevel(int a_Level)
{
    QUOR_ASSERT(a_Level >= VOICE_MIN_REVERB && a_Level <= VOICE_MAX_REVERB);
    m_ReverbLevel = a_Level;
    for (Voice3d* voice : m_3dList)
        voice->ApplyReverb();
}

Voice2d* VoiceManager::Create2dVoice(const std::string& a_Name, int a_Priority)
{
    const CSoundDefPtr pDef = SoundSystem::Instance().GetSoundDefManager().LoadSoundDef2d(a_Name);
    QUOR_ASSERT_MSG(pDef.IsNotNull(), FormatString("Could not allocate sound definition for %s", a_Name.c_str()));
    return new Voice2d(pDef, a_Priority);
}

VoiceStream* VoiceManager::CreateStreamVoice(const std::string& a_Name, int a_Priority)
{
    const CSoundDefPtr pDef = SoundSystem::Instance().GetSoundDefManager().LoadSoundDefStream(a_Name);
    QUOR_ASSERT_MSG(pDef.IsNotNull(), FormatString("Could not allocate sound definition for %s", a_Name.c_str()));
    return new VoiceStream(pDef, a_Priority);
}

Voice3d* VoiceManager::Create3dVoice(const std::string& a_Name, int a_Priority)
{
    write_debug_log("Creating 3D voice %s, priority %d\n", a_Name.c_str(), a_Priority);
    write_debug_log("\n");
    const CSoundDefPtr pDef = SoundSystem::Instance().GetSoundDefManager().LoadSoundDef3d(a_Name);
    QUOR_ASSERT_MSG(pDef.IsNotNull(), FormatString("Could not allocate sound definition for %s", a_Name.c_str()));
    return new Voice3d(pDef, a_Priority);
}

void VoiceManager::Play2dVoice(Voice2d* a_pVoice, bool a_Loop)
{
    QUOR_ASSERT(a_pVoice != 0);
    if (!a_pVoice)
        return;
    a_pVoice->Play(a_Loop);
    if (a_pVoice->IsActive())
        Append(m_2dList, a_pVoice);
}

void VoiceManager::PlayStreamVoice(VoiceStream* a_pVoice, bool a_Loop)
{
    QUOR_ASSERT(a_pVoice != 0);
    if (!a_pVoice)
        return;
    a_pVoice->Play(a_Loop);
    if (a_pVoice->IsActive())
        Append(m_StreamList, a_pVoice);
}

void VoiceManager::Play3dVoice(Voice3d* a_pVoice, bool a_Loop)
{
    QUOR_ASSERT(a_pVoice != 0);
    if (!a_pVoice)
        return;
    a_pVoice->Play(a_Loop);
    if (a_pVoice->IsActive()) {
        write_debug_log("Adding 3D voice %s to play list\n", a_pVoice->GetName().c_str());
        Append(m_3dList, a_pVoice);
    }
}

void VoiceManager::Update(int a_Frame)
{
    UpdateList(m_StreamList, a_Frame, [](VoiceStream*) {});
    UpdateList(m_2dList, a_Frame, [](Voice2d*) {});
    write_debug_log("** VoiceManager update start **\n");
    write_debug_log("Nr of 3D voices before update = %d\n", Get3dCount());
    UpdateList(m_3dList, a_Frame, [](Voice3d* v) { write_debug_log("Removing 3D voice %s\n", v->GetName().c_str()); });
    write_debug_log("Nr of 3D voices after update = %d\n", Get3dCount());
    write_debug_log("** VoiceManager update end **\n");
}

plat::SoundHandle VoiceManager::Allocate2dHandle(int a_Priority)
{
    const plat::SoundHandle driver = SoundSystem::Instance().GetDriver();
    plat::SoundHandle handle = plat::sound_allocate_sample(driver);
    if (handle)
        return handle;
    Voice2d* victim = nullptr;
    for (Voice2d* voice : m_2dList)
        if (voice->GetPriority() < a_Priority && voice->GetHandle())
            victim = voice;
    if (victim)
        victim->Stop();
    return plat::sound_allocate_sample(driver);
}

plat::SoundHandle VoiceManager::Allocate3dHandle(int a_Priority, float a_Distance)
{
    write_debug_log("Allocating 3D handle with priority %d and distance %.2f\n", a_Priority,
                    static_cast<double>(a_Distance));
    const plat::SoundHandle provider = SoundSystem::Instance().GetOpenProvider();
    const plat::SoundHandle handle = plat::sound_allocate_3d_sample(provider);
    if (handle)
        return handle;
    StopLowestPriority3dVoice(a_Priority, a_Distance);
    return plat::sound_allocate_3d_sample(provider);
}

void VoiceManager::StopLowestPriority3dVoice(int a_Priority, float a_Distance)
{
    write_debug_log("Finding lowest priority 3D voice\n");
    Voice3d* candidate = nullptr;
    for (Voice3d* voice : m_3dList) {
        if (!voice->GetHandle())
            continue;
        if (!candidate) {
            if (voice->GetPriority() < a_Priority ||
                (voice->GetPriority() == a_Priority && voice->GetDistance() > a_Distance))
                candidate = voice;
        } else if (voice->GetPriority() < candidate->GetPriority() ||
                   (voice->GetPriority() == candidate->GetPriority() &&
                    voice->GetDistance() > candidate->GetDistance())) {
            candidate = voice;
        }
    }
    if (candidate) {
        write_debug_log("Lowest priority 3D voice found = %s\n", candidate->GetName().c_str());
        candidate->Stop();
    }
}

void VoiceManager::Release2dHandle(plat::SoundHandle a_Handle)
{
    plat::sound_release_sample(a_Handle);
}

void VoiceManager::Release3dHandle(plat::SoundHandle a_Handle)
{
    plat::sound_release_3d_sample(a_Handle);
}

void VoiceManager::Forget(const Voice* a_pVoice)
{
    Erase(m_StreamList, a_pVoice);
    Erase(m_2dList, a_pVoice);
    Erase(m_3dList, a_pVoice);
}
