/*
 * Supplies the helpers the report sections build on: Windows-style folder and version texts, size
 * units, label lines, file listing and file search, and two classes on top of them. System answers
 * come through SystemFacts(), while files and registry keys go through the plat layer.
 * TFileVersionInfo fills its fields from one file, looking for bare names in the system folder
 * first. THardwareRegistryKeyFinder loads the device classes once and then walks the devices of
 * one class: FindFirst sets the position that FindNext advances, and Clear drops both the classes
 * and the position.
 */
#include "service/techinfo.hpp"

#include <fnmatch.h>
#include <sys/stat.h>

#include <ctime>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "desktop/datetime.hpp"
#include "desktop/format.hpp"
#include "desktop/stringlist.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "plat/versioninfo.hpp"
#include "service/techfacts.hpp"

namespace svc {

namespace fs = std::filesystem;

std::string GetWindowsFolder()
{
    return "C:\\WINDOWS";
}

std::string GetSystemFolder()
{
    return "C:\\WINDOWS\\SYSTEM";
}

std::string GetPathVariable()
{
    return SystemFacts().Environment("PATH");
}

// Empty when the system gives no version, so GetWindowsVersion then ends in a space.
std::string GetWindowsVersionNumber()
{
    TOsVersionFacts v;
    if (!SystemFacts().OsVersion(v))
        return std::string();
    // Only the low 16 bits of the build are shown, since the high half can carry other data: 4, 10
    // and 0x040A08AE read as "4.10.2222" followed by the service pack text.
    return dsk::Format("%d.%.2d.%d %s", {static_cast<long long>(v.major), static_cast<long long>(v.minor),
                                         static_cast<long long>(v.build & 0xFFFF), v.servicePack});
}

// An NT system's name comes from the system facts. A non-NT system, or one whose version is
// unknown, is looked up in the registry, and "Error" stands for a key that does not open.
std::string GetWindowsProductName()
{
    TOsVersionFacts v;
    if (SystemFacts().OsVersion(v) && v.nt)
        return v.productName;
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKeyReadOnly("\\Software\\Microsoft\\Windows\\CurrentVersion"))
        return "Error";
    return reg.ReadString("productname");
}

std::string GetWindowsVersion()
{
    return GetWindowsProductName() + " " + GetWindowsVersionNumber();
}

std::string YesNoText(bool value)
{
    return value ? "Ja" : "Nee";
}

std::string GetSpaceUnitString(int unit)
{
    switch (unit) {
    case 0:
        return " Bytes";
    case 1:
        return " Kb";
    case 2:
        return " Mb";
    default:
        dsk::Assert(false, "GetSpaceUnitString:Unhandled case");
        return std::string();
    }
}

// The unit is the same 0 to 2 that GetSpaceUnitString names, and it indexes the table directly:
// 104857600 bytes divided by the entry for unit 2 is 100.
double SpaceUnitDivisor(int unit)
{
    static constexpr double kDivisors[] = {1.0, 1024.0, 1048576.0};
    dsk::Assert(unit >= 0 && unit <= 2, "SpaceUnitDivisor:Unhandled case");
    return kDivisors[unit];
}

std::string TrimText(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    // Control characters count as blanks along with the space. The cast matters for accented
    // letters: as a signed char they are negative and would be trimmed too. For text that is all
    // blanks first reaches last and the result is empty.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// The pattern must take the paragraph mark, the tab and the value in that order. The value goes in
// as it is, so a caller whose text may hold RTF characters has to escape it beforehand.
std::string LabelLine(const std::string& pattern, const std::string& value)
{
    return dsk::Format(pattern, {"\\par", "\\tab", value});
}

std::string LabelLine(const std::string& pattern, long long value)
{
    return dsk::Format(pattern, {"\\par", "\\tab", value});
}

// to_chars writes a point whatever the locale, and the replacement then puts in the configured
// separator: with a comma there, 100.0 becomes "100,00". The longest result is a sign, 309 digits,
// a point and two decimals, well within the buffer.
std::string FixedTwoText(double value)
{
    char buf[400]; // room for every double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    std::replace(text.begin(), text.end(), '.', dsk::FormatSettings().DecimalSeparator);
    return text;
}

// Fills list with the matching regular files of one folder, not of its subfolders. Both results
// are reset first, and total grows only when sizes are asked for.
void ListFiles(const std::string& folder, const std::string& mask, bool withSizes, std::vector<std::string>* list,
               long long& total)
{
    dsk::Assert(list != nullptr, "ListFiles: no list");
    list->clear();
    total = 0;
    std::vector<std::pair<std::string, long long>> found;
    std::error_code ec;
    fs::directory_iterator it(plat::resolve_path(folder), ec);
    // The error_code forms keep a failing directory read from throwing; the failure ends the loop
    // and is handled after it.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // A separate error code, so that one unreadable entry is skipped without ending the walk,
        // which tests ec.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError)
            continue;
        const std::string name = it->path().filename().string();
        // Case is ignored as on Windows: "*.DLL" also finds "user.dll".
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        std::error_code sizeError;
        const auto size = it->file_size(sizeError);
        // A file whose size cannot be read is still listed, with size 0.
        found.emplace_back(name, sizeError ? 0 : static_cast<long long>(size));
    }
    // A folder that cannot be opened ends here as well, with nothing found: an empty list and a
    // total of 0.
    if (ec) {
        // What was added until the failure still counts; the names do not.
        for (const auto& f : found)
            total += withSizes ? f.second : 0;
        return;
    }
    // A directory is read in no particular order, so the sort is what makes the listing
    // repeatable.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return dsk::TStringList::CompareText(a.first, b.first) < 0; });
    for (const auto& [name, size] : found) {
        if (withSizes) {
            list->push_back(dsk::Format("%s  Size: %d bytes", {name, size}));
            total += size;
        } else {
            list->push_back(name);
        }
    }
}

// The folders are tried in the order given and the first hit wins. The result is the joined path,
// not its resolved form, and is empty when no folder has the file.
std::string SearchFile(const std::string& name, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        // A backslash, or a colon in second place as in "C:", marks a Windows-style folder, which
        // gets a backslash; "/usr/lib" gets a slash.
        const bool windowsName = folder.find('\\') != std::string::npos || folder.find(':') == 1;
        std::string joined = folder;
        const char sep = windowsName ? '\\' : '/';
        // back() needs a non-empty string, which the skip of empty folders above guarantees.
        if (joined.back() != '\\' && joined.back() != '/')
            joined += sep;
        joined += name;
        if (plat::file_exists(joined))
            return joined;
    }
    return std::string();
}

// --- the file version reader ----------------------------------------------------------

namespace {

std::string file_date_text(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::string();
    const std::time_t t = st.st_mtime;
    std::tm local{};
    localtime_r(&t, &local);
    // struct tm counts years from 1900 and months from 0. Its seconds can reach 60 on a leap
    // second, which is no valid clock time for the encoder, hence the cap at 59.
    const dsk::TDateTime dt = dsk::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                              dsk::EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0);
    const dsk::TFormatSettings& s = dsk::FormatSettings();
    return dsk::FormatDateTime(std::string(s.ShortDateFormat) + " " + s.LongTimeFormat, dt);
}

} // namespace

// The result tells only whether a version record was found. A file without one gives false, yet
// its size and date are filled in.
bool TFileVersionInfo::Load(const std::string& fileName)
{
    // A name without a slash, backslash or colon is first looked for in the system folder. When it
    // is there, the version record is read from that same file; otherwise the name is tried as
    // given.
    const bool bare = fileName.find_first_of("\\/") == std::string::npos && fileName.find(':') == std::string::npos;
    const std::string sized = bare ? GetSystemFolder() + "\\" + fileName : fileName;
    std::string source = fileName;
    const long long size = plat::file_size(sized);
    if (size >= 0) {
        FileSize = size;
        FileDateTime = file_date_text(plat::resolve_path(sized));
        source = sized;
    } else {
        FileSize = 0;
    }
    const auto info = plat::FileVersionInfo::FromFile(source);
    if (!info) {
        CompanyName.clear();
        FileDescription.clear();
        FileVersion.clear();
        ProductName.clear();
        return false;
    }
    // US English with code page 1252, used when the file has no translation entry.
    std::string language = "040904E4";
    std::vector<std::uint8_t> translation;
    // The entry holds little-endian 16-bit words, the language and then the code page: the bytes
    // 09 04 B0 04 give "040904b0". Only the first pair is used.
    if (info->QueryValue("\\VarFileInfo\\Translation", translation) && translation.size() >= 4) {
        const unsigned lang = translation[0] | translation[1] << 8;
        const unsigned page = translation[2] | translation[3] << 8;
        language = dsk::Format("%.4x%.4x", {static_cast<long long>(lang), static_cast<long long>(page)});
    }
    auto read = [&](const char* key, std::string& out) {
        // Clearing first keeps a previous file's text from showing where this one lacks the
        // string. A missing string is no error.
        out.clear();
        info->QueryString("\\StringFileInfo\\" + language + "\\" + key, out);
    };
    read("CompanyName", CompanyName);
    read("FileDescription", FileDescription);
    read("FileVersion", FileVersion);
    read("InternalName", InternalName);
    read("LegalCopyright", LegalCopyright);
    read("OriginalFilename", OriginalFilename);
    read("ProductVersion", ProductVersion);
    read("ProductName", ProductName);
    return true;
}

// --- the class-key finder -------------------------------------------------------------

THardwareRegistryKeyFinder::THardwareRegistryKeyFinder()
{
    LoadClasses();
}

THardwareRegistryKeyFinder::~THardwareRegistryKeyFinder()
{
    Clear();
}

namespace {

// The non-empty string value of a key, or "".
std::string string_value(plat::reg::Registry& reg, const std::string& name)
{
    // The type is checked before reading, so a number or binary value under this name counts as no
    // text.
    const auto type = reg.GetDataType(name);
    if (type != plat::reg::ValueType::String && type != plat::reg::ValueType::ExpandString)
        return std::string();
    return reg.ReadString(name);
}

} // namespace

// Makes one entry for each subkey of the class key. A subkey that does not open or has no class
// text is kept with a null key, which Find passes over.
void THardwareRegistryKeyFinder::LoadClasses()
{
    // Frees the keys of an earlier load, so loading again neither leaks nor doubles them.
    Clear();
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKeyReadOnly(std::string("\\") + kClassKeyPath))
        return;
    const std::vector<std::string> names = reg.GetKeyNames();
    for (const std::string& name : names) {
        Entry entry{name, nullptr};
        plat::reg::Registry sub(plat::reg::Root::LocalMachine);
        if (sub.OpenKeyReadOnly(std::string("\\") + kClassKeyPath + "\\" + name)) {
            const std::string cls = string_value(sub, "Class");
            if (!cls.empty()) {
                entry.text = cls;
                // The entry holds a plain pointer; Clear is where these objects are freed.
                entry.key = new THardwareKey(cls, name);
            }
        }
        m_classes.push_back(entry);
    }
}

void THardwareRegistryKeyFinder::Clear()
{
    while (!m_classes.empty()) {
        TObject::Free(m_classes.front().key);
        m_classes.erase(m_classes.begin());
    }
    m_devices.clear();
    // With no class chosen FindNext answers false until the next successful FindFirst.
    m_class = -1;
    m_device = 0;
}

int THardwareRegistryKeyFinder::Find(const std::string& className) const
{
    for (std::size_t i = 0; i < m_classes.size(); ++i)
        if (m_classes[i].key != nullptr && plat::reg::same_name(m_classes[i].key->DeviceClass, className))
            return static_cast<int>(i);
    return -1;
}

// Takes down the names of the class's devices and then hands out the first through FindNext. A new
// call drops any walk in progress, also when the class is not found.
bool THardwareRegistryKeyFinder::FindFirst(const std::string& className, std::string& keyPath)
{
    m_class = Find(className);
    m_device = 0;
    m_devices.clear();
    if (m_class < 0)
        return false;
    const std::string classKey = std::string(kClassKeyPath) + "\\" + m_classes[m_class].key->KeyName;
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (reg.OpenKeyReadOnly("\\" + classKey)) {
        for (const std::string& device : reg.GetKeyNames()) {
            plat::reg::Registry sub(plat::reg::Root::LocalMachine);
            // A subkey counts as a device only when it has a non-empty driver description.
            if (sub.OpenKeyReadOnly("\\" + classKey + "\\" + device) && !string_value(sub, "DriverDesc").empty())
                m_devices.push_back(device);
        }
    }
    return FindNext(keyPath);
}

// The path has no leading backslash, so a caller that opens it from the root adds one. When the
// devices run out keyPath keeps its old value.
bool THardwareRegistryKeyFinder::FindNext(std::string& keyPath)
{
    if (m_class < 0 || m_device >= static_cast<int>(m_devices.size()))
        return false;
    keyPath = std::string(kClassKeyPath) + "\\" + m_classes[m_class].key->KeyName + "\\" + m_devices[m_device];
    ++m_device;
    return true;
}

// Leaves the position of a running walk alone, so it may be called between FindFirst and FindNext.
bool THardwareRegistryKeyFinder::GetClassKey(const std::string& className, std::string& keyPath)
{
    const int i = Find(className);
    if (i < 0)
        return false;
    keyPath = std::string(kClassKeyPath) + "\\" + m_classes[i].key->KeyName;
    return true;
}

} // namespace svc
