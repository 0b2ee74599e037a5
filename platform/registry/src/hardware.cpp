/*
 * Builds a Key tree of machine facts from the text files, folder listings and symbolic links under
 * /sys and /proc. collect_hardware makes the class key and hands it through one ClassKeys to the
 * collectors, which append numbered devices; then it adds the firmware strings and returns the
 * tree by value. A fact that cannot be read comes back as an empty string or list, so a collector
 * leaves the device out or uses what it has instead of raising an error. read_edid does not touch
 * the disk: it decodes a display block already in memory, which collect_display gives it.
 */
#include "plat/hardware.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "plat/bytes.hpp"
#include "plat/registry.hpp"
#include "plat/trim.hpp"

namespace plat::reg {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEdidSize = 128;
constexpr std::size_t kMaxFactFile = std::size_t(1) << 20;

// A file of /sys or /proc whole (their sizes are not known before reading), at most 1 MB;
// "" when it cannot be read.
std::string read_fact(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::string();
    std::string text;
    char buf[4096];
    // The last read usually comes up short and sets the stream's fail state, but gcount still
    // tells how many bytes arrived. So the loop tests the count and not the stream; the read after
    // that gets none and ends it.
    while (text.size() < kMaxFactFile && in.read(buf, sizeof buf).gcount() > 0)
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFactFile)
        text.resize(kMaxFactFile);
    return text;
}

// The blanks around a fact: white space, and the zero byte some fact files end in.
constexpr std::string_view kFactBlanks{" \t\n\r\0", 5};

// The first line of a fact file, trimmed.
std::string read_line(const fs::path& file)
{
    std::string text = read_fact(file);
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos)
        text.resize(nl);
    return std::string(plat::trim(text, kFactBlanks));
}

// The sorted names in a folder; none when it does not exist.
std::vector<std::string> folder_names(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code overloads a missing folder gives the end iterator, and a failure midway
    // ends the loop with the names found so far; neither throws.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is not defined, so the sort is what keeps device numbers steady between
    // loads. It goes by bytes: "eth10" comes before "eth2".
    std::sort(names.begin(), names.end());
    return names;
}

// The last part of a symbolic link's target ("…/drivers/e1000e" gives "e1000e").
std::string link_name(const fs::path& link)
{
    std::error_code ec;
    // Reads the link itself without following it. A missing path or one that is not a link sets
    // the error code and gives "".
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// False also when the lookup itself fails, because the error code overload returns false instead
// of throwing.
bool path_present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

// The closing zero byte belongs to the data, as it does in strings from the file parser and from
// WriteString: "ab" becomes three bytes.
Value string_value(const std::string& name, const std::string& text)
{
    Value v;
    v.name = name;
    v.type = static_cast<std::uint32_t>(ValueType::String);
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return v;
}

void set_string(Key& key, const std::string& name, const std::string& text)
{
    key.values[name] = string_value(name, text);
}

// Finds or makes the child. The reference stays good while other keys are added, since map nodes
// do not move; the code here holds such references across later insertions.
Key& sub_key(Key& key, const std::string& name)
{
    Key& sub = key.keys[name];
    sub.name = name;
    return sub;
}

// The class keys being built: one per class, devices numbered in order.
class ClassKeys {
public:
    explicit ClassKeys(Key& classes) : m_classes(classes) {}

    Key& add(const std::string& cls, const std::string& description)
    {
        // A class key comes into being with its first device, so a class without devices has no
        // key at all.
        Key& key = sub_key(m_classes, cls);
        set_string(key, "Class", cls);
        char number[8];
        // The count is taken before the device key is added, so the first device is "0000" and the
        // third "0002". The remainder keeps the number at four digits, which fits the buffer.
        std::snprintf(number, sizeof number, "%04zu", key.keys.size() % 10000);
        Key& device = sub_key(key, number);
        set_string(device, "DriverDesc", description);
        return device;
    }

private:
    Key& m_classes;
};

void collect_net(const fs::path& root, ClassKeys& classes)
{
    const fs::path folder = root / "sys/class/net";
    for (const std::string& name : folder_names(folder)) {
        if (name == "lo" || read_line(folder / name / "type") == "772") // loopback
            continue;
        // An interface without a driver link is listed by its name alone, another with both, as in
        // "e1000e (eth0)".
        const std::string driver = link_name(folder / name / "device/driver");
        classes.add("Net", driver.empty() ? name : driver + " (" + name + ")");
    }
}

void collect_media(const fs::path& root, ClassKeys& classes)
{
    // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH": the name after " - " of each card.
    const std::string text = read_fact(root / "proc/asound/cards");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        const std::string head = std::string(plat::trim(line, kFactBlanks));
        // Only a line whose first non-blank character is a digit can start a card; this passes
        // over the description line that follows each card.
        if (head.empty() || head[0] < '0' || head[0] > '9')
            continue;
        const std::size_t colon = line.find("]: ");
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(colon + 3);
        // For the sample line above, `name` is "HDA-Intel - HDA Intel PCH" here and becomes "HDA
        // Intel PCH". Without " - " all the text after the colon is used.
        const std::size_t dash = name.find(" - ");
        if (dash != std::string::npos)
            name = name.substr(dash + 3);
        name = std::string(plat::trim(name, kFactBlanks));
        if (!name.empty())
            classes.add("Media", name);
    }
}

void collect_ports(const fs::path& root, ClassKeys& classes)
{
    // Serial ports: the kernel makes ttyS0..ttyS31 for every possible legacy port; only those
    // bound to a device other than the placeholder driver have a port behind them.
    const fs::path tty = root / "sys/class/tty";
    for (const std::string& name : folder_names(tty)) {
        const bool serial = name.rfind("ttyS", 0) == 0 || name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
        if (!serial || !path_present(tty / name / "device"))
            continue;
        const std::string driver = link_name(tty / name / "device/driver");
        if (driver.empty() || driver == "serial8250")
            continue;
        Key& device = classes.add("Ports", "Communicatiepoort (" + name + ")");
        // The parallel ports below go into the same class and continue its numbering; this byte
        // tells the two kinds apart.
        device.values["PortSubClass"] = Value{"PortSubClass", static_cast<std::uint32_t>(ValueType::Binary), {1}};
    }
    for (const std::string& name : folder_names(root / "proc/sys/dev/parport")) {
        if (name.rfind("parport", 0) != 0)
            continue;
        Key& device = classes.add("Ports", "Printerpoort (" + name + ")");
        device.values["PortSubClass"] = Value{"PortSubClass", static_cast<std::uint32_t>(ValueType::Binary), {0}};
    }
}

void collect_display(const fs::path& root, ClassKeys& classes)
{
    const fs::path drm = root / "sys/class/drm";
    // The names are walked twice, monitors first, because the display cards record the refresh
    // rate that the monitor pass finds.
    const std::vector<std::string> names = folder_names(drm);
    int refresh = 0;
    for (const std::string& name : names) {
        // Outputs are "card0-HDMI-A-1": a connected one with an EDID block is a monitor.
        if (name.find('-') == std::string::npos || read_line(drm / name / "status") != "connected")
            continue;
        const std::string block = read_fact(drm / name / "edid");
        EdidInfo edid;
        if (!read_edid(std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()), edid))
            continue;
        // A monitor without a name descriptor is still listed, with an empty description.
        Key& device = classes.add("Monitor", edid.monitorName);
        if (edid.width > 0)
            set_string(device, "MaxResolution", std::to_string(edid.width) + "," + std::to_string(edid.height));
        // The first monitor in name order with a known rate sets it for every card below; 0 means
        // none is known yet.
        if (refresh == 0)
            refresh = edid.refresh;
    }
    for (const std::string& name : names) {
        // "card0" passes; "card0-HDMI-A-1" is an output and "renderD128" lacks the prefix.
        if (name.rfind("card", 0) != 0 || name.find('-') != std::string::npos)
            continue;
        const std::string driver = link_name(drm / name / "device/driver");
        if (driver.empty())
            continue;
        Key& device = classes.add("Display", driver + " (" + name + ")");
        Key& defaults = sub_key(device, "DEFAULT");
        set_string(defaults, "drv", driver);
        if (refresh > 0)
            set_string(defaults, "RefreshRate", std::to_string(refresh));
    }
}

void collect_input(const fs::path& root, ClassKeys& classes)
{
    // Blocks of "N: Name=..." and "H: Handlers=..." lines, a blank line between them.
    // A keyboard has the "kbd" handler and LEDs (EV bit 17); a mouse has a "mouseN" handler.
    const std::string text = read_fact(root / "proc/bus/input/devices") + "\n\n";
    std::string name, handlers;
    unsigned long events = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.rfind("N: Name=", 0) == 0) {
            name = std::string(plat::trim(line.substr(8), kFactBlanks));
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
        } else if (line.rfind("H: Handlers=", 0) == 0) {
            // The blanks at both ends let " kbd " match whether the handler stands first, last or
            // between others, and keep it from matching part of a longer name.
            handlers = " " + line.substr(12) + " ";
        } else if (line.rfind("B: EV=", 0) == 0) {
            // The value is hexadecimal: "B: EV=120013" contains 0x20000, which is bit 17, so that
            // device counts as having LEDs.
            events = std::strtoul(line.c_str() + 6, nullptr, 16);
        } else if (plat::trim(line, kFactBlanks).empty()) {
            // The keyboard and mouse tests are independent, so one device can be listed in both
            // classes.
            if (!name.empty() && handlers.find(" kbd ") != std::string::npos && (events & (1UL << 17)) != 0)
                classes.add("Keyboard", name);
            if (!name.empty() && handlers.find(" mouse") != std::string::npos)
                classes.add("Mouse", name);
            // Cleared so that a line missing from the next block is not filled in from this one.
            // It also makes a second blank line in a row do nothing.
            name.clear();
            handlers.clear();
            events = 0;
        }
    }
}

void collect_system(const fs::path& root, Key& machine)
{
    const fs::path dmi = root / "sys/class/dmi/id";
    // Without this folder the HARDWARE key is not made at all, rather than made with empty
    // strings.
    if (!path_present(dmi))
        return;
    Key& system = sub_key(sub_key(sub_key(machine, "HARDWARE"), "DESCRIPTION"), "System");
    set_string(system, "Identifier", read_line(dmi / "product_name"));
    Value bios;
    bios.name = "SystemBiosVersion";
    bios.type = static_cast<std::uint32_t>(ValueType::MultiString);
    // Each text is followed by its zero byte and the list by one more: "AB" and "1.2" give 41 42
    // 00 31 2E 32 00 00. An empty text is left out, because its lone zero would read as the end of
    // the list.
    for (const char* part : {"bios_vendor", "bios_version"}) {
        const std::string text = read_line(dmi / part);
        if (text.empty())
            continue;
        bios.data.insert(bios.data.end(), text.begin(), text.end());
        bios.data.push_back(0);
    }
    bios.data.push_back(0);
    system.values["SystemBiosVersion"] = bios;
    set_string(system, "SystemBiosDate", read_line(dmi / "bios_date"));
}

} // namespace

bool read_edid(std::span<const std::uint8_t> data, EdidInfo& out)
{
    out = EdidInfo{};
    plat::ByteReader r(data);
    static constexpr std::uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // Bytes after the base block, such as extension blocks, are accepted and ignored.
    const auto block = r.take(kEdidSize);
    // The length test must come first, since the comparison reads eight bytes of the block.
    if (!r.ok() || !std::equal(std::begin(kHeader), std::end(kHeader), block.begin()))
        return false;
    // The sum runs over all 128 bytes, the checksum byte included, and must come to 0 modulo 256.
    std::uint8_t sum = 0;
    for (std::uint8_t b : block)
        sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0)
        return false;

    EdidInfo info;
    // Four 18-byte descriptors from offset 54: a detailed timing when its pixel clock is not
    // zero, else a display descriptor whose tag 0xFC holds the name (13 bytes, ended by a
    // line feed, padded with blanks).
    plat::ByteReader d(block.subspan(54, 72));
    // Each round must consume exactly 18 bytes: 2 + 6 + 10 for a timing, 2 + 1 + 1 + 1 + 13 for a
    // display descriptor. Otherwise the next round would start inside a descriptor.
    for (int i = 0; i < 4; ++i) {
        const std::uint16_t clock = d.u16(); // in 10 kHz
        if (clock != 0) {
            const unsigned hActiveLo = d.u8(), hBlankLo = d.u8(), hHigh = d.u8();
            const unsigned vActiveLo = d.u8(), vBlankLo = d.u8(), vHigh = d.u8();
            d.skip(10);
            // Only the first timing counts. The test comes after the reads so that a later timing
            // is still consumed.
            if (info.width != 0)
                continue;
            // Each size has 12 bits, the upper four taken from a byte shared by the active and
            // blank parts. A width of 1920 is 0x780: low byte 0x80 and 0x70 in the shared byte,
            // moved up to 0x700.
            const unsigned hActive = hActiveLo | (hHigh & 0xF0) << 4, hBlank = hBlankLo | (hHigh & 0x0F) << 8;
            const unsigned vActive = vActiveLo | (vHigh & 0xF0) << 4, vBlank = vBlankLo | (vHigh & 0x0F) << 8;
            info.width = static_cast<int>(hActive);
            info.height = static_cast<int>(vActive);
            // Pixels per frame with blanking. Adding half of it before the division rounds to the
            // nearest: clock 14850 and 2200 x 1125 give 148500000 / 2475000 = 60.
            const unsigned long long total = static_cast<unsigned long long>(hActive + hBlank) * (vActive + vBlank);
            if (total != 0)
                info.refresh = static_cast<int>((clock * 10000ULL + total / 2) / total);
            continue;
        }
        d.skip(1);
        const std::uint8_t tag = d.u8();
        d.skip(1);
        const auto text = d.take(13);
        if (tag != 0xFC || !info.monitorName.empty())
            continue;
        std::string name;
        for (std::uint8_t c : text) {
            if (c == 0x0A || c == 0)
                break;
            name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
        }
        info.monitorName = std::string(plat::trim(name, kFactBlanks));
    }
    if (!d.ok())
        return false;
    // `out` is filled only here, so each failure above leaves it as emptied on entry.
    out = std::move(info);
    return true;
}

Key collect_hardware(const std::string& root_folder)
{
    // The collectors append relative paths such as "sys/class/net"; with a leading slash the
    // append would discard this root.
    const fs::path root = root_folder.empty() ? fs::path("/") : fs::path(root_folder);
    Key machine;
    machine.name = std::string(root_name(Root::LocalMachine));
    Key& classes = sub_key(sub_key(sub_key(sub_key(machine, "SYSTEM"), "CurrentControlSet"), "Control"), "Class");
    ClassKeys keys(classes);
    collect_net(root, keys);
    collect_media(root, keys);
    collect_ports(root, keys);
    collect_display(root, keys);
    collect_input(root, keys);
    collect_system(root, machine);
    // With no device found, the chain of empty keys is taken out again. `classes` and `keys` refer
    // into that chain and must not be used after the erase.
    if (classes.keys.empty())
        machine.keys.erase("SYSTEM");
    return machine;
}

} // namespace plat::reg
