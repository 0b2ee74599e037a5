/*
 * Checks the Windows section, the regional settings section, the number and currency formatting
 * behind its examples, and the country tables. The section tests set facts, files and registry
 * keys first, then collect and compare the joined RTF text or single fields; several collect twice
 * with one object to show which values outlast a poor second answer. The formatting and country
 * tests need no fixture and run tables of inputs through plain functions.
 */
#include "desktop/stringlist.hpp"
#include "plat/registry.hpp"
#include "service/country.hpp"
#include "service/infowindows.hpp"
#include "service/techinfo.hpp"
#include "support.hpp"

using namespace svc;
using techtest::joined;
using techtest::TechInfoTest;

namespace {

// Adds a complete set of system answers to the base fixture, so that each test has to write only
// the files and registry values it is about.
class WindowsInfoTest : public TechInfoTest {
protected:
    void SetUp() override
    {
        // Must run first: root() is of use only once the scratch folder is the drive root, and the
        // facts are installed there.
        TechInfoTest::SetUp();
        facts.os = TOsVersionFacts{true, 6, 1, 0, "", "Debian GNU/Linux"};
        facts.environment["PATH"] = "/usr/bin:/bin";
        facts.locale[TLocaleItem::SENGCOUNTRY] = "Netherlands";
        facts.ansiCodePage = 65001;
        facts.oemCodePage = 65001;
        // This only names the folder. It comes into being when a test writes a file into it, so
        // the tests that write none also show that a missing startup folder does not stop the
        // collection.
        facts.startupFolder = (root() / "autostart").string();
    }
};

TEST_F(WindowsInfoTest, TheSectionReadsTheSystemStartupEntriesAndTemporaryFiles)
{
    // The files are written out of order, and notes.txt does not match the "*.desktop" mask, so
    // the expected list shows both the sorting and the filter.
    write_file("autostart/b-panel.desktop", "[Desktop Entry]\n");
    write_file("autostart/A-clock.desktop", "[Desktop Entry]\n");
    write_file("autostart/notes.txt", "not an entry");
    // The values are expected in the order of their names with case ignored: alpha, Mid, Zeta.
    // Sorting by byte would put alpha last, and sorting by the commands would put C:\Tools before
    // mid. These entries follow those of the startup folder.
    write_machine_registry("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                           "\"Zeta\"=\"C:\\\\Tools\\\\zeta.exe /min\"\r\n"
                           "\"alpha\"=\"alpha {quiet}\"\r\n"
                           "\"Mid\"=\"mid\"\r\n");
    TWindowsInfo info;
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.StartupPrograms, (std::vector<std::string>{"A-clock.desktop", "b-panel.desktop", "alpha {quiet}",
                                                              "mid", "C:\\Tools\\zeta.exe /min"}));
    // The scratch folder's path differs from run to run, so the expected text takes it from the
    // facts, escaped just as the section escapes it.
    const std::string temp = EscapeRtf(facts.tempPath);
    // Backslashes and braces are doubled or prefixed for RTF here, whereas StartupPrograms above
    // holds the raw text. The temp folder is empty, hence 0 files and 0 bytes, and the
    // Scandisk.log heading is written even though there is no log.
    EXPECT_EQ(joined(info.GetInfoText()), "\\par Windows versie:\\tab Debian GNU/Linux 6.01.0 \n"
                                          "\\par Debug versie:\\tab Nee\n"
                                          "\\par Security aanwezig:\\tab Nee\n"
                                          "\\par Double-Byte compatibiliteit:\\tab Nee\n"
                                          "\\par Midden-Oosten compatibiliteit:\\tab Nee\n"
                                          "\\par Boot Type:\\tab NT\n"
                                          "\\par Windows map:\\tab C:\\\\WINDOWS\n"
                                          "\\par Systeem map:\\tab C:\\\\WINDOWS\\\\SYSTEM\n"
                                          "\\par Temp map:\\tab " +
                                              temp +
                                              "\n"
                                              "\\par Programma pad:\\tab /usr/bin:/bin\n"
                                              "\\par Land:\\tab Netherlands\n"
                                              "\\par Ansi codepagina:\\tab 65001\n"
                                              "\\par OEM codepagina:\\tab 65001\n"
                                              "\\par\n\\par\n"
                                              "\\par Opstart programma's:\n"
                                              "\\par\n"
                                              "\\par A-clock.desktop\n"
                                              "\\par b-panel.desktop\n"
                                              "\\par alpha \\{quiet\\}\n"
                                              "\\par mid\n"
                                              "\\par C:\\\\Tools\\\\zeta.exe /min\n"
                                              "\\par\n\\par\n"
                                              "\\par Temp bestanden in " +
                                              temp +
                                              ":\n"
                                              "\\par\n"
                                              "\\par 0 tijdelijke bestanden met totale grootte: 0 bytes.\n"
                                              "\\par\n"
                                              "\\par \\plain\\f3\\fs16\\b\n"
                                              "\\par Scandisk.log\n"
                                              "\\par \\plain\\f3\\fs16\n"
                                              "\\par\n");
}

TEST_F(WindowsInfoTest, TemporaryFilesAreCountedAndTheDiskCheckLogIsEmbedded)
{
    // Two files count, 100 + 28 = 128 bytes. The upper-case TWO.TMP shows that the extension is
    // matched without regard to case, and keep.txt must not be counted.
    write_file("temp/one.tmp", std::string(100, 'x'));
    write_file("temp/TWO.TMP", std::string(28, 'x'));
    write_file("temp/keep.txt", "x");
    write_file("SCANDISK.LOG", "Check of C:\\ {ok}\r\nNo errors.\r\n");
    TWindowsInfo info;
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.TempFileCount, 2);
    EXPECT_EQ(info.TempFileSize, 128);
    const auto& lines = info.GetInfoText();
    const std::string text = joined(lines);
    // Only the parts that differ from the previous test are searched for; the full text is
    // compared there.
    EXPECT_NE(text.find("\\par 2 tijdelijke bestanden met totale grootte: 128 bytes.\n"), std::string::npos);
    EXPECT_NE(text.find("\\par Scandisk.log\n\\par \\plain\\f3\\fs16\n"
                        "\\par Check of C:\\\\ \\{ok\\}\n\\par No errors.\n\\par\n"),
              std::string::npos)
        << text;

    // A log that went keeps the lines of the earlier gathering.
    std::filesystem::remove(root() / "SCANDISK.LOG");
    // Uses the same object again, since a new one would have no earlier lines to keep.
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.ScandiskLog, (std::vector<std::string>{"Check of C:\\ {ok}", "No errors."}));
}

TEST_F(WindowsInfoTest, ARunValueThatIsNoTextEndsTheGatheringUncollected)
{
    // The dword is a number where the section reads a command text, so the read throws and
    // CollectInfo lets the error through.
    write_machine_registry("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                           "\"Number\"=dword:00000001\r\n");
    TWindowsInfo info;
    EXPECT_THROW(info.CollectInfo(nullptr), plat::reg::RegistryError);
    // The section counts as collected only after a gathering that ran to its end. Until then
    // GetInfoText refuses with an assertion, so a half-filled section cannot reach a report.
    EXPECT_FALSE(info.Collected());
    EXPECT_THROW(info.GetInfoText(), dsk::EAssertionFailed);
}

// --- regional settings -----------------------------------------------------------------

using Item = TLocaleItem;

// Numbers are given as text because the provider answers each locale item with a string. A caller
// gets its own map and may change entries; an item that is not in it reads as an empty string.
std::map<Item, std::string> dutch_settings()
{
    return {{Item::SDECIMAL, ","},
            {Item::IDIGITS, "2"},
            {Item::STHOUSAND, "."},
            {Item::SGROUPING, "3;0"},
            {Item::SNEGATIVESIGN, "-"},
            {Item::ILZERO, "1"},
            {Item::SLIST, ";"},
            {Item::SCURRENCY, "fl"},
            {Item::SMONDECIMALSEP, ","},
            {Item::ICURRDIGITS, "2"},
            {Item::SMONTHOUSANDSEP, "."},
            {Item::SMONGROUPING, "3;0"},
            {Item::STIMEFORMAT, "H:mm:ss"},
            {Item::STIME, ":"},
            {Item::SSHORTDATE, "d-M-yy"},
            {Item::SDATE, "-"},
            {Item::SLONGDATE, "dddd d MMMM yyyy"},
            {Item::INEGNUMBER, "1"},
            {Item::IMEASURE, "0"},
            {Item::ICURRENCY, "2"},
            {Item::INEGCURR, "12"}};
}

TEST_F(TechInfoTest, DutchRegionalSettingsGiveTheirExamples)
{
    // How the codes become examples: INEGNUMBER 1 puts the sign in front, "-1,10"; ICURRENCY 2
    // puts the symbol first with a space, "fl 1"; INEGCURR 12 gives "fl -1,10"; and of the
    // grouping "3;0" the first number, 3, is shown.
    facts.locale = dutch_settings();
    TRegionalInfo info;
    info.CollectInfo(nullptr);
    EXPECT_EQ(joined(info.GetInfoText()), "\\par Decimaalsymbool:\\tab ,\n"
                                          "\\par Aantal decimalen:\\tab 2\n"
                                          "\\par Cijfergroeperingssymbool:\\tab .\n"
                                          "\\par Aantal cijfers in groep:\\tab 3\n"
                                          "\\par Symbool negatief getal:\\tab -\n"
                                          "\\par Notatie van negatief getal:\\tab -1,10\n"
                                          "\\par Voorloopnullen weergeven:\\tab 0.1\n"
                                          "\\par Maatstelsel:\\tab Metric\n"
                                          "\\par Lijstscheidingsteken:\\tab ;\n"
                                          "\\par Valuta symbool:\\tab fl\n"
                                          "\\par Positie van valuta symbool:\\tab fl 1\n"
                                          "\\par Notatie van negatief valuta:\\tab fl -1,10\n"
                                          "\\par Valuta decimaal symbool:\\tab ,\n"
                                          "\\par Valuta aantal decimalen:\\tab 2\n"
                                          "\\par Valuta cijfergroeperingssymbool:\\tab .\n"
                                          "\\par Valuta aantal cijfers in groep:\\tab 3\n"
                                          "\\par Notatie van tijd:\\tab H:mm:ss\n"
                                          "\\par Tijd scheidingssymbool:\\tab :\n"
                                          "\\par Datum korte notatie:\\tab d-M-yy\n"
                                          "\\par Datum scheidingssymbool:\\tab -\n"
                                          "\\par Datum lange notatie:\\tab dddd d MMMM yyyy\n"
                                          "\\par\n");
}

TEST_F(TechInfoTest, RegionalTextsThatAreNoNumbersLeaveTheirFields)
{
    facts.locale = dutch_settings();
    TRegionalInfo info;
    // This first collection fills the fields with good values, so that the second can show which
    // of them are kept.
    info.CollectInfo(nullptr);
    // Texts that are no number, "twee", "x" and the empty one, leave the earlier value in place,
    // and so does the 7 for leading zeros, where 0 and 1 are the known answers. The currency
    // position differs: 9 is a number without a layout, so its example becomes empty instead of
    // staying "fl 1".
    facts.locale[Item::IDIGITS] = "twee";
    facts.locale[Item::ILZERO] = "7";
    facts.locale[Item::IMEASURE] = "x";
    facts.locale[Item::SMONGROUPING] = "";
    facts.locale[Item::ICURRENCY] = "9";
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.Decimals, 2);
    EXPECT_EQ(info.LeadingZeroExample, "0.1");
    EXPECT_EQ(info.MeasurementSystem, "Metric");
    EXPECT_EQ(info.CurrencyDigitsInGroup, 3);
    EXPECT_EQ(info.CurrencyPositionExample, "");

    // Valid answers replace the kept values again, and a grouping of "0" is a real value, meaning
    // no groups, not a failed read.
    facts.locale[Item::ILZERO] = "0";
    facts.locale[Item::IMEASURE] = "1";
    facts.locale[Item::SGROUPING] = "0";
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.LeadingZeroExample, ".1");
    EXPECT_EQ(info.MeasurementSystem, "U.S.");
    EXPECT_EQ(info.DigitsInGroup, 0);
    // A number the section does not know gives "Onbekend", unlike the "x" above, which kept the
    // earlier system.
    facts.locale[Item::IMEASURE] = "5";
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.MeasurementSystem, "Onbekend");
}

TEST(NumberFormatting, NegativeOrdersRoundingGroupingAndLeadingZeros)
{
    TNumberFormat f;
    // The input uses a point whatever these separators are, which is why the row with "1,1" gives
    // an empty text.
    f.decimalSep = ",";
    f.thousandSep = ".";
    const struct {
        const char* value;
        int digits, leadingZero, grouping, order;
        const char* text;
    } cases[] = {
        {"-1.1", 2, 1, 3, 0, "(1,10)"},
        {"-1.1", 2, 1, 3, 1, "-1,10"},
        {"-1.1", 2, 1, 3, 2, "- 1,10"},
        {"-1.1", 2, 1, 3, 3, "1,10-"},
        {"-1.1", 2, 1, 3, 4, "1,10 -"},
        {"-1.1", 0, 1, 3, 1, "-1"},
        {"-0.5", 2, 0, 3, 1, "-,50"},
        {"1234567.891", 2, 1, 3, 1, "1.234.567,89"},
        {"999.995", 2, 1, 3, 1, "1.000,00"},
        {"1234567", 0, 1, 0, 1, "1234567"},
        {"-0.001", 2, 1, 3, 1, "0,00"},
        {"-1.1", 2, 1, 3, 5, ""},
        {"1,1", 2, 1, 3, 1, ""},
        {"", 2, 1, 3, 1, ""},
    };
    for (const auto& c : cases) {
        // One format object serves the whole table, so each row sets the four fields that vary; a
        // field left out would keep the value of the row before.
        f.digits = c.digits;
        f.leadingZero = c.leadingZero;
        f.grouping = c.grouping;
        f.negativeOrder = c.order;
        EXPECT_EQ(FormatNumberText(c.value, f), c.text) << c.value << " order " << c.order;
    }
}

TEST(NumberFormatting, CurrencyOrders)
{
    TCurrencyFormat f;
    f.symbol = "fl";
    f.decimalSep = ",";
    f.thousandSep = ".";
    // The position in the array is the order code itself, so entries must not be moved. Code 12,
    // for instance, is "fl -1,10", the layout the Dutch settings use. No digit count is set on the
    // format, yet two decimals are expected.
    const char* negative[16] = {"(fl1,10)", "-fl1,10",  "fl-1,10",   "fl1,10-",  "(1,10fl)", "-1,10fl",
                                "1,10-fl",  "1,10fl-",  "-1,10 fl",  "-fl 1,10", "1,10 fl-", "fl 1,10-",
                                "fl -1,10", "1,10- fl", "(fl 1,10)", "(1,10 fl)"};
    for (int order = 0; order < 16; ++order) {
        f.negativeOrder = order;
        EXPECT_EQ(FormatCurrencyText("-1.1", f), negative[order]) << order;
    }
    const char* positive[4] = {"fl1,10", "1,10fl", "fl 1,10", "1,10 fl"};
    // The negative order still stands at 15 from the loop above; a positive amount must follow
    // positiveOrder alone.
    for (int order = 0; order < 4; ++order) {
        f.positiveOrder = order;
        EXPECT_EQ(FormatCurrencyText("1.1", f), positive[order]) << order;
    }
    // The codes run from 0 to 15, so 16 is the first without a layout and gives an empty text, not
    // an error.
    f.negativeOrder = 16;
    EXPECT_EQ(FormatCurrencyText("-1.1", f), "");
}

// --- countries ---------------------------------------------------------------------------

TEST(Countries, LocaleIdsItemNumbersAndOutOfRangeValues)
{
    // The rows take in both ends of the range, 0 and 72. A Windows locale id holds the language in
    // its low ten bits and the variant above them: 0x0413 and 0x0813 share language 0x13 and
    // differ only in the variant, 1 and 2.
    const struct {
        int country;
        std::uint32_t id;
    } ids[] = {{0, 0x0002},  {8, 0x0413},  {9, 0x0813},  {10, 0x0409}, {20, 0x2C09},
               {44, 0x0816}, {45, 0x0416}, {69, 0x500A}, {72, 0x001F}};
    for (const auto& c : ids)
        EXPECT_EQ(CountryLocaleId(static_cast<TLocaleCountry>(c.country)), c.id) << c.country;
    // The expected numbers are those of the Windows locale item constants, so a changed
    // enumeration or table shows up here.
    EXPECT_EQ(LocaleItemType(Item::ILANGUAGE), 0x01u);
    EXPECT_EQ(LocaleItemType(Item::STIMEFORMAT), 0x1003u);
    EXPECT_EQ(LocaleItemType(Item::SMONTHNAME13), 0x100Eu);
    EXPECT_EQ(LocaleItemType(Item::SABBREVMONTHNAME1), 0x44u);
    EXPECT_EQ(LocaleItemType(Item::SISO3166CTRYNAME), 0x5Au);
    // The values just outside 0 to 72. The try block is used instead of EXPECT_THROW because the
    // message is checked too; ADD_FAILURE is reached only when nothing was thrown.
    for (int bad : {-1, 73}) {
        try {
            CountryLocaleId(static_cast<TLocaleCountry>(bad));
            ADD_FAILURE() << bad;
        } catch (const dsk::EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), "Unhandled else");
        }
    }
    EXPECT_THROW(LocaleItemType(static_cast<TLocaleItem>(103)), dsk::EAssertionFailed);
}

TEST(Countries, PlainNames)
{
    // A plain name needs at least one unaccented letter: "\xA0\xEB" fails, while a high byte
    // beside an x passes even when it is no letter. Spaces alone, a hyphen, a digit or a question
    // mark make it fail. The literal with "b" is split because b would otherwise be read as part
    // of the hex escape.
    const struct {
        const char* text;
        bool plain;
    } cases[] = {{"Nederland", true},
                 {"Costa Rica", true},
                 {"Belgi\xEB", true},
                 {"\xC9ire", true},
                 {"Nieuw-Zeeland", false},
                 {"", false},
                 {"   ", false},
                 {"\xA0\xEB", false},
                 {"?????", false},
                 {"Land 2", false},
                 {"a\xA0"
                  "b",
                  true},
                 {"\xBF"
                  "x",
                  true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainCountryName(c.text), c.plain) << c.text;
}

TEST(Countries, TheListHoldsEachPlainNameOnceAndFallsBackToTheDutchName)
{
    dsk::TStringList list;
    FillCountryList(list);
    // The second fill must leave the count as it was, so filling a list that already holds the
    // names adds no doubles.
    const int first = list.GetCount();
    FillCountryList(list);
    EXPECT_EQ(list.GetCount(), first);
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_TRUE(IsPlainCountryName(list.Get(i))) << list.Get(i);
        // Each name is compared with those before it, which covers every pair once; CompareText
        // gives 0 for equal texts.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(dsk::TStringList::CompareText(list.Get(i), list.Get(j)), 0) << list.Get(i);
    }
    // Cyrillic and Greek native names give the Dutch ones; a Latin native name stays.
    EXPECT_GE(list.IndexOf("Rusland"), 0);
    EXPECT_GE(list.IndexOf("Bulgarije"), 0);
    EXPECT_GE(list.IndexOf("Griekenland"), 0);
    EXPECT_GE(list.IndexOf("\xD6sterreich"), 0);
    EXPECT_GE(list.IndexOf("Espa\xF1"
                           "a"),
              0);
    // The Dutch name is a fallback, not an addition: Spain's native name is plain, so "Spanje"
    // must be absent.
    EXPECT_LT(list.IndexOf("Spanje"), 0);
    EXPECT_EQ(list.Get(0), "Bulgarije");
    // A native name that comes out as question marks is not plain by the rule tested above, and
    // that is what calls for the Dutch name in the list.
    EXPECT_EQ(GetCountryLocaleString(static_cast<TLocaleCountry>(47), Item::SNATIVECTRYNAME, ""), "??????");
    EXPECT_EQ(GetCountryLocaleString(static_cast<TLocaleCountry>(8), Item::SENGCOUNTRY, ""), "Netherlands");
    EXPECT_EQ(GetCountryLocaleString(static_cast<TLocaleCountry>(8), Item::SENGLANGUAGE, ""), "Dutch");
    // The last argument is what comes back for an item the country data does not supply, here the
    // currency.
    EXPECT_EQ(GetCountryLocaleString(static_cast<TLocaleCountry>(8), Item::SCURRENCY, "none"), "none");
}

} // namespace
