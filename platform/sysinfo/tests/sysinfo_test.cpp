/*
 * Checks the machine facts on the real host, so values that differ between machines are tested
 * only as ranges or relations. Exact values are expected where the input alone decides the result,
 * as with the clamp and the file system numbers.
 */
#include <gtest/gtest.h>

#include "plat/sysinfo.hpp"

namespace {

TEST(SysInfo, MemoryIsClampedTo32Bits)
{
    EXPECT_EQ(plat::clamp_to_32(0), 0u);
    EXPECT_EQ(plat::clamp_to_32(0xFFFFFFFFull), 0xFFFFFFFFu);
    // The first size that does not fit in 32 bits; a plain cast would turn it into 0, as it would
    // the 16 GiB below.
    EXPECT_EQ(plat::clamp_to_32(0x100000000ull), 0xFFFFFFFFu);
    EXPECT_EQ(plat::clamp_to_32(16ull << 30), 0xFFFFFFFFu);
    const plat::MemoryStatus m = plat::global_memory_status();
    EXPECT_GT(m.total_phys, 0u);
    EXPECT_LE(m.avail_phys, m.total_phys);
    EXPECT_LE(m.memory_load, 100u);
}

TEST(SysInfo, NamesRespectTheBufferSize)
{
    std::string name = "unchanged";
    ASSERT_TRUE(plat::get_computer_name(name, 256));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('.'), std::string::npos);
    std::string shortname = "unchanged";
    // A size of 1 leaves room for the terminator only, so every name fails and the output must
    // keep its old value.
    EXPECT_FALSE(plat::get_computer_name(shortname, 1));
    EXPECT_EQ(shortname, "unchanged");
    std::string user;
    EXPECT_TRUE(plat::get_user_name(user, 256));
}

TEST(SysInfo, DrivesAndFileSystemKinds)
{
    EXPECT_EQ(plat::get_drive_type("A:\\"), plat::DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(plat::get_drive_type("Z:\\"), plat::DRIVE_NO_ROOT_DIR);
    const int c = plat::get_drive_type("c:\\");
    // The kind depends on where the tests run, so this asks only that a root was found, which also
    // shows that a lower-case letter is accepted.
    EXPECT_GE(c, plat::DRIVE_REMOVABLE);
    EXPECT_EQ(plat::drive_type_of_fs_magic(0x01021994), plat::DRIVE_RAMDISK);
    EXPECT_EQ(plat::drive_type_of_fs_magic(0x9660), plat::DRIVE_CDROM);
    EXPECT_EQ(plat::drive_type_of_fs_magic(0x6969), plat::DRIVE_REMOTE);
    EXPECT_EQ(plat::drive_type_of_fs_magic(0xEF53), plat::DRIVE_FIXED);
}

} // namespace
