/*
 * Gathers the helpers that the service code shares: message boxes, file and folder handling,
 * registry texts, RTF output and number formatting. File functions pass their paths through the
 * platform layer before opening them. The program folder and the temporary folder are kept in
 * globals; the latter is made on first use and removed by a finalize procedure. The RTF helpers
 * append to a list of lines that the caller has begun, and AddRtfEnd closes it.
 */
#include "service/shared.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/cp1252.hpp"
#include "desktop/finalize.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/model.hpp"

namespace svc {

using namespace dsk;

TQuorMsgResult AskYesNo(const std::string& text)
{
    return QuorMessageBox(text, qmtConfirmation, qmbYesNo, qmdYes);
}

TQuorMsgResult WarnYesNo(const std::string& text)
{
    return QuorMessageBox(text, qmtWarning, qmbYesNo, qmdYes);
}

TQuorMsgResult ShowWarning(const std::string& text)
{
    return QuorMessageBox(text, qmtWarning, qmbOK, qmdOK);
}

TQuorMsgResult ShowError(const std::string& text)
{
    return QuorMessageBox(text, qmtError, qmbOK, qmdOK);
}

TQuorMsgResult ShowInformation(const std::string& text)
{
    return QuorMessageBox(text, qmtInformation, qmbOK, qmdOK);
}

TQuorMsgResult AskOkCancel(const std::string& text)
{
    return QuorMessageBox(text, qmtInformation, qmbOKCancel, qmdOK);
}

// The high byte is the major number and the low byte the minor one, written with at least two
// digits: 0x0405 gives "4.05" and 0x030A gives "3.10".
std::string DriverVersionText(std::uint16_t version)
{
    const int low = version & 0xFF;
    return std::to_string(version >> 8) + "." + (low < 10 ? "0" : "") + std::to_string(low);
}

// Rounds to whole kilobytes, with an exact half going to the even number: 1536 bytes is 1.5 and
// gives 2, and 2560 bytes is 2.5 and also gives 2. The result is -1 if the file cannot be
// examined.
long long FileSizeKB(const std::string& file)
{
    struct stat st {};
    if (::stat(plat::resolve_path(file).c_str(), &st) != 0)
        return -1;
    const long long size = st.st_size;
    long long kb = size / 1024;
    const long long rest = size % 1024;
    if (rest > 512 || (rest == 512 && kb % 2 == 1))
        ++kb;
    return kb;
}

void CopyFileStream(const std::string& source, const std::string& target)
{
    // Opening the target truncates it, so copying a file onto itself would destroy the content
    // before it was read. Names that differ only in case count as the same file.
    if (plat::to_upper(source) == plat::to_upper(target))
        return;
    std::ifstream in(plat::resolve_path(source), std::ios::binary);
    if (!in)
        throw EQuorvani("", "CopyFileStream", "Cannot open file \"" + source + "\"");
    // The source has been opened by now, so a missing source leaves an existing target untouched.
    std::ofstream out(plat::resolve_path(target), std::ios::binary | std::ios::trunc);
    if (!out)
        throw EQuorvani("", "CopyFileStream", "Cannot create file \"" + target + "\"");
    out << in.rdbuf();
    // Flushing first brings out write errors that would otherwise stay hidden in the buffer until
    // after the test below.
    out.flush();
    if (!out)
        throw EQuorvani("", "CopyFileStream", "Cannot write file \"" + target + "\"");
}

std::string FileNameText(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return Utf8ToCp1252(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Opening alone is not enough, so one byte is read as well. Reaching the end at once means an
// empty file, which counts as readable.
bool FileReadable(const std::string& file)
{
    std::ifstream in(plat::resolve_path(file), std::ios::binary);
    char c = 0;
    return in && (in.read(&c, 1) || in.eof());
}

namespace {

// Deletes the files, then the subfolders, then the folder itself, and stops at the first failure;
// what was deleted before stays deleted. A file whose name starts with a dot is kept, so its
// folder remains and the result is false. The names are collected before anything is removed, so
// the directory does not change while it is being read.
bool delete_folder(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return false;
    std::vector<std::string> files, folders;
    bool hidden = false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // lstat does not follow links, so a link to a folder is listed as a file and only the link
        // is removed, not what it points to.
        if (::lstat((path + "/" + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (name.front() == '.')
            hidden = true;
        else
            files.push_back(name);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : files) {
        const std::string file = path + "/" + name;
        // The write bit is tested separately because unlink looks at the rights on the folder, not
        // at those on the file.
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) ||
            ::unlink(file.c_str()) != 0)
            return false;
    }
    for (const std::string& name : folders)
        if (!delete_folder(path + "/" + name))
            return false;
    return !hidden && ::rmdir(path.c_str()) == 0;
}

} // namespace

bool DeleteFolder(const std::string& folder)
{
    return delete_folder(plat::full_path(folder));
}

// Searches from the start after each replacement, so text that newly forms is replaced too: "aa"
// by "a" turns "aaaa" into "a". A replacement holding the searched text would be found again
// without end, which the assertion prevents; it also refuses an empty search text.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    Assert(replacement.find(find) == std::string::npos,
           "ServiceShared.ReplaceAll: the replacement holds the searched text");
    for (auto at = text.find(find); at != std::string::npos; at = text.find(find))
        text.replace(at, find.size(), replacement);
}

std::string ServiceVersion()
{
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKey("Software\\Quorvani\\Shared\\Service", false))
        return {};
    return reg.ReadString("CurrentVersion");
}

std::string ServiceLanguage()
{
    // The language is stored under the current version, so that version is read first to build the
    // key path.
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKey("Software\\Quorvani\\Shared\\Service\\" + ServiceVersion(), false))
        return {};
    return reg.ReadString("CurrentLanguage");
}

namespace {
// Empty means that no folder has been set and ProgramFolder derives it from the program file.
std::string g_programFolder;
}

std::string ProgramFolder()
{
    if (!g_programFolder.empty())
        return g_programFolder;
    const std::string file = plat::program_file();
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

void SetProgramFolder(const std::string& folder)
{
    // Closing slashes are dropped, so "/opt/app//" becomes "/opt/app", while a lone "/" is kept as
    // the root.
    g_programFolder = folder;
    while (g_programFolder.size() > 1 && g_programFolder.back() == '/')
        g_programFolder.pop_back();
}

std::string EscapeRtf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

void AddUserBlockRtf(std::vector<std::string>& lines, const TUser& user)
{
    // Typed values go in as text: a backslash or brace in them can add no control word.
    auto v = [](const TAppProp* p) { return p->HasValue() ? EscapeRtf(p->GetAsString()) : std::string(); };
    // The \plain in the tail ends the bold type begun by the head, so only the heading itself is
    // bold.
    const std::string head = "\\par \\plain\\f3\\fs24\\cf0\\b ", tail = "\\plain\\f3\\fs24\\cf0 ";
    auto field = [&](const std::string& label, const std::string& value) {
        lines.push_back("\\par   " + label + ":\\tab " + value);
    };
    lines.push_back("\\par \\pard\\tx2272\\plain\\f3\\fs32\\cf0\\b Klantnummer:\\tab " +
                    EscapeRtf(user.GetCustomerNumber()) + "\\plain\\f3\\fs32\\cf0 ");
    lines.push_back("\\par \\plain\\f3\\fs24\\cf0 ");
    lines.push_back(head + "Klantgegevens" + tail);
    field("Bedrijfsnaam", v(user.Organization));
    lines.push_back("\\par");
    field("Voorletters", v(user.Initials));
    field("Tussenvoegsel", v(user.Prefix));
    field("Achternaam", v(user.LastName));
    lines.push_back("\\par");
    lines.push_back(head + "Adresgegevens" + tail);
    lines.push_back("\\par   Straat+Nr\\tab " + v(user.Street) + " " + v(user.HouseNumber));
    lines.push_back("\\par   PC+Plaats\\tab " + v(user.ZipCode) + "  " + v(user.City));
    lines.push_back("\\par   Land\\tab " + v(user.Country));
    lines.push_back("\\par");
    lines.push_back(head + "Communicatie" + tail);
    const std::string tel = v(user.Tel);
    // Without a telephone number a row with only tabs takes the place of the telephone line.
    if (tel.empty())
        lines.push_back("\\par   \\tab \\tab ");
    else if (user.ReachableFrom->HasValue() && user.ReachableUntil->HasValue())
        lines.push_back("\\par   Telefoon\\tab " + tel + "\\tab Bereikbaar van " + v(user.ReachableFrom) +
                        " tot en met " + v(user.ReachableUntil) + " uur");
    // The value is tested first; an unset property counts as no need to call before faxing.
    const bool callFirst = user.CallBeforeFax->HasValue() && user.CallBeforeFax->GetAsVariant().AsBoolean();
    lines.push_back("\\par   Fax\\tab " + v(user.Fax) + "\\tab " +
                    (callFirst ? "Bellen alvorens naar dit nummer te faxen" : ""));
    lines.push_back("\\par   E-mail\\tab " + v(user.EMail));
    lines.push_back("\\par \\pard\\tx2556\\plain\\f3\\fs24\\cf0 " + std::string(116, '-'));
}

// Closes the group that the caller opened at the start of the document, so it must be added last.
void AddRtfEnd(std::vector<std::string>& lines)
{
    lines.push_back("\\par }");
}

// The width is a minimum: 7 with width 3 and fill '0' gives "007", while 1234 stays whole.
std::string PadNumber(long long number, int width, char fill)
{
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), fill);
    return text;
}

namespace {

// Null means that no folder has been tried yet; a pointer to an empty string means that making one
// failed.
std::string* g_temp = nullptr;

void remove_temp_folder()
{
    if (g_temp && !g_temp->empty()) {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing during finalization.
        std::filesystem::remove_all(*g_temp, ec);
    }
    delete g_temp;
    g_temp = nullptr;
}

} // namespace

// Makes a private folder under TMPDIR, or under /tmp when that is unset or empty, and returns it
// with a closing slash. Later calls return the same folder. If creation fails the result is empty
// and is not retried until the finalize procedure has run.
std::string TempFolder()
{
    if (g_temp == nullptr) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/service.XXXXXX";
        g_temp = new std::string();
        // mkdtemp writes the chosen name over the X's in the pattern itself, which is why the
        // pattern is read afterwards.
        if (::mkdtemp(pattern.data()) != nullptr)
            *g_temp = pattern + "/";
        TFinalizationList& fin = TFinalizationList::Instance();
        if (!fin.IsRegistered(remove_temp_folder))
            fin.RegisterFinalizeProcedure(remove_temp_folder);
        fin.AddFinalizeProcedure(remove_temp_folder);
    }
    return *g_temp;
}

// Joins a list of NUL-terminated strings, putting a space before each: "ab\0c\0\0" becomes " ab
// c". An empty string or the end of the buffer ends the list, so a missing last terminator does no
// harm.
void JoinMultiString(std::span<const std::uint8_t> buffer, std::string& result)
{
    result.clear();
    std::size_t at = 0;
    while (at < buffer.size() && buffer[at] != 0) {
        std::string text;
        while (at < buffer.size() && buffer[at] != 0)
            text += static_cast<char>(buffer[at++]);
        result += " " + text;
        ++at;
    }
}

// Reads a binary value as text up to its first NUL, through a buffer of 1024 bytes. If the key
// cannot be opened, result keeps what the caller put in it.
void ReadRegistryBinaryText(const std::string& keyPath, const std::string& valueName, const std::string& subkey,
                            std::string& result)
{
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKey(keyPath + "\\" + subkey, false))
        return;
    std::uint8_t data[1024];
    const int size = reg.ReadBinaryData(valueName, data, sizeof data);
    result.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    if (const auto nul = result.find('\0'); nul != std::string::npos)
        result.resize(nul);
}

} // namespace svc
