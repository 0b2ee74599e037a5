#pragma once
// The sound layer's recording backend for tests: every call of plat/sound.hpp that acts
// becomes one text line (enumerations and status queries are not written), nothing is
// heard, and the test sets what the machine offers and what fails.
#include <set>
#include <string>
#include <vector>

#include "plat/sound.hpp"

namespace plat {

struct SoundRecordingConfig {
    // Names in enumeration order, and each provider's answer to the room-type query (-1:
    // no room types; a missing entry answers -1).
    std::vector<std::string> providers{"Miles Fast 2D (OpenAL Soft)", "Creative Labs EAX (OpenAL Soft EFX)"};
    std::vector<int> provider_room_types{-1, 0};
    std::vector<std::string> filters{"Reverb3 Filter"};
    int pool_2d = kSound2dPoolSize;
    int pool_3d = kSound3dPoolSize; // until a preference sets another
    bool fail_startup = false;
    bool fail_driver = false;
    std::set<int> fail_provider_open; // provider indexes
    bool fail_filter_open = false;
    bool fail_3d_sample_info = false;
};

class SoundRecorder {
public:
    SoundRecordingConfig config;
    const std::vector<std::string>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // True when a line starting with `prefix` was written.
    bool has_line_starting(const std::string& prefix) const;
    // A playing sample reaches its end (a one-shot's end, as the device would report it).
    void end_sample(SoundHandle sample);
    bool is_playing(SoundHandle sample) const { return m_playing.count(sample) != 0; }

    // Used by the backend.
    void add_line(const std::string& line) { m_lines.push_back(line); }
    std::set<SoundHandle> m_playing;

private:
    std::vector<std::string> m_lines;
};

// Installs the recording backend (a fresh recorder); the next sound_startup() uses it.
// The layer must not be running.
SoundRecorder& install_sound_recording();
// Back to OpenAL Soft for the next start.
void remove_sound_recording();

} // namespace plat
