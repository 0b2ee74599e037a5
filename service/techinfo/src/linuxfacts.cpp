// The Linux provider of the technical information's facts.
#include <langinfo.h>
#include <sys/utsname.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "desktop/cp1252.hpp"
#include "desktop/variant.hpp"
#include "plat/input.hpp"
#include "service/shared.hpp"
#include "service/techfacts.hpp"
#include "soundfacts.hpp"

namespace svc {

// Reads the "Key: value kB" lines in whatever order they come and gathers the values in locals, so
// out stays untouched unless the parse succeeds. MemTotal and MemAvailable must both be present
// and the total non-zero; a swap or commit line that is absent simply counts as 0.
bool ParseMeminfo(const std::string& text, TMemoryFacts& out)
{
    std::istringstream in(text);
    std::string line;
    std::uint64_t memTotal = 0, memAvail = 0, swapTotal = 0, swapFree = 0, commitLimit = 0, committed = 0;
    bool haveTotal = false, haveAvail = false;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        char* end = nullptr;
        const unsigned long long kb = std::strtoull(line.c_str() + colon + 1, &end, 10);
        // strtoull skips the padding blanks and stops at the unit; an end pointer that has not
        // moved means there was no number, so the line is passed over rather than read as 0.
        if (end == line.c_str() + colon + 1)
            continue;
        const std::uint64_t bytes = static_cast<std::uint64_t>(kb) * 1024u;
        if (key == "MemTotal") {
            memTotal = bytes;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            memAvail = bytes;
            haveAvail = true;
        } else if (key == "SwapTotal") {
            swapTotal = bytes;
        } else if (key == "SwapFree") {
            swapFree = bytes;
        } else if (key == "CommitLimit") {
            commitLimit = bytes;
        } else if (key == "Committed_AS") {
            committed = bytes;
        }
    }
    if (!haveTotal || !haveAvail || memTotal == 0)
        return false;
    out = TMemoryFacts();
    out.totalPhys = memTotal;
    // Capping available at the total keeps the unsigned subtraction below from wrapping. With
    // 8000000 kB in total and 6000000 kB available, the load is 2000000 * 100 / 8000000 = 25
    // percent.
    out.availPhys = std::min(memAvail, memTotal);
    out.load = static_cast<std::uint32_t>((memTotal - out.availPhys) * 100 / memTotal);
    out.totalPageFile = swapTotal;
    out.availPageFile = std::min(swapFree, swapTotal);
    out.totalVirtual = commitLimit;
    // With overcommit the kernel can promise more than the limit, and the unsigned difference
    // would then wrap to a huge number, so the answer is 0 in that case.
    out.availVirtual = committed < commitLimit ? commitLimit - committed : 0;
    return true;
}

// Takes up to three dotted numbers from the front of the release and ignores the rest:
// "6.1.0-18-amd64" gives 6, 1, 0 and "5.15-rc1" gives 5, 15, 0. Only a text that does not begin
// with a digit fails, and out is then left as it was.
bool ParseKernelRelease(const std::string& release, TOsVersionFacts& out)
{
    unsigned parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        if (i >= release.size() || release[i] < '0' || release[i] > '9') {
            if (p == 0)
                return false;
            break;
        }
        unsigned v = 0;
        // The bound stops the reading once the value reaches 100000, so a part has at most six
        // significant digits and the unsigned cannot overflow on a long run of digits.
        while (i < release.size() && release[i] >= '0' && release[i] <= '9' && v < 100000)
            v = v * 10 + static_cast<unsigned>(release[i++] - '0');
        parts[p] = v;
        if (i >= release.size() || release[i] != '.')
            break;
        ++i;
    }
    out.major = parts[0];
    out.minor = parts[1];
    out.build = parts[2];
    out.servicePack.clear();
    return true;
}

// Returns the value of the first line that starts with NAME=. The test is anchored at position 0,
// so PRETTY_NAME= and VERSION_CODENAME= do not match. An empty result stands for a missing line as
// well as an empty value, and OsVersion then tries its next source.
std::string OsReleaseName(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("NAME=", 0) != 0)
            continue;
        std::string value = line.substr(5);
        // Quotes come off only as a matching pair; the size test keeps a value that is one lone
        // quote from being taken for both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::string();
}

// Walks the pattern once, copying literal characters and replacing each conversion by its date or
// time picture: "%d.%m.%Y" becomes "dd.MM.yyyy" and "%-d/%-m/%y" becomes "d/M/yy". Case matters in
// the result, as MM is the month and mm the minute. A lone % at the very end is copied as it
// stands.
std::string PictureFromStrftime(const std::string& pattern)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        char c = pattern[++i];
        // Flags of glibc's conversions ("%-d" unpadded, "%Ey").
        bool unpadded = false;
        // Any number of flags may precede the conversion letter. Only '-' changes the picture; the
        // others are skipped, so "%Ey" is handled as "%y".
        while ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || c == 'E' || c == 'O') &&
               i + 1 < pattern.size()) {
            unpadded = unpadded || c == '-';
            c = pattern[++i];
        }
        // The position in "dmHIMS" is also the index into kSingle, so the two must keep the same
        // order and length. For "%-I" the position is 3, which gives "h".
        if (unpadded && std::string_view("dmHIMS").find(c) != std::string_view::npos) {
            static constexpr std::string_view kSingle[] = {"d", "M", "H", "h", "m", "s"};
            out += kSingle[std::string_view("dmHIMS").find(c)];
            continue;
        }
        switch (c) {
        case 'a':
            out += "ddd";
            break;
        case 'A':
            out += "dddd";
            break;
        case 'b':
        case 'h':
            out += "MMM";
            break;
        case 'B':
            out += "MMMM";
            break;
        case 'd':
            out += "dd";
            break;
        case 'e':
            out += "d";
            break;
        case 'm':
            out += "MM";
            break;
        case 'y':
            out += "yy";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'H':
            out += "HH";
            break;
        case 'k':
            out += "H";
            break;
        case 'I':
            out += "hh";
            break;
        case 'l':
            out += "h";
            break;
        case 'M':
            out += "mm";
            break;
        case 'S':
            out += "ss";
            break;
        case 'p':
        case 'P':
            out += "tt";
            break;
        case 'T':
            out += "HH:mm:ss";
            break;
        case 'R':
            out += "HH:mm";
            break;
        case 'r':
            out += "hh:mm:ss tt";
            break;
        case 'D':
            out += "MM/dd/yy";
            break;
        case 'F':
            out += "yyyy-MM-dd";
            break;
        case '%':
            out += '%';
            break;
        case 'n':
        case 't':
            out += ' ';
            break;
        default:
            break; // zones and week numbers have no picture
        }
    }
    // What dropped conversions leave at the ends.
    const std::size_t first = out.find_first_not_of(' ');
    // Without this exit an all-blank or empty result would pass npos to substr, which throws.
    if (first == std::string::npos)
        return std::string();
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Compares the name without hyphens and underscores and in upper case, so "utf8" and "UTF-8" are
// the same charset. A charset it does not know gives 0.
int CodePageOfCharset(const std::string& charset)
{
    std::string c;
    for (char ch : charset)
        if (ch != '-' && ch != '_')
            c += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (c == "UTF8")
        return 65001;
    if (c == "ANSIX3.41968" || c == "ASCII" || c == "USASCII")
        return 20127;
    if (c.rfind("ISO8859", 0) == 0) {
        int n = 0;
        // The seven characters of "ISO8859" are cut off and the rest is the part number:
        // "ISO-8859-15" becomes "ISO885915", n is 15 and the page 28605. The range test keeps
        // other numbers from producing a made-up page.
        if (dsk::TryStrToInt(c.substr(7), n) && n >= 1 && n <= 16)
            return 28590 + n;
    }
    if (c == "CP1252" || c == "WINDOWS1252")
        return 1252;
    if (c == "KOI8R")
        return 20866;
    if (c == "EUCJP")
        return 20932;
    if (c == "GB2312" || c == "GBK")
        return 936;
    if (c == "BIG5")
        return 950;
    return 0;
}

namespace {

// Copies the stream to its end instead of asking for a size first, since files under /proc report
// a size of 0. A file that cannot be opened gives an empty string, which both parsers above treat
// as nothing found.
std::string read_text_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The strftime item as a picture, and the first separator between its fields.
std::string langinfo_picture(nl_item item)
{
    return PictureFromStrftime(nl_langinfo(item));
}

// Letters are picture fields and blanks do not count, so "HH:mm:ss" gives ":" and "dd.MM.yyyy"
// gives ".". A picture made only of letters and blanks gives an empty string.
std::string separator_of(const std::string& picture)
{
    for (char c : picture)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ')
            return std::string(1, c);
    return std::string();
}

// A grouping text as the locale items write it ("3;0" for groups of three repeated).
std::string grouping_text(const char* grouping)
{
    // A null or empty grouping, or one that begins with CHAR_MAX, means that digits are not
    // grouped, written as "0". This test also guarantees at least one character for the look at
    // the last one below.
    if (grouping == nullptr || *grouping == 0 || *grouping == CHAR_MAX)
        return "0";
    std::string out;
    for (const char* g = grouping; *g != 0 && *g != CHAR_MAX; ++g)
        out += (out.empty() ? "" : ";") + std::to_string(static_cast<int>(*g));
    // In a C grouping string, ending at the terminator means the last size repeats, while a
    // closing CHAR_MAX means no further grouping. So the bytes 3, 2 give "3;2;0", and 3, CHAR_MAX
    // gives just "3".
    if (grouping[std::char_traits<char>::length(grouping) - 1] != CHAR_MAX)
        out += ";0"; // the last group repeats
    return out;
}

// The negative currency order of a C locale's monetary rules.
int negative_currency_order(const lconv& lc)
{
    const bool precedes = lc.n_cs_precedes == 1;
    const bool space = lc.n_sep_by_space == 1;
    // CHAR_MAX marks a sign position the locale does not specify; it is taken as 1, the sign in
    // front of the whole amount.
    const int position = lc.n_sign_posn == CHAR_MAX ? 1 : lc.n_sign_posn;
    static constexpr int kOrders[2][2][5] = {
        // symbol after the number: no space, space
        {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},
        // symbol before the number
        {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},
    };
    // The indexes are symbol side, space and sign position, the last clamped to the five columns.
    // A symbol before the number, no space and position 1 give order 1, as in -$1.1; position 0
    // gives order 0, the parentheses.
    return kOrders[precedes][space][std::min(std::max(position, 0), 4)];
}

// Answers most questions from the system at the moment of the call, but keeps joysticks and sound
// devices from the last scan, so that an id from a count still fits the later caps call. Locale
// answers follow the process's current C locale, which is the plain "C" one until setlocale
// selects another.
class LinuxFacts final : public TSystemFacts {
public:
    bool MemoryStatus(TMemoryFacts& out) override { return ParseMeminfo(read_text_file("/proc/meminfo"), out); }

    // The product name comes from the first source that has one: /etc/os-release, then
    // /usr/lib/os-release, then the kernel's own name from uname. The conversion stands last so
    // that it covers all three.
    bool OsVersion(TOsVersionFacts& out) override
    {
        utsname u{};
        if (uname(&u) != 0 || !ParseKernelRelease(u.release, out))
            return false;
        out.nt = true;
        out.productName = OsReleaseName(read_text_file("/etc/os-release"));
        if (out.productName.empty())
            out.productName = OsReleaseName(read_text_file("/usr/lib/os-release"));
        if (out.productName.empty())
            out.productName = u.sysname;
        out.productName = dsk::Utf8ToCp1252(out.productName);
        return true;
    }

    std::string Environment(const std::string& name) override
    {
        const char* value = std::getenv(name.c_str());
        return value ? value : "";
    }

    // Scans anew on every call. Ids are positions in the fresh list, so ids from an earlier count
    // may then mean another device.
    int JoystickIds() override
    {
        load_joysticks();
        return static_cast<int>(m_joysticks.size());
    }

    bool JoystickCaps(int id, TJoystickFacts& out) override
    {
        // Scans only if nothing has been scanned yet; a rescan here could renumber the devices
        // while a caller is walking the ids.
        if (!m_joysticksLoaded)
            load_joysticks();
        if (id < 0 || id >= static_cast<int>(m_joysticks.size()))
            return false;
        const plat::InputDeviceCaps& c = m_joysticks[static_cast<std::size_t>(id)];
        out.name = dsk::Utf8ToCp1252(c.name);
        out.driver = "SDL2";
        out.buttons = c.buttons;
        out.caps = 0;
        // Axes past X and Y give Z, the rudder, U and V; a hat is a four-way point of view.
        const unsigned axisBits[4] = {JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
        // Starts at 2 because X and Y have no capability bit, and stops at six axes to stay inside
        // axisBits. A device with 4 axes gets JOYCAPS_HASZ and JOYCAPS_HASR.
        for (int a = 2; a < std::min(c.axes, 6); ++a)
            out.caps |= axisBits[a - 2];
        if (c.hats > 0)
            out.caps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
        out.connected = true;
        return true;
    }

    // Asking for WaveIn refreshes the lists of every kind, while the other kinds reuse them. A
    // caller who wants current devices must therefore ask for WaveIn first.
    int SoundDeviceCount(TSoundKind kind) override
    {
        if (kind == TSoundKind::WaveIn || !m_soundLoaded) {
            // Each gathering walks the kinds from wave input on: scan once for all six.
            m_sound = ScanAlsaDevices();
            m_soundLoaded = true;
        }
        return static_cast<int>(m_sound.devices[static_cast<int>(kind)].size());
    }

    bool SoundDeviceCaps(TSoundKind kind, int id, TSoundDeviceFacts& out) override
    {
        if (!m_soundLoaded)
            SoundDeviceCount(kind);
        const int k = static_cast<int>(kind);
        // The mapper has a slot of its own per kind and is no entry of the device list, so it is
        // handled before the range check on ordinary ids.
        if (id == kSoundMapper) {
            if (!m_sound.hasMapper[k])
                return false;
            out = m_sound.mapper[k];
            return true;
        }
        if (id < 0 || id >= static_cast<int>(m_sound.devices[k].size()))
            return false;
        out = m_sound.devices[k][static_cast<std::size_t>(id)];
        return true;
    }

    // Numbers are returned as decimal text, and an item without a case gives an empty string. The
    // lconv belongs to the C library and can be overwritten by a later localeconv or setlocale
    // call, so its texts are copied into strings before returning.
    std::string LocaleString(TLocaleItem item) override
    {
        const lconv& lc = *std::localeconv();
        auto text = [](const char* s) { return dsk::Utf8ToCp1252(s ? s : ""); };
        auto number = [](int v) { return std::to_string(v); };
        switch (item) {
        case TLocaleItem::SDECIMAL:
            return text(lc.decimal_point);
        case TLocaleItem::STHOUSAND:
            return text(lc.thousands_sep);
        case TLocaleItem::SGROUPING:
            return grouping_text(lc.grouping);
        case TLocaleItem::IDIGITS:
            // Plain numbers take the locale's money decimals (two where it has none).
            return number(lc.frac_digits == CHAR_MAX ? 2 : lc.frac_digits);
        case TLocaleItem::ILZERO:
            return "1";
        case TLocaleItem::INEGNUMBER:
            return "1";
        case TLocaleItem::SNEGATIVESIGN:
            // The "C" locale has an empty negative sign; a minus stands in for it, so negative
            // numbers stay recognisable.
            return *lc.negative_sign ? text(lc.negative_sign) : "-";
        case TLocaleItem::SPOSITIVESIGN:
            return text(lc.positive_sign);
        case TLocaleItem::SLIST:
            // Where the comma is the decimal point, it cannot also part list items: "1,5,2" would
            // be ambiguous, "1,5;2" is not.
            return std::string(lc.decimal_point) == "," ? ";" : ",";
        case TLocaleItem::SCURRENCY:
            return text(lc.currency_symbol);
        case TLocaleItem::SINTLSYMBOL:
            return text(lc.int_curr_symbol);
        // A locale without money conventions writes amounts as plain numbers.
        case TLocaleItem::SMONDECIMALSEP:
            return text(*lc.mon_decimal_point ? lc.mon_decimal_point : lc.decimal_point);
        case TLocaleItem::SMONTHOUSANDSEP:
            // Tests the money decimal point, not the money thousands separator. A locale that has
            // money conventions but no thousands separator thus keeps its empty one instead of
            // borrowing that of plain numbers.
            return text(*lc.mon_decimal_point ? lc.mon_thousands_sep : lc.thousands_sep);
        case TLocaleItem::SMONGROUPING:
            return grouping_text(lc.mon_grouping);
        case TLocaleItem::ICURRDIGITS:
            return number(lc.frac_digits == CHAR_MAX ? 2 : lc.frac_digits);
        case TLocaleItem::ICURRENCY: {
            const bool precedes = lc.p_cs_precedes == 1;
            const bool space = lc.p_sep_by_space == 1;
            // The codes are 0 for $1, 1 for 1$, 2 for $ 1 and 3 for 1 $.
            return number(precedes ? (space ? 2 : 0) : (space ? 3 : 1));
        }
        case TLocaleItem::INEGCURR:
            return number(negative_currency_order(lc));
        case TLocaleItem::IMEASURE: {
            // 1 metric, 2 U.S. in the locale's measurement category.
            const char* m = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
            // The item points to a single byte holding the number itself, not a digit character,
            // hence the comparison with 2 and not '2'. The result is 0 for metric and 1 for U.S.
            return number(m && *m == 2 ? 1 : 0);
        }
        case TLocaleItem::STIMEFORMAT:
            return langinfo_picture(T_FMT);
        case TLocaleItem::STIME:
            return separator_of(langinfo_picture(T_FMT));
        case TLocaleItem::SSHORTDATE:
            return langinfo_picture(D_FMT);
        case TLocaleItem::SDATE:
            return separator_of(langinfo_picture(D_FMT));
        case TLocaleItem::SLONGDATE:
            return long_date();
        case TLocaleItem::SENGCOUNTRY:
            return text(nl_langinfo(_NL_IDENTIFICATION_TERRITORY));
        case TLocaleItem::SENGLANGUAGE:
            return text(nl_langinfo(_NL_IDENTIFICATION_LANGUAGE));
        default:
            return std::string();
        }
    }

    int AnsiCodePage() override { return CodePageOfCharset(nl_langinfo(CODESET)); }
    int OemCodePage() override { return CodePageOfCharset(nl_langinfo(CODESET)); }
    bool DebugSystem() override { return false; }

    // Prefers XDG_CONFIG_HOME and falls back to .config under HOME. Either counts only as an
    // absolute path, since a relative one would depend on the current folder; with neither, the
    // result is empty.
    std::string StartupFolder() override
    {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config && *config == '/')
            return std::string(config) + "/autostart";
        const char* home = std::getenv("HOME");
        return home && *home == '/' ? std::string(home) + "/.config/autostart" : std::string();
    }
    std::string StartupMask() override { return "*.desktop"; }
    std::string TempPath() override { return svc::TempFolder(); }

private:
    void load_joysticks()
    {
        m_joysticks.clear();
        // Set before the scan, so a machine without an input system counts as scanned with no
        // joysticks, and JoystickCaps does not try again on each call.
        m_joysticksLoaded = true;
        const auto input = plat::create_input_system();
        if (input)
            input->enumerate(plat::InputKind::Joystick, false, m_joysticks);
    }

    // The date part of the locale's full date-and-time form.
    static std::string long_date()
    {
        std::string pattern = nl_langinfo(_DATE_FMT);
        std::string kept;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == '%' && i + 1 < pattern.size()) {
                const char c = pattern[i + 1];
                // Drops the conversions for time and zone before the translation, since they could
                // not be told from date fields by position afterwards. "%a %b %e %H:%M:%S %Z %Y"
                // leaves "%a %b %e ::  %Y", which ends up as "ddd MMM d yyyy".
                if (std::string_view("HIklMSpPTRrZzs").find(c) != std::string_view::npos) {
                    ++i;
                    continue;
                }
                kept += pattern.substr(i, 2);
                ++i;
                continue;
            }
            kept += pattern[i];
        }
        // The time's separators go with it; the blanks around it close up.
        std::string picture;
        for (char c : PictureFromStrftime(kept))
            if (c != ':' && !(c == ' ' && !picture.empty() && picture.back() == ' '))
                picture += c;
        // Removes punctuation or blanks left at the end when the time followed the date, so
        // "yyyy," becomes "yyyy".
        while (!picture.empty() && !std::isalpha(static_cast<unsigned char>(picture.back())))
            picture.pop_back();
        return picture;
    }

    std::vector<plat::InputDeviceCaps> m_joysticks;
    bool m_joysticksLoaded = false;
    AlsaDevices m_sound;
    bool m_soundLoaded = false;
};

// The replacement set by SetSystemFacts, or null for the built-in provider. It is not owned:
// nothing here deletes it, so it must outlive its use.
TSystemFacts* g_facts = nullptr;

} // namespace

TSystemFacts& SystemFacts()
{
    if (g_facts != nullptr)
        return *g_facts;
    // Built on the first call that finds no replacement and kept until the program ends, together
    // with its device lists.
    static LinuxFacts machine;
    return machine;
}

// Passing null brings the built-in provider back. References already obtained from SystemFacts
// still lead to the earlier object.
void SetSystemFacts(TSystemFacts* facts)
{
    g_facts = facts;
}

} // namespace svc
