#pragma once
// Voices: one sound definition played on one sample handle of the sound layer. A voice
// holds a handle only while it sounds; the voice manager lends the handles by priority.
// Voice2d plays on a 2D sample, VoiceStream on a 2D sample whose data may be an mp3 file
// image (music), Voice3d on a 3D sample placed in the world.
#include "plat/d3dtypes.hpp"
#include "plat/sound.hpp"
#include "sound/sounddef.hpp"

inline constexpr int VOICE_MIN_VOLUME = 0;
inline constexpr int VOICE_MAX_VOLUME = 127;
inline constexpr int VOICE_MIN_PITCH = -127;
inline constexpr int VOICE_MAX_PITCH = 127;
inline constexpr int VOICE_MIN_REVERB = 0;
inline constexpr int VOICE_MAX_REVERB = 127;
inline constexpr int VOICE_MIN_PAN = -127;
inline constexpr int VOICE_MAX_PAN = 127;

// The sample format of the sound layer for channels 1-2 and bits 8 or 16.
int GetSampleFormat(int a_Channels, int a_Bits);
// The playback rate for a pitch at an output rate: rate x (1 + pitch / 127), truncated.
int PitchToRate(int a_OutputRate, int a_Pitch);

class Voice {
public:
    Voice(CSoundDefPtr a_SoundDefPtr, int a_Priority);
    virtual ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void SetVolume(int a_Volume);
    void SetPitch(int a_Pitch);
    void SetReverb(int a_Level);
    // Passes the stored reverb level, scaled by the manager's level, to the sample.
    void ApplyReverb();

    virtual void Play(bool a_Loop) = 0;
    virtual void Stop() = 0;
    virtual void Update(int a_Frame) = 0;

    const std::string& GetName() const;
    int GetPriority() const { return m_Priority; }
    bool IsActive() const { return m_Active; }
    bool IsLooping() const { return m_Looping; }
    int GetVolume() const { return m_Volume; }
    int GetPitch() const { return m_Pitch; }
    int GetReverb() const { return m_Reverb; }
    plat::SoundHandle GetHandle() const { return m_Handle; }
    const CSoundDefPtr& GetSoundDef() const { return m_SoundDefPtr; }

protected:
    virtual void ApplyVolume(int a_Volume) = 0;
    virtual void ApplyPitch(int a_Pitch) = 0;
    virtual void ApplyEffectsLevel(int a_Level) = 0;

    CSoundDefPtr m_SoundDefPtr;
    int m_Priority = 0;
    bool m_Active = false;
    bool m_Looping = false;
    int m_Volume = 100;
    int m_Pitch = 0;
    int m_Reverb = 0;
    plat::SoundHandle m_Handle = 0;
};

class Voice2d : public Voice {
public:
    using Voice::Voice;
    // Stops the sample, gives the handle back and leaves the play lists.
    ~Voice2d() override;

    void SetPan(int a_Pan);
    int GetPan() const { return m_Pan; }

    void Play(bool a_Loop) override;
    void Stop() override;
    void Update(int a_Frame) override;

protected:
    void ApplyVolume(int a_Volume) override;
    void ApplyPitch(int a_Pitch) override;
    void ApplyEffectsLevel(int) override {}
    // Hands the definition's data to a new sample.
    virtual void SetSampleData();
    // Stop without dispatch, for the destructors.
    void StopSample();

    int m_Pan = 0;
};

class VoiceStream : public Voice2d {
public:
    using Voice2d::Voice2d;

protected:
    // ".mp3" in any case goes over as a named mp3 file image.
    void SetSampleData() override;
};

class Voice3d : public Voice {
public:
    using Voice::Voice;
    ~Voice3d() override;

    void SetDistances(float a_Minimum, float a_Maximum);
    void SetPosition(const D3DVECTOR& a_Position);
    void SetVelocity(const D3DVECTOR& a_Velocity);
    void SetOrientation(const D3DVECTOR& a_Up, const D3DVECTOR& a_Front);

    void Play(bool a_Loop) override;
    void Stop() override;
    void Update(int a_Frame) override;

    float GetDistance() const { return m_Distance; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    const D3DVECTOR& GetPosition() const { return m_Position; }

protected:
    void ApplyVolume(int a_Volume) override;
    void ApplyPitch(int a_Pitch) override;
    void ApplyEffectsLevel(int a_Level) override;

private:
    void StopSample();
    // The vector to the listener and its length.
    void Measure();

    D3DVECTOR m_Position;
    D3DVECTOR m_Velocity;
    D3DVECTOR m_Up{0, 1, 0};
    D3DVECTOR m_Front{0, 0, -1};
    float m_MinDistance = 500.0f;
    float m_MaxDistance = 1000.0f;
    float m_Distance = -1.0f;
    D3DVECTOR m_ToListener;
};
