/*
 * Front end of the sound layer: one engine object holds the loaded sound types and groups, the
 * lists of 2D, 3D and music sources and a volume for each of these kinds. Init starts the
 * SoundSystem unless sound is disabled, and LoadSettings then fills groups and types from an ini
 * file. The create calls look up a type, build a source from it, enter it into the type's groups
 * and return its index in the list of its kind. Exit frees everything and destroys the engine
 * itself, so a pointer kept from Instance() must not be used after it.
 */
#include "sound/sndengine.hpp"

#include <new>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/soundsystem.hpp"
#include "vezaroz/ini.hpp"

CSndEngine* CSndEngine::m_Instance = nullptr;

namespace {

constexpr double kEngineVersion = 2.00;
constexpr const char* kEngineBuild = "Apr 11 2001";

} // namespace

CSndEngine* CSndEngine::Instance()
{
    if (!m_Instance) {
        // The nothrow form gives null instead of an exception, so the assertion can report the
        // failure before the program aborts.
        m_Instance = new (std::nothrow) CSndEngine;
        QUOR_ASSERT_MSG(m_Instance != NULL, "Could not allocate sound engine !");
        if (!m_Instance)
            std::abort();
    }
    return m_Instance;
}

CSndEngine::~CSndEngine()
{
    m_SndTypes.Clear();
    m_MusicSources.DeleteAll();
    m_3dSources.DeleteAll();
    m_2dSources.DeleteAll();
    m_SndGroups.DeleteAll();
}

bool CSndEngine::Init(int a_Quality, bool a_Disabled)
{
    write_debug_log("\nInitializing CSndEngine version %.2f (%s)\n", kEngineVersion, kEngineBuild);
    // Empty at start-up; a second start frees what the first one made.
    m_SndGroups.DeleteAll();
    // The groups went first because they hold plain pointers to sources that these lists own; no
    // group is left pointing at a freed source.
    m_2dSources.DeleteAll();
    m_3dSources.DeleteAll();
    m_MusicSources.DeleteAll();
    m_SndTypes.Clear();
    m_Enabled = !a_Disabled;
    // With sound disabled no SoundSystem is made here and the start counts as a success; sources
    // can still be created and keep their values.
    if (m_Enabled)
        return SoundSystem::Instance().Init(a_Quality);
    return true;
}

void CSndEngine::LoadSettings(const char* a_FileName)
{
    set_ini_filename(a_FileName);
    // A source looks its groups up once, when it is created, so the settings must be loaded before
    // any source is made.
    m_SndGroups.Load(a_FileName);
    m_SndTypes.Load(a_FileName);
}

void CSndEngine::Exit()
{
    m_SndGroups.DeleteAll();
    m_2dSources.DeleteAll();
    m_3dSources.DeleteAll();
    m_MusicSources.DeleteAll();
    m_SndTypes.Clear();
    // The sources are gone by now, and their voices with them, so sample handles are returned
    // while the driver is still open.
    SoundSystem::Shutdown();
    // Cleared before the delete, so that a later Instance() call makes a new engine instead of
    // returning this one.
    m_Instance = nullptr;
    delete this;
}

int CSndEngine::Create2dSource(const std::string& a_TypeName)
{
    // For an unknown name Find asserts and returns the empty type, so a source is still made and
    // its index returned.
    return Add2dSource(m_SndTypes.Find(a_TypeName));
}

int CSndEngine::Create3dSource(const std::string& a_TypeName)
{
    return Add3dSource(m_SndTypes.Find(a_TypeName));
}

template <class T>
int CSndEngine::AddSource(SndSourceList<T>& a_List, const SndType& a_Type, const char* a_Kind)
{
    const int index = a_List.Count();
    std::unique_ptr<T> pSndSource(new (std::nothrow) T);
    QUOR_ASSERT_MSG(pSndSource != NULL, FormatString("Couldn't allocate %s sound source %d!", a_Kind, index));
    if (!pSndSource)
        return -1;
    pSndSource->Create(a_Type);
    // The groups take the bare pointer while the unique_ptr still owns the source; the move into
    // the list does not change the object's address.
    m_SndGroups.Join(a_Type.GetGroups(), pSndSource.get());
    return a_List.Add(std::move(pSndSource));
}

int CSndEngine::Add2dSource(const SndType& a_Type)
{
    return AddSource(m_2dSources, a_Type, "2d");
}

int CSndEngine::Add3dSource(const SndType& a_Type)
{
    return AddSource(m_3dSources, a_Type, "3d");
}

int CSndEngine::AddMusicSource(const SndType& a_Type)
{
    return AddSource(m_MusicSources, a_Type, "Music");
}

template <class T>
void CSndEngine::SetKindVolume(int& a_Stored, int a_Volume, SndSourceList<T>& a_List)
{
    QUOR_ASSERT(a_Volume >= SNDENG_MIN_VOLUME && a_Volume <= SNDENG_MAX_VOLUME);
    if (a_Volume < SNDENG_MIN_VOLUME || a_Volume > SNDENG_MAX_VOLUME)
        return;
    // The kind's volume again: every playing source's voice has its volume from it already
    // (a voice takes its source's volume when it starts and on every change of the source's,
    // its group's or its kind's). The game sets it again after each sound it starts.
    if (a_Volume == a_Stored)
        return;
    // Stored before the loop, because each RefreshVolume reads the kind's volume back from the
    // engine.
    a_Stored = a_Volume;
    for (int i = 0; i < a_List.Count(); ++i)
        a_List.Get(i)->RefreshVolume();
}

void CSndEngine::Set2dVolume(int a_Volume)
{
    SetKindVolume(m_2dVolume, a_Volume, m_2dSources);
}

void CSndEngine::Set3dVolume(int a_Volume)
{
    SetKindVolume(m_3dVolume, a_Volume, m_3dSources);
}

void CSndEngine::SetMusicVolume(int a_Volume)
{
    SetKindVolume(m_MusicVolume, a_Volume, m_MusicSources);
}

void CSndEngine::SetListener(const float a_Matrix[16], const float a_Velocity[3])
{
    D3DMATRIX matrix;
    for (int i = 0; i < 16; ++i) {
        m_ListenerMatrix[i] = a_Matrix[i];
        // Element i goes to row i / 4, column i % 4: element 13 lands in row 3, column 1, the y of
        // the translation row.
        matrix.m(i / 4, i % 4) = a_Matrix[i];
    }
    for (int i = 0; i < 3; ++i)
        m_ListenerVelocity[i] = a_Velocity[i];
    SoundSystem::Instance().SetListener(matrix, D3DVECTOR{a_Matrix[12], a_Matrix[13], a_Matrix[14]},
                                        D3DVECTOR{a_Velocity[0], a_Velocity[1], a_Velocity[2]});
}

void CSndEngine::GetListener(D3DVECTOR& a_Position, D3DVECTOR& a_Forward, D3DVECTOR& a_Velocity) const
{
    // Answered from the engine's own copy of the last SetListener, without asking the SoundSystem;
    // row 3 is the position and row 2 the forward direction, not normalised.
    a_Position = D3DVECTOR{m_ListenerMatrix[12], m_ListenerMatrix[13], m_ListenerMatrix[14]};
    a_Forward = D3DVECTOR{m_ListenerMatrix[8], m_ListenerMatrix[9], m_ListenerMatrix[10]};
    a_Velocity = D3DVECTOR{m_ListenerVelocity[0], m_ListenerVelocity[1], m_ListenerVelocity[2]};
}

int CSndEngine::GetNr3dProviders() const
{
    // The SoundSystem is not touched while sound is disabled, since Instance() would create one.
    return m_Enabled ? SoundSystem::Instance().GetNr3dProviders() : 0;
}

std::string CSndEngine::Get3dProviderName(int a_Index) const
{
    return m_Enabled ? SoundSystem::Instance().Get3dProviderName(a_Index) : std::string();
}

bool CSndEngine::Set3dProvider(int a_Index)
{
    return m_Enabled ? SoundSystem::Instance().Set3dProvider(a_Index) : true;
}

bool CSndEngine::IsSpeakerTypeAllowed(int a_Type)
{
    return SoundSystem::IsSpeakerTypeAllowed(a_Type);
}
