// Facts about the machine, in the shapes Windows gives them.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// GetComputerNameA / GetUserNameA: false when the name is unknown or does not fit in
// `size` - 1 characters.
bool get_computer_name(std::string& out, std::size_t size);
bool get_user_name(std::string& out, std::size_t size);

// GlobalMemoryStatus: sizes in bytes, clamped to 32 bits as the 32-bit call reports
// them on machines with 4 GB or more.
struct MemoryStatus {
    std::uint32_t memory_load = 0; // percent in use
    std::uint32_t total_phys = 0;
    std::uint32_t avail_phys = 0;
};
MemoryStatus global_memory_status();
// The clamp applied above (exposed for tests).
std::uint32_t clamp_to_32(std::uint64_t bytes);

// GetSystemInfo's processor type: 386, 486 or 586 (every x86 since the Pentium reports
// 586); 0 for other processors.
int processor_type();

// GetDriveTypeA of a root such as "C:\\": 1 no such root, 2 removable, 3 fixed, 4 remote,
// 5 CD-ROM, 6 RAM disk. Drive C is the folder that stands for every drive
// (plat::drive_root); other letters have no root.
enum : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6
};
int get_drive_type(const std::string& root);
// The kind of the file system that holds a folder, by its type number (statfs).
int drive_type_of_fs_magic(std::int64_t magic);

// GetSystemMetrics: SM_CLEANBOOT (0 normal boot here), SM_MOUSEPRESENT, SM_NETWORK (bit
// 0 when a network interface other than loopback is up), SM_SLOWMACHINE (0).
enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_MOUSEPRESENT = 19,
    SM_CLEANBOOT = 67,
    SM_NETWORK = 63,
    SM_SLOWMACHINE = 73
};
int get_system_metrics(int index);

} // namespace plat
