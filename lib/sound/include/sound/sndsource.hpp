#pragma once
// Sound sources: what the game plays. A source is one sound type with a volume, a pitch
// and a reverb of its own and one voice that it owns. SndSource2d plays through a 2D
// voice, SndSourceMusic through a stream voice, SndSource3d through a 3D voice with a
// position, an orientation and a velocity. While the sound engine is disabled every
// operation only stores its values and never reaches a voice.
#include <memory>
#include <vector>

#include "plat/d3dtypes.hpp"
#include "sound/sndtype.hpp"

class Voice;
class Voice2d;
class Voice3d;
class VoiceStream;

class SndSource {
public:
    SndSource() = default;
    virtual ~SndSource();
    SndSource(const SndSource&) = delete;
    SndSource& operator=(const SndSource&) = delete;

    // Type volume x volume x kind master volume x engine volume, each / 100 (0-100).
    virtual int GetEffectiveVolume() const = 0;
    // Volume 100, pitch 0, reverb 100, not created, no voice.
    virtual void Reset();

    // Once per source: copies the type and, when it preloads, prepares the voice.
    void Create(const SndType& a_Type);
    // 0-100 (asserted); passed on at once to a voice that plays.
    void SetVolume(int a_Volume);
    // Passes the effective volume on again (a master volume changed).
    void RefreshVolume();
    // Clamped to 0-100; passed on at once to a voice that plays.
    void SetPitch(int a_Pitch);
    // Starts the source unless it plays already.
    void Play(bool a_Loop);
    void Stop();
    // Makes a fresh voice (freeing the one held).
    void Prepare();
    // Stops and frees the voice.
    void FreeVoice();
    // Sound is enabled and the voice plays or waits to play.
    bool IsActive() const;

    bool IsCreated() const { return m_Created; }
    const SndType& GetType() const { return m_SndType; }
    int GetVolume() const { return m_Volume; }
    int GetPitch() const { return m_Pitch; }
    int GetReverb() const { return m_Reverb; }
    Voice* GetVoice() const { return m_pVoice; }

    // A source volume (0-100) as a voice volume (0-127): x 1.27, truncated.
    static int VolumeToVoice(int a_Volume);
    // Percent of the type's reverb level.
    int GetEffectiveReverb(int a_Reverb) const;

protected:
    // Type, own and master volumes combined for the kind's master volume.
    int CombineVolume(int a_KindVolume) const;

    // The pitch as the voice takes it.
    virtual int ToVoicePitch(int a_Pitch) const { return a_Pitch; }
    virtual void ApplyVolume(int a_Volume);
    virtual void ApplyPitch(int a_Pitch);
    virtual void ApplyReverb(int a_Reverb);
    virtual void DoPlay(bool a_Loop) = 0;
    virtual void DoStop();
    virtual bool HasVoice() const;
    virtual void AllocateVoice() = 0;
    // Deletes the voice: it stops its sample, gives its handle back and leaves the play lists.
    virtual void ReleaseVoice();

    // The volume, pitch and reverb as the voice's stored values (sent to the sample only
    // while the voice holds one).
    void PushValues(bool a_Reverb);

    SndType m_SndType;
    bool m_Created = false;
    int m_Volume = SNDENG_MAX_VOLUME;
    int m_Pitch = 0;
    int m_Reverb = SNDENG_MAX_REVERB;
    Voice* m_pVoice = nullptr;
};

// 2D and music sources: a pan of -10000..10000.
class SndSourcePanned : public SndSource {
public:
    void Reset() override;
    // -10000 (left) to 10000 (right), asserted; passed on as pan x 127 / 10000 to a voice
    // that plays.
    void SetPan(int a_Pan);
    int GetPan() const { return m_Pan; }

protected:
    // Plays the voice through the manager with the source's volume, pitch and pan as the
    // voice's own, so that a new sample gets them before it is heard.
    void PlayPanned(bool a_Loop, bool a_Reverb);
    virtual void PlayVoice(bool a_Loop) = 0;

    int m_Pan = 0;
};

class SndSource2d : public SndSourcePanned {
public:
    ~SndSource2d() override;
    int GetEffectiveVolume() const override;

protected:
    void DoPlay(bool a_Loop) override;
    void AllocateVoice() override;
    void PlayVoice(bool a_Loop) override;
};

class SndSourceMusic : public SndSourcePanned {
public:
    ~SndSourceMusic() override;
    int GetEffectiveVolume() const override;

protected:
    void DoPlay(bool a_Loop) override;
    void AllocateVoice() override;
    void PlayVoice(bool a_Loop) override;
};

class SndSource3d : public SndSource {
public:
    ~SndSource3d() override;
    int GetEffectiveVolume() const override;

    // Each stores and passes on to the voice when there is one.
    void SetPosition(const D3DVECTOR& a_Position);
    void SetOrientation(const D3DVECTOR& a_Up, const D3DVECTOR& a_Front);
    void SetVelocity(const D3DVECTOR& a_Velocity);

    const D3DVECTOR& GetPosition() const { return m_Position; }
    const D3DVECTOR& GetVelocity() const { return m_Velocity; }
    const D3DVECTOR& GetUp() const { return m_Up; }
    const D3DVECTOR& GetFront() const { return m_Front; }

protected:
    // x 1.27, truncated.
    int ToVoicePitch(int a_Pitch) const override { return VolumeToVoice(a_Pitch); }
    void DoPlay(bool a_Loop) override;
    void AllocateVoice() override;

private:
    Voice3d* Voice3dPtr() const;

    D3DVECTOR m_Position{0, 0, 0};
    D3DVECTOR m_Up{0, 1, 0};
    D3DVECTOR m_Front{0, 0, -1};
    D3DVECTOR m_Velocity{0, 0, 0};
};

// The sources of one kind, owned; a source's index is its place in the list.
template <class T>
class SndSourceList {
public:
    // Asserts a null source; the index of the appended source (-1 for none).
    int Add(std::unique_ptr<T> a_pItem);
    // Asserts the index; null when it is out of range.
    T* Get(int a_Index) const;
    int Count() const { return static_cast<int>(m_List.size()); }
    // Deletes the sources from the last to the first.
    void DeleteAll();

private:
    std::vector<std::unique_ptr<T>> m_List;
};

extern template class SndSourceList<SndSource2d>;
extern template class SndSourceList<SndSource3d>;
extern template class SndSourceList<SndSourceMusic>;
