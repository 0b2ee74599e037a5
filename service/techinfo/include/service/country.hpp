#pragma once
// Countries and locale items: the 73 locales the address forms offer, the locale items in
// the order of their numbers, a built-in table of each locale's country names (native,
// English, Dutch) and English language name, so the list does not depend on which locales
// a machine has, and the country list of the address forms.
#include <cstdint>
#include <string>

namespace dsk {
class TStringList;
}

namespace svc {

// 0 Bulgarian, 1-4 Chinese, 5 Croatian, 6 Czech, 7 Danish, 8-9 Dutch, 10-20 English,
// 21 Finnish, 22-26 French, 27-31 German, 32 Greek, 33 Hungarian, 34 Icelandic,
// 35 Indonesian, 36-37 Italian, 38 Japanese, 39-40 Korean, 41-42 Norwegian, 43 Polish,
// 44-45 Portuguese (Portugal, Brazil), 46 Romanian, 47 Russian, 48 Slovak, 49 Slovenian,
// 50-69 Spanish, 70-71 Swedish, 72 Turkish.
enum class TLocaleCountry : int {};
inline constexpr int kLocaleCountryCount = 73;

// The locale items in the order of their numbers, from the language id to the ISO country
// name.
enum class TLocaleItem : int {
    ILANGUAGE,
    SLANGUAGE,
    SENGLANGUAGE,
    SABBREVLANGNAME,
    SNATIVELANGNAME,
    ICOUNTRY,
    SCOUNTRY,
    SENGCOUNTRY,
    SABBREVCTRYNAME,
    SNATIVECTRYNAME,
    IDEFAULTLANGUAGE,
    IDEFAULTCOUNTRY,
    IDEFAULTCODEPAGE,
    IDEFAULTANSICODEPAGE,
    IDEFAULTMACCODEPAGE,
    SLIST,
    IMEASURE,
    SDECIMAL,
    STHOUSAND,
    SGROUPING,
    IDIGITS,
    ILZERO,
    INEGNUMBER,
    SNATIVEDIGITS,
    SCURRENCY,
    SINTLSYMBOL,
    SMONDECIMALSEP,
    SMONTHOUSANDSEP,
    SMONGROUPING,
    ICURRDIGITS,
    IINTLCURRDIGITS,
    ICURRENCY,
    INEGCURR,
    SDATE,
    STIME,
    SSHORTDATE,
    SLONGDATE,
    STIMEFORMAT,
    IDATE,
    ILDATE,
    ITIME,
    ITIMEMARKPOSN,
    ICENTURY,
    ITLZERO,
    IDAYLZERO,
    IMONLZERO,
    S1159,
    S2359,
    ICALENDARTYPE,
    IOPTIONALCALENDAR,
    IFIRSTDAYOFWEEK,
    IFIRSTWEEKOFYEAR,
    SDAYNAME1,
    SDAYNAME2,
    SDAYNAME3,
    SDAYNAME4,
    SDAYNAME5,
    SDAYNAME6,
    SDAYNAME7,
    SABBREVDAYNAME1,
    SABBREVDAYNAME2,
    SABBREVDAYNAME3,
    SABBREVDAYNAME4,
    SABBREVDAYNAME5,
    SABBREVDAYNAME6,
    SABBREVDAYNAME7,
    SMONTHNAME1,
    SMONTHNAME2,
    SMONTHNAME3,
    SMONTHNAME4,
    SMONTHNAME5,
    SMONTHNAME6,
    SMONTHNAME7,
    SMONTHNAME8,
    SMONTHNAME9,
    SMONTHNAME10,
    SMONTHNAME11,
    SMONTHNAME12,
    SMONTHNAME13,
    SABBREVMONTHNAME1,
    SABBREVMONTHNAME2,
    SABBREVMONTHNAME3,
    SABBREVMONTHNAME4,
    SABBREVMONTHNAME5,
    SABBREVMONTHNAME6,
    SABBREVMONTHNAME7,
    SABBREVMONTHNAME8,
    SABBREVMONTHNAME9,
    SABBREVMONTHNAME10,
    SABBREVMONTHNAME11,
    SABBREVMONTHNAME12,
    SABBREVMONTHNAME13,
    SPOSITIVESIGN,
    SNEGATIVESIGN,
    IPOSSIGNPOSN,
    INEGSIGNPOSN,
    IPOSSYMPRECEDES,
    IPOSSEPBYSPACE,
    INEGSYMPRECEDES,
    INEGSEPBYSPACE,
    FONTSIGNATURE,
    SISO639LANGNAME,
    SISO3166CTRYNAME,
};
inline constexpr int kLocaleItemCount = 103;

// The locale id (primary language, sub-language shifted by 10, default sort); any other
// value is the assertion "Unhandled else".
std::uint32_t CountryLocaleId(TLocaleCountry country);
// The item's locale-information number; any other value is the assertion "Unhandled else".
std::uint32_t LocaleItemType(TLocaleItem item);
// The country's text of an item from the built-in table: its native country name, its
// English and Dutch (the product's language) country names and its English language name;
// `fallback` for every other item. Texts are in code page 1252; a character it lacks
// becomes "?".
std::string GetCountryLocaleString(TLocaleCountry country, TLocaleItem item, const std::string& fallback);
// The item of the system's default locale, from the facts provider ("" when it has none).
std::string GetSystemLocaleString(TLocaleItem item);
// True when every character is a blank, an ASCII letter, the no-break space (0xA0) or a
// character from 0xBF to 0xFF, and at least one ASCII letter is present.
bool IsPlainCountryName(const std::string& text);
// Adds each country's native name, or its Dutch name when the native one is empty or not
// plain, unless the list holds it already (compared without case).
void FillCountryList(dsk::TStringList& list);

} // namespace svc
