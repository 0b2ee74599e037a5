#pragma once
// The Linux provider's drive (linuxdisk.cpp) and display (linuxvideo.cpp) answers.
#include "service/techfacts.hpp"

namespace svc {

int LinuxDriveType(char letter);
bool LinuxDiskFreeSpace(char letter, TDiskSpaceFacts& out);
bool LinuxVolumeInformation(char letter, TVolumeFacts& out);
std::vector<TDisplayModeFacts> LinuxDisplayModes();
bool LinuxCurrentDisplayMode(TDisplayModeFacts& out);
bool LinuxPrinters(std::vector<TPrinterFacts>& out);

} // namespace svc
