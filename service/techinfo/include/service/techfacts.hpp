#pragma once
// What the technical-information sections read from the machine, behind one seam: the
// Linux provider answers from this system (/proc/meminfo, the kernel release and
// os-release, SDL's joysticks, ALSA's devices, the process's locale, the environment);
// tests install a provider with fixed facts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A drive's free-space answer; clusters in 64 bits, so large disks keep their numbers.
struct TDiskSpaceFacts {
    std::uint32_t sectorsPerCluster = 0, bytesPerSector = 0;
    std::uint64_t freeClusters = 0, totalClusters = 0;
};

// A drive's volume.
struct TVolumeFacts {
    std::string name, fileSystem;
    std::uint32_t serial = 0;
    std::uint32_t maxNameLength = 0;
};

// One media-control device as the device layer answers for it.
struct TMCIDeviceFacts {
    bool nameKnown = true; // false: the name query failed and `name` is its error text
    std::string name;      // the device name
    bool opens = true;     // false: the device cannot be opened
    int deviceType = 0;    // 513 VCR ... 523 sequencer; 0 when the query fails
    bool canPlay = false, canRecord = false, canEject = false, hasAudio = false, hasVideo = false, compound = false,
         usesFiles = false, canSave = false;
};

struct TDisplayModeFacts {
    int width = 0, height = 0, bitsPerPixel = 0;
};

struct TScreenSaverFacts {
    bool active = false;
    int timeoutSeconds = 0;
};

struct TProcessorFacts {
    std::string description, vendor;
    double speedMHz = 0; // 0 when the clock cannot be read
};

// One printer as the print system describes it, in the shape of a level-2 printer record.
struct TPrinterFacts {
    std::string name, ports, printProcessor, dataType;
    std::uint32_t attributes = 0; // 0x4 default, 0x8 shared
    std::uint32_t priority = 0;
    std::uint32_t status = 0; // PRINTER_STATUS_ bits
    bool hasDeviceMode = false;
    // The device mode.
    int paperSize = 0, orientation = 0, printQuality = 0, yResolution = 0, duplex = 0, trueType = 0, color = 0;
    std::uint16_t driverVersion = 0, specVersion = 0;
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
    // The drive kind of a letter (plat::DRIVE_ values; 1 for a letter without a root).
    virtual int DriveType(char letter) = 0;
    // False when the drive's sizes cannot be read (no medium, no drive).
    virtual bool DiskFreeSpace(char letter, TDiskSpaceFacts& out) = 0;
    virtual bool VolumeInformation(char letter, TVolumeFacts& out) = 0;
    // The number of installed media-control devices (0 when the query fails) and device n
    // (1-based); false when its record cannot be filled at all.
    virtual int MCIDeviceCount() = 0;
    virtual bool MCIDevice(int number, TMCIDeviceFacts& out) = 0;
    // The screen saver of the open display; false without a display.
    virtual bool ScreenSaver(TScreenSaverFacts& out) = 0;
    // The display modes of the first display, its mode 0 first; none when the video layer
    // cannot start.
    virtual std::vector<TDisplayModeFacts> DisplayModes() = 0;
    // The mode of the screen the program shows itself on; false when it cannot be read.
    virtual bool CurrentDisplayMode(TDisplayModeFacts& out) = 0;
    // The printers; false when the print system cannot be asked.
    virtual bool Printers(std::vector<TPrinterFacts>& out) = 0;
    // The processor; false when it cannot be read.
    virtual bool Processor(TProcessorFacts& out) = 0;
};

// The current screen mode as the running program's window layer reads it; the Linux
// provider asks it first and falls back on the video layer's desktop mode. An empty
// function removes it.
void SetScreenModeSource(std::function<bool(TDisplayModeFacts&)> source);

// /proc/cpuinfo's first processor: "model name", "cpu MHz" and "vendor_id".
bool ParseCpuinfo(const std::string& text, TProcessorFacts& out);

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
// The label and the serial number of a file system from the blkid-style by-label and
// by-uuid links of /dev/disk: the serial is the first eight hexadecimal digits of the UUID
// ("1a2b3c4d-..." gives 0x1A2B3C4D); 0 when it has fewer.
std::uint32_t SerialFromUuid(const std::string& uuid);
// The code page of a character-set name ("UTF-8" 65001, "ISO-8859-1" 28591 ...).
int CodePageOfCharset(const std::string& charset);

} // namespace svc
