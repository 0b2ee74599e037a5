#pragma once
// The system section (version, folders, code pages, start-up entries, temporary files,
// the last disk check's log) and the regional-settings section, with the number and
// currency formatting their examples use.
#include <cstdint>
#include <string>
#include <vector>

#include "service/model.hpp"

namespace svc {

class TWindowsInfo : public TTechInfo {
    DSK_CLASS(TWindowsInfo)
    TWindowsInfo();

    std::string WindowsVersion, WindowsFolder, SystemFolder, ProgramPath, TempFolder, Country;
    std::int32_t AnsiCodePage = 0, OemCodePage = 0;
    bool DebugVersion = false, SecurityPresent = false, DoubleByteEnabled = false, MiddleEastEnabled = false;
    std::string BootType;
    std::vector<std::string> StartupPrograms;
    std::vector<std::string> TempFiles;
    std::int32_t TempFileCount = 0;
    long long TempFileSize = 0;
    std::vector<std::string> ScandiskLog;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

// HKEY_LOCAL_MACHINE's key of the programs started with the system.
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct TNumberFormat {
    int digits = 2;
    int leadingZero = 1;
    int grouping = 3; // digits in a group, repeated; 0 none
    std::string decimalSep = ".", thousandSep = ",";
    int negativeOrder = 1; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
};
struct TCurrencyFormat : TNumberFormat {
    int positiveOrder = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    std::string symbol = "$";
};
// A number text ("-1.1": an optional minus, digits, an optional point and digits) in the
// format; "" when the text or the format is invalid.
std::string FormatNumberText(const std::string& value, const TNumberFormat& format);
// Negative orders 0 "($1.1)" to 15 "(1.1 $)".
std::string FormatCurrencyText(const std::string& value, const TCurrencyFormat& format);

class TRegionalInfo : public TTechInfo {
    DSK_CLASS(TRegionalInfo)
    TRegionalInfo();

    std::string DecimalSymbol;
    std::int32_t Decimals = 0;
    std::string GroupingSymbol;
    std::int32_t DigitsInGroup = 0;
    std::string NegativeSign, NegativeNumberExample, LeadingZeroExample, MeasurementSystem, ListSeparator,
        CurrencySymbol, CurrencyPositionExample, NegativeCurrencyExample, CurrencyDecimalSymbol;
    std::int32_t CurrencyDecimals = 0;
    std::string CurrencyGroupingSymbol;
    std::int32_t CurrencyDigitsInGroup = 0;
    std::string TimeFormat, TimeSeparator, ShortDateFormat, DateSeparator, LongDateFormat;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

} // namespace svc
