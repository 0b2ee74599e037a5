/*
 * Collects the display part of the report: monitor, adapter, driver, screen saver and video modes.
 * FindDeviceDriverKey turns a device class into a registry key, and ReadDriverValue reads single
 * values under it, with empty text standing for whatever is missing. Modes and screen saver data
 * come from SystemFacts(). DoCollectInfo stores the results in fields, which DoGetInfoText prints
 * as RTF fragments; the system summary also runs the collection just for the two names.
 */
#include "service/infovideo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/format.hpp"
#include "plat/registry.hpp"
#include "service/shared.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TVideoInfo, TTechInfo)

namespace {

// Testing the type first means a missing value or one of another type gives empty text, and
// ReadString is called for string values only.
std::string string_or_empty(plat::reg::Registry& reg, const std::string& name)
{
    const auto type = reg.GetDataType(name);
    return type == plat::reg::ValueType::String || type == plat::reg::ValueType::ExpandString ? reg.ReadString(name)
                                                                                              : std::string();
}

// The last sub-key name in the order of a sorted list (without case).
std::string last_sub_key(plat::reg::Registry& reg)
{
    std::vector<std::string> names = reg.GetKeyNames();
    return names.empty() ? std::string() : names.back();
}

std::string mode_text(const TDisplayModeFacts& m)
{
    return dsk::Format("%d x %d, %d bits", {static_cast<long long>(m.width), static_cast<long long>(m.height),
                                            static_cast<long long>(m.bitsPerPixel)});
}

} // namespace

std::string FindDeviceDriverKey(const std::string& className)
{
    // The configuration manager's device list of the older system branch.
    plat::reg::Registry dyn(plat::reg::Root::DynData);
    // If this list opens, it alone decides: a class without a match returns empty here and the two
    // later sources are not tried.
    if (dyn.OpenKeyReadOnly("\\Config Manager\\Enum")) {
        for (const std::string& sub : dyn.GetKeyNames()) {
            plat::reg::Registry entry(plat::reg::Root::DynData);
            if (!entry.OpenKeyReadOnly("\\Config Manager\\Enum\\" + sub))
                continue;
            // Two steps lead to the driver: the entry names a hardware key, and that key under
            // \Enum holds both the class to compare and the driver's sub-path.
            const std::string hardwareKey = string_or_empty(entry, "HardWareKey");
            plat::reg::Registry enumKey(plat::reg::Root::LocalMachine);
            if (hardwareKey.empty() || !enumKey.OpenKeyReadOnly("\\Enum\\" + hardwareKey))
                continue;
            if (plat::reg::same_name(string_or_empty(enumKey, "Class"), className))
                return "\\System\\CurrentControlSet\\services\\class\\" + string_or_empty(enumKey, "Driver");
        }
        return std::string();
    }
    plat::reg::Registry services(plat::reg::Root::LocalMachine);
    const std::string servicesKey = "\\System\\CurrentControlSet\\services\\class\\" + className;
    if (services.OpenKeyReadOnly(servicesKey)) {
        const std::string last = last_sub_key(services);
        return last.empty() ? std::string() : servicesKey + "\\" + last;
    }
    THardwareRegistryKeyFinder finder;
    std::string key;
    // This key comes without the leading backslash that the other two results have, so users of
    // the result must accept both forms.
    return finder.FindFirst(className, key) ? key : std::string();
}

std::string ReadDriverValue(const std::string& key, const std::string& valueName, const std::string& subKey)
{
    if (key.empty())
        return std::string();
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    // Brings both key forms to one: "a\b" and "\a\b" with sub-key "DEFAULT" both give
    // "\a\b\DEFAULT".
    const std::string path = (key.front() == '\\' ? key : "\\" + key) + "\\" + subKey;
    if (!reg.OpenKeyReadOnly(path))
        return std::string();
    return string_or_empty(reg, valueName);
}

bool GetScreenSaver(std::int32_t& timeoutMinutes)
{
    TScreenSaverFacts saver;
    if (!SystemFacts().ScreenSaver(saver))
        return false;
    // Whole minutes, rounded down: 90 seconds gives 1 and 59 gives 0. The timeout is set even when
    // the saver is not active, and is left untouched when the facts cannot be read.
    timeoutMinutes = saver.timeoutSeconds / 60;
    return saver.active;
}

TVideoInfo::TVideoInfo() : TTechInfo("VideoSystem", 9)
{
}

void TVideoInfo::DoCollectInfo()
{
    const std::string monitor = FindDeviceDriverKey("Monitor");
    MonitorName = ReadDriverValue(monitor, "DriverDesc", "");
    MaxResolution = ReadDriverValue(monitor, "MaxResolution", "");

    const std::string display = FindDeviceDriverKey("Display");
    AdapterName = ReadDriverValue(display, "DriverDesc", "");
    RefreshRate = ReadDriverValue(display, "RefreshRate", "DEFAULT");
    DriverFile = ReadDriverValue(display, "drv", "DEFAULT");
    // Second source for the driver name, tried only if "drv" gave nothing and a display key was
    // found. The test for an empty key also protects the front() call below.
    if (DriverFile.empty() && !display.empty()) {
        // A missing value leaves the name empty.
        plat::reg::Registry settings(plat::reg::Root::LocalMachine);
        const std::string key = display.front() == '\\' ? display : "\\" + display;
        if (settings.OpenKeyReadOnly(key + "\\Settings") && settings.ValueExists("InstalledDisplayDrivers"))
            ReadRegistryBinaryText(key, "InstalledDisplayDrivers", "Settings", DriverFile);
    }
    TFileVersionInfo version;
    // The file is only loaded when there is a name; no name and a failed load both end as "Niet
    // gevonden".
    DriverVersion = !DriverFile.empty() && version.Load(DriverFile) ? version.FileVersion : "Niet gevonden";

    ScreenSaverActive = GetScreenSaver(ScreenSaverTimeout);

    SupportedModes.clear();
    TDisplayModeFacts current;
    if (SystemFacts().CurrentDisplayMode(current))
        CurrentVideoMode = mode_text(current);
    const std::vector<TDisplayModeFacts> modes = SystemFacts().DisplayModes();
    if (modes.empty())
        return;
    // The first mode goes in unconditionally, since there is nothing yet it could duplicate.
    SupportedModes.push_back(mode_text(modes.front()));
    double largest = 0;
    for (std::size_t i = 1; i < modes.size(); ++i) {
        const TDisplayModeFacts& m = modes[i];
        // The size of one screen in bits, multiplied in 64 bits so that the limit can be tested at
        // all. 15360 x 8640 at 32 bits is 4246732800, above the limit of 2147483647, so that mode
        // is neither measured nor listed.
        const long long product = static_cast<long long>(m.width) * m.height * m.bitsPerPixel;
        if (product < 0 || product > std::numeric_limits<std::int32_t>::max())
            continue;
        // 8388608 is the number of bits in a megabyte. 1920 x 1080 at 32 bits is 66355200 bits or
        // about 7.91, and with 0.5 added this rounds to 8.
        const double size = static_cast<double>(product) / 8388608.0;
        if (size > largest) {
            largest = size;
            VideoMemory = std::to_string(static_cast<long long>(std::nearbyint(largest + 0.5))) + GetSpaceUnitString(2);
        }
        const std::string text = mode_text(m);
        // Modes are compared by their text, so those that differ in something the text does not
        // show, such as the refresh rate, appear once. The order of first appearance is kept.
        if (std::find(SupportedModes.begin(), SupportedModes.end(), text) == SupportedModes.end())
            SupportedModes.push_back(text);
    }
}

const std::vector<std::string>& TVideoInfo::DoGetInfoText()
{
    // Starts afresh on each call; the returned reference is to this same list, so a later call
    // changes what an earlier caller sees.
    InfoLines.clear();
    InfoLines.push_back(LabelLine("%s Monitor naam:%s %s", MonitorName));
    InfoLines.push_back(LabelLine("%s Maximale resolutie:%s %s", MaxResolution));
    InfoLines.push_back(LabelLine("%s Video geheugen:%s %s", VideoMemory));
    InfoLines.push_back(LabelLine("%s Huidige verticale verversing:%s %s", RefreshRate));
    InfoLines.push_back(LabelLine("%s Video driver:%s %s", DriverFile));
    InfoLines.push_back(LabelLine("%s Driver versie:%s %s", DriverVersion));
    InfoLines.push_back(LabelLine("%s Screen saver is actief:%s %s", YesNoText(ScreenSaverActive)));
    InfoLines.push_back(
        LabelLine("%s Screen saver timeout:%s %d Minute(s)", static_cast<long long>(ScreenSaverTimeout)));
    InfoLines.push_back("\\par");
    InfoLines.push_back(LabelLine("%s Adapter naam:%s %s", AdapterName));
    InfoLines.push_back(LabelLine("%s Huidige video mode:%s %s", CurrentVideoMode));
    // Every mode on a line of its own after a tab; each fragment opens with its "\\par".
    InfoLines.push_back("\\par Ondersteunde modes:");
    for (const std::string& mode : SupportedModes)
        InfoLines.push_back("\\par\\tab " + mode);
    InfoLines.push_back("\\par");
    return InfoLines;
}

} // namespace svc
