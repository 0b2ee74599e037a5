#pragma once
// The voice manager as the sound system holds it: its start, its once-a-frame update, the
// reverb level it hands to the 3D voices and the emptying of its play lists. The voices
// and their play lists are added by the voice layer on top of this.

class VoiceManager {
public:
    // Back to no reverb; true.
    bool Init();
    void Update(int a_Frame);
    // 0-127; 3D voices send this share to the room's reverb.
    void SetReverbLevel(int a_Level) { m_ReverbLevel = a_Level; }
    int GetReverbLevel() const { return m_ReverbLevel; }
    void ClearPlayLists();

private:
    int m_ReverbLevel = 0;
};
