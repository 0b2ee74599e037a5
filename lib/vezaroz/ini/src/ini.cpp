// The 2D layer's INI functions over the profile functions.
#include "vezaroz/ini.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "plat/profile.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr int kPathSize = 300;
constexpr int kMaxNameLength = 15;
constexpr int kMaxArguments = 100;
constexpr int kMaxArgumentLength = 198;

// A file's writes held by an open batch.
struct HeldFile {
    std::string file;
    plat::ProfileText text;
    bool changed = false;
};

struct IniState {
    std::string folder;
    std::string file;
    bool fileSet = false;
    std::string arguments[kMaxArguments];
    int count = 0;
    int batches = 0; // open IniWriteBatch objects
    std::vector<HeldFile> held;
};

IniState& State()
{
    static IniState state;
    return state;
}

HeldFile* FindHeld(const std::string& file)
{
    for (HeldFile& h : State().held)
        if (h.file == file)
            return &h;
    return nullptr;
}

// Replaces the held file with its copy and forgets it; false when it could not be written.
bool WriteHeld(const std::string& file)
{
    std::vector<HeldFile>& held = State().held;
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (it->file != file)
            continue;
        const bool ok = !it->changed || it->text.save(file.c_str());
        if (!ok)
            write_debug_log("Cannot write INI file %s\n", file.c_str());
        held.erase(it);
        return ok;
    }
    return true;
}

// A write of the current file: held while a batch is open, else written at once.
bool WriteSetting(const char* section, const char* key, const char* value, const char* file)
{
    IniState& s = State();
    if (s.batches == 0 || !section || !key || !value) {
        WriteHeld(file);
        return plat::write_private_profile_string(section, key, value, file);
    }
    HeldFile* h = FindHeld(file);
    if (!h) {
        // The checks of the profile function, made once for the file.
        plat::FileAccess& files = plat::file_access();
        HeldFile fresh;
        fresh.file = file;
        if (files.exists(file)) {
            if (!files.writable(file))
                return false;
            auto loaded = plat::ProfileText::load(file);
            if (!loaded)
                return false;
            fresh.text = std::move(*loaded);
        }
        s.held.push_back(std::move(fresh));
        h = &s.held.back();
    }
    if (!h->text.set(section, key, value))
        return false;
    h->changed = true;
    return true;
}

const char* RequireFile(const char* function, int line)
{
    if (!State().fileSet)
        fatal_error("(%s) %s(%d) : No ini file set, use set_ini_filename .", function, __FILE__, line);
    return State().file.c_str();
}

// The argument at the index: 0 .. count is allowed; the slot after a full table reads
// as empty instead of past the table.
const std::string& Argument(int index, int line)
{
    static const std::string empty;
    IniState& s = State();
    if (index < 0 || index > s.count)
        fatal_error("(get_ini_argument_value) %s(%d) : index is invalid (%d) (max.%d).", __FILE__, line, index,
                    s.count);
    return index < kMaxArguments ? s.arguments[index] : empty;
}

} // namespace

void set_ini_path(const std::string& folder)
{
    State().folder = folder;
    if (!folder.empty() && folder.back() != '\\')
        State().folder += '\\';
}

void set_ini_filename(const char* name)
{
    IniState& s = State();
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length == 0 || length > kMaxNameLength)
        fatal_error("(set_ini_filename) %s(%d) : filename %s has incorrect lenght.", __FILE__, __LINE__,
                    name ? name : "");
    // The working folder in a buffer of 280; a longer one does not fit and is refused
    // like a path that is too long, instead of going on with an unset buffer.
    char cwd[280];
    const bool gotCwd = ::getcwd(cwd, sizeof cwd) != nullptr;
    std::string path = gotCwd ? cwd : "";
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '/';
    if (!gotCwd || path.size() + s.folder.size() + kMaxNameLength >= kPathSize)
        fatal_error("(set_ini_filename) %s(%d) : resulting path + file %s\\%s%s has incorrect lenght.", __FILE__,
                    __LINE__, path.c_str(), s.folder.c_str(), name);
    // The working folder is a real path: the INI folder and the name join it with
    // slashes, so the whole stays one real path (a backslash would make it a Windows
    // name under the drive root).
    std::string tail = s.folder + name;
    std::replace(tail.begin(), tail.end(), '\\', '/');
    s.file = path + tail;
    s.fileSet = true;
}

const char* get_ini_filename()
{
    return State().fileSet ? State().file.c_str() : "";
}

IniWriteBatch::IniWriteBatch()
{
    ++State().batches;
}

IniWriteBatch::~IniWriteBatch()
{
    if (--State().batches == 0)
        Commit();
}

bool IniWriteBatch::Commit()
{
    bool ok = true;
    while (!State().held.empty()) {
        const std::string file = State().held.front().file;
        ok = WriteHeld(file) && ok;
    }
    return ok;
}

int write_ini_string_setting(const char* section, const char* key, const char* text)
{
    const char* file = RequireFile("write_ini_string_setting", __LINE__);
    return WriteSetting(section, key, text, file) ? 1 : 0;
}

int write_ini_value_setting(const char* section, const char* key, int value)
{
    const char* file = RequireFile("write_ini_value_setting", __LINE__);
    return WriteSetting(section, key, plat::itoa(value, 10).c_str(), file) ? 1 : 0;
}

int read_ini_value_setting(const char* section, const char* key)
{
    const char* file = RequireFile("read_ini_value_setting", __LINE__);
    WriteHeld(file);
    return plat::get_private_profile_int(section, key, 0, file);
}

int read_ini_string_setting(const char* section, const char* key, char* buffer, int size)
{
    const char* file = RequireFile("read_ini_string_setting", __LINE__);
    WriteHeld(file);
    if (size <= 0)
        return 0;
    return static_cast<int>(
        plat::get_private_profile_string(section, key, "", buffer, static_cast<std::size_t>(size), file));
}

int get_ini_arguments_online(const char* line, const char* separators)
{
    IniState& s = State();
    if (!separators)
        separators = ",=:";
    if (!line)
        line = "";
    int count = 0;
    std::string current;
    auto store = [&]() {
        if (count >= kMaxArguments)
            fatal_error("(get_ini_arguments_online) %s(%d) : to many arguments on a line (max. %d).", __FILE__,
                        __LINE__, kMaxArguments);
        s.arguments[count++] = current;
        current.clear();
    };
    for (const char* p = line; *p; ++p) {
        if (std::strchr(separators, *p)) {
            store();
            continue;
        }
        current += *p;
        if (static_cast<int>(current.size()) > kMaxArgumentLength)
            fatal_error("(get_ini_arguments_online) %s(%d) : the lenght of an argument is to big (max. %d).", __FILE__,
                        __LINE__, kMaxArgumentLength);
    }
    store();
    // An index equal to the count reads the slot after the last argument: it must not
    // show what an earlier, longer line left there.
    if (count < kMaxArguments)
        s.arguments[count].clear();
    s.count = count;
    return count;
}

int get_ini_argument_value(int index)
{
    return plat::atoi(Argument(index, __LINE__));
}

void read_ini_float(int index, float* value)
{
    char text[200];
    get_ini_argument_string(index, text, static_cast<int>(sizeof text));
    *value = std::strtof(text, nullptr);
}

void get_ini_argument_string(int index, char* destination, int size)
{
    const std::string& arg = Argument(index, __LINE__);
    if (!destination || size <= 0)
        return;
    std::strncpy(destination, arg.c_str(), static_cast<std::size_t>(size));
    destination[size - 1] = '\0';
}

std::string ReadIniString(const std::string& section, const std::string& key)
{
    char buffer[127];
    buffer[0] = '\0';
    read_ini_string_setting(section.c_str(), key.c_str(), buffer, sizeof buffer);
    return buffer;
}

std::vector<std::string> ReadIniKeys(const std::string& section)
{
    const char* file = RequireFile("ReadIniKeys", __LINE__);
    WriteHeld(file);
    return plat::get_private_profile_keys(section.c_str(), file);
}

std::vector<std::string> ReadIniSections()
{
    const char* file = RequireFile("ReadIniSections", __LINE__);
    WriteHeld(file);
    return plat::get_private_profile_sections(file);
}

int read_ini_count_setting(const char* section, const char* key, int most, const char* what)
{
    const int count = read_ini_value_setting(section, key);
    if (count > most)
        fatal_count_past(get_ini_filename(), section, key, count, most, what);
    return count;
}

float ReadIniFloat(const std::string& section, const std::string& key)
{
    const std::string text = ReadIniString(section, key);
    float value = 0.0f;
    const int read = std::sscanf(text.c_str(), "%f", &value);
    if (read == EOF)
        return 0.0f; // nothing but blanks: no value
    if (read != 1)
        throw text + " - Bad float";
    return value;
}

std::string GetIniArgumentString(int index)
{
    char buffer[127];
    get_ini_argument_string(index, buffer, sizeof buffer);
    return buffer;
}
