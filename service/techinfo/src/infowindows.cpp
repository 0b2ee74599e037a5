/*
 * Builds the report sections for the Windows installation and for the regional settings, and holds
 * the number and currency formatting the latter needs. Both sections gather values into fields in
 * DoCollectInfo and print them as RTF lines in DoGetInfoText, so collecting has to come first. The
 * regional section feeds the settings it has read into FormatNumberText and FormatCurrencyText to
 * show "-1.1" as the user would see it. Both formatters share number_body for the digits and add
 * only sign and symbol.
 */
#include "service/infowindows.hpp"

#include "desktop/format.hpp"
#include "desktop/stringlist.hpp"
#include "desktop/variant.hpp"
#include "plat/registry.hpp"
#include "service/country.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TWindowsInfo, TTechInfo)
DSK_REGISTER_CLASS(TRegionalInfo, TTechInfo)

// --- the system section ---------------------------------------------------------------

TWindowsInfo::TWindowsInfo() : TTechInfo("Windows", 1)
{
}

namespace {

// PATH's folders (separated by ':' here, ';' in a Windows-style value).
std::vector<std::string> path_folders(const std::string& path)
{
    std::vector<std::string> out;
    // A single ';' anywhere makes it the separator, so the colons of drive letters in "C:\A;D:\B"
    // stay inside the folders. "/usr/bin:/bin" has none and is split at the colon.
    const char sep = path.find(';') != std::string::npos ? ';' : ':';
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further separator find returns npos, which min cuts down to the end of the
        // text; start then passes path.size() and the loop ends.
        const std::size_t end = std::min(path.find(sep, start), path.size());
        if (end > start)
            out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

void TWindowsInfo::DoCollectInfo()
{
    TSystemFacts& facts = SystemFacts();
    WindowsVersion = GetWindowsVersion();
    WindowsFolder = GetWindowsFolder();
    SystemFolder = GetSystemFolder();
    ProgramPath = GetPathVariable();
    TempFolder = facts.TempPath();
    Country = GetSystemLocaleString(TLocaleItem::SENGCOUNTRY);
    AnsiCodePage = facts.AnsiCodePage();
    OemCodePage = facts.OemCodePage();
    DebugVersion = facts.DebugSystem();
    // This system takes the NT branch: no security or Middle-East flags, boot type "NT".
    SecurityPresent = false;
    MiddleEastEnabled = false;
    DoubleByteEnabled = false;
    BootType = "NT";

    // Start-up entries: the user's start-up folder, then the values of the Run key.
    std::vector<std::string> startup;
    // ListFiles demands a variable for the total size, which is of no interest for start-up
    // entries.
    long long unused = 0;
    ListFiles(facts.StartupFolder(), facts.StartupMask(), false, &startup, unused);
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (reg.OpenKeyReadOnly(std::string("\\") + kRunKey))
        for (const std::string& name : reg.GetValueNames())
            startup.push_back(reg.ReadString(name));
    StartupPrograms = std::move(startup);

    long long total = 0;
    // Needs TempFolder from above. The file count is taken from the list, and the size from the
    // sum that ListFiles returns.
    ListFiles(TempFolder, "*.tmp", true, &TempFiles, total);
    TempFileCount = static_cast<std::int32_t>(TempFiles.size());
    TempFileSize = total;

    // The temp folder and the root of C: are put ahead of the folders of PATH in the list given to
    // SearchFile.
    std::vector<std::string> folders{TempFolder, "C:\\"};
    for (std::string& folder : path_folders(ProgramPath))
        folders.push_back(std::move(folder));
    const std::string log = SearchFile("scandisk.log", folders);
    if (!log.empty()) {
        dsk::TStringList lines;
        if (lines.LoadFromFile(log)) {
            // Cleared only after the file has loaded, so a log that is missing or unreadable
            // leaves the field as it was.
            ScandiskLog.clear();
            for (int i = 0; i < lines.GetCount(); ++i)
                ScandiskLog.push_back(lines.Get(i));
        }
    }
}

const std::vector<std::string>& TWindowsInfo::DoGetInfoText()
{
    InfoLines.clear();
    auto add = [&](const char* pattern, const auto& value) { InfoLines.push_back(LabelLine(pattern, value)); };
    add("%s Windows versie:%s %s", WindowsVersion);
    add("%s Debug versie:%s %s", YesNoText(DebugVersion));
    add("%s Security aanwezig:%s %s", YesNoText(SecurityPresent));
    add("%s Double-Byte compatibiliteit:%s %s", YesNoText(DoubleByteEnabled));
    add("%s Midden-Oosten compatibiliteit:%s %s", YesNoText(MiddleEastEnabled));
    add("%s Boot Type:%s %s", BootType);
    // Folder paths contain backslashes, which RTF would take for control words, so paths are
    // escaped before they go into the line.
    add("%s Windows map:%s %s", EscapeRtf(WindowsFolder));
    add("%s Systeem map:%s %s", EscapeRtf(SystemFolder));
    add("%s Temp map:%s %s", EscapeRtf(TempFolder));
    add("%s Programma pad:%s %s", EscapeRtf(ProgramPath));
    add("%s Land:%s %s", Country);
    add("%s Ansi codepagina:%s %d", AnsiCodePage);
    add("%s OEM codepagina:%s %d", OemCodePage);
    InfoLines.push_back("\\par");
    InfoLines.push_back("\\par");
    InfoLines.push_back(dsk::Format("%s Opstart programma's:", {"\\par"}));
    InfoLines.push_back("\\par");
    // Start-up entries are file names and command lines from outside, so they are escaped like the
    // paths.
    for (const std::string& entry : StartupPrograms)
        InfoLines.push_back("\\par " + EscapeRtf(entry));
    InfoLines.push_back("\\par");
    InfoLines.push_back("\\par");
    InfoLines.push_back(dsk::Format("%s Temp bestanden in %s:", {"\\par", EscapeRtf(TempFolder)}));
    InfoLines.push_back("\\par");
    InfoLines.push_back(dsk::Format("%s %d tijdelijke bestanden met totale grootte: %d bytes.",
                                    {"\\par", static_cast<long long>(TempFileCount), TempFileSize}));
    InfoLines.push_back("\\par");
    InfoLines.push_back("\\par \\plain\\f3\\fs16\\b");
    InfoLines.push_back("\\par Scandisk.log");
    InfoLines.push_back("\\par \\plain\\f3\\fs16");
    for (const std::string& line : ScandiskLog)
        InfoLines.push_back("\\par " + EscapeRtf(line));
    InfoLines.push_back("\\par");
    return InfoLines;
}

// --- number and currency formatting ---------------------------------------------------

namespace {

// The number as digit text, so that rounding and grouping work on decimal digits and no binary
// fraction can shift the result.
struct ParsedNumber {
    bool negative = false;
    std::string integer, fraction;
};

bool parse_number(const std::string& text, ParsedNumber& out)
{
    // Digits are appended to out, so the caller must pass a fresh ParsedNumber. The accepted form
    // is an optional '-', digits, and an optional '.' with digits, whatever the locale.
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        out.negative = true;
        ++i;
    }
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        out.integer += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            out.fraction += text[i++];
    }
    // Anything left over makes the text invalid, such as the comma in "1,5" or a leading space,
    // and so does a text without a single digit, such as "-" or ".".
    if (i != text.size() || (out.integer.empty() && out.fraction.empty()))
        return false;
    // ".5" is stored as "0" and "5", so later steps can rely on at least one integer digit.
    if (out.integer.empty())
        out.integer = "0";
    return true;
}

// The value's digits rounded to `digits` decimals, grouped, with the leading-zero rule.
bool number_body(const std::string& value, const TNumberFormat& f, bool& negative, std::string& body)
{
    // Settings outside 0 to 9 are refused before anything is computed; this also makes the casts
    // to size_t below valid for negative input.
    if (f.digits < 0 || f.digits > 9 || f.grouping < 0 || f.grouping > 9)
        return false;
    ParsedNumber n;
    if (!parse_number(value, n))
        return false;
    const auto digits = static_cast<std::size_t>(f.digits);
    // Integer and kept decimals become one digit string without a point, so a carry can run across
    // the point. Short fractions are filled up with zeros: "1.1" with 2 decimals becomes "110".
    std::string all = n.integer + n.fraction.substr(0, std::min(digits, n.fraction.size()));
    all.append(digits - std::min(digits, n.fraction.size()), '0');
    // Rounds half up, away from zero for negative values, by looking at the first dropped digit
    // only. Trailing nines turn to zeros and the carry goes one place left: "9.99" with 1 decimal
    // is "99", then "00", then "100", which reads as 10.0.
    if (n.fraction.size() > digits && n.fraction[digits] >= '5') {
        std::size_t i = all.size();
        while (i > 0 && all[i - 1] == '9')
            all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
    }
    std::string integer = all.substr(0, all.size() - digits);
    const std::string fraction = all.substr(all.size() - digits);
    // Strips leading zeros but leaves one digit: "007" becomes "7". For "000" the search gives
    // npos, and min limits the erase to two characters, leaving "0".
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    // Tested after rounding, so a value that has become zero loses its sign: "-0.04" with 1
    // decimal is not negative.
    negative = n.negative && all.find_first_not_of('0') != std::string::npos;
    // Only the setting 0 removes the zero, turning "0.1" into ".1"; an unknown setting of -1 keeps
    // it.
    if (integer == "0" && f.leadingZero == 0)
        integer.clear();
    if (f.grouping > 0) {
        const auto g = static_cast<std::size_t>(f.grouping);
        // Works from the right, so an insertion does not move the positions still to come.
        // "1234567" in groups of 3 gets separators at 4 and then 1, giving "1,234,567"; "123" gets
        // none because pos must exceed the group size.
        for (std::size_t pos = integer.size(); pos > g; pos -= g)
            integer.insert(pos - g, f.thousandSep);
    }
    body = integer + (digits > 0 ? f.decimalSep + fraction : std::string());
    return true;
}

} // namespace

std::string FormatNumberText(const std::string& value, const TNumberFormat& format)
{
    bool negative = false;
    std::string n;
    // Empty text is the answer to every kind of bad input. The order is checked for positive
    // values too, so a format is either usable for both signs or for neither.
    if (!number_body(value, format, negative, n) || format.negativeOrder < 0 || format.negativeOrder > 4)
        return std::string();
    if (!negative)
        return n;
    // For "-1.1" with 2 decimals and a point, orders 0 to 4 give "(1.10)", "-1.10", "- 1.10",
    // "1.10-" and "1.10 -".
    switch (format.negativeOrder) {
    case 0:
        return "(" + n + ")";
    case 1:
        return "-" + n;
    case 2:
        return "- " + n;
    case 3:
        return n + "-";
    default:
        return n + " -";
    }
}

std::string FormatCurrencyText(const std::string& value, const TCurrencyFormat& format)
{
    bool negative = false;
    std::string n;
    // Both orders are checked whatever the sign, so a negative value also needs a valid
    // positiveOrder to give any text.
    if (!number_body(value, format, negative, n) || format.negativeOrder < 0 || format.negativeOrder > 15 ||
        format.positiveOrder < 0 || format.positiveOrder > 3)
        return std::string();
    const std::string& s = format.symbol;
    if (!negative) {
        switch (format.positiveOrder) {
        case 0:
            return s + n;
        case 1:
            return n + s;
        case 2:
            return s + " " + n;
        default:
            return n + " " + s;
        }
    }
    // The cases place sign or brackets, symbol and blank around the same body. With symbol "$" and
    // body "1.10", order 1 gives "-$1.10", order 8 "-1.10 $" and order 12 "$ -1.10".
    switch (format.negativeOrder) {
    case 0:
        return "(" + s + n + ")";
    case 1:
        return "-" + s + n;
    case 2:
        return s + "-" + n;
    case 3:
        return s + n + "-";
    case 4:
        return "(" + n + s + ")";
    case 5:
        return "-" + n + s;
    case 6:
        return n + "-" + s;
    case 7:
        return n + s + "-";
    case 8:
        return "-" + n + " " + s;
    case 9:
        return "-" + s + " " + n;
    case 10:
        return n + " " + s + "-";
    case 11:
        return s + " " + n + "-";
    case 12:
        return s + " -" + n;
    case 13:
        return n + "- " + s;
    case 14:
        return "(" + s + " " + n + ")";
    default:
        return "(" + n + " " + s + ")";
    }
}

// --- the regional-settings section ----------------------------------------------------

TRegionalInfo::TRegionalInfo() : TTechInfo("RegionalSettings", 10)
{
}

namespace {

// The item as a number; false (the field keeps its value) when it is none.
bool locale_number(TLocaleItem item, int& value)
{
    return dsk::TryStrToInt(GetSystemLocaleString(item), value);
}

// The first character of a grouping text ("3;0") as a number.
bool grouping_number(TLocaleItem item, int& value)
{
    // Only the first group size is used, so "3;2;0" gives 3 and every group gets that width. The
    // test for empty text comes first, since there is no first character to convert then.
    const std::string text = GetSystemLocaleString(item);
    return !text.empty() && dsk::TryStrToInt(text.substr(0, 1), value);
}

} // namespace

void TRegionalInfo::DoCollectInfo()
{
    // Shared by several reads below, so it is copied to a field only when the read succeeded;
    // otherwise the field would take over the number of an earlier item.
    int n = 0;
    DecimalSymbol = GetSystemLocaleString(TLocaleItem::SDECIMAL);
    if (locale_number(TLocaleItem::IDIGITS, n))
        Decimals = n;
    GroupingSymbol = GetSystemLocaleString(TLocaleItem::STHOUSAND);
    if (grouping_number(TLocaleItem::SGROUPING, n))
        DigitsInGroup = n;
    NegativeSign = GetSystemLocaleString(TLocaleItem::SNEGATIVESIGN);
    // Starts at -1 to tell "unknown" from the valid 0 and 1. The value is also handed to both
    // formatters, where -1 keeps the leading zero.
    int leadingZero = -1;
    if (locale_number(TLocaleItem::ILZERO, leadingZero)) {
        if (leadingZero == 0)
            LeadingZeroExample = ".1";
        else if (leadingZero == 1)
            LeadingZeroExample = "0.1";
    }
    ListSeparator = GetSystemLocaleString(TLocaleItem::SLIST);
    CurrencySymbol = GetSystemLocaleString(TLocaleItem::SCURRENCY);
    CurrencyDecimalSymbol = GetSystemLocaleString(TLocaleItem::SMONDECIMALSEP);
    if (locale_number(TLocaleItem::ICURRDIGITS, n))
        CurrencyDecimals = n;
    CurrencyGroupingSymbol = GetSystemLocaleString(TLocaleItem::SMONTHOUSANDSEP);
    if (grouping_number(TLocaleItem::SMONGROUPING, n))
        CurrencyDigitsInGroup = n;
    TimeFormat = GetSystemLocaleString(TLocaleItem::STIMEFORMAT);
    TimeSeparator = GetSystemLocaleString(TLocaleItem::STIME);
    ShortDateFormat = GetSystemLocaleString(TLocaleItem::SSHORTDATE);
    DateSeparator = GetSystemLocaleString(TLocaleItem::SDATE);
    LongDateFormat = GetSystemLocaleString(TLocaleItem::SLONGDATE);

    // The example is built from the fields just read, so this block must stay behind the reads of
    // decimals, grouping and separators.
    TNumberFormat number;
    number.digits = Decimals;
    number.leadingZero = leadingZero;
    number.grouping = DigitsInGroup;
    number.decimalSep = DecimalSymbol;
    number.thousandSep = GroupingSymbol;
    // -1 lies outside the accepted orders, so if no number is read the formatter returns empty
    // text and not a guessed notation.
    number.negativeOrder = -1;
    locale_number(TLocaleItem::INEGNUMBER, number.negativeOrder);
    NegativeNumberExample = FormatNumberText("-1.1", number);

    int measure = 0;
    // 0 is metric and 1 is U.S.; other numbers give "Onbekend", while an item that is no number
    // leaves the field alone.
    if (locale_number(TLocaleItem::IMEASURE, measure))
        MeasurementSystem = measure == 0 ? "Metric" : measure == 1 ? "U.S." : "Onbekend";

    // An unread position falls into the default case, which clears the example. It is used again
    // as positiveOrder below, where -1 makes the currency example empty as well.
    int position = -1;
    locale_number(TLocaleItem::ICURRENCY, position);
    switch (position) {
    case 0:
        CurrencyPositionExample = CurrencySymbol + "1";
        break;
    case 1:
        CurrencyPositionExample = "1" + CurrencySymbol;
        break;
    case 2:
        CurrencyPositionExample = CurrencySymbol + " 1";
        break;
    case 3:
        CurrencyPositionExample = "1 " + CurrencySymbol;
        break;
    default:
        CurrencyPositionExample.clear();
    }

    TCurrencyFormat currency;
    currency.digits = Decimals;
    currency.grouping = DigitsInGroup;
    currency.leadingZero = leadingZero;
    currency.decimalSep = CurrencyDecimalSymbol;
    currency.thousandSep = CurrencyGroupingSymbol;
    // As with the plain number, -1 stands for an order that was not read and leads to an empty
    // example.
    currency.negativeOrder = -1;
    locale_number(TLocaleItem::INEGCURR, currency.negativeOrder);
    currency.positiveOrder = position;
    currency.symbol = CurrencySymbol;
    NegativeCurrencyExample = FormatCurrencyText("-1.1", currency);
}

const std::vector<std::string>& TRegionalInfo::DoGetInfoText()
{
    // The pattern's last place must match the type passed: %s for the texts and %d for the four
    // counts of decimals and digits.
    InfoLines.clear();
    auto add = [&](const char* pattern, const auto& value) { InfoLines.push_back(LabelLine(pattern, value)); };
    add("%s Decimaalsymbool:%s %s", DecimalSymbol);
    add("%s Aantal decimalen:%s %d", Decimals);
    add("%s Cijfergroeperingssymbool:%s %s", GroupingSymbol);
    add("%s Aantal cijfers in groep:%s %d", DigitsInGroup);
    add("%s Symbool negatief getal:%s %s", NegativeSign);
    add("%s Notatie van negatief getal:%s %s", NegativeNumberExample);
    add("%s Voorloopnullen weergeven:%s %s", LeadingZeroExample);
    add("%s Maatstelsel:%s %s", MeasurementSystem);
    add("%s Lijstscheidingsteken:%s %s", ListSeparator);
    add("%s Valuta symbool:%s %s", CurrencySymbol);
    add("%s Positie van valuta symbool:%s %s", CurrencyPositionExample);
    add("%s Notatie van negatief valuta:%s %s", NegativeCurrencyExample);
    add("%s Valuta decimaal symbool:%s %s", CurrencyDecimalSymbol);
    add("%s Valuta aantal decimalen:%s %d", CurrencyDecimals);
    add("%s Valuta cijfergroeperingssymbool:%s %s", CurrencyGroupingSymbol);
    add("%s Valuta aantal cijfers in groep:%s %d", CurrencyDigitsInGroup);
    add("%s Notatie van tijd:%s %s", TimeFormat);
    add("%s Tijd scheidingssymbool:%s %s", TimeSeparator);
    add("%s Datum korte notatie:%s %s", ShortDateFormat);
    add("%s Datum scheidingssymbool:%s %s", DateSeparator);
    add("%s Datum lange notatie:%s %s", LongDateFormat);
    InfoLines.push_back("\\par");
    return InfoLines;
}

} // namespace svc
