#include "service/infosystem.hpp"

#include <filesystem>

#include "desktop/quorobj.hpp"
#include "plat/bytes.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/shared.hpp"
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
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The folders of a ";"-separated search list, empty entries left out.
std::vector<std::string> search_folders(const std::string& list)
{
    std::vector<std::string> folders;
    std::size_t at = 0;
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

bool same_file_name(const std::string& a, const std::string& b)
{
    return plat::reg::same_name(a, b);
}

// The file name of a path in either form.
std::string file_name_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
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
    const std::string maker = GetWindowsFolder() + "\\quorvani.ini";
    if (plat::file_exists(maker))
        MakerIni = file_lines(maker);
}

const std::vector<std::string>& TSystemFilesInfo::DoGetInfoText()
{
    InfoLines.clear();
    const std::pair<const char*, const std::vector<std::string>*> files[] = {
        {"\\par quorvani.ini", &MakerIni}, {"\\par autoexec.bat", &AutoexecBat}, {"\\par config.sys", &ConfigSys},
        {"\\par system.ini", &SystemIni},  {"\\par win.ini", &WinIni},
    };
    for (const auto& [title, lines] : files) {
        if (lines->empty())
            continue;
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
    LogLines.clear();
    const std::string folder = InstallLogFolder();
    if (folder.empty() || !plat::dir_exists(folder))
        return;
    std::vector<std::string> entries;
    long long total = 0;
    ListFiles(folder, "*.log", false, &entries, total);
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
        const std::string file = bare ? folder + entry : entry;
        LogLines.emplace_back();
        LogLines.push_back(entry);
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
    if (LogLines.empty())
        return InfoLines;
    for (const std::string& line : LogLines)
        InfoLines.push_back("\\par " + EscapeRtf(line));
    InfoLines.push_back("\\par");
    return InfoLines;
}

} // namespace svc
