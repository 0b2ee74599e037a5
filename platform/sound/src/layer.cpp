// The sound layer's calls: handle tables, pools and sample states, over the device in use.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <strings.h>

#include "device.hpp"
#include "mp3.hpp"
#include "plat/mixer.hpp"
#include "plat/run_script.hpp"

namespace plat {

using namespace sound_detail;

namespace {

// Holds the handle tables and the state of every sample, and turns the public calls into calls on
// one Device. A sample call looks up its handle, changes the SampleState and passes the whole
// state on; an unknown handle or one of the wrong kind changes nothing. The order is startup,
// driver, provider, 3D samples, while 2D samples need just the driver; closing releases samples
// first, then providers, then the driver. Many calls also write a line for an installed recorder,
// after the work where the line holds the result.
constexpr SoundHandle kProviderBase = 0x100;
constexpr SoundHandle kFilterBase = 0x200;
// Provider n has handle 0x101 + n and filter n 0x201 + n; drivers, listeners and samples share one
// counter from here up. It is not set back while the layer runs, so the handle of a released
// sample does not come to mean the next one.
constexpr SoundHandle kFirstHandle = 0x1000;

// What lives from a start to a shut-down; a null g_layer means that the layer is not running.
// Calls go through dev, which points either at own or at the recorder's device, which the layer
// does not own and must not destroy.
struct Layer {
    std::unique_ptr<Device> own;
    Device* dev = nullptr;
    SoundHandle driver = 0;
    int rate = 22050;
    int bits = 16;
    int channels = 2;
    std::vector<std::string> providers;
    std::vector<bool> provider_open;
    std::map<int, int> pool_3d;             // by provider index
    int default_pool_3d = kSound3dPoolSize; // set by a preference on provider 0
    bool default_pool_set = false;          // else the device's own
    SoundHandle listener = 0;
    Vec3 listener_position, listener_velocity;
    std::map<SoundHandle, SampleState> samples;
    SoundHandle next = kFirstHandle;
};

std::unique_ptr<Layer> g_layer;
std::string g_capture_file;
// Sizes of the sound_mem_alloc() blocks by address. The table is kept outside Layer, so a block
// allocated before the start or freed after the shut-down still has its size on record.
std::map<const void*, std::size_t>& allocations()
{
    static std::map<const void*, std::size_t> a;
    return a;
}

// Formats only with a recorder installed. A line longer than 511 characters is cut short by
// vsnprintf. The attribute lets the compiler check the arguments against the format.
void rec(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void rec(const char* fmt, ...)
{
    if (!recording_device())
        return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    record(buf);
}

Device* dev()
{
    return g_layer ? g_layer->dev : nullptr;
}

// Finds a sample only when its kind matches, so a 3D handle in a 2D call counts as unknown. It is
// also null when the layer is not running, which is why callers holding a result use dev() and
// g_layer without a check.
SampleState* sample(SoundHandle h, bool is3d)
{
    if (!g_layer)
        return nullptr;
    const auto it = g_layer->samples.find(h);
    if (it == g_layer->samples.end() || it->second.is3d != is3d)
        return nullptr;
    return &it->second;
}

// Turns a provider handle into its index: with two providers 0x101 gives 0, 0x102 gives 1 and
// 0x103 gives -1. Handles up to 0x100 are refused before the unsigned subtraction could wrap. An
// index of 0 or more also tells the caller that g_layer exists.
int provider_index(SoundHandle provider)
{
    if (!g_layer || provider <= kProviderBase)
        return -1;
    const SoundHandle i = provider - kProviderBase - 1;
    return i < g_layer->providers.size() ? static_cast<int>(i) : -1;
}

// The number of 3D samples a provider may have at once: its own preference, else the default set
// through provider 0, else the device's number. A preference of 0 counts as set and allows no
// samples.
int pool_of(int provider)
{
    const auto it = g_layer->pool_3d.find(provider);
    if (it != g_layer->pool_3d.end())
        return it->second;
    return g_layer->default_pool_set ? g_layer->default_pool_3d : g_layer->dev->default_pool_3d();
}

// Every sample's gain holds the mixer's master gain: the device renders what it owes at
// the old gain, then each sample takes the new one.
void on_mixer_change()
{
    Device* d = dev();
    if (!d)
        return;
    d->master_gain_changed();
    for (const auto& [h, s] : g_layer->samples)
        d->apply_sample(h, s);
}

void apply(SoundHandle h, const SampleState& s)
{
    dev()->apply_sample(h, s);
}

// Sets one value of a sample and hands the sample to the device, unless the value is the
// one it already has (the device has it too: it receives every sample whole at each change,
// at its start and at a change of the master gain). The game sets its voices' levels anew
// every frame.
template <class T>
void set_and_apply(SoundHandle h, SampleState& s, T& field, T value)
{
    if (field == value)
        return;
    // field is a reference into s, so it must be set before apply(), which hands over the whole of
    // s.
    field = value;
    apply(h, s);
}

// Stops a sample whose data goes away and detaches it.
void drop_data(SoundHandle h, SampleState& s)
{
    dev()->stop_sample(h);
    if (s.status == kSoundStatusPlaying)
        s.status = kSoundStatusStopped;
    // Without data a later start plays nothing and reports the sample as done, until new data is
    // set.
    s.data = nullptr;
    s.bytes = 0;
}

// Ends a sample of either kind. The handle must be in the table, as at() throws otherwise. The
// device forgets decoded PCM before the erase, which drops the state's hold on those bytes. A
// caller walking the samples has to collect the handles first, because the erase invalidates the
// iterator at that entry.
void release(SoundHandle h)
{
    SampleState& s = g_layer->samples.at(h);
    dev()->stop_sample(h);
    dev()->destroy_sample(h);
    if (s.decoded)
        dev()->forget_data(s.decoded->data(), s.decoded->size());
    g_layer->samples.erase(h);
}

void start(SoundHandle h, SampleState& s)
{
    // Bytes of one frame from the two format bits: 8-bit mono (0) gives 1, 16-bit stereo (3) gives
    // 2 x 2 = 4. Data shorter than a frame has nothing to play, so the sample is done at once.
    const int block = ((s.format & 2) ? 2 : 1) * ((s.format & 1) ? 2 : 1);
    if (!s.data || s.bytes < static_cast<std::uint32_t>(block)) {
        s.status = kSoundStatusDone;
        return;
    }
    dev()->start_sample(h, s);
    s.status = kSoundStatusPlaying;
}

// Brings the stored status up to date when it is asked for: a sample marked as playing that the
// device no longer plays becomes done. With other statuses the device is not asked.
int status(SoundHandle h, SampleState& s)
{
    if (s.status == kSoundStatusPlaying && !dev()->sample_playing(h))
        s.status = kSoundStatusDone;
    return s.status;
}

} // namespace

namespace sound_detail {

// Playback rate over base rate: data at 22050 gives 0.5 at a playback rate of 11025 and 2 at
// 44100. For a named file the base is the driver's rate, so a 44100 Hz mp3 played at 22050 on a
// 22050 driver has pitch 1, its own speed.
float pitch_of(const SampleState& s)
{
    if (s.rate <= 0)
        return 0.0f;
    const int base = s.named ? (g_layer ? g_layer->rate : s.data_rate) : s.data_rate;
    return base > 0 ? static_cast<float>(s.rate) / static_cast<float>(base) : 1.0f;
}

std::string capture_file()
{
    return !g_capture_file.empty() ? g_capture_file : run_script_sound_capture();
}

} // namespace sound_detail

void set_sound_capture_file(const std::string& path)
{
    g_capture_file = path;
}

void sound_set_redist_directory(const char* dir)
{
    rec("set_redist_directory %s", dir ? dir : "(null)");
}

namespace {

// Starts the layer unless it runs; false when its device does not start.
bool start_layer()
{
    if (g_layer)
        return true;
    // Built aside and moved into g_layer only once the device has started, so a failed start
    // leaves the layer off and a later call can try again.
    auto layer = std::make_unique<Layer>();
    if (Device* r = recording_device()) {
        layer->dev = r;
    } else {
        layer->own = make_openal_device();
        layer->dev = layer->own.get();
    }
    if (!layer->dev->startup())
        return false;
    g_layer = std::move(layer);
    // From here on a mixer change reaches the samples through on_mixer_change(), until
    // sound_shutdown() takes the hook off.
    set_mixer_change_hook(&on_mixer_change);
    return true;
}

} // namespace

bool sound_startup()
{
    rec("startup");
    return start_layer();
}

void sound_shutdown()
{
    rec("shutdown");
    if (!g_layer)
        return;
    // release() erases the entry, so the loop takes the first one until the table is empty. This
    // comes before the providers and the driver close, while the device can still destroy the
    // samples.
    while (!g_layer->samples.empty())
        release(g_layer->samples.begin()->first);
    for (std::size_t i = 0; i < g_layer->provider_open.size(); ++i)
        if (g_layer->provider_open[i])
            g_layer->dev->close_provider(static_cast<int>(i));
    if (g_layer->driver)
        g_layer->dev->close_driver();
    g_layer->dev->shutdown();
    set_mixer_change_hook(nullptr);
    g_layer.reset();
}

SoundHandle sound_open_digital_driver(int rate, int bits, int channels)
{
    rec("open_digital_driver %d %d %d", rate, bits, channels);
    if (!g_layer || g_layer->driver || rate <= 0 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2))
        return 0;
    if (!g_layer->dev->open_driver(rate, bits, channels))
        return 0;
    g_layer->rate = rate;
    g_layer->bits = bits;
    g_layer->channels = channels;
    g_layer->driver = g_layer->next++;
    // The list is filled only now, so provider handles find nothing before the first driver is
    // open.
    g_layer->providers = g_layer->dev->provider_names();
    g_layer->provider_open.assign(g_layer->providers.size(), false);
    return g_layer->driver;
}

void sound_prepare_digital_driver(int rate, int bits, int channels)
{
    // A recording stands in for the card: nothing to open ahead, and nothing recorded.
    if (recording_device() || rate <= 0 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2))
        return;
    // Starting the layer here means that a later sound_startup() finds it running and just returns
    // true.
    if (start_layer() && !g_layer->driver)
        g_layer->dev->prepare_driver(rate, bits, channels);
}

void sound_set_window(SoundHandle driver, void* window)
{
    rec("set_window %u %s", driver, window ? "window" : "none");
}

void sound_close_digital_driver(SoundHandle driver)
{
    rec("close_digital_driver %u", driver);
    if (!g_layer || !driver || driver != g_layer->driver)
        return;
    // The handles are copied because release() erases from the map that the loop would be walking.
    std::vector<SoundHandle> all;
    for (const auto& [h, s] : g_layer->samples)
        all.push_back(h);
    for (const SoundHandle h : all)
        release(h);
    for (std::size_t i = 0; i < g_layer->provider_open.size(); ++i)
        if (g_layer->provider_open[i])
            g_layer->dev->close_provider(static_cast<int>(i));
    // Providers have to be opened again under the next driver. Their pool preferences stay, as
    // they are kept by index until the shut-down.
    g_layer->provider_open.assign(g_layer->providers.size(), false);
    g_layer->listener = 0;
    g_layer->dev->close_driver();
    g_layer->driver = 0;
}

void sound_serve()
{
    rec("serve");
    if (Device* d = dev())
        d->serve();
}

bool sound_enumerate_3d_providers(int* cursor, SoundHandle* provider, std::string* name)
{
    if (!g_layer || !cursor || *cursor < 0 || static_cast<std::size_t>(*cursor) >= g_layer->providers.size())
        return false;
    // The cursor is the next index to give. Starting from 0 with two providers, a caller gets
    // 0x101, then 0x102, then false.
    const int i = (*cursor)++;
    if (provider)
        *provider = kProviderBase + 1 + static_cast<SoundHandle>(i);
    if (name)
        *name = g_layer->providers[static_cast<std::size_t>(i)];
    return true;
}

void sound_set_3d_provider_preference(SoundHandle provider, const char* name, int value)
{
    rec("set_3d_provider_preference %u \"%s\" %d", provider, name ? name : "", value);
    if (!g_layer || !name || std::string(name) != kSoundMaxSamplesPreference || value < 0)
        return;
    // The new limit counts from the next allocation; samples already above it are kept. A nonzero
    // handle that names no provider sets nothing.
    const int i = provider_index(provider);
    if (i >= 0)
        g_layer->pool_3d[i] = value;
    else if (provider == 0) {
        g_layer->default_pool_3d = value;
        g_layer->default_pool_set = true;
    }
}

int sound_open_3d_provider(SoundHandle provider)
{
    rec("open_3d_provider %u", provider);
    const int i = provider_index(provider);
    if (i < 0)
        return 1;
    // Opening an open provider succeeds without asking the device again, so a single close ends it
    // however often it was opened.
    if (g_layer->provider_open[static_cast<std::size_t>(i)])
        return 0;
    if (!g_layer->dev->open_provider(i))
        return 1;
    g_layer->provider_open[static_cast<std::size_t>(i)] = true;
    return 0;
}

void sound_close_3d_provider(SoundHandle provider)
{
    rec("close_3d_provider %u", provider);
    const int i = provider_index(provider);
    if (i < 0 || !g_layer->provider_open[static_cast<std::size_t>(i)])
        return;
    // Only this provider's 3D samples go with it; 2D samples and those of other providers stay.
    std::vector<SoundHandle> mine;
    for (const auto& [h, s] : g_layer->samples)
        if (s.is3d && s.provider == i)
            mine.push_back(h);
    for (const SoundHandle h : mine)
        release(h);
    g_layer->dev->close_provider(i);
    g_layer->provider_open[static_cast<std::size_t>(i)] = false;
}

int sound_3d_room_type(SoundHandle provider)
{
    const int i = provider_index(provider);
    // The provider need not be open for this query, unlike for setting the room.
    const int r = i >= 0 ? g_layer->dev->room_type(i) : -1;
    rec("3d_room_type %u = %d", provider, r);
    return r;
}

void sound_set_3d_room_type(SoundHandle provider, int room)
{
    rec("set_3d_room_type %u %d", provider, room);
    const int i = provider_index(provider);
    if (i >= 0 && g_layer->provider_open[static_cast<std::size_t>(i)])
        g_layer->dev->set_room_type(i, room);
}

// Changes nothing in the output, like the window and the redist directory: the value goes no
// further than the recorder.
void sound_set_3d_speaker_type(SoundHandle provider, int speaker_type)
{
    rec("set_3d_speaker_type %u %d", provider, speaker_type);
}

SoundHandle sound_open_3d_listener(SoundHandle provider)
{
    rec("open_3d_listener %u", provider);
    const int i = provider_index(provider);
    if (i < 0 || !g_layer->provider_open[static_cast<std::size_t>(i)])
        return 0;
    // All providers share one listener. A second open, even through another provider, answers with
    // the same handle, and one close ends it for both.
    if (!g_layer->listener)
        g_layer->listener = g_layer->next++;
    return g_layer->listener;
}

void sound_close_3d_listener(SoundHandle listener)
{
    rec("close_3d_listener %u", listener);
    if (g_layer && listener && listener == g_layer->listener)
        g_layer->listener = 0;
}

void sound_set_3d_position(SoundHandle object, float x, float y, float z)
{
    rec("set_3d_position %u %.3f %.3f %.3f", object, x, y, z);
    if (!g_layer || !object)
        return;
    // Listener and samples draw handles from one counter, so an object is one or the other. The
    // device takes the listener's position and velocity together, so each setter sends the stored
    // value of the other along.
    if (object == g_layer->listener) {
        g_layer->listener_position = {x, y, z};
        g_layer->dev->set_listener(g_layer->listener_position, g_layer->listener_velocity);
        return;
    }
    if (SampleState* s = sample(object, true)) {
        s->position = {x, y, z};
        apply(object, *s);
    }
}

void sound_set_3d_velocity(SoundHandle object, float dx, float dy, float dz)
{
    rec("set_3d_velocity %u %.3f %.3f %.3f", object, dx, dy, dz);
    if (!g_layer || !object)
        return;
    if (object == g_layer->listener) {
        g_layer->listener_velocity = {dx, dy, dz};
        g_layer->dev->set_listener(g_layer->listener_position, g_layer->listener_velocity);
        return;
    }
    if (SampleState* s = sample(object, true)) {
        s->velocity = {dx, dy, dz};
        apply(object, *s);
    }
}

void sound_set_3d_orientation(SoundHandle object, float fx, float fy, float fz, float ux, float uy, float uz)
{
    rec("set_3d_orientation %u %.3f %.3f %.3f %.3f %.3f %.3f", object, fx, fy, fz, ux, uy, uz);
    if (SampleState* s = sample(object, true)) {
        s->front = {fx, fy, fz};
        s->up = {ux, uy, uz};
        apply(object, *s);
    }
}

bool sound_enumerate_filters(int* cursor, SoundHandle* filter, std::string* name)
{
    if (!g_layer || !g_layer->driver || !cursor || *cursor < 0)
        return false;
    const std::vector<std::string> names = g_layer->dev->filter_names();
    if (static_cast<std::size_t>(*cursor) >= names.size())
        return false;
    const int i = (*cursor)++;
    if (filter)
        *filter = kFilterBase + 1 + static_cast<SoundHandle>(i);
    if (name)
        *name = names[static_cast<std::size_t>(i)];
    return true;
}

int sound_open_filter(SoundHandle filter, SoundHandle driver)
{
    rec("open_filter %u %u", filter, driver);
    if (!g_layer || !driver || driver != g_layer->driver || filter <= kFilterBase)
        return 0;
    // Handles up to 0x200 were refused above, so this cannot wrap: 0x201 gives 0. A handle from
    // the common counter gives a large index, 0x1000 for instance 3583, and is left to the size
    // check.
    const std::size_t i = filter - kFilterBase - 1;
    if (i >= g_layer->dev->filter_names().size())
        return 0;
    return g_layer->dev->open_filter(static_cast<int>(i)) ? 1 : 0;
}

SoundHandle sound_allocate_sample(SoundHandle driver)
{
    if (!g_layer || !driver || driver != g_layer->driver) {
        rec("allocate_sample %u = 0", driver);
        return 0;
    }
    // Only 2D samples count here; 3D samples have a limit for each provider.
    int used = 0;
    for (const auto& [h, s] : g_layer->samples)
        used += s.is3d ? 0 : 1;
    SoundHandle h = 0;
    // The device is offered the next number, and the counter moves on only when it accepts, so a
    // refusal uses up no handle.
    if (used < g_layer->dev->pool_2d() && g_layer->dev->create_sample(g_layer->next)) {
        h = g_layer->next++;
        SampleState s;
        s.rate = s.data_rate = g_layer->rate;
        g_layer->samples[h] = s;
    }
    rec("allocate_sample %u = %u", driver, h);
    return h;
}

void sound_release_sample(SoundHandle sample_handle)
{
    rec("release_sample %u", sample_handle);
    if (sample(sample_handle, false))
        release(sample_handle);
}

void sound_init_sample(SoundHandle h)
{
    rec("init_sample %u", h);
    SampleState* s = sample(h, false);
    if (!s)
        return;
    // The device stops and forgets the decoded PCM before the state is overwritten, because the
    // assignment drops the hold on those bytes.
    dev()->stop_sample(h);
    if (s->decoded)
        dev()->forget_data(s->decoded->data(), s->decoded->size());
    *s = SampleState();
    // A fresh SampleState has rate 0, which would be silence; the driver's rate in both fields
    // gives pitch 1.
    s->rate = s->data_rate = g_layer->rate;
    apply(h, *s);
}

void sound_set_sample_type(SoundHandle h, int format)
{
    rec("set_sample_type %u %d", h, format);
    if (SampleState* s = sample(h, false); s && format >= 0 && format <= 3)
        s->format = format;
}

void sound_set_sample_playback_rate(SoundHandle h, int rate)
{
    rec("set_sample_playback_rate %u %d", h, rate);
    if (SampleState* s = sample(h, false)) {
        s->rate = rate;
        apply(h, *s);
    }
}

void sound_set_sample_address(SoundHandle h, const void* data, std::uint32_t bytes)
{
    rec("set_sample_address %u %u", h, bytes);
    SampleState* s = sample(h, false);
    if (!s)
        return;
    dev()->stop_sample(h);
    if (s->decoded)
        dev()->forget_data(s->decoded->data(), s->decoded->size());
    // Must be cleared for raw data: sound_mem_free() passes by samples with decoded PCM, and would
    // leave this one pointing into a freed block.
    s->decoded.reset();
    s->named = false;
    s->data = static_cast<const std::uint8_t*>(data);
    s->bytes = data ? bytes : 0;
    // The data is taken to have the playback rate set before this call: after 11025, a later rate
    // of 22050 gives pitch 2. A rate of 0 or less falls back to the driver's, so that pitch_of()
    // has a base to divide by.
    s->data_rate = s->rate > 0 ? s->rate : g_layer->rate;
    s->status = kSoundStatusFree;
}

int sound_set_named_sample_file(SoundHandle h, const char* ext, const void* data, std::uint32_t bytes)
{
    SampleState* s = sample(h, false);
    int ok = 0;
    if (s && ext && strcasecmp(ext, ".mp3") == 0 && data) {
        Mp3Pcm pcm;
        // Decoding comes before any change, so a file that fails leaves the sample as it was, even
        // playing.
        if (decode_mp3(static_cast<const std::uint8_t*>(data), bytes, kMp3MaxPcmBytes, pcm)) {
            dev()->stop_sample(h);
            if (s->decoded)
                dev()->forget_data(s->decoded->data(), s->decoded->size());
            // The sample keeps the decoded PCM itself, so it does not need the caller's file image
            // after this call.
            s->decoded = std::make_shared<std::vector<std::uint8_t>>(std::move(pcm.bytes));
            s->data = s->decoded->data();
            s->bytes = static_cast<std::uint32_t>(s->decoded->size());
            s->format = pcm.channels == 2 ? kSoundStereo16 : kSoundMono16;
            s->data_rate = pcm.rate;
            s->named = true;
            s->status = kSoundStatusFree;
            apply(h, *s);
            ok = 1;
        }
    }
    rec("set_named_sample_file %u %s %u = %d", h, ext ? ext : "(null)", bytes, ok);
    return ok;
}

void sound_set_sample_loop_count(SoundHandle h, int count)
{
    rec("set_sample_loop_count %u %d", h, count);
    // A negative count is ignored and not raised to 0, which would mean an endless loop.
    if (SampleState* s = sample(h, false); s && count >= 0)
        s->loop_count = count;
}

void sound_start_sample(SoundHandle h)
{
    rec("start_sample %u", h);
    if (SampleState* s = sample(h, false))
        start(h, *s);
}

void sound_stop_sample(SoundHandle h)
{
    rec("stop_sample %u", h);
    if (SampleState* s = sample(h, false)) {
        dev()->stop_sample(h);
        // A sample that is done or was never started keeps its status. One whose end no status
        // query has noticed yet still counts as playing and becomes stopped.
        if (s->status == kSoundStatusPlaying)
            s->status = kSoundStatusStopped;
    }
}

void sound_set_sample_volume(SoundHandle h, int volume)
{
    rec("set_sample_volume %u %d", h, volume);
    // Clamped before the comparison, so 200 on a sample already at 127 is no change and does not
    // reach the device.
    if (SampleState* s = sample(h, false))
        set_and_apply(h, *s, s->volume, volume < 0 ? 0 : volume > 127 ? 127 : volume);
}

void sound_set_sample_pan(SoundHandle h, int pan)
{
    rec("set_sample_pan %u %d", h, pan);
    if (SampleState* s = sample(h, false)) {
        s->pan = pan < -127 ? -127 : pan > 127 ? 127 : pan;
        apply(h, *s);
    }
}

int sound_sample_status(SoundHandle h)
{
    SampleState* s = sample(h, false);
    // 0 is none of the status values, so it tells an unknown handle from a sample that is free or
    // done.
    return s ? status(h, *s) : 0;
}

SoundHandle sound_allocate_3d_sample(SoundHandle provider)
{
    const int i = provider_index(provider);
    SoundHandle h = 0;
    if (i >= 0 && g_layer->provider_open[static_cast<std::size_t>(i)]) {
        int used = 0;
        for (const auto& [k, s] : g_layer->samples)
            used += s.is3d && s.provider == i ? 1 : 0;
        if (used < pool_of(i) && g_layer->dev->create_sample(g_layer->next)) {
            h = g_layer->next++;
            SampleState s;
            s.is3d = true;
            s.provider = i;
            s.rate = s.data_rate = g_layer->rate;
            g_layer->samples[h] = s;
            // A new 3D sample is handed over at once with its defaults, such as volume 127 and
            // distances of 200 and 1; a 2D one waits for sound_init_sample() or a setter.
            apply(h, g_layer->samples[h]);
        }
    }
    rec("allocate_3d_sample %u = %u", provider, h);
    return h;
}

void sound_release_3d_sample(SoundHandle h)
{
    rec("release_3d_sample %u", h);
    if (sample(h, true))
        release(h);
}

int sound_set_3d_sample_info(SoundHandle h, const void* data, std::uint32_t bytes, int rate, int bits, int channels)
{
    SampleState* s = sample(h, true);
    int ok = 0;
    if (s && data && bytes > 0 && rate > 0 && (bits == 8 || bits == 16) && (channels == 1 || channels == 2) &&
        dev()->accept_3d_info()) {
        // Reached only when all checks have passed, so a refused call leaves the old data playing.
        dev()->stop_sample(h);
        s->data = static_cast<const std::uint8_t*>(data);
        s->bytes = bytes;
        // Packs the two values into the sample format: 16-bit stereo gives 2 + 1 = 3, 8-bit mono
        // 0.
        s->format = (channels == 2 ? 2 : 0) + (bits == 16 ? 1 : 0);
        // New data starts at pitch 1 and overrides a playback rate set earlier, so a different
        // rate has to be set after this call.
        s->rate = s->data_rate = rate;
        s->status = kSoundStatusFree;
        apply(h, *s);
        ok = 1;
    }
    rec("set_3d_sample_info %u %u %d %d %d = %d", h, bytes, rate, bits, channels, ok);
    return ok;
}

void sound_set_3d_sample_loop_count(SoundHandle h, int count)
{
    rec("set_3d_sample_loop_count %u %d", h, count);
    if (SampleState* s = sample(h, true); s && count >= 0)
        s->loop_count = count;
}

void sound_start_3d_sample(SoundHandle h)
{
    rec("start_3d_sample %u", h);
    if (SampleState* s = sample(h, true))
        start(h, *s);
}

void sound_stop_3d_sample(SoundHandle h)
{
    rec("stop_3d_sample %u", h);
    if (SampleState* s = sample(h, true)) {
        dev()->stop_sample(h);
        if (s->status == kSoundStatusPlaying)
            s->status = kSoundStatusStopped;
    }
}

int sound_3d_sample_status(SoundHandle h)
{
    SampleState* s = sample(h, true);
    return s ? status(h, *s) : 0;
}

void sound_set_3d_sample_volume(SoundHandle h, int volume)
{
    rec("set_3d_sample_volume %u %d", h, volume);
    if (SampleState* s = sample(h, true))
        set_and_apply(h, *s, s->volume, volume < 0 ? 0 : volume > 127 ? 127 : volume);
}

void sound_set_3d_sample_playback_rate(SoundHandle h, int rate)
{
    rec("set_3d_sample_playback_rate %u %d", h, rate);
    if (SampleState* s = sample(h, true)) {
        // A rate of 0 or less is stored as it is; pitch_of() makes it 0, which is silence.
        s->rate = rate;
        apply(h, *s);
    }
}

void sound_set_3d_sample_effects_level(SoundHandle h, float level)
{
    rec("set_3d_sample_effects_level %u %.3f", h, level);
    if (SampleState* s = sample(h, true))
        set_and_apply(h, *s, s->effects_level, level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level);
}

void sound_set_3d_sample_distances(SoundHandle h, float maximum, float minimum)
{
    rec("set_3d_sample_distances %u %.3f %.3f", h, maximum, minimum);
    if (SampleState* s = sample(h, true)) {
        // The minimum is settled first because the maximum is held at or above it: a maximum of 10
        // with a minimum of 50 gives 50 for both.
        s->min_distance = minimum > 0.0f ? minimum : 0.0f;
        s->max_distance = maximum > s->min_distance ? maximum : s->min_distance;
        apply(h, *s);
    }
}

void* sound_mem_alloc(std::size_t bytes)
{
    // malloc(0) may return null, which the caller would take for a lack of memory, so at least one
    // byte is asked for. The table keeps the size as requested, 0 included.
    void* p = std::malloc(bytes ? bytes : 1);
    if (p)
        allocations()[p] = bytes;
    return p;
}

void sound_mem_free(void* data)
{
    if (!data)
        return;
    const auto it = allocations().find(data);
    // A block of size 0, or one that is not in the table, is treated below as one byte long, so a
    // sample starting exactly at its address is still found.
    const std::size_t size = it != allocations().end() ? it->second : 0;
    if (g_layer) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        // Matches data that starts anywhere in the block, not just at its first byte, since the
        // PCM of a WAV image lies behind its header, often 44 bytes in. Decoded samples hold their
        // own PCM and are left alone.
        for (auto& [h, s] : g_layer->samples)
            if (s.data && !s.decoded && s.data >= begin && s.data < begin + (size ? size : 1))
                drop_data(h, s);
        // Comes after the samples have stopped and before the memory is freed, so that no output
        // buffer made from these bytes outlives them.
        g_layer->dev->forget_data(data, size ? size : 1);
    }
    if (it != allocations().end())
        allocations().erase(it);
    std::free(data);
}

} // namespace plat
