/*
 * Checks how installed products are found, first in a registry store and then in the maker's INI
 * file, and which fields each product gets. The fixture writes both sources below the test's root
 * and registers the product tables, so that collecting runs on known files. The remaining tests
 * take single steps of that path: dates, short versions, INI lines and the table register.
 * Products also appear in the list of the general service item while they exist, so several tests
 * free them and then count that list.
 */
#include <string>
#include <vector>

#include "desktop/datetime.hpp"
#include "service/discovery.hpp"
#include "support.hpp"

using namespace svc;
using svctest::ModelTest;
using testsupport::raised_text;
using testsupport::write_text;

namespace {

// The products a collection lists, freed at the end.
struct Products {
    TObjectList list{false};
    TServiceItem* at(int i) const { return static_cast<TServiceItem*>(list.Get(i)); }
};

// Alpha has all its fields. Beta has no default value, which holds the name, and must not be
// listed; neither must the shared key, whatever its case. Delta has a number where the version
// text belongs and a date with hyphens, so both count as unknown. Gamma carries the mark that
// makes it an added product. Under TechInfo only "Printer" may yield a section: "Drives" is false
// and "NoSuchSection" names none.
const char* const kStore = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Quorvani\Alpha]
"CurrentVersion"="2.0"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Alpha\2.0]
"CurrentLanguage"="EN"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Alpha\2.0\TechInfo]
"Printer"="True"
"Drives"="false"
"NoSuchSection"="TRUE"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Alpha\2.0\EN]
@="Alpha Paint"
"HelpFile"="C:\\Alpha\\alpha.hlp"
"ReadMeFile"="C:\\Alpha\\readme.txt"
"InstallLog"="C:\\Alpha\\install.log"
"ProgramLog"="C:\\Alpha\\program.log"
"ReleaseVersion"="2.0.1"
"ReleaseDate"="991231"
"UninstallKey"="AlphaUn"
"URLHelpdesk"="https://service.example.com/alpha"
"HelpdeskEmailAddress"="alpha@example.com"
"HelpdeskPostAddress"="Postbus 1"
"HelpdeskFaxNumber"="000-1"
"HelpdeskZipcode"="0000 AA"
"Helpdeskdescription"="Alpha desk"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Beta]
"CurrentVersion"="1"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Beta\1]
"CurrentLanguage"="NL"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Beta\1\NL]
"ReleaseVersion"="1.0"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Delta]
"CurrentVersion"="1"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Delta\1]
"CurrentLanguage"="NL"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Delta\1\NL]
@="Delta"
"ReleaseVersion"=dword:00000001
"ReleaseDate"="2000-12-31"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Gamma]
"CurrentVersion"="3"
"AddedByService"=dword:00000001
[HKEY_LOCAL_MACHINE\Software\Quorvani\Gamma\3]
"CurrentLanguage"="NL"
[HKEY_LOCAL_MACHINE\Software\Quorvani\Gamma\3\NL]
@="Gamma"
"ReleaseVersion"="7.01.015"
"ReleaseDate"="20001231"
[HKEY_LOCAL_MACHINE\Software\Quorvani\sHaReD\1\NL]
@="Not a product"
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\AlphaUn]
"UninstallString"="C:\\Alpha\\remove.exe /all"
)";

// Each ProgInfo line names a product table and the section with its data. Line e has no comma and
// line f names a table that is not registered, so neither gives a product and neither may stop the
// others. Line d shows that table names are found without regard to case.
const char* const kIni = "[ProgInfo]\r\n"
                         "a=ORION3 , Orion Section \r\n"
                         "b=VEGA4,Vega Section\r\n"
                         "c=CYGNUS98,Cygnus Section\r\n"
                         "d=cygnusbord,Bord Section\r\n"
                         "e=NOCOMMA\r\n"
                         "f=UNKNOWN,Orion Section\r\n"
                         "\r\n[Orion Section]\r\nInstallLog=C:\\ORION\\INSTALL.LOG\r\nSysteem directory=C:\\ORION\r\n"
                         "LeesMij=C:\\ORION\\LEESMIJ.TXT\r\nReleaseVersion=3.0.7\r\nReleaseDate=15-03-1997\r\n"
                         "\r\n[Vega Section]\r\nEditie=Standaard\r\nReleaseVersion=4.0.0\r\n"
                         "\r\n[Cygnus Section]\r\nHelpfile=C:\\CYGNUS\\VLUCHT.HLP\r\nReleaseVersion=98.1\r\n"
                         "\r\n[Bord Section]\r\nReleaseVersion=7.1.0\r\n";

class Discovery : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        RegisterMakerProductTables();
        write_text(root() / "Registry" / "HKEY_LOCAL_MACHINE.reg", kStore);
        write_text(root() / "Windows" / "QUORVANI.INI", kIni);
        // The Orion section names no help file, so one is searched for in its directory. ABC.HLP
        // comes first by name, but the file with the product's prefix has to win.
        write_text(root() / "ORION" / "ABC.HLP", "first by name");
        write_text(root() / "ORION" / "osk3.hlp", "by prefix");
    }
};

// Gives a date without a value a text of its own, so that the expected rows can hold plain
// strings.
std::string date_text(const TServiceItem& p)
{
    return p.ReleaseDate->HasValue() ? FormatDateTime("yyyy-mm-dd", p.ReleaseDate->GetAsVariant().AsDate()) : "unset";
}

TEST_F(Discovery, StoreProductsThenIniProductsWithTheirFields)
{
    Products found;
    CollectRegisteredProducts(found.list);
    struct Row {
        const char *display, *className, *sections, *date, *uninstall, *helpFile;
    };
    const char* common = "SystemSummary,VideoSystem,WindowsMemory,Drives,Printer,Windows,SystemFiles";
    // The sections are compared as one text, order included. "Printer" stands in the common part
    // and again in the addition, so the product's list is expected to hold it twice.
    const std::string orion = std::string(common) + ",Printer,RegionalSettings";
    const std::string cygnus = std::string(common) + ",Printer,Soundcard,RegionalSettings,MCIdevices";
    // Store products come first, then those of the INI file in the order of its lines. The INI
    // versions are not always shown as written: 4.0.0 becomes "4.0.2 UK" for Vega and 98.1 becomes
    // "8.1" for Cygnus, while 3.0.7 stays. Without an InstallLog entry the uninstall command ends
    // in a blank, with no log name after it.
    const Row rows[] = {
        {"Alpha Paint (2.0.1)", "TQuorApplication", "Printer", "1999-12-31", "C:\\Alpha\\remove.exe /all",
         "C:\\Alpha\\alpha.hlp"},
        {"Delta (\?\?\?)", "TQuorApplication", "", "unset", "", ""},
        {"Gamma (7.01.015)", "TAddedApplication", "", "2000-12-31", "", ""},
        {"Orion Schets 3.0 (3.0.7)", "TQuorApplication", orion.c_str(), "1997-03-15",
         "C:\\WINDOWS\\QUORVANI\\UNINSTAL.EXE C:\\ORION\\INSTALL.LOG", "C:\\ORION\\osk3.hlp"},
        {"Vega Huisboekhouding 4 (4.0.2 UK)", "TQuorApplication", orion.c_str(), "unset",
         "C:\\WINDOWS\\QUORVANI\\UNINSTAL.EXE ", ""},
        {"Cygnus Ruimtevlucht 98 (8.1)", "TQuorApplication", cygnus.c_str(), "unset",
         "C:\\WINDOWS\\QUORVANI\\UNINSTAL.EXE ", "C:\\CYGNUS\\VLUCHT.HLP"},
        {"Cygnus Bordspellen (7.1.0)", "TQuorApplication", cygnus.c_str(), "unset",
         "C:\\WINDOWS\\QUORVANI\\UNINSTAL.EXE ", ""},
    };
    // Has to stop the test when it fails, because the loop below indexes the rows with the list's
    // own count.
    ASSERT_EQ(found.list.GetCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < found.list.GetCount(); ++i) {
        const Row& r = rows[i];
        const TServiceItem& p = *found.at(i);
        SCOPED_TRACE(r.display);
        EXPECT_EQ(p.GetDisplayName(), r.display);
        EXPECT_STREQ(p.ClassName(), r.className);
        EXPECT_EQ(svctest::section_ids(p), r.sections);
        EXPECT_EQ(date_text(p), r.date);
        EXPECT_EQ(p.Uninstall->GetAsString(), r.uninstall);
        EXPECT_EQ(p.HelpFile->GetAsString(), r.helpFile);
    }
    const TServiceItem& alpha = *found.at(0);
    EXPECT_EQ(alpha.ReadmeFile->GetAsString(), "C:\\Alpha\\readme.txt");
    EXPECT_EQ(alpha.InstallLog->GetAsString(), "C:\\Alpha\\install.log");
    EXPECT_EQ(alpha.ProgramLog->GetAsString(), "C:\\Alpha\\program.log");
    EXPECT_EQ(alpha.HelpdeskURL->GetAsString(), "https://service.example.com/alpha");
    EXPECT_EQ(alpha.HelpDeskEmailAddress->GetAsString(), "alpha@example.com");
    EXPECT_EQ(alpha.HelpDeskPostAddress->GetAsString(), "Postbus 1");
    EXPECT_EQ(alpha.HelpDeskFaxNumber->GetAsString(), "000-1");
    EXPECT_EQ(alpha.HelpDeskZipcode->GetAsString(), "0000 AA");
    EXPECT_EQ(alpha.HelpDeskDescription->GetAsString(), "Alpha desk");
    EXPECT_EQ(found.at(3)->ReadmeFile->GetAsString(), "C:\\ORION\\LEESMIJ.TXT");
    // This address does not occur in the INI text above; it belongs to the product's table.
    EXPECT_EQ(found.at(3)->HelpdeskURL->GetAsString(), "https://service.example.com/orion/schets3");
    // Every product is in the general item's list while it exists.
    EXPECT_EQ(GeneralServiceItem()->Products->GetCount(), found.list.GetCount());
}

TEST_F(Discovery, WithoutTheMakersKeyOrIniNothingIsListed)
{
    // Replaces the store written by the fixture. The shared key alone is left under the maker's
    // name, so the test also shows that it is not taken for a product.
    write_text(root() / "Registry" / "HKEY_LOCAL_MACHINE.reg",
               "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Quorvani\\Shared]\r\n\"CurrentLanguage\"=\"NL\"\r\n");
    std::filesystem::remove(root() / "Windows" / "QUORVANI.INI");
    Products found;
    CollectRegisteredProducts(found.list);
    EXPECT_EQ(found.list.GetCount(), 0);
}

TEST_F(Discovery, RegistryDates)
{
    // Six digits are read as a year of two digits, here in the 1900s, and eight as a full year. A
    // text of ten characters gives the maker's own error. The texts below have a fitting length
    // but hold month 13, a letter and 30 February, and give the conversion error instead.
    EXPECT_EQ(RegSateStrToDate("991231"), EncodeDate(1999, 12, 31));
    EXPECT_EQ(RegSateStrToDate("20001231"), EncodeDate(2000, 12, 31));
    EXPECT_EQ(raised_text<EQuorvani>([] { RegSateStrToDate("2000-12-31"); }),
              "RegSateStrToDate: 2000-12-31 is geen geldige datum");
    for (const char* bad : {"20001331", "2000123x", "990230"})
        EXPECT_THROW(RegSateStrToDate(bad), EConvertError) << bad;
}

TEST_F(Discovery, ShortVersionsAndIdentification)
{
    // At most the first two groups remain, unchanged down to their leading zeros, and blanks
    // around the text go. A version without a dot stays whole.
    const std::pair<const char*, const char*> versions[] = {
        {"7.01.015", "7.01"}, {"6.0", "6.0"}, {"105", "105"}, {"", ""}, {" 6.0 ", "6.0"}};
    for (const auto& [in, out] : versions)
        EXPECT_EQ(ShortVersion(in), out) << in;
    // Built from the key name, the short release version and the language. Gamma shows which
    // version counts: its CurrentVersion is 3, but its ReleaseVersion 7.01.015 gives 7.01. A name
    // that is not in the store comes back alone.
    EXPECT_EQ(GetProductIdentification("Alpha"), "Alpha 2.0 EN");
    EXPECT_EQ(GetProductIdentification("Gamma"), "Gamma 7.01 NL");
    EXPECT_EQ(GetProductIdentification("Unregistered"), "Unregistered");
}

TEST_F(Discovery, ProgInfoLinesAndTheRegister)
{
    std::string table, section;
    // The part before the "=" is dropped and the rest is split at the comma, with blanks removed
    // on both sides. A line that lacks either separator raises an assertion.
    SplitProgInfoLine("k=tbl , sec ", table, section);
    EXPECT_EQ(table, "tbl");
    EXPECT_EQ(section, "sec");
    EXPECT_THROW(SplitProgInfoLine("no separator", table, section), EAssertionFailed);
    EXPECT_THROW(SplitProgInfoLine("k=no comma", table, section), EAssertionFailed);

    // The first of two entries of one name fails, the second fills the product; a name
    // with no working entry gives nothing.
    int calls = 0;
    // The name is registered in two spellings and asked for in a third, so case must not matter. A
    // second registration adds an entry and does not replace the first; the count of two calls
    // proves that both were tried.
    RegisterProductTable("TWICE", [&](const TProfileIni&, const std::string&, TQuorApplication&) {
        ++calls;
        throw EQuorvani("", "fill", "broken");
    });
    RegisterProductTable("twice", [&](const TProfileIni&, const std::string& sec, TQuorApplication& p) {
        ++calls;
        p.Name->SetAsString("Second " + sec);
    });
    RegisterProductTable("ONLYFAILS", [](const TProfileIni&, const std::string&, TQuorApplication&) {
        throw EQuorvani("", "fill", "broken");
    });
    const TProfileIni ini(kMakerIni);
    TQuorApplication* p = CreateProductFromTable(ini, "Twice", "S");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(p->Name->GetAsString(), "Second S");
    // Freed before the last check, since a living product would still be counted in the general
    // item's list.
    TObject::Free(p);
    EXPECT_EQ(CreateProductFromTable(ini, "ONLYFAILS", "S"), nullptr);
    EXPECT_EQ(CreateProductFromTable(ini, "NOTREGISTERED", "S"), nullptr);
    // The failed products are gone from the general item's list.
    EXPECT_EQ(GeneralServiceItem()->Products->GetCount(), 0);
}

TEST_F(Discovery, UnknownAndAddedProducts)
{
    // Neither product is put in a list here, yet the general item counts two: creation adds them
    // and freeing takes them out again.
    auto* unknown = TAppObj::New<TUnknownApplication>();
    EXPECT_EQ(unknown->GetDisplayName(), "Anders...");
    auto* added = TAddedApplication::CreateNamed("Mijn programma");
    EXPECT_EQ(added->GetDisplayName(), "Mijn programma (\?\?\?)");
    EXPECT_EQ(added->Sections->GetCount(), 13);
    EXPECT_EQ(GeneralServiceItem()->Products->GetCount(), 2);
    TObject::Free(unknown);
    TObject::Free(added);
    EXPECT_EQ(GeneralServiceItem()->Products->GetCount(), 0);
    // The general item must keep its own 13 sections after an added product with as many has been
    // freed.
    EXPECT_EQ(GeneralServiceItem()->Sections->GetCount(), 13);
}

// Uses the plain fixture, so the handwritten store and INI file are absent and the product's own
// directories are copied in. The tables must therefore be registered here as well.
TEST_F(ModelTest, TheGeneratedProductListsTheGameAndTheTwoIniProducts)
{
    for (const char* rel : {"Registry", "Windows", "ORION", "CYGNUS"})
        copy_from_product(rel);
    RegisterMakerProductTables();
    Products found;
    CollectRegisteredProducts(found.list);
    std::vector<std::string> names;
    for (int i = 0; i < found.list.GetCount(); ++i)
        names.push_back(found.at(i)->GetDisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"Velorne Racer (1.0.0)", "Orion Schets 3.0 (3.0.1)",
                                               "Cygnus Ruimtevlucht 98 (8.1)"}));
    // The comparison of names above does not stop the test, so the count is asserted before single
    // products are fetched.
    ASSERT_EQ(found.list.GetCount(), 3);
    EXPECT_EQ(svctest::section_ids(*found.at(0)), "DirectX,Drives,Joystick,Soundcard,SystemSummary,VideoSystem");
    EXPECT_EQ(found.at(1)->HelpFile->GetAsString(), "C:\\ORION\\OSK3.HLP");
    EXPECT_EQ(GetProductIdentification("VelorneRacer"), "VelorneRacer 1.0 NL");
}

} // namespace
