// The service tool's content: the registry (the maker's shared keys, the tool's version and
// language, an empty registration, the game's product key and its uninstall entry, the
// ".htm" association), the maker's INI file with two older products and their files, the
// game's readme and logs, the uninstall stand-in, and the tool's help with its topic map.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"
#include "plat/registry.hpp"

namespace {

using plat::reg::Key;
using plat::reg::Root;

// Walks a path of parts split by backslashes down from root, adds each key that is missing and
// returns the last one; an empty path returns root itself. The result refers into the tree, so the
// root must outlive it. registry() holds such references while it adds more keys, so adding one
// must not move the others.
Key& key(Key& root, std::string_view path)
{
    Key* k = &root;
    while (!path.empty()) {
        const std::size_t at = path.find('\\');
        const std::string part(path.substr(0, at));
        // An existing key is left as it is, with its values, so paths with a common start such as
        // Software\Quorvani grow one tree. A key gets its name only when it is new.
        auto [it, added] = k->keys.try_emplace(part);
        if (added)
            it->second.name = part;
        k = &it->second;
        // The last part has no backslash, and npos + 1 wraps to 0: substr would hand back the same
        // path and the loop would never end, hence the empty view.
        path = at == std::string_view::npos ? std::string_view() : path.substr(at + 1);
    }
    return *k;
}

// Sets one string value on a key; a value already there under that name is replaced.
void text(Key& k, const std::string& name, std::string_view value)
{
    plat::reg::Value v;
    v.name = name;
    v.type = static_cast<std::uint32_t>(plat::reg::ValueType::String);
    v.data.assign(value.begin(), value.end());
    // Registry string data includes its terminating zero, so "NL" is stored as three bytes.
    v.data.push_back(0);
    k.values[name] = std::move(v);
}

// Sets several values on one key through text(), in list order, so a name given twice would keep
// its last value.
void texts(Key& k, std::initializer_list<std::pair<const char*, const char*>> values)
{
    for (const auto& [name, value] : values)
        text(k, name, value);
}

// The topics of the service tool's help, in context order from 1.
const char* const kServiceTopics[] = {
    "hw_Welcome",
    "hw_MnuFile",
    "hw_MnuView",
    "hw_MnuHelp",
    "hw_Icons",
    "hw_GenIcons",
    "hw_SpecIcons",
    "hw_StatusBarToolBar",
    "hh_Problem",
    "hh_ProblemSolver",
    "hh_ProblemSolver_OtherProgram",
    "hh_Personal",
    "hh_HelpdeskContact",
    "hh_SendHelpdeskReport",
    "hh_ReadHelpdeskReport",
    "hh_bijlage",
    "hh_RemoveProgram",
    "hh_Shop",
    "hh_Update",
    "hh_UpdateStep1",
    "hh_UpdateStep2",
    "hh_UpdateStep2b",
    "hh_UpdateStep3",
    "hh_ViewUpdate",
    "hh_ViewSettings",
    "hh_ChangeAddress",
    "hh_SubscribeENews",
    "hh_CancelENews",
    "hb_HelpFile",
    "hb_Readme",
    "hb_Doc",
    "hb_FAQ",
    "hlp_QuorvaniOnline",
};

// Builds the machine and classes trees in memory and writes each root to a file of its own once
// its tree is complete, then narrows the access rights.
void registry(const gen::Context& ctx)
{
    Key machine;
    Key& shared = key(machine, "Software\\Quorvani\\Shared");
    // The value and the NL subkey filled next spell the same language, so change them together.
    text(shared, "CurrentLanguage", "NL");
    texts(key(shared, "NL"), {{"URLHelpdesk", "https://service.example.com/helpdesk"},
                              {"URLSHOP", "https://shop.example.com/"},
                              {"UpdateIni", "https://update.example.com/service/Update2.ini"},
                              {"URL", "https://www.example.com/"}});
    Key& service = key(shared, "Service");
    // The version works the same way: 1.1 is both the value and the name of the subkey below it,
    // as 1.0 is for the game.
    text(service, "CurrentVersion", "1.1");
    text(key(service, "1.1"), "CurrentLanguage", "NL");
    // The returned reference is dropped; the call alone creates the key, without values.
    key(shared, "Registration");

    Key& game = key(machine, "Software\\Quorvani\\VelorneRacer");
    text(game, "CurrentVersion", "1.0");
    Key& version = key(game, "1.0");
    text(version, "CurrentLanguage", "NL");
    // key() creates TechInfo on the first pass and finds it again on the later ones, so the values
    // gather in one key.
    for (const char* id : {"SystemSummary", "VideoSystem", "Soundcard", "Joystick", "DirectX", "Drives"})
        text(key(version, "TechInfo"), id, "True");
    // UninstallKey has to equal the last part of the Uninstall path below, and the readme and log
    // paths match the files that game_files() writes.
    texts(key(version, "NL"), {{"", "Velorne Racer"},
                               {"HelpFile", "C:\\Menu\\menu.hlp"},
                               {"ReadMeFile", "C:\\Readme.txt"},
                               {"InstallLog", "C:\\Logs\\Install.log"},
                               {"ProgramLog", "C:\\Logs\\Program.log"},
                               {"ReleaseVersion", "1.0.0"},
                               {"ReleaseDate", "20260915"},
                               {"UninstallKey", "VelorneRacer"},
                               {"URLHelpdesk", "https://service.example.com/velorne"},
                               {"HelpdeskEmailAddress", "helpdesk@example.com"},
                               {"HelpdeskPostAddress", "Antwoordnummer 1234"},
                               {"HelpdeskFaxNumber", "000-0000000"},
                               {"HelpdeskZipcode", "9999 ZZ Voorbeeldstad"},
                               {"Helpdeskdescription", "Service Center Velorne Racer"}});
    texts(key(machine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelorneRacer"),
          {{"DisplayName", "Velorne Racer"}, {"UninstallString", "C:\\Uninstall\\UNINSTAL C:\\Logs\\Install.log"}});

    Key classes;
    text(key(classes, ".htm"), "", "htmlfile");
    text(key(classes, ".htm"), "Content Type", "text/html");
    // Opening a page takes two steps: .htm leads to the class htmlfile, and that class holds the
    // command, where %1 stands for the file.
    text(key(classes, "htmlfile\\shell\\open\\command"), "", "xdg-open \"%1\"");

    ctx.write_text("Registry/HKEY_LOCAL_MACHINE.reg", plat::reg::serialize(machine, Root::LocalMachine));
    ctx.write_text("Registry/HKEY_CLASSES_ROOT.reg", plat::reg::serialize(classes, Root::ClassesRoot));
    // The current user's tree has no keys, but its file is written all the same.
    ctx.write_text("Registry/HKEY_CURRENT_USER.reg", plat::reg::serialize(Key{}, Root::CurrentUser));
    // permissions() replaces the whole mode and throws when the path does not exist, so it comes
    // after the writes. The folder keeps the execute bit, without which its owner could not enter
    // it; the files need only read and write. Group and others get nothing.
    std::filesystem::permissions(ctx.path("Registry"), std::filesystem::perms::owner_all);
    for (const char* f : {"HKEY_LOCAL_MACHINE.reg", "HKEY_CLASSES_ROOT.reg", "HKEY_CURRENT_USER.reg"})
        std::filesystem::permissions(ctx.path(std::string("Registry/") + f),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Writes the INI file and, for both products it lists, the help page and install log. The title
// after the comma in [ProgInfo] is also the name of the product's own section, so both spellings
// must stay equal.
void maker_ini(const gen::Context& ctx)
{
    // The two entries differ on purpose of form: Orion has blanks around its comma and Cygnus has
    // none. Orion also has no Helpfile line; its OSK3.HLP is named in its INSTALL.LOG instead.
    ctx.write_text("Windows/QUORVANI.INI", gen::crlf({
                                               "[ProgInfo]",
                                               "Orion=ORION3 , Orion Schets 3",
                                               "Cygnus=CYGNUS98,Cygnus Ruimtevlucht",
                                               "",
                                               "[Orion Schets 3]",
                                               "InstallLog=C:\\ORION\\INSTALL.LOG",
                                               "Systeem directory=C:\\ORION",
                                               "LeesMij=C:\\ORION\\LEESMIJ.TXT",
                                               "ReleaseVersion=3.0.1",
                                               "ReleaseDate=15-03-1997",
                                               "",
                                               "[Cygnus Ruimtevlucht]",
                                               "InstallLog=C:\\CYGNUS\\INSTALL.LOG",
                                               "Helpfile=C:\\CYGNUS\\VLUCHT.HLP",
                                               "ReleaseVersion=98.1",
                                               "ReleaseDate=01-10-1998",
                                               "",
                                           }));
    const std::string page = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>%s</title></head>"
                             "<body>\r\n<a id=\"context0\"></a><h1>%s</h1>\r\n<p>Help of a sample product.</p>"
                             "\r\n</body></html>\r\n";
    for (const auto& [file, title] : {std::pair<const char*, const char*>{"ORION/OSK3.HLP", "Orion Schets 3"},
                                      {"CYGNUS/VLUCHT.HLP", "Cygnus Ruimtevlucht"}}) {
        // Filling in the title uses up the marks, so each product starts from a fresh copy of the
        // page.
        std::string html = page;
        // find() gives the first mark still left: pass one fills the title element, pass two the
        // heading. The count must equal the number of marks, since with none left replace() would
        // get npos and throw.
        for (int i = 0; i < 2; ++i)
            html.replace(html.find("%s"), 2, title);
        ctx.write_text(file, html);
    }
    ctx.write_text("ORION/LEESMIJ.TXT", gen::crlf({"Orion Schets 3", "Voorbeeldbestand.", ""}));
    ctx.write_text("ORION/INSTALL.LOG", gen::crlf({"C:\\ORION\\SCHETS.EXE", "C:\\ORION\\OSK3.HLP", ""}));
    ctx.write_text("CYGNUS/INSTALL.LOG", gen::crlf({"C:\\CYGNUS\\VLUCHT.EXE", "C:\\CYGNUS\\VLUCHT.HLP", ""}));
}

// Writes the game's readme, its two logs and the uninstall script. The script appends its
// arguments as one line to uninstall.log in its own folder, so repeated calls add up.
void game_files(const gen::Context& ctx)
{
    ctx.write_text("Readme.txt", gen::crlf({"Velorne Racer 1.0.0", "", "Sample readme of the generated product.", ""}));
    std::string install = "*** Installation log ***\r\n";
    // Gives 400 lines, data0.bin to data399.bin, about 13 KB in all. The files are only named
    // here, not written.
    for (int i = 0; i < 400; ++i)
        install += "File copied: C:\\Game\\data" + std::to_string(i) + ".bin\r\n";
    ctx.write_text("Logs/Install.log", install);
    ctx.write_text("Logs/Program.log", gen::crlf({"Velorne Racer started.", "Velorne Racer ended.", ""}));
    // The uninstall stand-in only notes how it was called.
    ctx.write_text("Uninstall/UNINSTAL", "#!/bin/sh\n# Uninstall stand-in: notes its arguments.\n"
                                         "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/uninstall.log\"\n");
    // The mode becomes rwxr-xr-x (0755). Without the execute bits the script could not be started
    // as a program.
    std::filesystem::permissions(ctx.path("Uninstall/UNINSTAL"),
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec);
}

// Builds the topic map and the help page in one pass over the topics, so a topic's constant and
// its anchor get the same number.
void service_help(const gen::Context& ctx)
{
    std::string map = "REM Help contexts of the service tool.\r\n\r\n";
    std::string html = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Service help</title>"
                       "</head><body>\r\n<h1>Service</h1>\r\n<a id=\"context0\"></a>\r\n";
    int context = 0;
    for (const char* topic : kServiceTopics) {
        // Counting up before use starts the topics at 1 and ends them at 33, leaving 0 for the
        // anchor at the top of the page. A topic inserted in the middle renumbers all that follow
        // it.
        ++context;
        // The second topic gives "GLOBAL CONST hw_MnuFile = 2" here and the heading id "context2"
        // below.
        map += "GLOBAL CONST " + std::string(topic) + " = " + std::to_string(context) + "\r\n";
        html +=
            "<h2 id=\"context" + std::to_string(context) + "\">" + topic + "</h2>\r\n<p>Help on this topic.</p>\r\n";
    }
    html += "</body></html>\r\n";
    ctx.write_text(std::string(gen::kServiceDir) + "/ServiceHelp.ghc", map);
    ctx.write_text(std::string(gen::kServiceDir) + "/service.HLP", html);
}

} // namespace

// The four parts pass nothing to each other and write separate files, but their contents refer to
// one another: the registry names the readme, logs and uninstall script by path, so a file renamed
// in one part must be renamed in the other.
RUZI_GEN_STEP(service_content)
{
    registry(ctx);
    maker_ini(ctx);
    game_files(ctx);
    service_help(ctx);
}
