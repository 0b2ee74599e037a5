#pragma once
// The machine's hardware facts the registry store shows as volatile HKEY_LOCAL_MACHINE keys
// (plat/registry.hpp, collect_hardware):
//
// - "SYSTEM\CurrentControlSet\Control\Class\<class>" with "Class" = <class> and device keys
//   "0000", "0001" ... holding "DriverDesc": Net (/sys/class/net, loopback left out), Media
//   (the cards of /proc/asound/cards), Ports (serial ports with a device behind them and
//   parallel ports, "PortSubClass" one byte: 1 serial, 0 parallel), Monitor (the name of a
//   connected output's EDID, "MaxResolution" its preferred mode), Display (the DRM cards,
//   "DEFAULT" with "drv" and "RefreshRate"), Keyboard and Mouse (/proc/bus/input/devices);
// - "HARDWARE\DESCRIPTION\System" with "Identifier" (DMI product name), "SystemBiosVersion"
//   (multi-string: BIOS vendor, BIOS version) and "SystemBiosDate".
#include <cstdint>
#include <span>
#include <string>

namespace plat::reg {

// What the view reads of a display's EDID block.
struct EdidInfo {
    std::string monitorName;   // the display-name descriptor; "" when it has none
    int width = 0, height = 0; // the preferred (first detailed) mode; 0 when none
    int refresh = 0;           // its vertical refresh in hertz, rounded
};

// Reads the 128-byte base block field by field. False, with `out` empty, for a block that
// is cut short, lacks the fixed header or fails its checksum.
bool read_edid(std::span<const std::uint8_t> data, EdidInfo& out);

} // namespace plat::reg
