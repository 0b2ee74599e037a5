/*
 * Answers locale questions from two sources: a fixed table of countries, and the machine's own
 * locale through SystemFacts. The enum values of TLocaleCountry and TLocaleItem are used directly
 * as positions in the tables, so the tables must keep the order of the enums. Table names are
 * stored as UTF-8 and converted to code page 1252 on the way out. The country list is built on top
 * of these lookups: it prefers a country's native name and falls back to the Dutch one when the
 * native name does not pass as plain text.
 */
#include "service/country.hpp"

#include "desktop/cp1252.hpp"
#include "desktop/stringlist.hpp"
#include "service/techfacts.hpp"

namespace svc {

// Ties the item count to the enum: an item added after the last one, or a count changed alone,
// stops the build. It cannot notice two entries of kItemTypes in the wrong order.
static_assert(static_cast<int>(TLocaleItem::SISO3166CTRYNAME) == kLocaleItemCount - 1);

namespace {

// Native names are UTF-8 here and reach callers in code page 1252.
struct CountryRow {
    // The two halves of the locale id. A country with several languages has a row for each, such
    // as Belgium with 0x13/2 and 0x0C/2; sub is 0 where the language has a single row.
    std::uint8_t primary, sub;
    const char* native;
    const char* english;
    // The SCOUNTRY text, and so the fallback name in FillCountryList.
    const char* dutch;
    const char* language;
};

// clang-format off
constexpr CountryRow kCountries[kLocaleCountryCount] = {
    {0x02, 0, "България", "Bulgaria", "Bulgarije", "Bulgarian"},
    {0x04, 1, "台灣", "Taiwan", "Taiwan", "Chinese"},
    {0x04, 2, "中华人民共和国", "People's Republic of China", "Volksrepubliek China", "Chinese"},
    {0x04, 3, "香港", "Hong Kong", "Hongkong", "Chinese"},
    {0x04, 4, "新加坡", "Singapore", "Singapore", "Chinese"},
    {0x1A, 0, "Hrvatska", "Croatia", "Kroatië", "Croatian"},
    {0x05, 0, "Česká republika", "Czech Republic", "Tsjechië", "Czech"},
    {0x06, 0, "Danmark", "Denmark", "Denemarken", "Danish"},
    {0x13, 1, "Nederland", "Netherlands", "Nederland", "Dutch"},
    {0x13, 2, "België", "Belgium", "België", "Dutch"},
    {0x09, 1, "United States", "United States", "Verenigde Staten", "English"},
    {0x09, 2, "United Kingdom", "United Kingdom", "Verenigd Koninkrijk", "English"},
    {0x09, 3, "Australia", "Australia", "Australië", "English"},
    {0x09, 4, "Canada", "Canada", "Canada", "English"},
    {0x09, 5, "New Zealand", "New Zealand", "Nieuw-Zeeland", "English"},
    {0x09, 6, "Ireland", "Ireland", "Ierland", "English"},
    {0x09, 7, "South Africa", "South Africa", "Zuid-Afrika", "English"},
    {0x09, 8, "Jamaica", "Jamaica", "Jamaica", "English"},
    {0x09, 9, "Caribbean", "Caribbean", "Caribisch gebied", "English"},
    {0x09, 10, "Belize", "Belize", "Belize", "English"},
    {0x09, 11, "Trinidad and Tobago", "Trinidad and Tobago", "Trinidad en Tobago", "English"},
    {0x0B, 0, "Suomi", "Finland", "Finland", "Finnish"},
    {0x0C, 1, "France", "France", "Frankrijk", "French"},
    {0x0C, 2, "Belgique", "Belgium", "België", "French"},
    {0x0C, 3, "Canada", "Canada", "Canada", "French"},
    {0x0C, 4, "Suisse", "Switzerland", "Zwitserland", "French"},
    {0x0C, 5, "Luxembourg", "Luxembourg", "Luxemburg", "French"},
    {0x07, 1, "Deutschland", "Germany", "Duitsland", "German"},
    {0x07, 2, "Schweiz", "Switzerland", "Zwitserland", "German"},
    {0x07, 3, "Österreich", "Austria", "Oostenrijk", "German"},
    {0x07, 4, "Luxemburg", "Luxembourg", "Luxemburg", "German"},
    {0x07, 5, "Liechtenstein", "Liechtenstein", "Liechtenstein", "German"},
    {0x08, 0, "Ελλάδα", "Greece", "Griekenland", "Greek"},
    {0x0E, 0, "Magyarország", "Hungary", "Hongarije", "Hungarian"},
    {0x0F, 0, "Ísland", "Iceland", "IJsland", "Icelandic"},
    {0x21, 0, "Indonesia", "Indonesia", "Indonesië", "Indonesian"},
    {0x10, 1, "Italia", "Italy", "Italië", "Italian"},
    {0x10, 2, "Svizzera", "Switzerland", "Zwitserland", "Italian"},
    {0x11, 0, "日本", "Japan", "Japan", "Japanese"},
    {0x12, 1, "대한민국", "Korea", "Korea", "Korean"},
    {0x12, 2, "대한민국", "Korea", "Korea", "Korean"},
    {0x14, 1, "Norge", "Norway", "Noorwegen", "Norwegian"},
    {0x14, 2, "Noreg", "Norway", "Noorwegen", "Norwegian"},
    {0x15, 0, "Polska", "Poland", "Polen", "Polish"},
    {0x16, 2, "Portugal", "Portugal", "Portugal", "Portuguese"},
    {0x16, 1, "Brasil", "Brazil", "Brazilië", "Portuguese"},
    {0x18, 0, "România", "Romania", "Roemenië", "Romanian"},
    {0x19, 0, "Россия", "Russia", "Rusland", "Russian"},
    {0x1B, 0, "Slovensko", "Slovakia", "Slowakije", "Slovak"},
    {0x24, 0, "Slovenija", "Slovenia", "Slovenië", "Slovenian"},
    {0x0A, 1, "España", "Spain", "Spanje", "Spanish"},
    {0x0A, 2, "México", "Mexico", "Mexico", "Spanish"},
    {0x0A, 3, "España", "Spain", "Spanje", "Spanish"},
    {0x0A, 4, "Guatemala", "Guatemala", "Guatemala", "Spanish"},
    {0x0A, 5, "Costa Rica", "Costa Rica", "Costa Rica", "Spanish"},
    {0x0A, 6, "Panamá", "Panama", "Panama", "Spanish"},
    {0x0A, 7, "República Dominicana", "Dominican Republic", "Dominicaanse Republiek", "Spanish"},
    {0x0A, 8, "Venezuela", "Venezuela", "Venezuela", "Spanish"},
    {0x0A, 9, "Colombia", "Colombia", "Colombia", "Spanish"},
    {0x0A, 10, "Perú", "Peru", "Peru", "Spanish"},
    {0x0A, 11, "Argentina", "Argentina", "Argentinië", "Spanish"},
    {0x0A, 12, "Ecuador", "Ecuador", "Ecuador", "Spanish"},
    {0x0A, 13, "Chile", "Chile", "Chili", "Spanish"},
    {0x0A, 14, "Uruguay", "Uruguay", "Uruguay", "Spanish"},
    {0x0A, 15, "Paraguay", "Paraguay", "Paraguay", "Spanish"},
    {0x0A, 16, "Bolivia", "Bolivia", "Bolivia", "Spanish"},
    {0x0A, 17, "El Salvador", "El Salvador", "El Salvador", "Spanish"},
    {0x0A, 18, "Honduras", "Honduras", "Honduras", "Spanish"},
    {0x0A, 19, "Nicaragua", "Nicaragua", "Nicaragua", "Spanish"},
    {0x0A, 20, "Puerto Rico", "Puerto Rico", "Puerto Rico", "Spanish"},
    {0x1D, 1, "Sverige", "Sweden", "Zweden", "Swedish"},
    {0x1D, 2, "Finland", "Finland", "Finland", "Swedish"},
    {0x1F, 0, "Türkiye", "Turkey", "Turkije", "Turkish"},
};

// The locale-information numbers by item.
constexpr std::uint16_t kItemTypes[kLocaleItemCount] = {
    0x01, 0x02, 0x1001, 0x03, 0x04, 0x05, 0x06, 0x1002, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x1004, 0x1011,
    0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x1010, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
    0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x1003, 0x21, 0x22, 0x23, 0x1005, 0x24, 0x25, 0x26, 0x27,
    0x28, 0x29, 0x1009, 0x100B, 0x100C, 0x100D,
    0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x100E,
    0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x100F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
};
// clang-format on

const CountryRow& row_of(TLocaleCountry country)
{
    const int i = static_cast<int>(country);
    // The enum value becomes an array index, so a value cast from outside the range must be caught
    // here. The check cannot see a missing row: the array has a fixed size, and a row left out
    // would be zero-filled with null names instead of failing to compile.
    dsk::Assert(i >= 0 && i < kLocaleCountryCount, "Unhandled else");
    return kCountries[i];
}

} // namespace

std::uint32_t CountryLocaleId(TLocaleCountry country)
{
    const CountryRow& r = row_of(country);
    // The sub language sits above the low ten bits that hold the primary one: the Netherlands,
    // 0x13 with sub 1, gives 0x400 | 0x13 = 0x413.
    return static_cast<std::uint32_t>(r.sub) << 10 | r.primary;
}

std::uint32_t LocaleItemType(TLocaleItem item)
{
    const int i = static_cast<int>(item);
    dsk::Assert(i >= 0 && i < kLocaleItemCount, "Unhandled else");
    // Purely positional, so an item inserted in the middle of the enum needs its number inserted
    // at the same place in the table.
    return kItemTypes[i];
}

std::string GetCountryLocaleString(TLocaleCountry country, TLocaleItem item, const std::string& fallback)
{
    const CountryRow& r = row_of(country);
    // Called only for its range check; the number is dropped. Without it an invalid item would
    // reach the default branch and quietly return the fallback.
    LocaleItemType(item);
    const char* text = nullptr;
    switch (item) {
    case TLocaleItem::SNATIVECTRYNAME:
        text = r.native;
        break;
    case TLocaleItem::SENGCOUNTRY:
        text = r.english;
        break;
    case TLocaleItem::SCOUNTRY:
        text = r.dutch;
        break;
    case TLocaleItem::SENGLANGUAGE:
        text = r.language;
        break;
    default:
        // The table holds only the four texts above. The fallback goes back unconverted, so the
        // caller must pass it in the encoding it wants to receive.
        return fallback;
    }
    return dsk::Utf8ToCp1252(text);
}

std::string GetSystemLocaleString(TLocaleItem item)
{
    // Again only the range check, made before the provider is asked.
    LocaleItemType(item);
    return SystemFacts().LocaleString(item);
}

bool IsPlainCountryName(const std::string& text)
{
    // At least one ASCII letter is required, so an empty text, one of blanks only, or one made up
    // wholly of accented characters is refused.
    bool letter = false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        letter = letter || ascii;
        // Works on code page 1252 bytes: 0xA0 is the no-break space, and the accented letters
        // start at 0xC0. "Türkiye" passes because ü is 0xFC. Digits, hyphens and question marks
        // are refused, and so are bytes 0x80 to 0x9F, even the few that are letters.
        if (!(ascii || c == ' ' || c == 0xA0 || c >= 0xBF))
            return false;
    }
    return letter;
}

void FillCountryList(dsk::TStringList& list)
{
    for (int i = 0; i < kLocaleCountryCount; ++i) {
        const auto country = static_cast<TLocaleCountry>(i);
        std::string name = GetCountryLocaleString(country, TLocaleItem::SNATIVECTRYNAME, std::string());
        // Names in scripts that code page 1252 cannot hold are the reason for this test; they are
        // replaced by the Dutch name. Both items are in the table, so the empty fallback is never
        // what comes back.
        if (name.empty() || !IsPlainCountryName(name))
            name = GetCountryLocaleString(country, TLocaleItem::SCOUNTRY, std::string());
        // The second name is tested too, and a country that fails both is left out. The IndexOf
        // test drops repeats, such as the second "Canada" row, while "Suisse", "Schweiz" and
        // "Svizzera" all stay. The list is not cleared, so names already in it count as well.
        if (!name.empty() && IsPlainCountryName(name) && list.IndexOf(name) < 0)
            list.Add(name);
    }
}

} // namespace svc
