// The OpenAL Soft device: the sound card (alcOpenDevice) or, in capture mode, the
// loopback device rendering into a WAV file at plat::clock(); EFX reverb when offered.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <system_error>
#include <tuple>

#include "device.hpp"
#include "plat/bytes.hpp"
#include "plat/clock.hpp"
#include "plat/mixer.hpp"

namespace plat::sound_detail {

namespace {

// The standard reverb presets in their usual order: a room value picks one by index.
const EFXEAXREVERBPROPERTIES kPresets[] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};
constexpr int kPresetCount = static_cast<int>(sizeof kPresets / sizeof kPresets[0]);

// The providers: 0 without room types, 1 (EFX only) with them.
constexpr const char* kProvider2d = "Miles Fast 2D (OpenAL Soft)";
constexpr const char* kProviderEax = "Creative Labs EAX (OpenAL Soft EFX)";
constexpr const char* kReverbFilter = "Reverb3 Filter";
constexpr std::size_t kWavHeader = 44;
constexpr ALCsizei kRenderChunk = 4096;
// Every render but the last one at shut-down is a whole multiple of this many sample
// frames (the rest waits for the next call): OpenAL Soft 1.19's reverb cross-fades its
// delay lines in steps of four frames, and a render that ends inside a cross-fade at any
// other count leaves it a step of less than four frames, which its next render mixes as
// an endless loop that writes past the reverb's buffers.
constexpr std::uint64_t kRenderGrain = 4;

void load_preset(ALuint effect, bool eax, const EFXEAXREVERBPROPERTIES& p)
{
    if (eax) {
        alEffectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
        alEffectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
        alEffectf(effect, AL_EAXREVERB_GAIN, p.flGain);
        alEffectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
        alEffectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
        alEffectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
        alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
        alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
        alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
        alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
        alEffectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
        alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
        alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
        alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
        alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        alEffectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
        alEffectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
        alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    } else {
        alEffectf(effect, AL_REVERB_DENSITY, p.flDensity);
        alEffectf(effect, AL_REVERB_DIFFUSION, p.flDiffusion);
        alEffectf(effect, AL_REVERB_GAIN, p.flGain);
        alEffectf(effect, AL_REVERB_GAINHF, p.flGainHF);
        alEffectf(effect, AL_REVERB_DECAY_TIME, p.flDecayTime);
        alEffectf(effect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
        alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        alEffectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        alEffectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        alEffecti(effect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    }
}

ALenum al_format(int format)
{
    switch (format) {
    case kSoundMono8:
        return AL_FORMAT_MONO8;
    case kSoundMono16:
        return AL_FORMAT_MONO16;
    case kSoundStereo8:
        return AL_FORMAT_STEREO8;
    default:
        return AL_FORMAT_STEREO16;
    }
}

// A device and its context for a mix of `rate` and `channels`: the loopback device that
// renders for the capture when `capture`, else the sound card. Touches nothing but
// OpenAL, so it may run on a thread of its own.
struct OpenedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* ctx = nullptr;
    bool efx = false;
};

OpenedDevice open_device(int rate, int channels, bool capture)
{
    OpenedDevice o;
    if (capture) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return o;
        o.device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (o.device && !alcIsRenderFormatSupportedSOFT(o.device, rate, channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                                                        ALC_SHORT_SOFT)) {
            alcCloseDevice(o.device);
            o.device = nullptr;
        }
    } else {
        o.device = alcOpenDevice(nullptr);
    }
    if (!o.device)
        return o;
    o.efx = alcIsExtensionPresent(o.device, "ALC_EXT_EFX") == ALC_TRUE;
    std::vector<ALCint> attrs = {ALC_FREQUENCY,      rate,
                                 ALC_MONO_SOURCES,   kSound2dPoolSize + kSound3dPoolSize,
                                 ALC_STEREO_SOURCES, kSound2dPoolSize};
    if (o.efx)
        attrs.insert(attrs.end(), {ALC_MAX_AUXILIARY_SENDS, 1});
    if (alcIsExtensionPresent(o.device, "ALC_SOFT_HRTF"))
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    // The output limiter on for both devices: OpenAL Soft turns it on by itself for a sound
    // card's integer output but not for the loopback device's float output, and a capture
    // must hold what the player hears (a loud mix softened, not clipped).
    if (alcIsExtensionPresent(o.device, "ALC_SOFT_output_limiter"))
        attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    if (capture)
        attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    attrs.push_back(0);
    o.ctx = alcCreateContext(o.device, attrs.data());
    return o;
}

void close_device(OpenedDevice& o)
{
    if (o.ctx)
        alcDestroyContext(o.ctx);
    if (o.device)
        alcCloseDevice(o.device);
    o = {};
}

class OpenAlDevice final : public Device {
public:
    ~OpenAlDevice() override
    {
        close_driver();
        drop_ahead();
    }

    bool startup() override { return true; }
    void shutdown() override
    {
        close_driver();
        drop_ahead();
    }
    // The context's voices are the slow part of an open: made ahead on a thread of its own.
    void prepare_driver(int rate, int /*bits*/, int channels) override
    {
        if (m_device || m_ahead.valid())
            return;
        m_ahead_rate = rate;
        m_ahead_channels = channels;
        m_ahead_capture = capture_file();
        const bool capture = !m_ahead_capture.empty();
        try {
            m_ahead = std::async(std::launch::async, [=] { return open_device(rate, channels, capture); });
        } catch (const std::system_error&) {
            // No thread: open_driver opens on its own.
        }
    }

    bool open_driver(int rate, int bits, int channels) override;
    void close_driver() override;

    std::vector<std::string> provider_names() override
    {
        if (m_efx)
            return {kProvider2d, kProviderEax};
        return {kProvider2d};
    }
    bool open_provider(int index) override { return index == 0 || (index == 1 && m_efx); }
    void close_provider(int) override {}
    int room_type(int index) override { return index == 1 ? m_room : -1; }
    void set_room_type(int index, int room) override
    {
        if (index != 1 || !m_efx || room < 0 || room >= kPresetCount)
            return;
        m_room = room;
        load_preset(m_effects[1], m_eax, kPresets[room]);
        alAuxiliaryEffectSloti(m_slots[1], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_effects[1]));
    }
    std::vector<std::string> filter_names() override { return {kReverbFilter}; }
    bool open_filter(int) override { return true; }
    int pool_2d() override { return kSound2dPoolSize; }
    int default_pool_3d() override { return kSound3dPoolSize; }
    bool accept_3d_info() override { return true; }

    bool create_sample(SoundHandle h) override
    {
        if (!m_ctx)
            return false;
        alGetError();
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR)
            return false;
        m_sources[h] = src;
        m_sent.erase(src);
        return true;
    }
    void destroy_sample(SoundHandle h) override
    {
        const auto it = m_sources.find(h);
        if (it == m_sources.end())
            return;
        detach(it->second);
        alDeleteSources(1, &it->second);
        m_sent.erase(it->second);
        m_sources.erase(it);
        m_source_buffer.erase(h);
    }
    void start_sample(SoundHandle h, const SampleState& s) override;
    void stop_sample(SoundHandle h) override
    {
        if (const ALuint src = source(h))
            detach(src);
    }
    void apply_sample(SoundHandle h, const SampleState& s) override;
    bool sample_playing(SoundHandle h) override
    {
        const ALuint src = source(h);
        if (!src)
            return false;
        ALint state = AL_STOPPED;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    void set_listener(const Vec3& p, const Vec3& v) override
    {
        if (!m_ctx)
            return;
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        alListener3f(AL_VELOCITY, v.x, v.y, -v.z);
    }
    void forget_data(const void* data, std::size_t size) override;
    void master_gain_changed() override
    {
        if (!m_ctx)
            return;
        // The mix so far is rendered at the old gain; the layer then applies every
        // sample again with the new one.
        render_to_now();
    }
    void serve() override { render_to_now(); }

private:
    using BufferKey = std::tuple<const void*, std::uint32_t, int, int>;

    // The values apply_sample last gave a source, as their bits: a sample changed in one
    // value sends that value alone (every AL call takes the context's lock, and the game
    // moves and levels its voices every frame).
    enum SentValue {
        Gain,
        Pitch,
        Relative,
        Rolloff,
        ReferenceDistance,
        MaxDistance,
        Position,
        Velocity,
        Direction,
        StereoAngles,
        Send,
        kSentValues
    };
    using Bits = std::array<std::uint32_t, 3>;
    struct Sent {
        std::array<Bits, kSentValues> bits{};
        std::bitset<kSentValues> known;
        // True (and remembered) when `b` is not what the source last got for `v`.
        bool changes(SentValue v, const Bits& b)
        {
            if (known[v] && bits[v] == b)
                return false;
            bits[v] = b;
            known.set(v);
            return true;
        }
    };

    ALuint source(SoundHandle h) const
    {
        const auto it = m_sources.find(h);
        return it != m_sources.end() ? it->second : 0;
    }
    void detach(ALuint src)
    {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
    }
    ALuint buffer_for(const SampleState& s);
    // Renders the mix up to plat::clock(); `last` renders every frame (at shut-down),
    // otherwise the rest short of a whole kRenderGrain waits for the next call.
    void render_to_now(bool last = false);
    void write_header();

    // The device opened ahead for that mix and capture, when it is that; else closed.
    OpenedDevice take_ahead(int rate, int channels, const std::string& capture)
    {
        if (!m_ahead.valid())
            return {};
        OpenedDevice o = m_ahead.get();
        if (rate != m_ahead_rate || channels != m_ahead_channels || capture != m_ahead_capture)
            close_device(o);
        return o;
    }
    void drop_ahead()
    {
        OpenedDevice o = take_ahead(0, 0, {});
        close_device(o);
    }

    std::future<OpenedDevice> m_ahead;
    int m_ahead_rate = 0;
    int m_ahead_channels = 0;
    std::string m_ahead_capture;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_ctx = nullptr;
    bool m_efx = false;
    bool m_eax = false; // EAX reverb effects; else the standard reverb
    bool m_stereo_angles = false;
    ALuint m_slots[2] = {0, 0};
    ALuint m_effects[2] = {0, 0};
    ALuint m_send_filter = 0;
    int m_room = 0;
    std::map<SoundHandle, ALuint> m_sources;
    std::map<BufferKey, ALuint> m_buffers;
    std::map<SoundHandle, ALuint> m_source_buffer; // the buffer each sample plays
    std::map<ALuint, Sent> m_sent;                 // by source

    // Capture.
    std::FILE* m_capture = nullptr;
    int m_rate = 0;
    int m_channels = 2;
    std::uint64_t m_start_ticks = 0;
    std::uint64_t m_rendered = 0; // frames
};

bool OpenAlDevice::open_driver(int rate, int /*bits*/, int channels)
{
    close_driver();
    const std::string capture = capture_file();
    OpenedDevice o = take_ahead(rate, channels, capture);
    if (!o.device)
        o = open_device(rate, channels, !capture.empty());
    if (!o.device)
        return false;
    m_device = o.device;
    m_efx = o.efx;
    m_ctx = o.ctx;
    if (!m_ctx || !alcMakeContextCurrent(m_ctx)) {
        close_driver();
        return false;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    m_stereo_angles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
    if (m_efx) {
        alGetError();
        m_eax = alGetEnumValue("AL_EFFECT_EAXREVERB") != 0;
        alGenEffects(2, m_effects);
        alGenAuxiliaryEffectSlots(2, m_slots);
        alGenFilters(1, &m_send_filter);
        for (int i = 0; i < 2; ++i) {
            alEffecti(m_effects[i], AL_EFFECT_TYPE, m_eax ? AL_EFFECT_EAXREVERB : AL_EFFECT_REVERB);
            load_preset(m_effects[i], m_eax, kPresets[0]);
            alAuxiliaryEffectSloti(m_slots[i], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_effects[i]));
        }
        alFilteri(m_send_filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        if (alGetError() != AL_NO_ERROR)
            m_efx = false;
    }
    m_room = 0;
    m_rate = rate;
    m_channels = channels;
    if (!capture.empty()) {
        m_capture = std::fopen(capture.c_str(), "wb");
        if (!m_capture) {
            close_driver();
            return false;
        }
        m_start_ticks = clock().perf_counter();
        m_rendered = 0;
        write_header();
    }
    return true;
}

void OpenAlDevice::close_driver()
{
    if (!m_device)
        return;
    render_to_now(true);
    if (m_capture) {
        write_header();
        std::fclose(m_capture);
        m_capture = nullptr;
    }
    if (m_ctx) {
        for (auto& [h, src] : m_sources) {
            detach(src);
            alDeleteSources(1, &src);
        }
        for (auto& [k, buf] : m_buffers)
            alDeleteBuffers(1, &buf);
        if (m_efx) {
            alDeleteAuxiliaryEffectSlots(2, m_slots);
            alDeleteEffects(2, m_effects);
            alDeleteFilters(1, &m_send_filter);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_ctx);
    }
    m_sources.clear();
    m_buffers.clear();
    m_source_buffer.clear();
    m_sent.clear();
    m_ctx = nullptr;
    alcCloseDevice(m_device);
    m_device = nullptr;
    m_efx = false;
}

ALuint OpenAlDevice::buffer_for(const SampleState& s)
{
    const int rate = s.data_rate > 0 ? s.data_rate : m_rate;
    const BufferKey key{s.data, s.bytes, s.format, rate};
    if (const auto it = m_buffers.find(key); it != m_buffers.end())
        return it->second;
    const int block = ((s.format & 2) ? 2 : 1) * ((s.format & 1) ? 2 : 1);
    const std::uint32_t bytes = s.bytes / static_cast<std::uint32_t>(block) * static_cast<std::uint32_t>(block);
    alGetError();
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    alBufferData(buf, al_format(s.format), s.data, static_cast<ALsizei>(bytes), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buf);
        return 0;
    }
    m_buffers[key] = buf;
    return buf;
}

void OpenAlDevice::start_sample(SoundHandle h, const SampleState& s)
{
    const ALuint src = source(h);
    if (!src)
        return;
    detach(src);
    const ALuint buf = buffer_for(s);
    m_source_buffer[h] = buf;
    if (!buf)
        return;
    if (s.loop_count <= 1) {
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
        alSourcei(src, AL_LOOPING, s.loop_count == 0 ? AL_TRUE : AL_FALSE);
    } else {
        alSourcei(src, AL_LOOPING, AL_FALSE);
        const std::vector<ALuint> queue(static_cast<std::size_t>(std::min(s.loop_count, 65535)), buf);
        alSourceQueueBuffers(src, static_cast<ALsizei>(queue.size()), queue.data());
    }
    apply_sample(h, s);
    alSourcePlay(src);
}

void OpenAlDevice::apply_sample(SoundHandle h, const SampleState& s)
{
    const ALuint src = source(h);
    if (!src)
        return;
    Sent& sent = m_sent[src];
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const auto set_f = [&](SentValue v, ALenum param, float x) {
        if (sent.changes(v, {bits(x), 0, 0}))
            alSourcef(src, param, x);
    };
    const auto set_3f = [&](SentValue v, ALenum param, float x, float y, float z) {
        if (sent.changes(v, {bits(x), bits(y), bits(z)}))
            alSource3f(src, param, x, y, z);
    };
    const auto set_relative = [&](bool relative) {
        if (sent.changes(Relative, {relative ? 1u : 0u, 0, 0}))
            alSourcei(src, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    };
    const float pitch = pitch_of(s);
    // Rate 0 is silence: the source keeps its place at speed 1 with no gain.
    set_f(Gain, AL_GAIN, pitch > 0.0f ? static_cast<float>(s.volume) / 127.0f * mixer_master_gain() : 0.0f);
    set_f(Pitch, AL_PITCH, pitch > 0.0f ? pitch : 1.0f);
    if (!s.is3d) {
        const float p = static_cast<float>(s.pan) / 127.0f;
        set_relative(true);
        set_f(Rolloff, AL_ROLLOFF_FACTOR, 0.0f);
        set_3f(Position, AL_POSITION, p, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - p * p)));
        set_3f(Velocity, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        if ((s.format & 2) && m_stereo_angles) {
            // Stereo data pans by turning both channels' directions (counter-clockwise
            // positive, so left is positive): a full pan puts them on one side.
            const float shift = -p * static_cast<float>(M_PI) / 3.0f;
            const float angles[2] = {static_cast<float>(M_PI) / 6.0f + shift, -static_cast<float>(M_PI) / 6.0f + shift};
            if (sent.changes(StereoAngles, {bits(angles[0]), bits(angles[1]), 0}))
                alSourcefv(src, AL_STEREO_ANGLES, angles);
        }
        // No send: slot 0 is AL_EFFECTSLOT_NULL, which no generated slot is.
        if (m_efx && sent.changes(Send, {0, 0, 0}))
            alSource3i(src, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
        return;
    }
    set_relative(false);
    set_f(Rolloff, AL_ROLLOFF_FACTOR, 1.0f);
    set_f(ReferenceDistance, AL_REFERENCE_DISTANCE, std::max(s.min_distance, 0.001f));
    set_f(MaxDistance, AL_MAX_DISTANCE, std::max(s.max_distance, std::max(s.min_distance, 0.001f)));
    set_3f(Position, AL_POSITION, s.position.x, s.position.y, -s.position.z);
    set_3f(Velocity, AL_VELOCITY, s.velocity.x, s.velocity.y, -s.velocity.z);
    set_3f(Direction, AL_DIRECTION, s.front.x, s.front.y, -s.front.z);
    if (m_efx) {
        // The send copies the shared filter's values when it is set: the two go together.
        const ALuint slot = m_slots[s.provider == 1 ? 1 : 0];
        if (sent.changes(Send, {slot, m_send_filter, bits(s.effects_level)})) {
            alFilterf(m_send_filter, AL_LOWPASS_GAIN, s.effects_level);
            alFilterf(m_send_filter, AL_LOWPASS_GAINHF, 1.0f);
            alSource3i(src, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, static_cast<ALint>(m_send_filter));
        }
    }
}

void OpenAlDevice::forget_data(const void* data, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (auto it = m_buffers.begin(); it != m_buffers.end();) {
        const auto at = reinterpret_cast<std::uintptr_t>(std::get<0>(it->first));
        if (at < begin || at - begin >= size) {
            ++it;
            continue;
        }
        // Sources still holding the buffer let it go first (AL refuses to delete it).
        for (auto& [h, buf] : m_source_buffer) {
            if (buf == it->second) {
                detach(source(h));
                buf = 0;
            }
        }
        alDeleteBuffers(1, &it->second);
        it = m_buffers.erase(it);
    }
}

void OpenAlDevice::write_header()
{
    const std::uint64_t data = m_rendered * static_cast<std::uint64_t>(m_channels) * 2;
    ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(static_cast<std::uint32_t>(36 + data));
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(m_channels));
    w.u32(static_cast<std::uint32_t>(m_rate));
    w.u32(static_cast<std::uint32_t>(m_rate * m_channels * 2));
    w.u16(static_cast<std::uint16_t>(m_channels * 2));
    w.u16(16);
    w.bytes("data", 4);
    w.u32(static_cast<std::uint32_t>(data));
    std::fseek(m_capture, 0, SEEK_SET);
    std::fwrite(w.data().data(), 1, kWavHeader, m_capture);
    std::fseek(m_capture, 0, SEEK_END);
    std::fflush(m_capture);
}

void OpenAlDevice::render_to_now(bool last)
{
    if (!m_capture || !m_device)
        return;
    Clock& c = clock();
    const std::uint64_t ticks = c.perf_counter();
    const std::uint64_t freq = c.perf_frequency();
    if (ticks <= m_start_ticks || freq == 0)
        return;
    std::uint64_t target = (ticks - m_start_ticks) * static_cast<std::uint64_t>(m_rate) / freq;
    if (!last)
        target -= target % kRenderGrain;
    if (target <= m_rendered)
        return;
    // The mix is taken as floats, through the device's output limiter, and made 16-bit
    // here without dither, so silence is 0 and the same run gives the same bytes.
    std::vector<float> buf(static_cast<std::size_t>(kRenderChunk) * static_cast<std::size_t>(m_channels));
    std::vector<std::uint8_t> out;
    while (m_rendered < target) {
        const auto n = static_cast<ALCsizei>(std::min<std::uint64_t>(kRenderChunk, target - m_rendered));
        alcRenderSamplesSOFT(m_device, buf.data(), n);
        const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(m_channels);
        out.resize(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            const float f = std::clamp(buf[i], -1.0f, 1.0f);
            const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f * 32767.0f)));
            out[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
            out[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
        }
        std::fwrite(out.data(), 1, out.size(), m_capture);
        m_rendered += static_cast<std::uint64_t>(n);
    }
    write_header();
}

} // namespace

std::unique_ptr<Device> make_openal_device()
{
    return std::make_unique<OpenAlDevice>();
}

} // namespace plat::sound_detail
