// The drives as this system has them: drive C is the drive root, the only root there is;
// its sizes come from statvfs, its volume from the mount that holds it and the label and
// UUID links of /dev/disk.
#include <sys/statvfs.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diskfacts.hpp"
#include "plat/path.hpp"
#include "plat/sysinfo.hpp"

namespace svc {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kDiskSectorSize = 512;

// The folder of a drive letter; "" for a letter without a root.
std::string drive_folder(char letter)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (plat::get_drive_type(std::string(1, upper) + ":\\") == plat::DRIVE_NO_ROOT_DIR)
        return std::string();
    return plat::drive_root();
}

// "\040" and the other octal escapes of /proc/self/mountinfo and /dev/disk link names
// ("\x20" there).
std::string unescape_mount_text(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct MountFacts {
    std::string fileSystem, source;
};

// The mount whose mount point is the longest one holding the folder.
MountFacts mount_of(const std::string& folder)
{
    std::error_code ec;
    const std::string path = fs::weakly_canonical(folder, ec).string();
    MountFacts best;
    std::size_t bestLength = 0;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        point = unescape_mount_text(point);
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        MountFacts m;
        tail >> m.fileSystem >> m.source;
        const bool holds =
            path == point || point == "/" ||
            (path.size() > point.size() && path.compare(0, point.size(), point) == 0 && path[point.size()] == '/');
        if (holds && point.size() >= bestLength) {
            best = m;
            bestLength = point.size();
        }
    }
    return best;
}

// The name of the /dev/disk/<kind> link that leads to the device; "" when none does.
std::string disk_link_name(const std::string& kind, const std::string& device)
{
    std::error_code ec;
    if (device.empty() || device[0] != '/')
        return std::string();
    const fs::path target = fs::weakly_canonical(device, ec);
    if (ec)
        return std::string();
    for (fs::directory_iterator it("/dev/disk/" + kind, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (fs::weakly_canonical(it->path(), ec2) == target && !ec2)
            return unescape_mount_text(it->path().filename().string());
    }
    return std::string();
}

} // namespace

int LinuxDriveType(char letter)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return plat::get_drive_type(std::string(1, upper) + ":\\");
}

bool LinuxDiskFreeSpace(char letter, TDiskSpaceFacts& out)
{
    const std::string folder = drive_folder(letter);
    struct statvfs st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0)
        return false;
    // A block of the file system is a cluster of 512-byte sectors.
    const std::uint64_t block = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    out.bytesPerSector = kDiskSectorSize;
    out.sectorsPerCluster = static_cast<std::uint32_t>(block >= kDiskSectorSize ? block / kDiskSectorSize : 1);
    out.freeClusters = static_cast<std::uint64_t>(st.f_bavail);
    out.totalClusters = static_cast<std::uint64_t>(st.f_blocks);
    return true;
}

bool LinuxVolumeInformation(char letter, TVolumeFacts& out)
{
    const std::string folder = drive_folder(letter);
    struct statvfs st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0)
        return false;
    const MountFacts mount = mount_of(folder);
    out.fileSystem = mount.fileSystem.substr(0, 49);
    out.name = disk_link_name("by-label", mount.source).substr(0, 49);
    out.serial = SerialFromUuid(disk_link_name("by-uuid", mount.source));
    out.maxNameLength = static_cast<std::uint32_t>(st.f_namemax);
    return true;
}

std::uint32_t SerialFromUuid(const std::string& uuid)
{
    std::uint32_t serial = 0;
    int digits = 0;
    for (char c : uuid) {
        if (digits == 8)
            break;
        if (c == '-')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return 0;
        serial = serial << 4 | static_cast<std::uint32_t>(std::stoi(std::string(1, c), nullptr, 16));
        ++digits;
    }
    return digits == 8 ? serial : 0;
}

} // namespace svc
