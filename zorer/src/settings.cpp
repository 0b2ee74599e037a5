// Reading App.Ini.
#include "zorer/settings.hpp"

#include "shared/settings.hpp"

namespace zorer {
namespace {

const char* const kSettingsFile = "App.Ini";
const char* const kDefaultUrl = "https://www.example.com/";

// One setting: the object starts with the default, takes the file's text when the key is
// there, and on release writes the key back only when the file lacked it.
std::string ReadSetting(const char* key, const std::string& section, const char* def)
{
    // The returned text is made before the local object is destroyed, so the caller has its value
    // by the time a missing key is written to the file.
    CQuorSettings setting(key, section, def, kSettingsFile, nullptr);
    return setting.GetString();
}

} // namespace

LauncherSettings LauncherSettings::Read()
{
    // Has to precede the first ReadSetting, because the settings file is named without a folder.
    CQuorSettings::SetIniFolder("");
    LauncherSettings s;
    const std::string general = "General";
    s.first = ReadSetting("First", general, "/FirstTime");
    s.defaultSwitch = ReadSetting("Default", general, "/Default");
    // An empty path means the start folder: JoinFolder then gives the bare file name, and changing
    // to an empty folder leaves the current one in place.
    s.menuPath = ReadSetting("MenuPath", general, "");
    s.menu = ReadSetting("Menu", general, "menu.exe");
    s.menuIni = ReadSetting("MenuIni", general, "menu.ini");
    s.gamePath = ReadSetting("GamePath", general, "");
    s.game = ReadSetting("Game", general, "ruzi.exe");
    s.gameIni = ReadSetting("GameIni", general, "ruzi.ini");
    // Must be read before the texts below, whose section name is built from it: "NL" selects
    // [TextNL].
    s.language = ReadSetting("Language", general, "NL");
    s.resultSect = ReadSetting("ResultSect", general, "GENERAL");
    s.resultKey = ReadSetting("ResultKey", general, "ReturnCode");
    s.updateExe = ReadSetting("UpdateExe", general, "Update.exe");
    const std::string text = "Text" + s.language;
    s.appTitle = ReadSetting("AppTitle", text, "ZORER");
    s.e2big = ReadSetting("E2BIG", text, "Argument list exceeds 1024 bytes");
    s.einval = ReadSetting("EINVAL", text, "mode argument is invalid");
    s.enoent = ReadSetting("ENOENT", text, "File or path is not found");
    s.enoexec = ReadSetting("ENOEXEC", text, "Specified file is not executable or has invalid executable-file format");
    s.enomem = ReadSetting("ENOMEM", text, "Not enough memory is available to execute new process");
    s.enoreg = ReadSetting("ENOREG", text, "WinMain(): RegisterClass() failed");
    s.enofile = ReadSetting("ENOFILE", text, "The following file could not be found:");
    return s;
}

// The language is the key here, not part of the section name: "NL" looks up NL in [UpdateUrl]. Run
// calls this when the menu first asks for the updater, so a missing key gets its default at that
// point and not at start.
std::string ReadUpdateUrl(const std::string& language)
{
    return ReadSetting(language.c_str(), "UpdateUrl", kDefaultUrl);
}

// Works like ReadUpdateUrl but in [ProductUrl], so one language can have two different addresses.
std::string ReadProductUrl(const std::string& language)
{
    return ReadSetting(language.c_str(), "ProductUrl", kDefaultUrl);
}

} // namespace zorer
