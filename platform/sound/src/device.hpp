#pragma once
// Inside the sound layer: the handle tables and sample states live in the layer
// (layer.cpp); a Device does the output (OpenAL Soft, or the recording backend's stand-in).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/sound.hpp"

namespace plat::sound_detail {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Everything the layer knows of one 2D or 3D sample.
struct SampleState {
    bool is3d = false;
    int provider = -1; // index of a 3D sample's provider
    int format = kSoundMono16;
    int rate = 0;      // playback rate
    int data_rate = 0; // rate of the data
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    std::shared_ptr<std::vector<std::uint8_t>> decoded; // PCM of a named mp3
    bool named = false;                                 // a named file: playback rate scales by rate / driver rate
    int loop_count = 1;
    int volume = 127;
    int pan = 0;
    float effects_level = 0.0f;
    float max_distance = 200.0f;
    float min_distance = 1.0f;
    Vec3 position, velocity;
    Vec3 front{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    int status = kSoundStatusFree;
};

class Device {
public:
    virtual ~Device() = default;
    virtual bool startup() = 0;
    virtual void shutdown() = 0;
    virtual bool open_driver(int rate, int bits, int channels) = 0;
    // Starts opening the driver for that mix ahead, while the caller goes on; an
    // open_driver of the same mix takes it. Nothing by default.
    virtual void prepare_driver(int /*rate*/, int /*bits*/, int /*channels*/) {}
    virtual void close_driver() = 0;
    virtual std::vector<std::string> provider_names() = 0;
    virtual bool open_provider(int index) = 0;
    virtual void close_provider(int index) = 0;
    // -1: no room types; otherwise the current room value.
    virtual int room_type(int index) = 0;
    virtual void set_room_type(int index, int room) = 0;
    virtual std::vector<std::string> filter_names() = 0;
    virtual bool open_filter(int index) = 0;
    virtual int pool_2d() = 0;
    virtual int default_pool_3d() = 0;
    // False when the device cannot take a 3D sample's data.
    virtual bool accept_3d_info() = 0;
    virtual bool create_sample(SoundHandle handle) = 0;
    virtual void destroy_sample(SoundHandle handle) = 0;
    virtual void start_sample(SoundHandle handle, const SampleState& s) = 0;
    virtual void stop_sample(SoundHandle handle) = 0;
    // Volume (times the mixer's master gain), pan, pitch, distances, position and effects
    // level.
    virtual void apply_sample(SoundHandle handle, const SampleState& s) = 0;
    virtual bool sample_playing(SoundHandle handle) = 0;
    virtual void set_listener(const Vec3& position, const Vec3& velocity) = 0;
    // The data block of `size` bytes at `data` goes away: the output buffers made of any
    // part of it are dropped (its samples were stopped by the layer first).
    virtual void forget_data(const void* data, std::size_t size) = 0;
    // Before every sample is applied again with the mixer's new master gain.
    virtual void master_gain_changed() = 0;
    virtual void serve() = 0;
};

std::unique_ptr<Device> make_openal_device();

// The recording backend's device and log, when a test installed it (recording.cpp).
Device* recording_device();
void record(const std::string& line);

// The playback speed of a sample (1 = its data's rate); 0 for playback rate 0, which is
// silence.
float pitch_of(const SampleState& s);
// The capture file asked for: set_sound_capture_file(), else the run script's line.
std::string capture_file();

} // namespace plat::sound_detail
