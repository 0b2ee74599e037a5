#pragma once
// The sound module: which wave belongs to which effect, voice and music (the menu INI's
// [SOUND_EFFECT], [SOUND_VOICE] and [SOUND_MUSIC]), the waves from the resource
// containers, and their play at volumes 0 to 100 through the platform sound layer: one
// 2D sample per buffer, gain 10^(attenuation/2000) with the menu's attenuation curve.
// Any failure of the layer switches sound off for the rest of the run (until OpenSound):
// the play calls then return nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/basemanager.hpp"
#include "menu/quorwave.hpp"
#include "menu/sndtypes.hpp"
#include "plat/sound.hpp"

namespace menu {

// The menu's use of the sound layer: the device and its state.
namespace menusound {
// Starts the layer and opens its device; false (sound unavailable) on any failure.
bool OpenDevice();
void CloseDevice();
bool Available();
// The 0-127 sample volume of a 0-100 menu volume.
int SampleVolume(int volume);
} // namespace menusound

// One playing (or played) wave: its own copy of the samples and one layer sample.
class TQuorSoundBuffer : public dsk::TQuorObject {
public:
    ~TQuorSoundBuffer() override; // stops first
    const char* ClassName() const override { return "TQuorSoundBuffer"; }
    // A filled buffer of the wave, or null (sound then switched off) when the layer
    // refuses it or the wave is no PCM of 8 or 16 bits, one or two channels.
    static std::unique_ptr<TQuorSoundBuffer> Create(const TQuorWave& wave);
    void Play(bool looping);
    void Stop();
    void SetVolume(int volume);
    // Bit 0 playing.
    int Status() const;
    std::uint64_t DurationMs() const { return m_durationMs; }
    plat::SoundHandle Sample() const { return m_sample; }

private:
    TQuorSoundBuffer() = default;
    std::vector<std::uint8_t> m_samples;
    plat::SoundHandle m_sample = 0;
    std::uint64_t m_durationMs = 0;
};

class TSoundModule : public TModule {
public:
    TSoundModule();
    ~TSoundModule() override;
    const char* ClassName() const override { return "TSoundModule"; }

    TQuorSoundBuffer* PlayEffect(TSndEffect effect, int volume);
    TQuorSoundBuffer* PlayVoice(TSndVoice voice, int volume);
    TQuorSoundBuffer* PlayMusic(TSndMusic music, int volume);
    void StopBuffer(TQuorSoundBuffer* buffer);
    void StopAll();
    // Until the buffer no longer plays, without running the message loop; gives up after
    // the wave's duration plus one second of plat::clock().
    void WaitUntilStopped(TQuorSoundBuffer* buffer);
    void SetBufferVolume(TQuorSoundBuffer* buffer, int volume);
    void SetMusicVolume(int volume);
    // Bit 0 playing; 2 for no buffer.
    int GetBufferStatus(TQuorSoundBuffer* buffer) const;
    bool IsAvailable() const;
    void OpenSound();
    void CloseSound();

    // The wave names read from the menu INI (without ".wav").
    const std::string& EffectName(TSndEffect e) const { return m_effectNames[e]; }
    const std::string& VoiceName(TSndVoice v) const { return m_voiceNames[v]; }
    const std::string& MusicName(TSndMusic m) const { return m_musicNames[m]; }
    // The buffers alive, oldest first.
    std::size_t BufferCount() const { return m_buffers.size(); }
    TQuorSoundBuffer* MusicBuffer() const { return m_music; }
    TQuorSoundBuffer* LastEffectBuffer() const { return m_lastEffect; }

protected:
    void DoCreated() override;
    void DoInitialize() override;
    void DoFinalize() override;
    void DoDestroying() override;

private:
    void PurgeStopped();
    // Loads "<name>.wav" from the resource containers.
    void LoadWave(const std::string& name, TQuorWave& wave) const;
    TQuorSoundBuffer* StartBuffer(const TQuorWave& wave, int volume, bool looping);
    std::array<std::unique_ptr<TQuorWave>, kSndEffectCount> m_effects;
    std::array<std::string, kSndEffectCount> m_effectNames;
    std::array<std::string, kSndVoiceCount> m_voiceNames;
    std::array<std::string, kSndMusicCount> m_musicNames;
    std::vector<std::unique_ptr<TQuorSoundBuffer>> m_buffers;
    TQuorSoundBuffer* m_lastEffect = nullptr;
    TQuorSoundBuffer* m_music = nullptr;
    TSndMusic m_musicValue = SNDCB_NORMAL;
};

} // namespace menu
