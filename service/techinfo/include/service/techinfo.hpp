#pragma once
// The technical information's shared routines: the Windows-style folders and version,
// yes/no and size-unit texts, the label lines every section writes, RTF escaping, file
// listing and search, the file version reader and the finder of device class keys in the
// registry store.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "service/shared.hpp" // EscapeRtf

namespace svc {

// "C:\WINDOWS" and "C:\WINDOWS\SYSTEM": names under the drive root, opened through the
// path resolver.
std::string GetWindowsFolder();
std::string GetSystemFolder();
// The whole value of PATH.
std::string GetPathVariable();
// "%d.%s.%d %s": major, minor in two digits, build (low 16 bits), service pack; "" when
// the system refuses the query.
std::string GetWindowsVersionNumber();
// The system's name on the NT branch; else "productname" of HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion", "Error" when that key does not open.
std::string GetWindowsProductName();
// "<product name> <version number>".
std::string GetWindowsVersion();
std::string YesNoText(bool value);

// Size units: 0 bytes, 1 kilobytes, 2 megabytes.
std::string GetSpaceUnitString(int unit);
double SpaceUnitDivisor(int unit);

// The text without the blanks and control characters at both ends.
std::string TrimText(const std::string& text);

// Label line fragments: "\par" and "\tab" fill the pattern's first two placeholders.
std::string LabelLine(const std::string& pattern, const std::string& value);
std::string LabelLine(const std::string& pattern, long long value);
// A number in fixed notation with two decimals and the programs' decimal separator.
std::string FixedTwoText(double value);

// The regular files of a folder whose names match the mask (without case), sorted without
// case: bare names, or with sizes "%s  Size: %d bytes" adding up to `total`. The names are
// relative to the folder (callers join them); the current folder never changes. A missing
// or unreadable folder gives no lines; `total` keeps what was added until then.
void ListFiles(const std::string& folder, const std::string& mask, bool withSizes, std::vector<std::string>* list,
               long long& total);
// The first folder holding the file (without case), joined with the name; "" when none.
std::string SearchFile(const std::string& name, const std::vector<std::string>& folders);

// The version record of a file, with its size and date.
class TFileVersionInfo : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TFileVersionInfo"; }
    // Size and date from the file (a bare name is looked up in the system folder); true
    // when the file has a version record, whose strings are then read.
    bool Load(const std::string& fileName);

    std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, OriginalFilename, ProductName,
        ProductVersion;
    std::int64_t FileSize = 0;
    std::string FileDateTime;
};

class THardwareKey : public dsk::TQuorObject {
public:
    THardwareKey(std::string deviceClass, std::string keyName)
        : DeviceClass(std::move(deviceClass)), KeyName(std::move(keyName))
    {
    }
    const char* ClassName() const override { return "THardwareKey"; }
    std::string DeviceClass; // the value "Class" of the class key
    std::string KeyName;     // the class key's name
};

inline constexpr const char* kClassKeyPath = "SYSTEM\\CurrentControlSet\\Control\\Class";

// The device keys of a device class in HKEY_LOCAL_MACHINE's class keys. Key paths are
// relative to HKEY_LOCAL_MACHINE.
class THardwareRegistryKeyFinder : public dsk::TQuorObject {
public:
    THardwareRegistryKeyFinder();
    ~THardwareRegistryKeyFinder() override;
    const char* ClassName() const override { return "THardwareRegistryKeyFinder"; }

    // Chooses the first class of that name (without case) and gives its first device key
    // that has a "DriverDesc".
    bool FindFirst(const std::string& className, std::string& keyPath);
    bool FindNext(std::string& keyPath);
    bool GetClassKey(const std::string& className, std::string& keyPath);

private:
    struct Entry {
        std::string text;
        THardwareKey* key = nullptr;
    };
    void LoadClasses();
    void Clear();
    int Find(const std::string& className) const;

    int m_class = -1;
    int m_device = 0;
    std::vector<Entry> m_classes;
    std::vector<std::string> m_devices;
};

// Links the five section classes of this library into the program, so the general
// service item can make them by class name.
void RegisterTechInfoSections();

} // namespace svc
