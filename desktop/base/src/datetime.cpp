/*
 * Converts between calendar fields, texts and a date value that counts days from 30 December 1899,
 * with the time of day in its fraction. Decoding goes through split, which checks the range and
 * rounds to the millisecond, and then through the day-number arithmetic; encoding runs the other
 * way. Formatting decodes the value once and walks the format from left to right, expanding runs
 * of letters. Names, formats and separators are fixed Dutch ones, independent of the system
 * locale.
 */
#include "desktop/datetime.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "desktop/quorobj.hpp"
#include "plat/clock.hpp"

namespace dsk {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 30 December 1899 to 1 January 1970.
constexpr std::int64_t kUnixEpoch = 25569;

const char* const kShortDays[] = {"zo", "ma", "di", "wo", "do", "vr", "za"};
const char* const kLongDays[] = {"zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"};
const char* const kShortMonths[] = {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
const char* const kLongMonths[] = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                                   "juli",    "augustus", "september", "oktober", "november", "december"};

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is taken to begin in March, which puts the leap day at its end; January and
    // February therefore count with the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The month term gives the days before a month counted from March: 0 for March, 31 for April,
    // 306 for January.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1 January 1970, so that 1 January
    // 1970 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same March years and eras.
void civil_from_days(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days passed so far, so that dividing by 365 does not run
    // into the next year on the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February get back the year that the March count took from them.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// The value split into whole days and milliseconds of the day, rounded to the
// millisecond; the time of a date before the epoch counts forward too.
void split(TDateTime dt, std::int64_t& days, std::int64_t& ms)
{
    // The calendar runs from 1 January 1 to 31 December 9999.
    if (!(dt > -693594.0 && dt < 2958466.0))
        throw EConvertError("Invalid date value");
    // Day and time both come from the magnitude: -1.25 is day -1 at 6:00, not day -2 at 18:00.
    // Rounding comes before the split, so a value from the epoch on that lies less than half a
    // millisecond before midnight moves to the next day and never shows hour 24.
    const auto total = static_cast<std::int64_t>(std::llround(std::fabs(dt) * double(kMsPerDay)));
    days = total / kMsPerDay * (dt < 0 ? -1 : 1);
    ms = total % kMsPerDay;
}

std::string two(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string format_into(const std::string& f, TDateTime dt, int depth);

// The depth is 0 for the caller's format and 1 for one taken from the settings. Formats that stand
// for another format are expanded at depth 0 only, so the recursion ends after one level.
std::string format_into(const std::string& f, TDateTime dt, int depth)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
    const TFormatSettings& fs = FormatSettings();

    // Whether hours run to 12 or 24 depends on a marker that usually follows them, so the format
    // is searched before anything is written.
    bool twelve = false;
    for (std::size_t i = 0; i + 5 <= f.size(); ++i)
        if ((f[i] == 'a' || f[i] == 'A') && (f.compare(i, 5, "am/pm") == 0 || f.compare(i, 5, "AM/PM") == 0))
            twelve = true;

    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        const char lc = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 0x20 : c);
        // For letters the run counts both cases, so "Dd" is a run of two.
        std::size_t run = 1;
        while (i + run < f.size() && (f[i + run] == c || f[i + run] == (lc == c ? c - 0x20 : lc)))
            ++run;
        switch (lc) {
        case '"':
        case '\'': {
            // Quoted text is copied without its quotes; when the closing quote is absent, the rest
            // of the format is taken. The position is already moved, hence the continue.
            const std::size_t end = f.find(c, i + 1);
            out += f.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
            continue;
        }
        // One to four letters give the number, two digits, the short name and the long name. Five
        // insert the short date format, six or more the long one.
        case 'd':
            if (run == 1)
                out += std::to_string(day);
            else if (run == 2)
                out += two(day);
            else if (run == 3)
                out += kShortDays[DayOfWeek(dt) - 1];
            else if (run == 4)
                out += kLongDays[DayOfWeek(dt) - 1];
            else if (depth == 0)
                out += format_into(run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, dt, depth + 1);
            break;
        case 'm':
            if (run == 1)
                out += std::to_string(month);
            else if (run == 2)
                out += two(month);
            else
                out += (run == 3 ? kShortMonths : kLongMonths)[month - 1];
            break;
        case 'y':
            out += run <= 2 ? two(year % 100) : std::to_string(year);
            break;
        case 'h': {
            // With a marker, hours 0 and 12 both show as 12, and 13 shows as 1.
            int h = hour;
            if (twelve)
                h = h % 12 == 0 ? 12 : h % 12;
            out += run == 1 ? std::to_string(h) : two(h);
            break;
        }
        case 'n':
            out += run == 1 ? std::to_string(minute) : two(minute);
            break;
        case 's':
            out += run == 1 ? std::to_string(second) : two(second);
            break;
        case 'c':
            // The time is left out at exactly midnight, so a pure date reads the same as in
            // DateToStr.
            if (depth == 0) {
                out += format_into(fs.ShortDateFormat, dt, depth + 1);
                if (hour || minute || second || msec)
                    out += " " + format_into(fs.LongTimeFormat, dt, depth + 1);
            }
            // Each letter stands by itself here, so the counted run is dropped.
            run = 1;
            break;
        case 'a':
            if (f.compare(i, 5, "am/pm") == 0 || f.compare(i, 5, "AM/PM") == 0) {
                const bool upper = c == 'A';
                out += hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
                i += 5;
                continue;
            }
            out += c;
            run = 1;
            break;
        case '/':
            out += fs.DateSeparator;
            run = 1;
            break;
        case ':':
            out += fs.TimeSeparator;
            run = 1;
            break;
        default:
            out += c;
            run = 1;
            break;
        }
        i += run;
    }
    return out;
}

[[noreturn]] void invalid_date(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid date");
}

} // namespace

const TFormatSettings& FormatSettings()
{
    // 5 March 2024 reads "5-3-2024" in the short format and "dinsdag 5 maart 2024" in the long
    // one.
    static const TFormatSettings settings{"d-m-yyyy", "dddd d mmmm yyyy", "h:nn:ss", '-', ':', ','};
    return settings;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // The month is checked before days_in_month uses it as an array index. A refused date leaves
    // the result untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return false;
    result = static_cast<double>(days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 kUnixEpoch);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime dt = 0;
    if (!TryEncodeDate(year, month, day, dt))
        throw EConvertError("Invalid argument to date encode");
    return dt;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    return double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    std::int64_t days = 0, ms = 0;
    split(dt, days, ms);
    civil_from_days(days - kUnixEpoch, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec)
{
    std::int64_t days = 0, ms = 0;
    split(dt, days, ms);
    msec = static_cast<int>(ms % 1000);
    second = static_cast<int>(ms / 1000 % 60);
    minute = static_cast<int>(ms / 60000 % 60);
    hour = static_cast<int>(ms / 3600000);
}

int DayOfWeek(TDateTime dt)
{
    std::int64_t days = 0, ms = 0;
    split(dt, days, ms);
    // Day 1, 31 December 1899, was a Sunday and gives 1. The remainder of a negative number is
    // negative, so 7 is added: day 0 gives -1, then 6, and returns 7 for Saturday.
    const std::int64_t r = (days - 1) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

std::string FormatDateTime(const std::string& format, TDateTime dt)
{
    return format_into(format, dt, 0);
}

std::string DateToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, dt);
}

std::string DateTimeToStr(TDateTime dt)
{
    return FormatDateTime("c", dt);
}

// Reads day, month and an optional year, in that order, with blanks allowed only around the whole
// text.
TDateTime StrToDate(const std::string& text)
{
    const char sep = FormatSettings().DateSeparator;
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    while (count < 3) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            invalid_date(text);
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Four digits at most keep the number far from overflow.
            if (digits[count] >= 4)
                invalid_date(text);
            parts[count] = parts[count] * 10 + (text[i] - '0');
            ++digits[count];
            ++i;
        }
        ++count;
        // A separator is consumed only when another part may follow, and the loop then demands a
        // digit: "5-3-" fails there, and "5-3-2024-" fails on the leftover character.
        if (i < text.size() && text[i] == sep && count < 3)
            ++i;
        else
            break;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size() || count < 2)
        invalid_date(text);
    int currentYear = 0, m = 0, d = 0;
    DecodeDate(Date(), currentYear, m, d);
    // A text without a year means the current year.
    int year = currentYear;
    if (count == 3) {
        year = parts[2];
        // The number of digits decides, not the value: in 2024 "24" and "99" become 2024 and 2099,
        // while "0024" stays the year 24.
        if (digits[2] <= 2)
            year += currentYear / 100 * 100;
    }
    TDateTime dt = 0;
    if (!TryEncodeDate(year, parts[1], parts[0], dt))
        invalid_date(text);
    return dt;
}

TDateTime Now()
{
    const std::int64_t s = plat::unix_time();
    return double(s) / 86400.0 + double(kUnixEpoch);
}

TDateTime Date()
{
    return std::floor(Now());
}

} // namespace dsk
