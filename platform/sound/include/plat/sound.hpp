#pragma once
// The sound layer: a digital driver, 3D providers with a listener, 2D and 3D sample
// handles, driver filters, and the data helpers (memory, WAV info, rate and format
// conversion, mp3 decoding).
//
// Handles are opaque 32-bit values, 0 = none. Everything runs on the calling thread.
//
// Backends: OpenAL Soft (the default; EFX reverb when the device has ALC_EXT_EFX) and the
// recording backend of plat/sound_recording.hpp for tests. In capture mode (a capture file
// set here or by the run script's "sound_capture FILE" line) the OpenAL backend opens the
// loopback device in place of the sound card and renders its mix into a 16-bit PCM WAV at
// each sound_serve() and at shut-down, for the time plat::clock() moved since the last
// render.
//
// Providers: one whose name contains "Miles Fast 2D" (no room types: sound_room_type()
// answers -1; its slot holds the generic reverb), and with EFX one whose name contains
// "Creative Labs EAX" (room value n picks the n-th standard EFX reverb preset: 0 generic,
// 2 room, 8 cave ... 22 underwater). The driver offers one filter, "Reverb3 Filter", which
// opens and does nothing more.
//
// Sample data: the rate of a 2D sample's data is the playback rate in force when its
// address is set (the driver's rate after sound_init_sample()); a later playback rate plays
// it faster or slower (pitch = playback rate / data rate; rate 0 is silence). A named mp3
// plays at its own rate and a playback rate scales it by rate / driver rate. Sample data
// must stay alive while a sample plays it; memory from sound_mem_alloc() may be freed at
// any time: its samples stop first.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

using SoundHandle = std::uint32_t;

// Sample formats: bit 1 stereo, bit 0 16-bit.
inline constexpr int kSoundMono8 = 0;
inline constexpr int kSoundMono16 = 1;
inline constexpr int kSoundStereo8 = 2;
inline constexpr int kSoundStereo16 = 3;

// Sample status.
inline constexpr int kSoundStatusFree = 1;    // set up, never started
inline constexpr int kSoundStatusDone = 2;    // played to its end
inline constexpr int kSoundStatusPlaying = 4; // playing
inline constexpr int kSoundStatusStopped = 8; // stopped by sound_stop_sample

// The name of the provider preference that sizes a provider's 3D pool.
inline constexpr const char* kSoundMaxSamplesPreference = "Maximum supported samples";
inline constexpr int kSound2dPoolSize = 32;
inline constexpr int kSound3dPoolSize = 64;

// --- Start and end ---
void sound_set_redist_directory(const char* dir);
// False when the layer cannot start (no backend). Callable again and again.
bool sound_startup();
// Closes everything still open; harmless when not started. Callable again and again.
void sound_shutdown();
// 0 = failure. Channels 1 or 2, bits 8 or 16. One driver at a time: another open fails
// until the first is closed (or the layer shut down).
SoundHandle sound_open_digital_driver(int rate, int bits, int channels);
// Starts opening the driver for that mix ahead, on a thread of its own, while the caller
// goes on: the sound card's open is the slow part of a sound start. A later
// sound_open_digital_driver of the same mix takes it; any other open, and the shut-down,
// close it. It starts the layer when needed; nothing with a driver open, with the
// recording device, or for a mix the open refuses.
void sound_prepare_digital_driver(int rate, int bits, int channels);
void sound_set_window(SoundHandle driver, void* window);
void sound_close_digital_driver(SoundHandle driver);
// Once a frame: ends one-shots that finished and, in capture mode, renders the mix.
void sound_serve();

// --- 3D providers and the listener ---
// Provider n of the enumeration from cursor 0; false when none is left.
bool sound_enumerate_3d_providers(int* cursor, SoundHandle* provider, std::string* name);
// Provider 0 sets the default of every provider.
void sound_set_3d_provider_preference(SoundHandle provider, const char* name, int value);
// 0 = opened.
int sound_open_3d_provider(SoundHandle provider);
void sound_close_3d_provider(SoundHandle provider);
// -1 = the provider has no room types.
int sound_3d_room_type(SoundHandle provider);
void sound_set_3d_room_type(SoundHandle provider, int room);
void sound_set_3d_speaker_type(SoundHandle provider, int speaker_type);
SoundHandle sound_open_3d_listener(SoundHandle provider);
void sound_close_3d_listener(SoundHandle listener);
// On the listener or a 3D sample; engine axes (left-handed, z into the screen).
void sound_set_3d_position(SoundHandle object, float x, float y, float z);
void sound_set_3d_velocity(SoundHandle object, float dx, float dy, float dz);
void sound_set_3d_orientation(SoundHandle object, float fx, float fy, float fz, float ux, float uy, float uz);

// --- Filters ---
bool sound_enumerate_filters(int* cursor, SoundHandle* filter, std::string* name);
// Nonzero = opened.
int sound_open_filter(SoundHandle filter, SoundHandle driver);

// --- 2D samples ---
SoundHandle sound_allocate_sample(SoundHandle driver); // 0 = none free
void sound_release_sample(SoundHandle sample);
void sound_init_sample(SoundHandle sample);
void sound_set_sample_type(SoundHandle sample, int format);
void sound_set_sample_playback_rate(SoundHandle sample, int rate);
void sound_set_sample_address(SoundHandle sample, const void* data, std::uint32_t bytes);
// `ext` ".mp3" (any case): the file image is decoded whole. 0 = failure.
int sound_set_named_sample_file(SoundHandle sample, const char* ext, const void* data, std::uint32_t bytes);
void sound_set_sample_loop_count(SoundHandle sample, int count); // 0 endless, n times
void sound_start_sample(SoundHandle sample);
void sound_stop_sample(SoundHandle sample);
void sound_set_sample_volume(SoundHandle sample, int volume); // 0-127
void sound_set_sample_pan(SoundHandle sample, int pan);       // -127 left .. 127 right
int sound_sample_status(SoundHandle sample);

// --- 3D samples ---
SoundHandle sound_allocate_3d_sample(SoundHandle provider); // 0 = none free
void sound_release_3d_sample(SoundHandle sample);
// 0 = failure (no data, bits not 8 or 16, channels not 1 or 2, rate not positive).
int sound_set_3d_sample_info(SoundHandle sample, const void* data, std::uint32_t bytes, int rate, int bits,
                             int channels);
void sound_set_3d_sample_loop_count(SoundHandle sample, int count);
void sound_start_3d_sample(SoundHandle sample);
void sound_stop_3d_sample(SoundHandle sample);
int sound_3d_sample_status(SoundHandle sample);
void sound_set_3d_sample_volume(SoundHandle sample, int volume);
void sound_set_3d_sample_playback_rate(SoundHandle sample, int rate);
void sound_set_3d_sample_effects_level(SoundHandle sample, float level); // 0-1
void sound_set_3d_sample_distances(SoundHandle sample, float maximum, float minimum);

// --- Data ---
// Plain heap memory; nullptr = no memory. Freeing stops the samples that play it.
void* sound_mem_alloc(std::size_t bytes);
void sound_mem_free(void* data);

// What sound_wav_info() finds in a RIFF WAVE image.
struct SoundWavInfo {
    int format = 0; // sample format 0-3
    int rate = 0;
    int bits = 0;
    int channels = 0;
    const std::uint8_t* data = nullptr; // the PCM bytes inside the image
    std::uint32_t data_len = 0;
    int block_size = 0; // bytes per frame
    bool valid = false;
};
// The sample rates the layer plays, of WAV data and of conversions.
inline constexpr int kSoundMinRate = 4000;
inline constexpr int kSoundMaxRate = 192000;
// Reads the header of a WAV image of `bytes` bytes: PCM, 8-bit unsigned or 16-bit, one
// or two channels, a rate of kSoundMinRate to kSoundMaxRate, the block align of its
// channels and bits, padded chunks. Anything else leaves info.valid false.
bool sound_wav_info(const void* image, std::size_t bytes, SoundWavInfo* info);
// Bytes the conversion of `info` to rate and format gives: frames x rate / source rate,
// rounded down; 0 for an invalid info or a rate outside the layer's. So the output is at
// most kSoundMaxRate / kSoundMinRate x 4 (8-bit mono to 16-bit stereo) times the data.
std::uint32_t sound_size_processed_audio(int rate, int format, const SoundWavInfo& info);
// Converts into `out` (linear interpolation of the rate, 8 <-> 16 bits, mono <-> stereo
// with the down-mix averaging); returns the bytes written, 0 = failure.
std::uint32_t sound_process_audio(void* out, std::uint32_t out_size, int rate, int format, const SoundWavInfo& info);
// Decodes an mp3 file image whole into a new 16-bit WAV image of sound_mem_alloc memory.
// 0 = failure (`ext` not ".mp3", nothing decodable).
int sound_decompress_mp3(const void* data, std::uint32_t bytes, const char* ext, void** wav, std::uint32_t* wav_bytes);

// --- Capture ---
// The WAV file the next sound_startup() renders into with the loopback device; empty:
// the run script's sound_capture line, else the sound card.
void set_sound_capture_file(const std::string& path);

} // namespace plat
