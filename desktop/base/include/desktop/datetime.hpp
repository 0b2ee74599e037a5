#pragma once
// Dates and times as days since 30 December 1899 (the fraction is the time of day), with
// the desktop programs' fixed Dutch settings: short date "d-m-yyyy", long date
// "dddd d mmmm yyyy", date separator "-", time separator ":", decimal separator ",".
#include <string>

#include "desktop/quorobj.hpp"

namespace dsk {

using TDateTime = double;

struct TFormatSettings {
    const char* ShortDateFormat;
    const char* LongDateFormat;
    const char* LongTimeFormat;
    char DateSeparator;
    char TimeSeparator;
    char DecimalSeparator;
};
const TFormatSettings& FormatSettings();

// Invalid parts raise EConvertError.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
// 1 is Sunday.
int DayOfWeek(TDateTime dt);

// Patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, am/pm,
// c (date, and the time when it is not midnight), "/" and ":" (the separators), quoted
// literals; any other character stands for itself.
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt);
// Day, month and optional year by the short date format, separated by "-"; a year of one
// or two digits is in the current century. Anything else raises EConvertError
// "'<text>' is not a valid date".
TDateTime StrToDate(const std::string& text);

// The current date and time, from the clock seam.
TDateTime Now();
TDateTime Date();

} // namespace dsk
