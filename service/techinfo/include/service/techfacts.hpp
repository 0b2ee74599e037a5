#pragma once
// What the technical-information sections read from the machine, behind one seam: the
// Linux provider answers from this system (/proc/meminfo, the kernel release and
// os-release, SDL's joysticks, ALSA's devices, the process's locale, the environment);
// tests install a provider with fixed facts.
#include <cstdint>
#include <string>

#include "service/country.hpp"

namespace svc {

// Sizes in bytes.
struct TMemoryFacts {
    std::uint32_t load = 0; // percent of physical memory in use
    std::uint64_t totalPhys = 0, availPhys = 0;
    std::uint64_t totalPageFile = 0, availPageFile = 0;
    std::uint64_t totalVirtual = 0, availVirtual = 0;
};

struct TOsVersionFacts {
    bool nt = true;
    std::uint32_t major = 0, minor = 0, build = 0;
    std::string servicePack;
    // The system's name (NT branch); the product name of the other branch comes from the
    // registry store.
    std::string productName;
};

// Capability bits of a joystick.
enum : unsigned {
    JOYCAPS_HASZ = 1,
    JOYCAPS_HASR = 2,
    JOYCAPS_HASU = 4,
    JOYCAPS_HASV = 8,
    JOYCAPS_HASPOV = 16,
    JOYCAPS_POV4DIR = 32,
    JOYCAPS_POVCTS = 64,
};

struct TJoystickFacts {
    std::string name, driver;
    int buttons = 0;
    unsigned caps = 0;
    bool connected = true;
};

enum class TSoundKind { WaveIn, WaveOut, MidiIn, MidiOut, Mixer, Aux };
// The id of the mapper of a kind.
inline constexpr int kSoundMapper = -1;

// Wave format bits: 8-bit mono/stereo, 16-bit mono/stereo at 11.025, 22.05 and 44.1 kHz.
enum : std::uint32_t {
    WAVE_FORMAT_1M08 = 0x1,
    WAVE_FORMAT_1S08 = 0x2,
    WAVE_FORMAT_1M16 = 0x4,
    WAVE_FORMAT_1S16 = 0x8,
    WAVE_FORMAT_2M08 = 0x10,
    WAVE_FORMAT_2S08 = 0x20,
    WAVE_FORMAT_2M16 = 0x40,
    WAVE_FORMAT_2S16 = 0x80,
    WAVE_FORMAT_4M08 = 0x100,
    WAVE_FORMAT_4S08 = 0x200,
    WAVE_FORMAT_4M16 = 0x400,
    WAVE_FORMAT_4S16 = 0x800,
};

// One device's capabilities; each kind fills what it has.
struct TSoundDeviceFacts {
    std::string name;
    std::uint16_t driverVersion = 0;
    std::uint8_t channels = 0;     // wave
    std::uint32_t formats = 0;     // wave: WAVE_FORMAT_ bits
    int technology = 0;            // MIDI out: 1 port ... 7; aux: 1 CD, 2 line-in
    std::uint16_t channelMask = 0; // MIDI out
    int voices = 0, notes = 0;     // MIDI out
    std::uint32_t support = 0;     // MIDI out, aux: 1 volume, 2 balance, 4 patch caching, 8 stream
};

class TSystemFacts {
public:
    virtual ~TSystemFacts() = default;
    // False when the status cannot be read.
    virtual bool MemoryStatus(TMemoryFacts& out) = 0;
    // False when the system refuses the query.
    virtual bool OsVersion(TOsVersionFacts& out) = 0;
    // The variable's whole value; "" when unset.
    virtual std::string Environment(const std::string& name) = 0;
    // The number of joystick ids, and an id's capabilities (false: cannot be read).
    virtual int JoystickIds() = 0;
    virtual bool JoystickCaps(int id, TJoystickFacts& out) = 0;
    // The number of devices of a kind (without the mapper), and a device's capabilities;
    // id kSoundMapper asks for the kind's mapper.
    virtual int SoundDeviceCount(TSoundKind kind) = 0;
    virtual bool SoundDeviceCaps(TSoundKind kind, int id, TSoundDeviceFacts& out) = 0;
    // An item of the default locale as its text; "" when the locale has none.
    virtual std::string LocaleString(TLocaleItem item) = 0;
    virtual int AnsiCodePage() = 0;
    virtual int OemCodePage() = 0;
    // A checked (debug) build of the system.
    virtual bool DebugSystem() = 0;
    // The folder of the user's start-up entries, and their file mask.
    virtual std::string StartupFolder() = 0;
    virtual std::string StartupMask() = 0;
    // The temporary folder; "" when it does not exist.
    virtual std::string TempPath() = 0;
};

// The installed provider, else the Linux one.
TSystemFacts& SystemFacts();
// Installs a provider (not owned); nullptr returns to the Linux one.
void SetSystemFacts(TSystemFacts* facts);

// The Linux provider's readers, on text alone.
// /proc/meminfo: MemTotal, MemAvailable, SwapTotal, SwapFree, CommitLimit, Committed_AS.
bool ParseMeminfo(const std::string& text, TMemoryFacts& out);
// "6.1.0-18-amd64" gives 6, 1, 0; false without a leading number.
bool ParseKernelRelease(const std::string& release, TOsVersionFacts& out);
// The value of NAME in an os-release text, quotes removed; "" when absent.
std::string OsReleaseName(const std::string& text);
// A strftime pattern in the locale-picture form ("%d-%m-%Y" gives "dd-MM-yyyy").
std::string PictureFromStrftime(const std::string& pattern);
// The code page of a character-set name ("UTF-8" 65001, "ISO-8859-1" 28591 ...).
int CodePageOfCharset(const std::string& charset);

} // namespace svc
