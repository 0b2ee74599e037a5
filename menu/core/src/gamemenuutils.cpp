/*
 * Derives the program's file names from one stored program path and offers small parsing,
 * formatting and scaling helpers. The path and parameters are process-wide state, so SetProgram
 * has to run before the first name or switch is asked for. Names go from the base name through
 * GetAppFilePath, which shares the resolved-name store of an open TIniReadScope.
 */
#include "menu/gamemenuutils.hpp"

#include <cmath>
#include <filesystem>

#include "desktop/quorobj.hpp"
#include "menu/format.hpp"
#include "menu/inifiles.hpp"
#include "plat/clock.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "plat/rand.hpp"
#include "plat/trim.hpp"

#ifndef MENU_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define all four.
#define MENU_VERSION_MAJOR 0
#define MENU_VERSION_MINOR 0
#define MENU_VERSION_PATCH 0
#define MENU_VERSION_TWEAK 0
#endif

namespace menu::GameMenuUtils {
namespace {

std::string g_program;
std::vector<std::string> g_params;

// Drops the folder and only the last extension: "/opt/Race.1.x" gives "Race.1".
std::string base_name()
{
    return std::filesystem::path(ProgramFile()).stem().string();
}

} // namespace

void SetProgram(const std::string& programFile, const std::vector<std::string>& params)
{
    g_program = programFile;
    g_params = params;
}

const std::string& ProgramFile()
{
    // The link is read on first use and kept; an empty path set by SetProgram brings this fallback
    // back.
    if (g_program.empty()) {
        std::error_code ec;
        g_program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    }
    return g_program;
}

std::string GetVersionString()
{
    return Format("V%d.%d.%d.%d", {MENU_VERSION_MAJOR, MENU_VERSION_MINOR, MENU_VERSION_PATCH, MENU_VERSION_TWEAK});
}

std::string GetMenuIniName()
{
    return base_name() + ".INI";
}

std::string GetDatabaseFileName()
{
    return base_name() + ".VEL";
}

std::string GetHighScoreFileName()
{
    return base_name() + ".HS";
}

// The key holds the folder, so a changed program path cannot pick up an older answer; "app:" keeps
// it apart from the INI readers' keys in the same store.
std::string GetAppFilePath(const std::string& name)
{
    std::string folder = std::filesystem::path(ProgramFile()).parent_path().string();
    if (name.empty()) {
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        return folder;
    }
    // The name may come from data: it is resolved below the folder and never leaves the
    // product's drive root.
    return KeptResolvedName("app:" + folder + '\n' + name, [&] { return plat::join_data_path(folder, name); });
}

std::string GetFormsIniFileName()
{
    return GetAppFilePath("Forms.ini");
}

std::string GetMenuIniFileName()
{
    return GetAppFilePath(GetMenuIniName());
}

std::string GetGameInterfaceFileName()
{
    TSafeIniFile ini(GetMenuIniFileName());
    return ini.ReadString("General", "GameInterface", "");
}

bool IsReadOnlyFile(const std::string& file)
{
    std::error_code ec;
    const std::filesystem::perms p = std::filesystem::status(plat::resolve_path(file), ec).permissions();
    // A file whose status cannot be read, a missing one included, counts as not read-only.
    return !ec && (p & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

bool HasSwitch(const std::string& aSwitch)
{
    for (const auto& p : g_params)
        if (plat::to_upper(p) == plat::to_upper(aSwitch))
            return true;
    return false;
}

int VolumeToAttenuation(int volume)
{
    // The exponent runs linearly from 2 at full volume to log10(5000) at 0, so volume 50 gives
    // 10^2.849, cut to -707. The limits below catch rounding and volumes outside 0..100.
    const double exponent = 2.0 + ((100 - volume) / 100.0) * (std::log10(5000.0) - 2.0);
    double a = -std::trunc(std::pow(10.0, exponent));
    if (a < -5000)
        a = -5000;
    if (a > -100)
        a = -100;
    return static_cast<int>(a);
}

std::string ExtractListItem(std::string& list)
{
    const auto comma = list.find(',');
    if (comma == std::string::npos)
        return std::string(plat::trim(list));
    std::string item(plat::trim(std::string_view(list).substr(0, comma)));
    list.erase(0, comma + 1);
    return item;
}

int ExtractListInt(std::string& list)
{
    // The item leaves the list before it is checked, so the error shows what follows it. The last
    // item stays: callers must know how many to take.
    const std::string item = ExtractListItem(list);
    const auto v = ParseDecimal(item);
    if (!v)
        throw dsk::EAssertionFailed(Format(" Parameter '%s'has an illegal value", {"aString"}) + ": " + list);
    return *v;
}

std::string FormatTime(std::int64_t milliseconds)
{
    const std::int64_t s = milliseconds / 1000;
    return Format("%.2d:%.2d:%.2d", {static_cast<long long>(s / 3600 % 60), static_cast<long long>(s / 60 % 60),
                                     static_cast<long long>(s % 60)});
}

std::string FormatLapTime(std::int64_t milliseconds)
{
    const std::int64_t s = milliseconds / 1000;
    // Hundredths are cut, not rounded: 83456 ms gives "01:23:45".
    return Format("%.2d:%.2d:%.2d", {static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60),
                                     static_cast<long long>(milliseconds % 1000 / 10)});
}

int Random(int n)
{
    if (n <= 0)
        return 0;
    // Widened before multiplying so that a large n does not overflow int.
    return static_cast<int>(static_cast<long long>(plat::crt_rand()) * n / (plat::kRandMax + 1));
}

void Randomize()
{
    plat::crt_srand(static_cast<std::uint32_t>(plat::unix_time()));
}

} // namespace menu::GameMenuUtils
