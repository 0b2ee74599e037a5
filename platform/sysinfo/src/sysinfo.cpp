/*
 * Answers Windows-style questions about the machine from Linux sources: libc calls, /proc/meminfo,
 * /sys/class/net and statfs. The functions keep no state between calls, so they can be called in
 * any order. Both name functions build a candidate, test it against the caller's buffer size and
 * only then write to the output. A drive query passes through a letter check and a statfs call to
 * a table of file system numbers.
 */
#include "plat/sysinfo.hpp"

#include <dirent.h>
#include <pwd.h>
#include <sys/statfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "plat/path.hpp"

namespace plat {

namespace {

bool fits(const std::string& s, std::size_t size)
{
    // The extra 1 is the terminating NUL: "PC" needs a size of 3. Adding it on the left avoids
    // computing size - 1, which would wrap for a size of 0.
    return !s.empty() && s.size() + 1 <= size;
}

} // namespace

bool get_computer_name(std::string& out, std::size_t size)
{
    char buf[256] = {};
    // One byte less than the zeroed buffer is offered, so the text stays terminated even if the
    // host name is cut.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return false;
    std::string name(buf);
    // Windows gives the NetBIOS name: upper case, without the domain.
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A host name that starts with a dot is empty by now and is refused here; `out` is still
    // untouched.
    if (!fits(name, size))
        return false;
    out = name;
    return true;
}

bool get_user_name(std::string& out, std::size_t size)
{
    std::string name;
    // The password entry of the real user id wins; USER is read only when there is no entry or it
    // has no name. The name is copied at once because getpwuid returns storage that later calls
    // may overwrite.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        name = pw->pw_name;
    else if (const char* u = std::getenv("USER"))
        name = u;
    if (!fits(name, size))
        return false;
    out = name;
    return true;
}

std::uint32_t clamp_to_32(std::uint64_t bytes)
{
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

MemoryStatus global_memory_status()
{
    MemoryStatus m;
    struct sysinfo si {};
    if (sysinfo(&si) != 0)
        return m;
    // sysinfo counts memory in blocks of mem_unit bytes, so the counts are widened to 64 bits
    // before they are multiplied.
    const std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    const std::uint64_t total = static_cast<std::uint64_t>(si.totalram) * unit;
    // Free plus buffer memory is the fallback, kept when /proc/meminfo cannot be read or has no
    // MemAvailable line.
    std::uint64_t avail = (static_cast<std::uint64_t>(si.freeram) + si.bufferram) * unit;
    // MemAvailable is what Windows calls available physical memory.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit_text;
    while (meminfo >> key >> kb >> unit_text) {
        if (key == "MemAvailable:") {
            avail = kb * 1024;
            break;
        }
    }
    // The two figures come from different sources; without this cap the unsigned total - avail
    // below could wrap.
    if (avail > total)
        avail = total;
    m.total_phys = clamp_to_32(total);
    m.avail_phys = clamp_to_32(avail);
    // The load comes from the unclamped sizes: 16 GiB with 4 GiB available gives 75, whereas the
    // clamped values would both be 0xFFFFFFFF and give 0.
    m.memory_load = total ? static_cast<std::uint32_t>((total - avail) * 100 / total) : 0;
    return m;
}

int processor_type()
{
#if defined(__x86_64__) || defined(__i386__)
    return 586;
#else
    return 0;
#endif
}

int drive_type_of_fs_magic(std::int64_t magic)
{
    switch (magic) {
    case 0x01021994: // tmpfs
    case 0x858458f6: // ramfs
        return DRIVE_RAMDISK;
    case 0x9660:     // iso9660
    case 0x15013346: // udf
        return DRIVE_CDROM;
    case 0x6969:     // nfs
    case 0xFF534D42: // cifs
    case 0xFE534D42: // smb2
    case 0x517B:     // smb
        return DRIVE_REMOTE;
    default:
        // File systems not listed count as fixed, for example 0xEF53.
        return DRIVE_FIXED;
    }
}

int get_drive_type(const std::string& root)
{
    // Only the first two characters matter, so "C:" and "c:\\" are treated alike.
    if (root.size() < 2 || root[1] != ':')
        return DRIVE_NO_ROOT_DIR;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    if (letter != 'C')
        return DRIVE_NO_ROOT_DIR;
    struct statfs fs {};
    if (statfs(drive_root().c_str(), &fs) != 0)
        return DRIVE_NO_ROOT_DIR;
    return drive_type_of_fs_magic(static_cast<std::int64_t>(fs.f_type));
}

int get_system_metrics(int index)
{
    switch (index) {
    case SM_CLEANBOOT:
    case SM_SLOWMACHINE:
        return 0;
    case SM_MOUSEPRESENT:
        return access("/dev/input/mice", F_OK) == 0 ? 1 : 0;
    case SM_NETWORK: {
        DIR* d = opendir("/sys/class/net");
        if (!d)
            return 0;
        int up = 0;
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "lo")
                continue;
            std::ifstream state("/sys/class/net/" + name + "/operstate");
            std::string s;
            // Reading with >> drops the line end before the comparison. An interface whose state
            // cannot be read does not count.
            if (state >> s && s == "up")
                up = 1;
        }
        closedir(d);
        return up;
    }
    default:
        return 0;
    }
}

} // namespace plat
