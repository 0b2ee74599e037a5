#pragma once
// The launcher's settings from "App.Ini" in the start folder. Every key the file lacks
// takes its built-in default and is written into the file, so a first start without a
// settings file creates one.
#include <string>

namespace zorer {

struct LauncherSettings {
    // [General]
    std::string first;         // First: the menu's switch on its first run
    std::string defaultSwitch; // Default: the menu's switch after a race
    std::string menuPath;      // MenuPath: folder of the menu, its INI and the updater
    std::string menu;          // Menu
    std::string menuIni;       // MenuIni: holds the menu's result
    std::string gamePath;      // GamePath
    std::string game;          // Game
    std::string gameIni;       // GameIni: read and written back only
    std::string language;      // Language: text section "Text"+Language, URL key
    std::string resultSect;    // ResultSect
    std::string resultKey;     // ResultKey
    std::string updateExe;     // UpdateExe
    // ["Text" + Language]
    std::string appTitle; // AppTitle: window class, message box caption, updater argument
    std::string e2big, einval, enoent, enoexec, enomem, enoreg, enofile;

    // Reads the twenty settings in their fixed order (the INI folder is the current
    // folder).
    static LauncherSettings Read();
};

// The web addresses under the language's key of [UpdateUrl] and [ProductUrl], read from
// App.Ini (as parsed at start) and written back when missing.
std::string ReadUpdateUrl(const std::string& language);
std::string ReadProductUrl(const std::string& language);

} // namespace zorer
