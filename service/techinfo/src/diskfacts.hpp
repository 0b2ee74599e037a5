#pragma once
// The Linux provider's drive answers (linuxdisk.cpp).
#include "service/techfacts.hpp"

namespace svc {

int LinuxDriveType(char letter);
bool LinuxDiskFreeSpace(char letter, TDiskSpaceFacts& out);
bool LinuxVolumeInformation(char letter, TVolumeFacts& out);

} // namespace svc
