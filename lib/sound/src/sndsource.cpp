/*
 * Sound sources, each made from a copy of a sound type and owning at most one voice. The base
 * class keeps volume, pitch and reverb and checks that sound is enabled before it touches a voice;
 * the 2D, music and 3D classes choose the kind of voice and the kind's volume. A play creates a
 * voice if none is held, pushes the stored values into it and hands it to the voice manager.
 * Values set while the source is silent are kept and reach the voice at the next play. The list
 * templates at the end own the sources and address them by index.
 */
#include "sound/sndsource.hpp"

#include <algorithm>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/sndengine.hpp"
#include "sound/soundsystem.hpp"
#include "sound/voice.hpp"

namespace {

bool SoundEnabled()
{
    return CSndEngine::Instance()->IsEnabled();
}

VoiceManager& SourceVoices()
{
    return SoundSystem::Instance().GetVoiceManager();
}

constexpr int kMinPan = -10000;
constexpr int kMaxPan = 10000;
// Priority of a 2D or music voice made by a play without preparing.
constexpr int kPlayPriority = 1;

} // namespace

// --- SndSource ---

SndSource::~SndSource() = default;

void SndSource::Reset()
{
    ReleaseVoice();
    m_Volume = SNDENG_MAX_VOLUME;
    m_Pitch = 0;
    m_Reverb = SNDENG_MAX_REVERB;
    m_Created = false;
}

void SndSource::Create(const SndType& a_Type)
{
    QUOR_ASSERT_MSG(!m_Created,
                    FormatString("Sound source already created!\nFilename:%s", a_Type.GetFileName().c_str()));
    if (m_Created)
        return;
    Reset();
    m_SndType = a_Type;
    // Preloading takes a voice now, with the type's priority; without it the first play or Prepare
    // creates one.
    if (m_SndType.GetPreload() && SoundEnabled())
        AllocateVoice();
    // Set last, because the Reset above clears it.
    m_Created = true;
}

int SndSource::CombineVolume(int a_KindVolume) const
{
    // Each level is a percentage of the result so far, truncated at every step. Type 75, source
    // 50, kind 50 and engine 90 give 37, then 18, then 16.
    int volume = m_SndType.GetVolume() * m_Volume / 100;
    volume = a_KindVolume * volume / 100;
    volume = CSndEngine::Instance()->GetVolume() * volume / 100;
    QUOR_ASSERT(volume >= SNDENG_MIN_VOLUME && volume <= SNDENG_MAX_VOLUME);
    return std::clamp(volume, SNDENG_MIN_VOLUME, SNDENG_MAX_VOLUME);
}

// Turns an engine volume into a voice volume, truncated: 50 gives 63 and 100 gives 126.
int SndSource::VolumeToVoice(int a_Volume)
{
    // The single-precision factor (slightly below 1.27), multiplied in double precision so
    // that 100 stays below 127.
    return static_cast<int>(static_cast<double>(a_Volume) * static_cast<double>(1.27f));
}

int SndSource::GetEffectiveReverb(int a_Reverb) const
{
    // The type's level acts as a percentage: a reverb of 80 with a level of 50 gives 40.
    const int reverb = a_Reverb * m_SndType.GetReverbLevel() / 100;
    QUOR_ASSERT(reverb >= SNDENG_MIN_REVERB && reverb <= SNDENG_MAX_REVERB);
    return std::clamp(reverb, SNDENG_MIN_REVERB, SNDENG_MAX_REVERB);
}

void SndSource::SetVolume(int a_Volume)
{
    QUOR_ASSERT(a_Volume >= SNDENG_MIN_VOLUME && a_Volume <= SNDENG_MAX_VOLUME);
    if (a_Volume < SNDENG_MIN_VOLUME || a_Volume > SNDENG_MAX_VOLUME)
        return;
    m_Volume = a_Volume;
    RefreshVolume();
}

void SndSource::RefreshVolume()
{
    if (SoundEnabled() && HasVoice())
        ApplyVolume(GetEffectiveVolume());
}

void SndSource::SetPitch(int a_Pitch)
{
    // A pitch out of range is clamped, where SetVolume refuses the value and keeps the old one.
    a_Pitch = std::clamp(a_Pitch, 0, 100);
    if (SoundEnabled() && HasVoice())
        ApplyPitch(a_Pitch);
    m_Pitch = a_Pitch;
}

void SndSource::Play(bool a_Loop)
{
    // A source that is still sounding is left alone, so playing it again does not restart it; it
    // has to be stopped first.
    if (SoundEnabled() && !HasVoice())
        DoPlay(a_Loop);
}

void SndSource::Stop()
{
    if (SoundEnabled() && HasVoice())
        DoStop();
}

void SndSource::Prepare()
{
    if (SoundEnabled())
        AllocateVoice();
}

// Does nothing while sound is disabled. Destructors and Reset call ReleaseVoice directly, so that
// the voice is freed in either case.
void SndSource::FreeVoice()
{
    if (SoundEnabled())
        ReleaseVoice();
}

bool SndSource::IsActive() const
{
    return SoundEnabled() && HasVoice();
}

void SndSource::ApplyVolume(int a_Volume)
{
    QUOR_ASSERT(m_pVoice != 0);
    if (m_pVoice)
        m_pVoice->SetVolume(VolumeToVoice(a_Volume));
}

void SndSource::ApplyPitch(int a_Pitch)
{
    QUOR_ASSERT(m_pVoice != 0);
    if (m_pVoice)
        m_pVoice->SetPitch(ToVoicePitch(a_Pitch));
}

void SndSource::ApplyReverb(int a_Reverb)
{
    QUOR_ASSERT(m_pVoice != 0);
    if (m_pVoice)
        m_pVoice->SetReverb(GetEffectiveReverb(a_Reverb));
}

void SndSource::DoStop()
{
    QUOR_ASSERT(m_pVoice != 0);
    // Only the sound ends; the voice object stays with the source and the next play reuses it.
    if (m_pVoice)
        m_pVoice->Stop();
}

// True only while the voice is active. A voice that is allocated but not playing counts as none,
// which is what lets Play start a prepared one; code that asks whether a voice exists must test
// m_pVoice.
bool SndSource::HasVoice() const
{
    return m_pVoice && m_pVoice->IsActive();
}

void SndSource::ReleaseVoice()
{
    // The voice's destructor stops its sample, returns the handle and leaves the lists.
    delete m_pVoice;
    m_pVoice = nullptr;
}

void SndSource::PushValues(bool a_Reverb)
{
    // Uses the Apply functions directly, since the public setters skip a voice that is not active
    // yet.
    ApplyVolume(GetEffectiveVolume());
    ApplyPitch(m_Pitch);
    if (a_Reverb)
        ApplyReverb(m_Reverb);
}

// --- 2D and music sources ---

void SndSourcePanned::Reset()
{
    m_Pan = 0;
    SndSource::Reset();
}

void SndSourcePanned::SetPan(int a_Pan)
{
    QUOR_ASSERT(a_Pan >= -10000 && a_Pan <= 10000);
    a_Pan = std::clamp(a_Pan, kMinPan, kMaxPan);
    // The source's range of -10000 to 10000 is scaled to the voice's -127 to 127, truncated toward
    // zero: 5000 gives 63.
    if (SoundEnabled() && HasVoice())
        static_cast<Voice2d*>(m_pVoice)->SetPan(a_Pan * VOICE_MAX_PAN / kMaxPan);
    m_Pan = a_Pan;
}

void SndSourcePanned::PlayPanned(bool a_Loop, bool a_Reverb)
{
    // The values become the voice's own before it starts; a voice that obtains a handle
    // sends them to its new sample before it is heard.
    PushValues(a_Reverb);
    static_cast<Voice2d*>(m_pVoice)->SetPan(m_Pan * VOICE_MAX_PAN / kMaxPan);
    PlayVoice(a_Loop);
}

SndSource2d::~SndSource2d()
{
    // The base destructor is defaulted and m_pVoice is a plain pointer, so the concrete source has
    // to free its voice itself.
    ReleaseVoice();
}

int SndSource2d::GetEffectiveVolume() const
{
    return CombineVolume(CSndEngine::Instance()->Get2dVolume());
}

void SndSource2d::AllocateVoice()
{
    // A voice already held is freed first, which also ends its sound; overwriting the pointer
    // would leak it. FreeVoice acts only with sound enabled, which Create and Prepare have checked
    // before they call this.
    if (m_pVoice)
        FreeVoice();
    m_pVoice = SourceVoices().Create2dVoice(m_SndType.GetFileName(), m_SndType.GetPriority());
}

void SndSource2d::DoPlay(bool a_Loop)
{
    // Reached only when no voice is held. A voice made here gets kPlayPriority instead of the
    // type's priority, and it serves later plays too until it is freed.
    if (!m_pVoice)
        m_pVoice = SourceVoices().Create2dVoice(m_SndType.GetFileName(), kPlayPriority);
    QUOR_ASSERT(m_pVoice != 0);
    if (m_pVoice)
        PlayPanned(a_Loop, true);
}

void SndSource2d::PlayVoice(bool a_Loop)
{
    SourceVoices().Play2dVoice(static_cast<Voice2d*>(m_pVoice), a_Loop);
}

SndSourceMusic::~SndSourceMusic()
{
    ReleaseVoice();
}

int SndSourceMusic::GetEffectiveVolume() const
{
    return CombineVolume(CSndEngine::Instance()->GetMusicVolume());
}

void SndSourceMusic::AllocateVoice()
{
    if (m_pVoice)
        FreeVoice();
    m_pVoice = SourceVoices().CreateStreamVoice(m_SndType.GetFileName(), m_SndType.GetPriority());
}

void SndSourceMusic::DoPlay(bool a_Loop)
{
    if (!m_pVoice)
        m_pVoice = SourceVoices().CreateStreamVoice(m_SndType.GetFileName(), kPlayPriority);
    QUOR_ASSERT(m_pVoice != 0);
    // Music passes false, so the source's reverb is not sent and the voice keeps the level it has.
    if (m_pVoice)
        PlayPanned(a_Loop, false);
}

void SndSourceMusic::PlayVoice(bool a_Loop)
{
    SourceVoices().PlayStreamVoice(static_cast<VoiceStream*>(m_pVoice), a_Loop);
}

// --- 3D sources ---

SndSource3d::~SndSource3d()
{
    ReleaseVoice();
}

int SndSource3d::GetEffectiveVolume() const
{
    return CombineVolume(CSndEngine::Instance()->Get3dVolume());
}

Voice3d* SndSource3d::Voice3dPtr() const
{
    // In this class m_pVoice is set only from Create3dVoice, which the downcast relies on.
    return static_cast<Voice3d*>(m_pVoice);
}

void SndSource3d::SetPosition(const D3DVECTOR& a_Position)
{
    m_Position = a_Position;
    // Tests the pointer and not HasVoice, here and in the two setters below: DoPlay calls them on
    // a voice that is not active yet, and it must still take the values.
    if (SoundEnabled() && m_pVoice)
        Voice3dPtr()->SetPosition(m_Position);
}

void SndSource3d::SetOrientation(const D3DVECTOR& a_Up, const D3DVECTOR& a_Front)
{
    m_Up = a_Up;
    m_Front = a_Front;
    if (SoundEnabled() && m_pVoice)
        Voice3dPtr()->SetOrientation(m_Up, m_Front);
}

void SndSource3d::SetVelocity(const D3DVECTOR& a_Velocity)
{
    m_Velocity = a_Velocity;
    if (SoundEnabled() && m_pVoice)
        Voice3dPtr()->SetVelocity(m_Velocity);
}

void SndSource3d::AllocateVoice()
{
    if (m_pVoice)
        FreeVoice();
    m_pVoice = SourceVoices().Create3dVoice(m_SndType.GetFileName(), m_SndType.GetPriority());
}

void SndSource3d::DoPlay(bool a_Loop)
{
    // Unlike a 2D or music play, this one gives a new voice the type's own priority.
    if (!m_pVoice)
        m_pVoice = SourceVoices().Create3dVoice(m_SndType.GetFileName(), m_SndType.GetPriority());
    QUOR_ASSERT(m_pVoice != 0);
    if (!m_pVoice)
        return;
    // The voice applies its stored values when it starts.
    PushValues(true);
    // Setting each stored value to itself sends it to the voice, which may have been created after
    // the value was set.
    SetPosition(m_Position);
    SetVelocity(m_Velocity);
    SetOrientation(m_Up, m_Front);
    // Heard from the type's minimum range (full volume) out to its maximum range.
    Voice3dPtr()->SetDistances(m_SndType.GetMinRange(), m_SndType.GetMaxRange());
    SourceVoices().Play3dVoice(Voice3dPtr(), a_Loop);
}

// --- Source lists ---

template <class T>
int SndSourceList<T>::Add(std::unique_ptr<T> a_pItem)
{
    QUOR_ASSERT_MSG(a_pItem != NULL, "Cannot add empty item!");
    if (!a_pItem)
        return -1;
    m_List.push_back(std::move(a_pItem));
    // Sources are appended, so indexes returned earlier do not shift.
    return Count() - 1;
}

template <class T>
T* SndSourceList<T>::Get(int a_Index) const
{
    if (!(a_Index >= 0 && a_Index < Count()))
        GetAssertHandler()("a_Index >= 0 && a_Index < m_List.Count()", __FILE__, __LINE__, std::string());
    // If the assertion handler returns, a bad index gives null, and the caller has to be ready for
    // it.
    if (a_Index < 0 || a_Index >= Count())
        return nullptr;
    return m_List[static_cast<std::size_t>(a_Index)].get();
}

template <class T>
void SndSourceList<T>::DeleteAll()
{
    while (!m_List.empty())
        m_List.pop_back();
}

// The template bodies stand in this source file, so the kinds in use are instantiated here for
// other files to link against; a new kind of source needs its own line.
template class SndSourceList<SndSource2d>;
template class SndSourceList<SndSource3d>;
template class SndSourceList<SndSourceMusic>;
