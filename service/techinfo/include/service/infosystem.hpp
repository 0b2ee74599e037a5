#pragma once
// The system files section (the start-up and configuration files along the search path and
// the maker's INI file) and the log files section (the product's install and program logs).
#include <string>
#include <vector>

#include "service/model.hpp"

namespace svc {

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
