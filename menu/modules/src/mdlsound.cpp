/*
 * Plays the menu's effects, voices and looping music through one sound device shared by the whole
 * program. Its state, g_driver and g_available, is set by OpenDevice and CloseDevice and tested
 * before calls into the sound layer. TSoundModule owns the playing buffers in m_buffers, while
 * m_music and m_lastEffect merely point into that list and must be cleared when their buffer goes.
 * Stopped buffers are collected at the next play, not when they end. With no device, new sounds
 * yield null and the menu runs on in silence.
 */
#include "menu/mdlsound.hpp"

#include <cmath>

#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/menumanager.hpp"
#include "menu/xvgastream.hpp"
#include "plat/clock.hpp"
#include "plat/path.hpp"

namespace menu {

namespace {

// The enum value is the index in these three tables, so their order must follow the enums. The
// names are also the keys under which the menu ini gives the wave names.
const char* const kEffectNames[kSndEffectCount] = {"SNDFX_OK", "SNDFX_CANCEL", "SNDFX_RADIO", "SNDFX_PHOTO"};
const char* const kVoiceNames[kSndVoiceCount] = {
    "SNDVC_AD_2ND",     "SNDVC_AD_3RD",      "SNDVC_AD_LOOSE", "SNDVC_CHATV_2ND", "SNDVC_CHATV_3RD",
    "SNDVC_CHATV_WIN",  "SNDVC_CHATV_LOOSE", "SNDVC_CHSP_2ND", "SNDVC_CHSP_3RD",  "SNDVC_CHSP_WIN",
    "SNDVC_CHSP_LOOSE", "SNDVC_CHST_2ND",    "SNDVC_CHST_3RD", "SNDVC_CHST_WIN",  "SNDVC_CHST_LOOSE"};
const char* const kMusicNames[kSndMusicCount] = {"SNDCB_USA",     "SNDCB_JAPAN",   "SNDCB_RUSSIA",
                                                 "SNDCB_GERMANY", "SNDCB_ENGLAND", "SNDCB_FRANCE",
                                                 "SNDCB_ITALY",   "SNDCB_HOLLAND", "SNDCB_NORMAL"};

// The device: the layer's digital driver while sound is available.
plat::SoundHandle g_driver = 0;
bool g_available = false;

constexpr int kDeviceRate = 44100;

} // namespace

const char* SndEffectName(TSndEffect e)
{
    return kEffectNames[e];
}
const char* SndVoiceName(TSndVoice v)
{
    return kVoiceNames[v];
}
const char* SndMusicName(TSndMusic m)
{
    return kMusicNames[m];
}

// --- The device ---

namespace menusound {

// May be called again while open. If the driver cannot be opened, the startup is undone, so a
// failed call leaves nothing behind and can be tried again.
bool OpenDevice()
{
    if (g_available)
        return true;
    if (!plat::sound_startup())
        return false;
    g_driver = plat::sound_open_digital_driver(kDeviceRate, 16, 2);
    if (!g_driver) {
        plat::sound_shutdown();
        return false;
    }
    g_available = true;
    return true;
}

// Clears both globals, so a second call does nothing. The driver is closed before the layer it
// belongs to is shut down.
void CloseDevice()
{
    if (g_driver)
        plat::sound_close_digital_driver(g_driver);
    if (g_available || g_driver)
        plat::sound_shutdown();
    g_driver = 0;
    g_available = false;
}

bool Available()
{
    return g_available;
}

// Turns the attenuation, in hundredths of a decibel, into the layer's linear scale up to 127. An
// attenuation of 0 gives a gain of 1 and so 127; -2000 gives 0.1, and 12.7 is rounded to 13.
int SampleVolume(int volume)
{
    const double gain = std::pow(10.0, GameMenuUtils::VolumeToAttenuation(volume) / 2000.0);
    return static_cast<int>(std::lround(gain * 127.0));
}

} // namespace menusound

// --- TQuorSoundBuffer ---

TQuorSoundBuffer::~TQuorSoundBuffer()
{
    // Once the device is closed, the handle is no longer passed to the layer; the buffer then just
    // frees its memory.
    if (m_sample && g_available) {
        plat::sound_stop_sample(m_sample);
        plat::sound_release_sample(m_sample);
    }
}

std::unique_ptr<TQuorSoundBuffer> TQuorSoundBuffer::Create(const TQuorWave& wave)
{
    if (!g_available)
        return nullptr;
    const TWaveFormat f = wave.Format();
    // Format tag 1 is plain PCM. Anything but 8 or 16 bits in mono or stereo gets no sample and
    // takes the same path as a refused allocation.
    const bool pcm = f.formatTag == 1 && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
                     (f.channels == 1 || f.channels == 2) && f.samplesPerSec > 0;
    const plat::SoundHandle sample = pcm ? plat::sound_allocate_sample(g_driver) : 0;
    if (!sample) {
        // As a refused buffer does: sound is off from here on.
        menusound::CloseDevice();
        return nullptr;
    }
    std::unique_ptr<TQuorSoundBuffer> b(new TQuorSoundBuffer());
    b->m_sample = sample;
    // The buffer keeps its own copy, because the layer is given the address of these bytes below
    // and the caller's wave may be gone while the sound plays, as in PlayVoice. The vector must
    // not be resized after that.
    b->m_samples.assign(wave.Samples(), wave.Samples() + wave.DataLength());
    b->m_durationMs = wave.DurationMs();
    plat::sound_init_sample(sample);
    // Bit 0 stands for 16 bits and bit 1 for stereo, so 16-bit stereo is 3.
    plat::sound_set_sample_type(sample, (f.channels == 2 ? 2 : 0) | (f.bitsPerSample == 16 ? 1 : 0));
    plat::sound_set_sample_playback_rate(sample, static_cast<int>(f.samplesPerSec));
    plat::sound_set_sample_address(sample, b->m_samples.data(), static_cast<std::uint32_t>(b->m_samples.size()));
    return b;
}

void TQuorSoundBuffer::Play(bool looping)
{
    if (!g_available)
        return;
    // A loop count of 0 repeats until stopped; 1 plays once.
    plat::sound_set_sample_loop_count(m_sample, looping ? 0 : 1);
    plat::sound_start_sample(m_sample);
}

void TQuorSoundBuffer::Stop()
{
    if (g_available)
        plat::sound_stop_sample(m_sample);
}

void TQuorSoundBuffer::SetVolume(int volume)
{
    if (g_available)
        plat::sound_set_sample_volume(m_sample, menusound::SampleVolume(volume));
}

// Bit 0 means playing, and callers test just that bit. With no device the answer is 0, so buffers
// count as stopped and can be purged.
int TQuorSoundBuffer::Status() const
{
    if (!g_available)
        return 0;
    return plat::sound_sample_status(m_sample) == plat::kSoundStatusPlaying ? 1 : 0;
}

// --- TSoundModule ---

TSoundModule::TSoundModule() = default;

TSoundModule::~TSoundModule()
{
    m_buffers.clear();
    m_music = m_lastEffect = nullptr;
}

void TSoundModule::DoCreated()
{
    for (auto& w : m_effects)
        w = std::make_unique<TQuorWave>();
    OpenSound();
}

// Reads the names of all sounds but loads the effects alone; voices and music are loaded each time
// they are played.
void TSoundModule::DoInitialize()
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    for (int i = 0; i < kSndEffectCount; ++i)
        m_effectNames[i] = ini.ReadString("SOUND_EFFECT", kEffectNames[i], "");
    for (int i = 0; i < kSndVoiceCount; ++i)
        m_voiceNames[i] = ini.ReadString("SOUND_VOICE", kVoiceNames[i], "");
    for (int i = 0; i < kSndMusicCount; ++i)
        m_musicNames[i] = ini.ReadString("SOUND_MUSIC", kMusicNames[i], "");
    for (int i = 0; i < kSndEffectCount; ++i)
        LoadWave(m_effectNames[i], *m_effects[i]);
}

void TSoundModule::DoFinalize()
{
    StopAll();
}

void TSoundModule::DoDestroying()
{
    CloseSound();
}

// Works just for a module whose manager is a TMenuManager with a resource module; the name comes
// without its extension.
void TSoundModule::LoadWave(const std::string& name, TQuorWave& wave) const
{
    const auto* manager = dynamic_cast<const TMenuManager*>(Manager());
    dsk::Assert(manager && manager->XVGAModule(), std::string(ClassName()) + ": no resource module");
    manager->XVGAModule()->GetWav(name + ".wav", &wave);
}

void TSoundModule::PurgeStopped()
{
    // Lets the layer do its pending work first, so that the status read below is current.
    if (g_available)
        plat::sound_serve();
    // Runs from the back, so that an erase moves just the entries already looked at.
    for (std::size_t i = m_buffers.size(); i-- > 0;) {
        TQuorSoundBuffer* b = m_buffers[i].get();
        if (b->Status() & 1)
            continue;
        // The two plain pointers are cleared before the erase destroys the buffer they point to.
        if (b == m_lastEffect)
            m_lastEffect = nullptr;
        if (b == m_music)
            m_music = nullptr;
        m_buffers.erase(m_buffers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

TQuorSoundBuffer* TSoundModule::StartBuffer(const TQuorWave& wave, int volume, bool looping)
{
    std::unique_ptr<TQuorSoundBuffer> b = TQuorSoundBuffer::Create(wave);
    if (!b)
        return nullptr;
    // Set before Play, so the sound does not begin at another volume.
    b->SetVolume(volume);
    // The plain pointer stays valid as the vector grows, as just the unique_ptr moves and not the
    // buffer.
    TQuorSoundBuffer* raw = b.get();
    m_buffers.push_back(std::move(b));
    raw->Play(looping);
    return raw;
}

// The module owns the buffer returned. It is destroyed by a later purge once it has stopped, so a
// caller may keep the pointer to ask GetBufferStatus, but not to use it directly.
TQuorSoundBuffer* TSoundModule::PlayEffect(TSndEffect effect, int volume)
{
    dsk::Assert(m_effects[effect] && !m_effects[effect]->Empty(), "Effect sound was not initialized properly");
    PurgeStopped();
    if (!g_available)
        return nullptr;
    TQuorSoundBuffer* b = StartBuffer(*m_effects[effect], volume, false);
    if (b)
        m_lastEffect = b;
    return b;
}

TQuorSoundBuffer* TSoundModule::PlayVoice(TSndVoice voice, int volume)
{
    if (!g_available)
        return nullptr;
    TQuorWave wave;
    LoadWave(m_voiceNames[voice], wave);
    PurgeStopped();
    if (!g_available)
        return nullptr;
    TQuorSoundBuffer* b = StartBuffer(wave, volume, false);
    if (b)
        m_lastEffect = b;
    return b;
}

TQuorSoundBuffer* TSoundModule::PlayMusic(TSndMusic music, int volume)
{
    // Asking for the music that is already current leaves it running as it is, and the new volume
    // is not applied.
    if (m_music && m_musicValue == music)
        return m_music;
    if (!g_available)
        return nullptr;
    TQuorWave wave;
    // Loaded before the old music is stopped, so if loading throws, the old music plays on.
    LoadWave(m_musicNames[music], wave);
    if (m_music)
        StopBuffer(m_music);
    m_music = nullptr;
    PurgeStopped();
    if (!g_available)
        return nullptr;
    TQuorSoundBuffer* b = StartBuffer(wave, volume, true);
    if (b) {
        m_music = b;
        m_musicValue = music;
    }
    return b;
}

// Stops and destroys the buffer, so the caller's pointer is dead afterwards. It is compared by
// address until found in the list; one that is not there changes nothing.
void TSoundModule::StopBuffer(TQuorSoundBuffer* buffer)
{
    if (!buffer)
        return;
    try {
        for (std::size_t i = m_buffers.size(); i-- > 0;)
            if (m_buffers[i].get() == buffer) {
                if (buffer == m_lastEffect)
                    m_lastEffect = nullptr;
                if (buffer == m_music)
                    m_music = nullptr;
                m_buffers[i]->Stop();
                m_buffers.erase(m_buffers.begin() + static_cast<std::ptrdiff_t>(i));
            }
    } catch (const std::exception&) {
        throw dsk::Exception("Problem stopping soundbuffer");
    }
}

void TSoundModule::StopAll()
{
    while (!m_buffers.empty()) {
        m_buffers.back()->Stop();
        m_buffers.pop_back();
    }
    m_lastEffect = nullptr;
    m_music = nullptr;
}

// Blocks the caller until the sound ends. The buffer must still be in the list, as its duration is
// read first. A sound of 2500 ms is waited for about 3500 ms at most.
void TSoundModule::WaitUntilStopped(TQuorSoundBuffer* buffer)
{
    if (!buffer)
        return;
    // A device that keeps answering "playing" must not hold the menu for ever.
    const std::uint64_t deadline = plat::clock().now_ms() + buffer->DurationMs() + 1000;
    for (;;) {
        if (g_available)
            plat::sound_serve();
        // A buffer no longer in the list gives 2, whose bit 0 is clear, so that ends the wait too.
        if (!(GetBufferStatus(buffer) & 1) || plat::clock().now_ms() >= deadline)
            return;
        plat::sleep_ms(5);
    }
}

void TSoundModule::SetBufferVolume(TQuorSoundBuffer* buffer, int volume)
{
    if (g_available && buffer)
        buffer->SetVolume(volume);
}

void TSoundModule::SetMusicVolume(int volume)
{
    SetBufferVolume(m_music, volume);
}

// Gives 1 for playing, 0 for stopped and 2 for null or a buffer no longer held. The pointer is
// just compared, so a stale one may be passed.
int TSoundModule::GetBufferStatus(TQuorSoundBuffer* buffer) const
{
    if (!buffer)
        return 2;
    for (const auto& b : m_buffers)
        if (b.get() == buffer)
            return b->Status();
    return 2;
}

bool TSoundModule::IsAvailable() const
{
    return g_available;
}

void TSoundModule::OpenSound()
{
    if (!g_available)
        menusound::OpenDevice();
}

void TSoundModule::CloseSound()
{
    // The buffers must go first: their destructor releases the samples just while the device is
    // still open.
    StopAll();
    menusound::CloseDevice();
}

} // namespace menu
