#pragma once
// The display section: monitor and adapter from the registry store's device keys, the
// driver file's version, the screen saver, the current and the supported display modes.
#include <cstdint>
#include <string>
#include <vector>

#include "service/model.hpp"

namespace svc {

// The key (relative to HKEY_LOCAL_MACHINE) of the driver of the first device of a class;
// "" when there is none.
std::string FindDeviceDriverKey(const std::string& className);
// The string value of HKEY_LOCAL_MACHINE "<key>\<sub key>"; "" when the key or value is
// missing.
std::string ReadDriverValue(const std::string& key, const std::string& valueName, const std::string& subKey);
// Whether the screen saver is active, and its timeout in whole minutes (left as it is when
// the settings cannot be read).
bool GetScreenSaver(std::int32_t& timeoutMinutes);

class TVideoInfo : public TTechInfo {
    DSK_CLASS(TVideoInfo)
    TVideoInfo();

    std::string MonitorName, MaxResolution, AdapterName, VideoMemory, CurrentVideoMode, RefreshRate, DriverFile,
        DriverVersion;
    bool ScreenSaverActive = false;
    std::int32_t ScreenSaverTimeout = 0;
    std::vector<std::string> SupportedModes;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

} // namespace svc
