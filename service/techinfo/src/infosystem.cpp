/*
 * Builds three sections of a technical report: the text of start-up configuration files, the
 * install and program logs, and a summary of the machine. In each section DoCollectInfo fills the
 * fields and DoGetInfoText turns them into RTF fragments in InfoLines, so a report shows what the
 * last collection stored. The summary draws on the registry, on SystemFacts() and on a short-lived
 * display section, and its m_nt flag steers both collecting and printing. The device functions
 * stand alone: they clear the caller's list and fill it.
 */
#include "service/infosystem.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "desktop/quorobj.hpp"
#include "plat/bytes.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "plat/sysinfo.hpp"
#include "service/infovideo.hpp"
#include "service/shared.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TSystemFilesInfo, TTechInfo)
DSK_REGISTER_CLASS(TLogFilesInfo, TTechInfo)

namespace {

// Text files larger than this are not configuration or log files: reading stops with an error.
constexpr std::size_t kLargestTextFile = std::size_t(16) << 20;

// The lines of a text file (CR LF or LF); an unreadable file raises.
std::vector<std::string> file_lines(const std::string& name)
{
    const auto bytes = plat::read_file(name, kLargestTextFile);
    if (!bytes)
        throw dsk::Exception("Cannot read " + name);
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t b : *bytes) {
        if (b == '\n') {
            // Only a CR directly before the LF belongs to the line end; a CR elsewhere stays in
            // the text.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    // A last line without LF still counts, while a final LF adds no empty line: "a\r\nb" gives "a"
    // and "b", and "a\n" gives just "a".
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The folders of a ";"-separated search list, empty entries left out.
std::vector<std::string> search_folders(const std::string& list)
{
    std::vector<std::string> folders;
    std::size_t at = 0;
    // The loop ends because at becomes end + 1, which passes list.size() once no separator is
    // left. For "a;;b" the ranges are 0-1, 2-2 and 3-4; the middle one is empty and is dropped by
    // the test below.
    while (at <= list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        if (end > at)
            folders.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return folders;
}

// File names are matched by the same rule as registry names, so both kinds of comparison in this
// section code go through one function.
bool same_file_name(const std::string& a, const std::string& b)
{
    return plat::reg::same_name(a, b);
}

// The file name of a path in either form.
std::string file_name_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    // With no separator the path is already a bare name; otherwise the text after the last one
    // counts, so "a\b/c.log" gives "c.log".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TSystemFilesInfo::TSystemFilesInfo() : TTechInfo("SystemFiles", 11)
{
}

void TSystemFilesInfo::DoCollectInfo()
{
    // PATH is split on ";" as the search list is; on this system its folders are separated
    // by ":", so its whole value stands as one entry unless it holds a single folder.
    const std::vector<std::string> folders = search_folders("c:\\;" + GetPathVariable());
    // Tries the name as it stands first and searches the folders only if that fails. A directory
    // that happens to bear the name must not count as a hit, since file_lines would then raise.
    // When nothing is found the list is left untouched; when a found file cannot be read the
    // exception leaves DoCollectInfo and the files after it are not loaded.
    const auto load = [&](const std::string& name, std::vector<std::string>& lines) {
        std::string found;
        if (plat::file_exists(name) && !std::filesystem::is_directory(plat::resolve_path(name)))
            found = name;
        else
            found = SearchFile(name, folders);
        if (!found.empty())
            lines = file_lines(found);
    };
    load("autoexec.bat", AutoexecBat);
    load("config.sys", ConfigSys);
    load("system.ini", SystemIni);
    load("win.ini", WinIni);
    // This file is looked for in the Windows folder alone, without the search through the other
    // folders.
    const std::string maker = GetWindowsFolder() + "\\quorvani.ini";
    if (plat::file_exists(maker))
        MakerIni = file_lines(maker);
}

const std::vector<std::string>& TSystemFilesInfo::DoGetInfoText()
{
    InfoLines.clear();
    // The order of this table is the order in the report. The titles are ready RTF and go out
    // unescaped, unlike the file lines below; the lists are held by pointer to avoid copying them.
    const std::pair<const char*, const std::vector<std::string>*> files[] = {
        {"\\par quorvani.ini", &MakerIni}, {"\\par autoexec.bat", &AutoexecBat}, {"\\par config.sys", &ConfigSys},
        {"\\par system.ini", &SystemIni},  {"\\par win.ini", &WinIni},
    };
    for (const auto& [title, lines] : files) {
        if (lines->empty())
            continue;
        // In RTF \b switches bold on for the title, and the \plain after the title resets it, so
        // the file's own lines are not bold. \fs counts half-points, so 16 is 8 point.
        InfoLines.push_back("\\par \\plain\\f3\\fs16\\b");
        InfoLines.push_back(title);
        InfoLines.push_back("\\par \\plain\\f3\\fs16");
        for (const std::string& line : *lines)
            InfoLines.push_back("\\par " + EscapeRtf(line));
        InfoLines.push_back("\\par");
    }
    return InfoLines;
}

TLogFilesInfo::TLogFilesInfo() : TTechInfo("LogFiles", 12)
{
}

void TLogFilesInfo::DoCollectInfo()
{
    // Cleared before the early return, so a missing log folder leaves an empty section and not the
    // lines of an earlier collection.
    LogLines.clear();
    const std::string folder = InstallLogFolder();
    if (folder.empty() || !plat::dir_exists(folder))
        return;
    std::vector<std::string> entries;
    long long total = 0;
    ListFiles(folder, "*.log", false, &entries, total);
    // Adds a log by its full path unless the list already holds a file of that name. The
    // comparison ignores the folder, so a log that ListFiles has already found is not printed
    // twice.
    const auto add_path = [&](const std::string& path) {
        if (path.empty() || !plat::file_exists(path))
            return;
        const std::string name = file_name_of(path);
        for (const std::string& entry : entries)
            if (same_file_name(entry, name))
                return;
        entries.push_back(path);
    };
    add_path(InstallLogPath());
    add_path(ProgramLogPath());
    for (const std::string& entry : entries) {
        // Bare names are the listed folder's files.
        const bool bare = entry.find_first_of("\\/") == std::string::npos;
        // No separator is put between the two, so the folder from InstallLogFolder has to end in
        // one.
        const std::string file = bare ? folder + entry : entry;
        LogLines.emplace_back();
        LogLines.push_back(entry);
        // The size is tested before the file is read, so a large log costs no memory and leaves
        // only its name and a message. A log of exactly kLargestLogKB is left out too.
        if (FileSizeKB(file) >= kLargestLogKB) {
            LogLines.push_back("Bestand is groter dan 200 Kb en zal niet worden opgenomen in het rapport.");
            LogLines.emplace_back();
            continue;
        }
        LogLines.emplace_back();
        for (std::string& line : file_lines(file))
            LogLines.push_back(std::move(line));
        LogLines.emplace_back();
    }
}

const std::vector<std::string>& TLogFilesInfo::DoGetInfoText()
{
    InfoLines.clear();
    // Without logs the section stays wholly empty; not even the closing paragraph is written.
    if (LogLines.empty())
        return InfoLines;
    for (const std::string& line : LogLines)
        InfoLines.push_back("\\par " + EscapeRtf(line));
    InfoLines.push_back("\\par");
    return InfoLines;
}

} // namespace svc

namespace svc {

DSK_REGISTER_CLASS(TSystemInfo, TTechInfo)

namespace {

// A missing value reads as empty text, which lets callers join several values or try a second name
// without testing each one first.
std::string text_value(plat::reg::Registry& reg, const std::string& name)
{
    const auto type = reg.GetDataType(name);
    if (type == plat::reg::ValueType::None)
        return std::string();
    // A value of another type is an error of the store, which ends the gathering.
    return reg.ReadString(name);
}

// Depends on the order in which GetKeyNames lists the names: "0000", "0001", "0002" gives "0002".
// Without sub-keys the result is empty, so callers test HasSubKeys first.
std::string last_key_name(plat::reg::Registry& reg)
{
    const std::vector<std::string> names = reg.GetKeyNames();
    return names.empty() ? std::string() : names.back();
}

// The class key of a device class: the hardware class keys, else the older services key.
std::string device_class_key(const std::string& className)
{
    // The finder's key comes without a leading backslash and the fallback has one; adding it here
    // gives callers one form to which they can append "\\" and a sub-key name.
    THardwareRegistryKeyFinder finder;
    std::string key;
    if (finder.GetClassKey(className, key))
        return "\\" + key;
    return "\\System\\CurrentControlSet\\services\\class\\" + className;
}

// "driverdesc" of the last device of a class; "Niet gevonden" when the class has none.
std::string last_device_description(const std::string& className)
{
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    const std::string key = device_class_key(className);
    if (!reg.OpenKeyReadOnly(key) || !reg.HasSubKeys())
        return "Niet gevonden";
    // The sub-key name is read from reg before the call moves reg to that sub-key, so one registry
    // object serves both steps. A device key that cannot be opened gives empty text, not "Niet
    // gevonden".
    if (!reg.OpenKeyReadOnly(key + "\\" + last_key_name(reg)))
        return std::string();
    return text_value(reg, "driverdesc");
}

// A group: its label line with the first item, a continuation line for each further one.
void add_group(std::vector<std::string>& lines, const char* pattern, const std::vector<std::string>& items)
{
    // An empty list adds nothing, not even the label. Items "A" and "B" give a labelled line for A
    // and a line without label text for B.
    for (std::size_t i = 0; i < items.size(); ++i)
        lines.push_back(i == 0 ? LabelLine(pattern, items[i]) : LabelLine("%s %s %s", items[i]));
}

} // namespace

void GetProcessorInfo(std::vector<std::string>* processor)
{
    // The result always has three entries in a fixed order: description, speed, vendor. An unknown
    // speed is stored as empty text and not left out, because TSystemInfo::DoGetInfoText picks the
    // entries by index. A speed of 2394.6 becomes "2395 Mhz.".
    dsk::Assert(processor != nullptr, "[aProcessor] is not assigned.");
    processor->clear();
    TProcessorFacts cpu;
    SystemFacts().Processor(cpu);
    processor->push_back(cpu.description);
    processor->push_back(cpu.speedMHz > 0
                             ? std::to_string(static_cast<long long>(std::nearbyint(cpu.speedMHz))) + " Mhz."
                             : std::string());
    processor->push_back(cpu.vendor);
}

void GetModems(std::vector<std::string>* modems)
{
    dsk::Assert(modems != nullptr, "[aModems] is not assigned.");
    modems->clear();
    const std::string modemKey = "\\System\\CurrentControlSet\\Services\\Class\\Modem";
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKeyReadOnly(modemKey))
        return;
    // Each modem gets a registry object of its own, so reg stays on the class key. A sub-key that
    // cannot be opened is passed over without ending the list.
    for (const std::string& name : reg.GetKeyNames()) {
        plat::reg::Registry modem(plat::reg::Root::LocalMachine);
        if (!modem.OpenKeyReadOnly(modemKey + "\\" + name))
            continue;
        modems->push_back(text_value(modem, "Model") + " (" + text_value(modem, "AttachedTo") + ")");
    }
}

void GetNetworkDevices(std::vector<std::string>* devices)
{
    dsk::Assert(devices != nullptr, "[aNetworkDevices] not assigned");
    devices->clear();
    THardwareRegistryKeyFinder finder;
    std::string key;
    // FindFirst and FindNext share the position kept in finder and write the next key into the
    // same string, so the key must be used before the loop steps on.
    for (bool found = finder.FindFirst("Net", key); found; found = finder.FindNext(key)) {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (reg.OpenKeyReadOnly("\\" + key))
            devices->push_back(text_value(reg, "DriverDesc"));
    }
}

void GetMediaDevices(std::vector<std::string>* devices)
{
    dsk::Assert(devices != nullptr, "[aMediaDevices] not assigned");
    devices->clear();
    const std::string older = "\\System\\CurrentControlSet\\Services\\Class\\Media";
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    // The older key decides by its mere presence: once it opens, its devices are the whole answer,
    // even when there are none, and the finder below is not asked.
    if (reg.OpenKeyReadOnly(older)) {
        for (const std::string& name : reg.GetKeyNames()) {
            plat::reg::Registry device(plat::reg::Root::LocalMachine);
            if (device.OpenKeyReadOnly(older + "\\" + name))
                devices->push_back(text_value(device, "DriverDesc"));
        }
        return;
    }
    THardwareRegistryKeyFinder finder;
    std::string key;
    for (bool found = finder.FindFirst("Media", key); found; found = finder.FindNext(key)) {
        plat::reg::Registry device(plat::reg::Root::LocalMachine);
        if (!device.OpenKeyReadOnly("\\" + key))
            continue;
        const std::string text = text_value(device, "DriverDesc");
        // The finder branch drops devices without a description and those whose description is
        // already listed, so equal devices show once. The older branch above lists every device
        // key it can open.
        if (!text.empty() && std::none_of(devices->begin(), devices->end(),
                                          [&](const std::string& d) { return plat::reg::same_name(d, text); }))
            devices->push_back(text);
    }
}

TSystemInfo::TSystemInfo() : TTechInfo("SystemSummary", 0)
{
}

void TSystemInfo::DoCollectInfo()
{
    TOsVersionFacts os;
    // When the version cannot be determined the system counts as NT. The flag later selects the
    // network list or the two yes/no answers, and DoGetInfoText has to follow the same choice.
    m_nt = !SystemFacts().OsVersion(os) || os.nt;

    // 1. The machine type.
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    const std::string pnp = "\\Enum\\Root\\*PNP0C01";
    std::string pnpDevice;
    // Remembers the path and not just the open key, because reg is moved to other keys before the
    // BIOS step needs the same device again.
    if (reg.OpenKeyReadOnly(pnp) && reg.HasSubKeys())
        pnpDevice = pnp + "\\" + last_key_name(reg);
    const std::string description = "\\HARDWARE\\DESCRIPTION\\System\\";
    if (!pnpDevice.empty() && reg.OpenKeyReadOnly(pnpDevice)) {
        MachineType = text_value(reg, "SetupMachineType");
        if (MachineType.empty())
            MachineType = text_value(reg, "MachineType");
    } else if (reg.OpenKeyReadOnly(description)) {
        MachineType = text_value(reg, "Identifier");
    } else {
        MachineType = "Niet gevonden";
    }

    // 2. Computer and user.
    if (!plat::get_computer_name(ComputerName, 16))
        ComputerName.clear();
    if (!plat::get_user_name(UserName, 51))
        UserName.clear();

    // 3, 4. Processor and BIOS.
    GetProcessorInfo(&ProcessorLines);
    // Repeats the choice made for the machine type: the device key if it exists and opens, else
    // the hardware description, else "Niet gevonden".
    if (!pnpDevice.empty() && reg.OpenKeyReadOnly(pnpDevice)) {
        Bios = TrimText(text_value(reg, "BIOSName") + " " + text_value(reg, "BIOSVersion") + "  " +
                        text_value(reg, "BIOSDate"));
    } else if (reg.OpenKeyReadOnly(description)) {
        std::string version;
        if (reg.ValueExists("SystemBiosVersion")) {
            // Read as raw bytes because the value may hold several strings, which JoinMultiString
            // turns into one text. Only the first 1024 bytes are used, which bounds the length of
            // the report line.
            std::vector<std::uint8_t> data = reg.ReadBinary("SystemBiosVersion");
            if (data.size() > 1024)
                data.resize(1024);
            JoinMultiString(data, version);
        }
        Bios = TrimText(text_value(reg, "SystemBiosDate") + " " + version);
    } else {
        Bios = "Niet gevonden";
    }

    // 5. Memory in whole megabytes.
    TMemoryFacts memory;
    // A failed query counts as 0 bytes. Adding 0.5 before rounding to nearest lifts a part of a
    // megabyte to the next whole one: 511.2 becomes 511.7 and then 512. For 0 bytes the tie at 0.5
    // goes to the even 0, so the text is "0 Mb".
    const std::uint64_t total = SystemFacts().MemoryStatus(memory) ? memory.totalPhys : 0;
    Memory =
        std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(total) / 1048576.0 + 0.5))) + " Mb";

    // 6. Ports: serial and parallel by their one-byte subclass.
    const std::string portsKey = device_class_key("Ports");
    plat::reg::Registry ports(plat::reg::Root::LocalMachine);
    if (!ports.OpenKeyReadOnly(portsKey) || !ports.HasSubKeys()) {
        Ports = "Niet gevonden";
    } else {
        int serial = 0, parallel = 0;
        for (const std::string& name : ports.GetKeyNames()) {
            plat::reg::Registry port(plat::reg::Root::LocalMachine);
            // The size must be exactly 1 before the read below, which writes into a single byte.
            // Ports without the value, or with a longer one, are counted as neither kind.
            if (!port.OpenKeyReadOnly(portsKey + "\\" + name) || port.GetDataSize("PortSubClass") != 1)
                continue;
            std::uint8_t subclass = 0;
            port.ReadBinaryData("PortSubClass", &subclass, 1);
            // The conditional yields one of the two counters itself, which is then incremented.
            // Subclasses 1, 1 and 0 give "2 COM / 1 LPT".
            ++(subclass != 0 ? serial : parallel);
        }
        Ports = std::to_string(serial) + " COM / " + std::to_string(parallel) + " LPT";
    }

    // 7, 8. Keyboard, mouse, system, language, browser, modems.
    Keyboard = last_device_description("Keyboard");
    Mouse = last_device_description("Mouse");
    WindowsVersion = GetWindowsVersion();
    Language = SystemFacts().LocaleString(TLocaleItem::SENGLANGUAGE);
    plat::reg::Registry classes(plat::reg::Root::ClassesRoot);
    DefaultBrowser = classes.OpenKeyReadOnly("\\htmlfile\\shell\\open\\ddeexec\\Application") ? text_value(classes, "")
                                                                                              : "Niet aanwezig";
    GetModems(&Modems);

    // 9. Monitor and adapter from a display section of its own.
    {
        // The display section is used as a helper: it collects everything, two names are copied
        // out, and it is gone at the end of the block.
        TVideoInfo video;
        video.CollectInfo(nullptr);
        MonitorName = video.MonitorName;
        VideoAdapter = video.AdapterName;
    }

    // 10, 11. Network and multimedia devices.
    NetworkDevices.clear();
    if (m_nt) {
        GetNetworkDevices(&NetworkDevices);
    } else {
        // The lowest bit of SM_NETWORK tells whether a network is present; the other bits are
        // masked off.
        NetworkPresent = (plat::get_system_metrics(plat::SM_NETWORK) & 1) != 0;
        SlowMachine = plat::get_system_metrics(plat::SM_SLOWMACHINE) != 0;
    }
    GetMediaDevices(&MediaDevices);
}

const std::vector<std::string>& TSystemInfo::DoGetInfoText()
{
    InfoLines.clear();
    InfoLines.push_back(LabelLine("%s Computer type:%s %s", MachineType));
    InfoLines.push_back(LabelLine("%s Computer naam:%s %s", ComputerName));
    InfoLines.push_back(LabelLine("%s Gebruiker naam:%s %s", UserName));
    InfoLines.push_back(LabelLine("%s Geheugen:%s %s", Memory));
    InfoLines.push_back(LabelLine("%s Taal:%s %s", Language));
    InfoLines.push_back(LabelLine("%s Windows versie:%s %s", WindowsVersion));
    // Guards the index, so a report asked for before anything was collected prints empty processor
    // lines instead of reading past the list.
    const auto processor = [this](std::size_t i) {
        return i < ProcessorLines.size() ? ProcessorLines[i] : std::string();
    };
    InfoLines.push_back(LabelLine("%s Processor:%s %s", processor(0)));
    // An unknown speed drops its line altogether, whereas the vendor line is written even when
    // empty.
    if (!processor(1).empty())
        InfoLines.push_back(LabelLine("%s %s %s", processor(1)));
    InfoLines.push_back(LabelLine("%s %s %s", processor(2)));
    InfoLines.push_back(LabelLine("%s Bios:%s %s", Bios));
    InfoLines.push_back(LabelLine("%s Monitor:%s %s", MonitorName));
    InfoLines.push_back(LabelLine("%s Video adapter:%s %s", VideoAdapter));
    // \xEB is one byte, the e with diaeresis in Latin-1, as \xEF is the i with diaeresis below;
    // these labels are therefore single-byte text and not UTF-8.
    InfoLines.push_back(LabelLine("%s Seri\xEB"
                                  "le/Parallele poorten:%s %s",
                                  Ports));
    InfoLines.push_back(LabelLine("%s Toetsenbord:%s %s", Keyboard));
    InfoLines.push_back(LabelLine("%s Muis:%s %s", Mouse));
    if (m_nt) {
        add_group(InfoLines, "%s Netwerk apparaten:%s %s", NetworkDevices);
    } else {
        InfoLines.push_back(LabelLine("%s Netwerk geinstalleerd:%s %s", YesNoText(NetworkPresent)));
        InfoLines.push_back(LabelLine("%s Langzame Machine:%s %s", YesNoText(SlowMachine)));
    }
    add_group(InfoLines, "%s Multimedia apparaten:%s %s", MediaDevices);
    InfoLines.push_back(LabelLine("%s Standaard Internet browser: %s %s", DefaultBrowser));
    add_group(InfoLines, "%s Ge\xEFnstalleerde Modem(s): %s %s", Modems);
    return InfoLines;
}

} // namespace svc
