// The recording backend: a Device that plays nothing and whose answers the test sets.
#include <memory>

#include "device.hpp"
#include "plat/sound_recording.hpp"

namespace plat {

using namespace sound_detail;

namespace {

// Answers each backend query from the recorder's config at the moment of the call, so a test can
// change an answer between calls, and keeps the started samples in the recorder's m_playing set.
// Recorder and device live as a pair in two globals: installing builds both, removing drops both.
// While none is installed, recording_device() gives null and record() drops its line.
class RecordingDevice final : public Device {
public:
    // Holds a reference, so the recorder must outlive the device.
    explicit RecordingDevice(SoundRecorder& rec) : m_rec(rec) {}
    bool startup() override { return !m_rec.config.fail_startup; }
    void shutdown() override { m_rec.m_playing.clear(); }
    bool open_driver(int, int, int) override { return !m_rec.config.fail_driver; }
    void close_driver() override {}
    std::vector<std::string> provider_names() override { return m_rec.config.providers; }
    bool open_provider(int index) override { return m_rec.config.fail_provider_open.count(index) == 0; }
    void close_provider(int) override {}
    int room_type(int index) override
    {
        const auto& rooms = m_rec.config.provider_room_types;
        // A negative index becomes a huge unsigned value in the cast, so it too gets -1.
        return static_cast<std::size_t>(index) < rooms.size() ? rooms[static_cast<std::size_t>(index)] : -1;
    }
    void set_room_type(int index, int room) override
    {
        auto& rooms = m_rec.config.provider_room_types;
        // A provider whose entry is negative keeps it: setting room 8 over -1 leaves -1.
        if (static_cast<std::size_t>(index) < rooms.size() && rooms[static_cast<std::size_t>(index)] >= 0)
            rooms[static_cast<std::size_t>(index)] = room;
    }
    std::vector<std::string> filter_names() override { return m_rec.config.filters; }
    bool open_filter(int) override { return !m_rec.config.fail_filter_open; }
    int pool_2d() override { return m_rec.config.pool_2d; }
    int default_pool_3d() override { return m_rec.config.pool_3d; }
    bool accept_3d_info() override { return !m_rec.config.fail_3d_sample_info; }
    bool create_sample(SoundHandle) override { return true; }
    void destroy_sample(SoundHandle h) override { m_rec.m_playing.erase(h); }
    // No clock ends a started sample: it counts as playing until it is stopped, destroyed or ended
    // by end_sample(), or the device shuts down.
    void start_sample(SoundHandle h, const SampleState&) override { m_rec.m_playing.insert(h); }
    void stop_sample(SoundHandle h) override { m_rec.m_playing.erase(h); }
    void apply_sample(SoundHandle, const SampleState&) override {}
    bool sample_playing(SoundHandle h) override { return m_rec.m_playing.count(h) != 0; }
    void set_listener(const Vec3&, const Vec3&) override {}
    void forget_data(const void*, std::size_t) override {}
    void master_gain_changed() override {}
    void serve() override {}

private:
    SoundRecorder& m_rec;
};

// Declared before the device so that at exit it is destroyed after it.
std::unique_ptr<SoundRecorder> g_recorder;
std::unique_ptr<RecordingDevice> g_device;

} // namespace

bool SoundRecorder::has_line_starting(const std::string& prefix) const
{
    // The search is pinned to position 0, so a match further along a line does not count.
    for (const std::string& l : m_lines)
        if (l.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void SoundRecorder::end_sample(SoundHandle sample)
{
    m_playing.erase(sample);
}

SoundRecorder& install_sound_recording()
{
    // The old device goes first, as it refers to the recorder replaced next.
    g_device.reset();
    g_recorder = std::make_unique<SoundRecorder>();
    g_device = std::make_unique<RecordingDevice>(*g_recorder);
    // The reference holds until the next install or remove.
    return *g_recorder;
}

void remove_sound_recording()
{
    g_device.reset();
    g_recorder.reset();
}

namespace sound_detail {

Device* recording_device()
{
    return g_device.get();
}

void record(const std::string& line)
{
    if (g_recorder)
        g_recorder->add_line(line);
}

} // namespace sound_detail

} // namespace plat
