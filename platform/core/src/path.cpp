#include "plat/path.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace plat {

std::string current_folder()
{
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

namespace {
std::atomic<std::uint64_t> g_folder_changes{0};
}

std::uint64_t folder_changes()
{
    return g_folder_changes.load(std::memory_order_acquire);
}

void note_folder_change()
{
    g_folder_changes.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

std::string g_drive_root = "/";

bool ieq(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool exists(const std::string& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string child(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    std::string out = dir;
    if (out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// The entry of folder `dir` ("" is the current folder) whose name equals `name` without
// case. An exact match wins; otherwise the first match in byte order, so the choice is
// stable. No match keeps the name as given.
std::string match_component(const std::string& dir, const std::string& name)
{
    if (exists(child(dir, name)))
        return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return name;
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        if (ieq(e->d_name, name))
            hits.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (hits.empty())
        return name;
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

// Splits on '/', folding "." and "..". A leading ".." of a relative name is kept.
void push_components(std::vector<std::string>& parts, std::string_view text, bool absolute)
{
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find('/', i);
        if (j == std::string_view::npos)
            j = text.size();
        std::string c(text.substr(i, j - i));
        if (!c.empty() && c != ".") {
            if (c == "..") {
                if (!parts.empty() && parts.back() != "..")
                    parts.pop_back();
                else if (!absolute)
                    parts.push_back(c);
            } else {
                parts.push_back(c);
            }
        }
        i = j + 1;
    }
}

std::string current_dir()
{
    std::string folder = current_folder();
    return folder.empty() ? std::string("/") : folder;
}

std::string without_trailing_slash(std::string s)
{
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

// True when the relative name, folded, starts with "..".
bool climbs(std::string_view relative)
{
    std::vector<std::string> parts;
    push_components(parts, relative, false);
    return !parts.empty() && parts.front() == "..";
}

} // namespace

void set_drive_root(std::string root)
{
    g_drive_root = root.empty() ? std::string(1, '/') : std::move(root);
}

const std::string& drive_root()
{
    return g_drive_root;
}

namespace {

// resolve_path(), with the status of the name as spelt when it is there (lstat's, so a
// symbolic link's own) in `spelt` and `found` true.
std::string resolve(std::string_view name, struct stat& spelt, bool& found)
{
    found = false;
    // A drive letter or a backslash before the first component makes a Windows name,
    // which always lies under the drive root. Only a name that starts with '/' and holds
    // no backslash is a POSIX path (command line, environment, build) taken as it is.
    const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    const bool posix = !name.empty() && name[0] == '/' && name.find('\\') == std::string_view::npos;
    std::string n(name.substr(drive ? 2 : 0));
    std::replace(n.begin(), n.end(), '\\', '/');

    std::string base; // "" = relative to the current folder
    bool absolute = false;
    if (posix) {
        base = "/";
        absolute = true;
    } else if (drive || (!n.empty() && n[0] == '/')) {
        base = g_drive_root;
        absolute = true;
    } else if (climbs(n)) {
        // A relative name whose ".." leaves the current folder: when the current folder
        // lies under the drive root, the name is taken from the drive root through the
        // current folder, so ".." stops at the drive root.
        const std::string cwd = current_dir();
        const std::string root = without_trailing_slash(g_drive_root);
        if (root.empty() || cwd == root || cwd.starts_with(root + '/')) {
            base = g_drive_root;
            absolute = true;
            n = cwd.substr(root.size()) + '/' + n;
        }
    }

    std::vector<std::string> parts;
    push_components(parts, n, absolute);

    std::string out = base;
    // A name whose every component is there as spelt resolves to itself: one look at the
    // whole path answers the usual case, where the loop below looks at each folder.
    for (const auto& c : parts)
        out = child(out, c);
    if (!parts.empty() && ::lstat(out.c_str(), &spelt) == 0) {
        found = true;
        return out;
    }
    out = base;
    for (const auto& c : parts) {
        if (c == "..")
            out = child(out, c);
        else
            out = child(out, match_component(out, c));
    }
    return out.empty() ? std::string(1, '.') : out;
}

} // namespace

std::string resolve_path(std::string_view name)
{
    struct stat st {};
    bool found = false;
    return resolve(name, st, found);
}

bool resolve_path_status(std::string_view name, std::string& resolved, struct stat& status)
{
    bool found = false;
    resolved = resolve(name, status, found);
    if (found && !S_ISLNK(status.st_mode))
        return true;
    return ::stat(resolved.c_str(), &status) == 0;
}

std::string product_folder_of(std::string_view file, int depth)
{
    char* real = ::realpath(std::string(file).c_str(), nullptr);
    if (!real)
        return {};
    std::string folder(real);
    std::free(real);
    for (int i = 0; i <= depth && folder != "/"; ++i) {
        const std::size_t slash = folder.rfind('/');
        folder = slash == 0 ? std::string(1, '/') : folder.substr(0, slash);
    }
    return folder;
}

std::string program_file()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool set_drive_root_to_product_of(std::string_view file, int depth)
{
    std::string product = product_folder_of(file, depth);
    if (product.empty())
        return false;
    set_drive_root(std::move(product));
    return true;
}

namespace {

// The absolute, folded form of a resolved name.
std::string absolute_of(std::string r)
{
    if (r.empty() || r[0] != '/')
        r = child(current_dir(), r);
    std::vector<std::string> parts;
    push_components(parts, r, true);
    std::string out;
    for (const auto& c : parts) {
        out += '/';
        out += c;
    }
    return out.empty() ? "/" : out;
}

bool has_drive_letter(std::string_view name)
{
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

std::string with_backslashes(std::string_view name)
{
    std::string n(name);
    std::replace(n.begin(), n.end(), '/', '\\');
    return n;
}

} // namespace

std::string full_path(std::string_view name)
{
    return absolute_of(resolve_path(name));
}

std::string resolve_data_path(std::string_view name)
{
    // With every separator a backslash, any name that holds one is a Windows name.
    return resolve_path(with_backslashes(name));
}

std::string full_data_path(std::string_view name)
{
    return absolute_of(resolve_data_path(name));
}

std::string join_data_path(std::string_view folder, std::string_view name)
{
    if (has_drive_letter(name) || (!name.empty() && (name[0] == '/' || name[0] == '\\')))
        return full_data_path(name);
    std::string n(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    const std::string f = without_trailing_slash(absolute_of(std::string(folder)));
    const std::string root = without_trailing_slash(g_drive_root);
    std::string base = f.empty() ? std::string(1, '/') : f;
    if (root.empty() || f == root || f.starts_with(root + '/')) {
        // Taken from the drive root through the folder, so ".." stops at the root.
        base = root.empty() ? std::string(1, '/') : root;
        n = f.substr(root.size()) + '/' + n;
    }
    std::vector<std::string> parts;
    push_components(parts, n, true);
    std::string out = base;
    for (const auto& c : parts)
        out = child(out, match_component(out, c));
    return out;
}

std::FILE* open_file(std::string_view name, const char* mode)
{
    return std::fopen(resolve_path(name).c_str(), mode);
}

bool file_exists(std::string_view name)
{
    struct stat st {};
    return ::stat(resolve_path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(std::string_view name)
{
    struct stat st {};
    return ::stat(resolve_path(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long file_size(std::string_view name)
{
    struct stat st {};
    if (::stat(resolve_path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

} // namespace plat
