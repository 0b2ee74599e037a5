#include "service/updatefolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "plat/path.hpp"
#include "service/report.hpp"
#include "service/services.hpp"
#include "service/shared.hpp"

namespace svc {
namespace fs = std::filesystem;

namespace {

// A product's folder name never holds a colon (ReportFolderName makes it "_"), so these
// names are the tool's own.
constexpr const char* kStaging = ":new";
constexpr const char* kAside = ":old";

std::function<void(const std::string&)>& step_hook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool g_exchange = true;

void step(const char* name)
{
    if (step_hook())
        step_hook()(name);
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes what the file or folder holds through to the disk.
bool sync_path(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string parent_of(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

// The product folder's files but the program and its digest, linked (or, where links are
// not possible, copied) into the staging folder.
bool carry_other_files(const std::string& productFolder, const std::string& staging, const std::string& fileName)
{
    std::error_code ec;
    if (!fs::is_directory(productFolder, ec))
        return true;
    const std::string digestName = fs::path(LocalUpdateDigestFile(fileName)).filename().string();
    for (fs::directory_iterator it(productFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == fileName || name == digestName)
            continue;
        const fs::path to = fs::path(staging) / name;
        std::error_code linked;
        fs::create_hard_link(it->path(), to, linked);
        if (linked && !fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, linked))
            return false;
    }
    return !ec;
}

// The product's folder replaced by the staging folder: one exchange of the two names, or
// (where the file system has none) the product's folder moved aside first.
bool switch_in(const std::string& productFolder, const std::string& staging)
{
    std::error_code ec;
    const bool existed = fs::exists(productFolder, ec);
    if (!existed) {
        if (::rename(staging.c_str(), productFolder.c_str()) != 0)
            return false;
        step("switched");
        return true;
    }
    if (g_exchange) {
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, productFolder.c_str(), RENAME_EXCHANGE) == 0) {
            step("switched");
            // The staging name now holds the earlier folder.
            fs::remove_all(staging, ec);
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return false;
    }
    const std::string aside = productFolder + kAside;
    fs::remove_all(aside, ec);
    if (::rename(productFolder.c_str(), aside.c_str()) != 0)
        return false;
    step("aside");
    if (::rename(staging.c_str(), productFolder.c_str()) != 0) {
        ::rename(aside.c_str(), productFolder.c_str());
        return false;
    }
    step("switched");
    fs::remove_all(aside, ec);
    return true;
}

} // namespace

std::string ProductUpdateFolder(const std::string& productName)
{
    return plat::resolve_path(ProgramFolder() + "/Updates/" + ReportFolderName(productName));
}

std::string UpdateStagingFolder(const std::string& productFolder)
{
    return productFolder + kStaging;
}

bool InstallStagedUpdate(const std::string& productFolder, const std::string& fileName, const std::string& sha256)
{
    const std::string staging = UpdateStagingFolder(productFolder);
    const std::string program = staging + "/" + fileName;
    std::error_code ec;
    bool ok = true;
    {
        std::ofstream digest(LocalUpdateDigestFile(program), std::ios::binary | std::ios::trunc);
        digest << sha256 << "\n";
        ok = static_cast<bool>(digest.flush());
    }
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add, ec);
    // The files reach the disk before the name that makes them the product's does.
    ok = ok && !ec && sync_path(program) && sync_path(LocalUpdateDigestFile(program));
    if (ok)
        step("digest");
    ok = ok && carry_other_files(productFolder, staging, fileName) && sync_path(staging);
    if (ok)
        step("carried");
    ok = ok && switch_in(productFolder, staging);
    if (ok)
        sync_path(parent_of(productFolder));
    fs::remove_all(staging, ec);
    return ok;
}

void DiscardStagedUpdate(const std::string& productFolder)
{
    std::error_code ec;
    fs::remove_all(UpdateStagingFolder(productFolder), ec);
}

void ClearUpdateLeftovers()
{
    const std::string updates = plat::resolve_path(ProgramFolder() + "/Updates");
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(updates, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // A switch cut between moving the product's folder aside and taking its name: the
    // staging folder was whole when the product's folder went aside, so it takes the name;
    // without it the earlier folder comes back.
    for (const std::string& name : names) {
        if (!ends_with(name, kAside))
            continue;
        const std::string product = updates + "/" + name.substr(0, name.size() - std::string(kAside).size());
        const std::string aside = updates + "/" + name;
        if (!fs::exists(product, ec) && ::rename(UpdateStagingFolder(product).c_str(), product.c_str()) != 0)
            ::rename(aside.c_str(), product.c_str());
        if (fs::exists(product, ec))
            fs::remove_all(aside, ec);
    }
    for (const std::string& name : names) {
        const std::string path = updates + "/" + name;
        if (ends_with(name, kStaging)) {
            fs::remove_all(path, ec);
            continue;
        }
        // Parts of a download into the product's folder itself, as earlier versions of the
        // tool made them.
        std::vector<fs::path> parts;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string file = it->path().filename().string();
            if (ends_with(file, ".download") || ends_with(file, ".part"))
                parts.push_back(it->path());
        }
        for (const fs::path& part : parts)
            fs::remove(part, ec);
    }
}

void SetUpdateStepHook(std::function<void(const std::string& step)> hook)
{
    step_hook() = std::move(hook);
}

void SetUpdateNameExchange(bool use)
{
    g_exchange = use;
}

} // namespace svc
