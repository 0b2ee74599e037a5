#pragma once
// The sound engine: the game-facing layer of the sound library. One instance owns the
// sound types and groups of the sound settings file, every sound source the game creates
// (2D, 3D and music lists; a source is named by its index in its list), the master volumes
// and the listener, and starts and stops the sound system. While it is disabled sources are
// created and driven as usual but never reach the sound system.
#include <string>

#include "sound/sndgroup.hpp"
#include "sound/sndsource.hpp"
#include "sound/sndtype.hpp"

class CSndEngine {
public:
    // The instance, made on first use.
    static CSndEngine* Instance();
    // True while an instance exists.
    static bool HasInstance() { return m_Instance != nullptr; }

    // Quality 0-2 for the sound system; with a_Disabled the sound system is not started
    // and true is returned.
    bool Init(int a_Quality, bool a_Disabled);
    // Makes the INI file (in the INI folder) the current one and reads its groups, then
    // its types.
    void LoadSettings(const char* a_FileName);
    // Deletes the groups, the sources and the types, shuts the sound system down and frees
    // the instance: every earlier source index is invalid afterwards.
    void Exit();

    bool IsEnabled() const { return m_Enabled; }

    // A new source of the named type (unknown names assert); its index in its list.
    int Create2dSource(const std::string& a_TypeName);
    int Create3dSource(const std::string& a_TypeName);
    // A new source of the type; it joins the listed groups its type names.
    int Add2dSource(const SndType& a_Type);
    int Add3dSource(const SndType& a_Type);
    int AddMusicSource(const SndType& a_Type);

    SndSourceList<SndSource2d>& Get2dSources() { return m_2dSources; }
    SndSourceList<SndSource3d>& Get3dSources() { return m_3dSources; }
    SndSourceList<SndSourceMusic>& GetMusicSources() { return m_MusicSources; }
    SndTypeList& GetSndTypes() { return m_SndTypes; }
    SndGroupList& GetSndGroups() { return m_SndGroups; }

    // 0-100 (asserted); every source of the kind takes the new volume at once.
    void Set2dVolume(int a_Volume);
    void Set3dVolume(int a_Volume);
    void SetMusicVolume(int a_Volume);
    int GetVolume() const { return m_Volume; }
    int Get2dVolume() const { return m_2dVolume; }
    int Get3dVolume() const { return m_3dVolume; }
    int GetMusicVolume() const { return m_MusicVolume; }

    // A 4x4 matrix (row 2 forward, row 3 the position) and a velocity; passed to the sound
    // system whatever the enabled flag (its callers look at it).
    void SetListener(const float a_Matrix[16], const float a_Velocity[3]);
    void GetListener(D3DVECTOR& a_Position, D3DVECTOR& a_Forward, D3DVECTOR& a_Velocity) const;

    // The sound system's providers while enabled: 0, "" and true while disabled.
    int GetNr3dProviders() const;
    std::string Get3dProviderName(int a_Index) const;
    bool Set3dProvider(int a_Index);
    static bool IsSpeakerTypeAllowed(int a_Type);

private:
    CSndEngine() = default;
    ~CSndEngine();
    CSndEngine(const CSndEngine&) = delete;
    CSndEngine& operator=(const CSndEngine&) = delete;

    template <class T>
    int AddSource(SndSourceList<T>& a_List, const SndType& a_Type, const char* a_Kind);
    template <class T>
    void SetKindVolume(int& a_Stored, int a_Volume, SndSourceList<T>& a_List);

    SndGroupList m_SndGroups;
    SndSourceList<SndSource2d> m_2dSources;
    SndSourceList<SndSource3d> m_3dSources;
    SndSourceList<SndSourceMusic> m_MusicSources;
    SndTypeList m_SndTypes;
    float m_ListenerMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_ListenerVelocity[3] = {0, 0, 0};
    int m_Volume = SNDENG_MAX_VOLUME;
    int m_2dVolume = SNDENG_MAX_VOLUME;
    int m_3dVolume = SNDENG_MAX_VOLUME;
    int m_MusicVolume = SNDENG_MAX_VOLUME;
    bool m_Enabled = true;

    static CSndEngine* m_Instance;
};
