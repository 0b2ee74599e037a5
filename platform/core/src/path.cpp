#include "plat/path.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace plat {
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
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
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

std::string resolve_path(std::string_view name)
{
    std::string n(name);
    std::replace(n.begin(), n.end(), '\\', '/');

    std::string base; // "" = relative to the current folder
    std::string_view rest = n;
    bool absolute = false;
    if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') {
        base = g_drive_root;
        rest = std::string_view(n).substr(2);
        absolute = true;
    } else if (!n.empty() && n[0] == '/') {
        absolute = true;
        // A real POSIX path (its first component exists in "/") is taken as it is; a
        // Windows root-relative name ("\Game\Res") lies under the drive root.
        size_t end = n.find('/', 1);
        std::string first = n.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        base = (g_drive_root == "/" || first.empty() || exists(child("/", first))) ? "/" : g_drive_root;
    }

    std::vector<std::string> parts;
    push_components(parts, rest, absolute);

    std::string out = base;
    for (const auto& c : parts) {
        if (c == "..")
            out = child(out, c);
        else
            out = child(out, match_component(out, c));
    }
    return out.empty() ? std::string(1, '.') : out;
}

std::string full_path(std::string_view name)
{
    std::string r = resolve_path(name);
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
