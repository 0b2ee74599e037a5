#pragma once
// The voice manager: makes voices for file names, starts them, keeps the active ones in
// three play lists (stream, 2D, 3D), updates those once a frame and lends the sample
// handles by priority (3D also by the distance to the listener). The lists never own the
// voices: each belongs to whoever asked for it, and a voice that is freed leaves them.
#include <string>
#include <vector>

#include "plat/sound.hpp"

class Voice;
class Voice2d;
class Voice3d;
class VoiceStream;

class VoiceManager {
public:
    // Empties the play lists and goes back to no reverb; true.
    bool Init();
    void Update(int a_Frame);
    // 0-127; 3D voices send their level scaled by this one to the room's reverb.
    void SetReverbLevel(int a_Level);
    int GetReverbLevel() const { return m_ReverbLevel; }
    // Forgets every entry without touching the voices.
    void ClearPlayLists();

    // New unlisted voices; the caller owns them.
    Voice2d* Create2dVoice(const std::string& a_Name, int a_Priority);
    VoiceStream* CreateStreamVoice(const std::string& a_Name, int a_Priority);
    Voice3d* Create3dVoice(const std::string& a_Name, int a_Priority);

    // Plays the voice and lists it when it is active afterwards (once).
    void Play2dVoice(Voice2d* a_pVoice, bool a_Loop);
    void PlayStreamVoice(VoiceStream* a_pVoice, bool a_Loop);
    void Play3dVoice(Voice3d* a_pVoice, bool a_Loop);

    plat::SoundHandle Allocate2dHandle(int a_Priority);
    plat::SoundHandle Allocate3dHandle(int a_Priority, float a_Distance);
    void Release2dHandle(plat::SoundHandle a_Handle);
    void Release3dHandle(plat::SoundHandle a_Handle);

    // Removes every entry of the voice (a voice being freed).
    void Forget(const Voice* a_pVoice);

    int GetStreamCount() const { return static_cast<int>(m_StreamList.size()); }
    int Get2dCount() const { return static_cast<int>(m_2dList.size()); }
    int Get3dCount() const { return static_cast<int>(m_3dList.size()); }
    Voice2d* Get2dVoice(int a_Index) const { return m_2dList.at(static_cast<std::size_t>(a_Index)); }
    Voice3d* Get3dVoice(int a_Index) const { return m_3dList.at(static_cast<std::size_t>(a_Index)); }

private:
    void StopLowestPriority3dVoice(int a_Priority, float a_Distance);

    // Removal moves the last entry into the freed place (the order is not kept).
    std::vector<VoiceStream*> m_StreamList;
    std::vector<Voice2d*> m_2dList;
    std::vector<Voice3d*> m_3dList;
    int m_ReverbLevel = 127;
};
