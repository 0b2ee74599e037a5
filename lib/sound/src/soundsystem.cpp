/*
 * Owns the connection to the sound layer: the digital driver, the 3D provider, the listener, and
 * the managers for definitions and voices. Init opens these in order of dependence, and CloseAll
 * and Shutdown take them down again. The setters keep their values in the object and pass them on
 * to whatever is open. Voices and definitions read the output format and the listener from the
 * single object that Instance returns.
 */
#include "sound/soundsystem.hpp"

#include <cstdlib>
#include <new>

#include "quorsupport/debuglog.hpp"

// Null until the first Instance call and again after Shutdown, so a later Instance call builds a
// fresh object.
SoundSystem* SoundSystem::m_Instance = nullptr;

namespace {

constexpr const char* kFastProvider = "Miles Fast 2D";
constexpr const char* kReverbFilterName = "Reverb3 Filter";
constexpr int kMaxFilters = 64;
constexpr int kMaxSamplesPreference = 64;

// Provider room values of the room types 0-13.
constexpr int kRoomValues[14] = {0, 2, 10, 7, 9, 12, 14, 15, 16, 8, 17, 19, 20, 22};

// Game speaker types 0-3 as the provider's values.
constexpr int kSpeakerValues[4] = {0, 2, 3, 1};

void ShutdownAtExit()
{
    plat::sound_shutdown();
}

// The output's rate and bits of a quality; false for a quality without them.
bool OutputOf(int quality, int& rate, int& bits)
{
    switch (quality) {
    case 0:
        rate = 11025;
        bits = 8;
        return true;
    case 1:
        rate = 22050;
        bits = 16;
        return true;
    case 2:
        rate = 44100;
        bits = 16;
        return true;
    default:
        return false;
    }
}

// The layer shuts down at exit; once per process however often the system starts.
void ShutDownAtExit()
{
    static bool s_ExitRegistered = false;
    if (!s_ExitRegistered) {
        std::atexit(&ShutdownAtExit);
        s_ExitRegistered = true;
    }
}

} // namespace

// Creates the object on first use and aborts if that fails, so callers can use the reference
// without a check. A caller that must not bring the system to life has to ask HasInstance first.
SoundSystem& SoundSystem::Instance()
{
    if (!m_Instance) {
        m_Instance = new (std::nothrow) SoundSystem;
        QUOR_ASSERT_MSG(m_Instance != NULL, "Could not allocate sound system !");
        if (!m_Instance)
            std::abort();
    }
    return *m_Instance;
}

// Announces the output format to the layer ahead of Init, always with two channels. It stores
// nothing in the object, and a quality outside 0 to 2 has no effect.
void SoundSystem::Prepare(int a_Quality)
{
    int rate = 0, bits = 0;
    if (!OutputOf(a_Quality, rate, bits))
        return;
    ShutDownAtExit();
    plat::sound_prepare_digital_driver(rate, bits, 2);
}

// The order matters: the layer starts before the driver opens, the driver is open before
// Set3dProvider may open a filter on it, and the listener is opened on the chosen provider.
// Quality 1, for example, gives 22050 Hz, 16 bits and stereo.
bool SoundSystem::Init(int a_Quality)
{
    m_Quality = a_Quality;
    plat::sound_set_redist_directory("redist\\");
    ShutDownAtExit();
    if (!plat::sound_startup())
        return false;
    if (!OutputOf(a_Quality, m_OutputRate, m_OutputBits))
        QUOR_ASSERT(0);
    m_OutputChannels = 2;

    m_Driver = plat::sound_open_digital_driver(m_OutputRate, m_OutputBits, m_OutputChannels);
    if (!m_Driver)
        return false;

    // The cursor carries the position from one enumeration call to the next, and kMaxProviders
    // keeps the arrays from overflowing. A provider whose name contains kFastProvider becomes the
    // preselected one; if several match, the last wins.
    int cursor = 0;
    m_Nr3dProviders = 0;
    plat::SoundHandle provider = 0;
    std::string name;
    while (m_Nr3dProviders < kMaxProviders && plat::sound_enumerate_3d_providers(&cursor, &provider, &name)) {
        m_ProviderNames[m_Nr3dProviders] = name;
        m_Providers[m_Nr3dProviders] = provider;
        if (name.find(kFastProvider) != std::string::npos)
            m_ProviderIndex = m_Nr3dProviders;
        ++m_Nr3dProviders;
    }

    int preference = kMaxSamplesPreference;
    plat::sound_set_3d_provider_preference(m_OpenProvider, plat::kSoundMaxSamplesPreference, preference);
    Set3dProvider(m_ProviderIndex);

    m_SpeakerType = 0;
    if (m_OpenProvider)
        plat::sound_set_3d_speaker_type(m_OpenProvider, 0);

    m_3dListener = plat::sound_open_3d_listener(m_OpenProvider);
    QUOR_ASSERT_MSG(m_3dListener != 0, "Couldn't allocate 3d listener");

    // Comes after the provider is chosen, because that step decides whether room types are sent to
    // it.
    SetRoomType(0);

    const bool defs = m_SoundDefManager.Init();
    const bool voices = m_VoiceManager.Init();
    m_IsInitialized = defs && voices;
    return m_IsInitialized;
}

void SoundSystem::SetDirectSoundWindow(void* a_Window)
{
    QUOR_ASSERT(m_IsInitialized);
    plat::sound_set_window(m_Driver, a_Window);
}

std::string SoundSystem::Get3dProviderName(int a_ProviderIndex) const
{
    QUOR_ASSERT(a_ProviderIndex >= 0 && a_ProviderIndex < m_Nr3dProviders);
    if (a_ProviderIndex < 0 || a_ProviderIndex >= m_Nr3dProviders)
        return std::string();
    return m_ProviderNames[a_ProviderIndex];
}

// The former provider is closed before the new one opens. If opening fails, m_OpenProvider becomes
// 0, which the other methods test before they call the provider.
bool SoundSystem::Set3dProvider(int a_ProviderIndex)
{
    QUOR_ASSERT(a_ProviderIndex >= 0 && a_ProviderIndex < m_Nr3dProviders);
    if (a_ProviderIndex < 0 || a_ProviderIndex >= m_Nr3dProviders)
        return false;
    if (m_OpenProvider)
        plat::sound_close_3d_provider(m_OpenProvider);
    m_OpenProvider = m_Providers[a_ProviderIndex];
    m_ProviderIndex = a_ProviderIndex;
    if (plat::sound_open_3d_provider(m_OpenProvider) != 0) {
        m_OpenProvider = 0;
        return false;
    }
    // A room type of -1 marks a provider without room types; the reverb filter is then opened in
    // its place.
    const int room = plat::sound_3d_room_type(m_OpenProvider);
    m_RoomTypesSupported = room != -1;
    if (room == -1)
        InitReverbFilter();
    return true;
}

// Goes through at most kMaxFilters filters and opens the first whose name matches exactly. It
// needs m_Driver, since the filter is opened on the driver.
void SoundSystem::InitReverbFilter()
{
    int cursor = 0;
    plat::SoundHandle filter = 0;
    std::string name;
    for (int n = 0; n < kMaxFilters && plat::sound_enumerate_filters(&cursor, &filter, &name); ++n) {
        if (name == kReverbFilterName) {
            m_ReverbFilter = filter;
            const int result = plat::sound_open_filter(filter, m_Driver);
            QUOR_ASSERT(result);
            return;
        }
    }
    QUOR_ASSERT(false);
}

// Translates the game's type through the table, so type 1 is sent as 2 and type 3 as 1.
// m_SpeakerType keeps the game's number, not the translated one.
void SoundSystem::SetSpeakerType(int a_Type)
{
    int value = a_Type;
    if (IsSpeakerTypeAllowed(a_Type))
        value = kSpeakerValues[a_Type];
    else
        QUOR_ASSERT_MSG(false, "Incorrect speaker type requested");
    m_SpeakerType = a_Type;
    if (m_OpenProvider)
        plat::sound_set_3d_speaker_type(m_OpenProvider, value);
}

// Type 2 is sent as room value 10, provided the provider has room types. The common reverb level
// is set in either case: 0 for type 0 and 127 for every other allowed type.
void SoundSystem::SetRoomType(int a_Type)
{
    QUOR_ASSERT_MSG(IsReverbTypeAllowed(a_Type), FormatString("Reverb type %d is not allowed", a_Type));
    if (!IsReverbTypeAllowed(a_Type))
        return;
    m_RoomType = a_Type;
    if (m_RoomTypesSupported && m_OpenProvider)
        plat::sound_set_3d_room_type(m_OpenProvider, kRoomValues[a_Type]);
    m_VoiceManager.SetReverbLevel(a_Type != 0 ? 127 : 0);
}

// GetListener takes the position from the fourth row of the stored matrix, not from a_Position, so
// callers must pass a matrix and a position that agree. The matrix and velocity are stored even
// when there is no listener handle.
void SoundSystem::SetListener(const D3DMATRIX& a_Matrix, const D3DVECTOR& a_Position, const D3DVECTOR& a_Velocity)
{
    m_ListenerMatrix = a_Matrix;
    m_ListenerVelocity = a_Velocity;
    QUOR_ASSERT(m_3dListener != 0);
    if (!m_3dListener)
        return;
    plat::sound_set_3d_position(m_3dListener, a_Position.x, a_Position.y, a_Position.z);
    plat::sound_set_3d_velocity(m_3dListener, a_Velocity.x, a_Velocity.y, a_Velocity.z);
}

void SoundSystem::GetListener(D3DMATRIX& a_Matrix, D3DVECTOR& a_Position, D3DVECTOR& a_Velocity) const
{
    a_Matrix = m_ListenerMatrix;
    a_Position = D3DVECTOR{m_ListenerMatrix._41, m_ListenerMatrix._42, m_ListenerMatrix._43};
    a_Velocity = m_ListenerVelocity;
}

void SoundSystem::Update(int a_Frame)
{
    plat::sound_serve();
    m_VoiceManager.Update(a_Frame);
}

// Each handle is set to 0 once it is closed, so a second call does not close it again. The driver
// goes last, as the others were opened after it.
void SoundSystem::CloseAll()
{
    m_VoiceManager.ClearPlayLists();
    if (m_OpenProvider) {
        plat::sound_close_3d_provider(m_OpenProvider);
        m_OpenProvider = 0;
    }
    if (m_3dListener) {
        plat::sound_close_3d_listener(m_3dListener);
        m_3dListener = 0;
    }
    if (m_Driver) {
        plat::sound_close_digital_driver(m_Driver);
        m_Driver = 0;
    }
}

// m_Instance is cleared before the delete, so it does not point at an object that is being
// destroyed.
void SoundSystem::Shutdown()
{
    if (!m_Instance)
        return;
    m_Instance->CloseAll();
    plat::sound_shutdown();
    // The definitions go with the instance; their memory is plain heap memory, so it may
    // be freed after the layer has shut down.
    SoundSystem* instance = m_Instance;
    m_Instance = nullptr;
    delete instance;
}
