#pragma once
// The system files section (the start-up and configuration files along the search path and
// the maker's INI file) and the log files section (the product's install and program logs).
#include <string>
#include <vector>

#include "service/model.hpp"

namespace svc {

// The device lists of the system summary; each clears its list first and asserts that it
// is given. Processor: description, the clock ("<MHz> Mhz.", empty when unknown), vendor.
void GetProcessorInfo(std::vector<std::string>* processor);
// "<Model> (<AttachedTo>)" per modem key of the store.
void GetModems(std::vector<std::string>* modems);
// The "DriverDesc" of every device of the class Net.
void GetNetworkDevices(std::vector<std::string>* devices);
// The multimedia devices' "DriverDesc" texts, each once.
void GetMediaDevices(std::vector<std::string>* devices);

class TSystemInfo : public TTechInfo {
    DSK_CLASS(TSystemInfo)
    TSystemInfo();

    std::string MachineType, ComputerName, UserName;
    std::vector<std::string> ProcessorLines;
    std::string Bios, Memory, MonitorName, VideoAdapter, Ports, Keyboard, Mouse, WindowsVersion, Language;
    std::string DefaultBrowser;
    bool NetworkPresent = false, SlowMachine = false;
    std::vector<std::string> Modems, NetworkDevices, MediaDevices;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;

private:
    bool m_nt = true;
};

class TSystemFilesInfo : public TTechInfo {
    DSK_CLASS(TSystemFilesInfo)
    TSystemFilesInfo();

    std::vector<std::string> AutoexecBat, ConfigSys, MakerIni, SystemIni, WinIni;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

// Logs of this many kilobytes or more go into the report by name only.
inline constexpr long long kLargestLogKB = 200;

class TLogFilesInfo : public TTechInfo {
    DSK_CLASS(TLogFilesInfo)
    TLogFilesInfo();

    std::vector<std::string> LogLines;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

} // namespace svc
