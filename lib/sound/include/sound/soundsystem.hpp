#pragma once
// The sound system: the one object that starts and stops the sound layer, holds its
// driver, the 3D providers and the open one, the listener, the speaker type and the
// reverb room, and owns the voice manager and the sound-definition manager.
#include <string>

#include "plat/d3dtypes.hpp"
#include "plat/sound.hpp"
#include "sound/sounddef.hpp"
#include "sound/voicemanager.hpp"

class SoundSystem {
public:
    static constexpr int kMaxProviders = 64;

    // The instance, made on first use.
    static SoundSystem& Instance();
    // Empties the play lists, closes the provider, the listener and the driver, shuts the
    // sound layer down and frees the instance. Harmless without an instance.
    static void Shutdown();

    // Quality 0: 11025 Hz 8-bit, 1: 22050 Hz 16-bit, 2: 44100 Hz 16-bit, always stereo.
    // False when the layer or its driver does not start.
    bool Init(int a_Quality);
    // Starts opening the driver of that quality ahead, on a thread of its own
    // (plat::sound_prepare_digital_driver): Init of the same quality takes it.
    void Prepare(int a_Quality);
    bool IsInitialized() const { return m_IsInitialized; }

    void SetDirectSoundWindow(void* a_Window);

    int GetNr3dProviders() const { return m_Nr3dProviders; }
    std::string Get3dProviderName(int a_ProviderIndex) const;
    bool Set3dProvider(int a_ProviderIndex);
    int Get3dProviderIndex() const { return m_ProviderIndex; }
    plat::SoundHandle GetOpenProvider() const { return m_OpenProvider; }
    bool GetRoomTypesSupported() const { return m_RoomTypesSupported; }

    static bool IsSpeakerTypeAllowed(int a_Type) { return a_Type >= 0 && a_Type <= 3; }
    void SetSpeakerType(int a_Type);
    int GetSpeakerType() const { return m_SpeakerType; }

    static bool IsReverbTypeAllowed(int a_Type) { return a_Type >= 0 && a_Type <= 13; }
    void SetRoomType(int a_Type);
    int GetRoomType() const { return m_RoomType; }

    // The listener: a matrix whose translation row is its place, a position and a velocity.
    void SetListener(const D3DMATRIX& a_Matrix, const D3DVECTOR& a_Position, const D3DVECTOR& a_Velocity);
    void GetListener(D3DMATRIX& a_Matrix, D3DVECTOR& a_Position, D3DVECTOR& a_Velocity) const;

    // Once a frame: serves the sound layer and updates the voices.
    void Update(int a_Frame);

    int GetQuality() const { return m_Quality; }
    int GetOutputRate() const { return m_OutputRate; }
    int GetOutputBits() const { return m_OutputBits; }
    int GetOutputChannels() const { return m_OutputChannels; }
    plat::SoundHandle GetDriver() const { return m_Driver; }
    plat::SoundHandle GetListenerHandle() const { return m_3dListener; }
    plat::SoundHandle GetReverbFilter() const { return m_ReverbFilter; }
    VoiceManager& GetVoiceManager() { return m_VoiceManager; }
    CSoundDefManager& GetSoundDefManager() { return m_SoundDefManager; }

    // True while an instance exists (tests).
    static bool HasInstance() { return m_Instance != nullptr; }

private:
    SoundSystem() = default;
    ~SoundSystem() = default;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    void InitReverbFilter();
    void CloseAll();

    bool m_IsInitialized = false;
    int m_Quality = 1;
    int m_SpeakerType = 0;
    bool m_RoomTypesSupported = false;
    int m_OutputRate = 22050;
    int m_OutputBits = 8;
    int m_OutputChannels = 2;
    plat::SoundHandle m_Driver = 0;
    std::string m_ProviderNames[kMaxProviders];
    plat::SoundHandle m_Providers[kMaxProviders] = {};
    plat::SoundHandle m_OpenProvider = 0;
    int m_ProviderIndex = 0;
    int m_Nr3dProviders = 0;
    plat::SoundHandle m_ReverbFilter = 0;
    plat::SoundHandle m_3dListener = 0;
    D3DMATRIX m_ListenerMatrix;
    D3DVECTOR m_ListenerVelocity;
    int m_RoomType = 0;
    VoiceManager m_VoiceManager;
    CSoundDefManager m_SoundDefManager;

    static SoundSystem* m_Instance;
};
