/*
 * Checks date, boolean and memo-file properties from setting a value to its text, default, error
 * message and stored form. Date tests run on a manual clock so that "today" is known. Memo-file
 * properties hold a file name as their value and the lines apart from it: LoadDetails fills the
 * lines from the file and SaveDetails writes them back when they are marked modified. Two of those
 * tests swap in a file store in memory, one of them also to make writes fail on demand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fixture.hpp"
#include "plat/clock.hpp"
#include "plat/file_access.hpp"
#include "testsupport/testsupport.hpp"

namespace fixture {
namespace {

// The manual clock's calendar starts on 1 January 2000.
class ClockedModel : public ServiceModel {
protected:
    void SetUp() override
    {
        // Installed before the base set-up, so that any time read there already comes from this
        // clock.
        plat::set_clock(&clock);
        ServiceModel::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base is torn down while the clock is still installed. The
        // pointer is then withdrawn because the clock is a member and dies with the fixture.
        ServiceModel::TearDown();
        plat::set_clock(nullptr);
    }
    plat::ManualClock clock{0};
};

TEST_F(ClockedModel, DateFormatsAndDefaults)
{
    Owned<TProbe> p;
    Owned<TServiceItem> item;
    // Day and month are different single digits, so a swapped order or a lost leading zero shows
    // in the texts.
    const TDateTime day = EncodeDate(2005, 3, 7);
    p->ShortYear->SetValue(day);
    p->YearFirst->SetValue(day);
    item->ReleaseDate->SetValue(day);
    EXPECT_EQ(p->ShortYear->GetAsString(), "07-03-2005");
    EXPECT_EQ(p->YearFirst->GetAsString(), "2005-03-07");
    EXPECT_EQ(item->ReleaseDate->GetAsString(), "20050307");
    EXPECT_EQ(static_cast<TDatePropDesc*>(p->ShortYear->GetPropDesc())->DisplayFormat(), "dd-mm-yyyy");
    // Only the leading year group is widened; the second "yy" stays as it is.
    EXPECT_EQ(TDateProp::WidenYear("yymmdd yy"), "yyyymmdd yy");

    // 1.0 stands for today; 2.0 is 1 January 1900.
    clock.advance_ms(86400000ull * 40);
    // Forty days on from 1 January 2000: 31 days lead to 1 February and 9 more to 10 February.
    p->ShortYear->SetToDefault();
    EXPECT_EQ(p->ShortYear->GetValue(), EncodeDate(2000, 2, 10));
    p->YearFirst->SetToDefault();
    EXPECT_EQ(p->YearFirst->GetValue(), EncodeDate(1900, 1, 1));
    item->ReleaseDate->SetToDefault(); // no default
    EXPECT_FALSE(item->ReleaseDate->IsInitialized());
}

TEST_F(ClockedModel, DatesPastTheMaximumAreRefusedAndTheOldDateStays)
{
    Owned<TServiceItem> item;
    item->ReleaseDate->SetValue(EncodeDate(2004, 1, 2));
    try {
        // The first day past the maximum. The message quotes the refused date in the property's
        // own format but the limit as dd-mm-yyyy.
        item->ReleaseDate->SetValue(EncodeDate(2101, 1, 1));
        FAIL();
    } catch (const EQuorValidate& e) {
        EXPECT_EQ(e.UserText(), "\"21010101\" is geen geldige datum.\r\nDe waarde van het veld 'uitgiftedatum' moet "
                                "kleiner of gelijk zijn aan 31-12-2100.");
    }
    EXPECT_EQ(item->ReleaseDate->GetValue(), EncodeDate(2004, 1, 2));
    try {
        // Day number 0 is 30-12-1899, the minimum, so -1 is the first day below it.
        item->ReleaseDate->SetValue(-1);
        FAIL();
    } catch (const EQuorValidate& e) {
        EXPECT_NE(e.UserText().find("moet groter of gelijk zijn aan 30-12-1899"), std::string::npos);
    }
    // Text in the short date format; a bad text is the conversion error, a bad Variant the
    // Dutch validation error.
    item->ReleaseDate->SetAsString("31-12-2100");
    // The maximum itself is accepted, so the bound is inclusive.
    EXPECT_EQ(item->ReleaseDate->GetAsString(), "21001231");
    EXPECT_THROW(item->ReleaseDate->SetAsString("2100-12-31"), EConvertError);
    try {
        item->ReleaseDate->SetAsVariant(Variant("morgen"));
        FAIL();
    } catch (const EQuorValidate& e) {
        EXPECT_EQ(e.UserText(),
                  "\"morgen\" is geen geldige datum.\r\nHet veld 'uitgiftedatum' kan alleen datums bevatten.");
    }
    // Both refused texts left the date set by SetAsString above.
    EXPECT_EQ(item->ReleaseDate->GetValue(), EncodeDate(2100, 12, 31));
}

TEST_F(ServiceModel, Booleans)
{
    Owned<TUser> user;
    user->SetToDefaults();
    EXPECT_FALSE(user->CallBeforeFax->GetValue());
    EXPECT_TRUE(user->Internet->GetValue());
    user->CallBeforeFax->SetAsString("True");
    EXPECT_TRUE(user->CallBeforeFax->GetValue());
    EXPECT_EQ(user->CallBeforeFax->GetAsString(), "True");
    try {
        user->CallBeforeFax->SetAsString("Ja");
        FAIL();
    } catch (const EQuorValidate& e) {
        EXPECT_EQ(e.UserText(),
                  "\"Ja\" is geen geldige logische waarde.\r\nHet veld 'Bellen alvorens naar dit nummer te "
                  "faxen' kan alleen een logische waarde bevatten");
    }
    EXPECT_TRUE(user->CallBeforeFax->GetValue());
    user->CallBeforeFax->SetAsString("false"); // not the exact text: the generic conversion
    EXPECT_FALSE(user->CallBeforeFax->GetValue());
    // NULL reads as false but is not equal to it: in Compare it comes before false, which gives 1
    // here. An uninitialized property, further down, has no reading at all and raises the
    // assertion.
    user->Internet->SetNull();
    EXPECT_FALSE(user->Internet->FToBoolean());
    EXPECT_EQ(user->CallBeforeFax->Compare(*user->Internet, 0), 1);
    user->Internet->SetValue(true);
    EXPECT_EQ(user->CallBeforeFax->Compare(*user->Internet, 0), -1);
    user->Internet->Uninitialize();
    EXPECT_THROW(user->Internet->FToBoolean(), EAssertionFailed);

    // Equal texts fail when the property is described.
    TBooleanPropDesc desc("B", 0, std::make_shared<TPropFieldOf<TUser, TBooleanProp>>(&TUser::Internet), "", "B", "Ja",
                          "Ja");
    // Constructing the descriptor with equal texts goes through; Init is what raises the
    // assertion, although its message names Create.
    try {
        desc.Init(Variant(), user.p);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TBooleanPropDesc.Create: TrueString should differ from FalseString");
    }
}

TEST_F(ServiceModel, AUserWithBooleansWrittenAsNamedTextsReadsBackEqual)
{
    Owned<TUser> user;
    user->SetToDefaults();
    user->LastName->SetValue("Bakker");
    // Both values are the opposite of their defaults, so a store or load that fell back on the
    // defaults would show.
    user->CallBeforeFax->SetValue(true);
    user->Internet->SetValue(false);
    const auto stored = StorePairs(*user.p);
    EXPECT_EQ(stored.at("CallBeforeFax"), "True");
    EXPECT_EQ(stored.at("Internet"), "False");
    Owned<TUser> copy;
    LoadPairs(*copy.p, stored);
    const TAppPropRefList& all = user->GetObjDesc()->GetAllPropRefs();
    EXPECT_EQ(user->CompareProps(*copy.p, all, 0), 0);
    // Proves that the comparison can tell the two users apart, without which the 0 above would
    // mean little.
    copy->Internet->SetValue(true);
    EXPECT_NE(user->CompareProps(*copy.p, all, 0), 0);
}

// Files in memory whose replacement can be made to fail.
class FailingFiles final : public plat::FileAccess {
public:
    // Public so that a test can place a file and look at its bytes directly, past the switch.
    plat::MemoryFiles files;
    // Blocks writable and replace before they reach the store, so the old contents stay; reading
    // goes on as usual.
    bool failWrites = false;
    std::unique_ptr<plat::ReadFile> open_read(std::string_view n) override { return files.open_read(n); }
    std::optional<std::vector<std::uint8_t>> read_all(std::string_view n, std::size_t m) override
    {
        return files.read_all(n, m);
    }
    long long size(std::string_view n) override { return files.size(n); }
    bool exists(std::string_view n) override { return files.exists(n); }
    bool writable(std::string_view n) override { return !failWrites && files.writable(n); }
    bool replace(std::string_view n, std::span<const std::uint8_t> d) override
    {
        return !failWrites && files.replace(n, d);
    }
};

TEST_F(ServiceModel, TheGeneratedReportTextLoadsByteForByte)
{
    const auto path = testsupport::product_dir() / "Service/Reports/Unknown/Report01/CASE.RTF";
    const std::vector<unsigned char> bytes = testsupport::read_bytes(path);
    // Without this check a missing or empty file would only show up later as a wrong line count.
    ASSERT_FALSE(bytes.empty());
    Owned<THelpdeskReport> report;
    report->ReportText->SetValue(path.string());
    report->LoadDetails(nullptr);
    const TStringList& lines = report->ReportText->Lines();
    // Asserted because the entries 2 and 4 are fetched below.
    ASSERT_EQ(lines.GetCount(), 6);
    // The accented letters are single bytes and must stay so; a conversion to UTF-8 would make
    // each of them two.
    EXPECT_NE(lines.Get(2).find("Zo\xEB's na\xEFve"), std::string::npos);
    EXPECT_EQ(lines.Get(4).size(), 10000u);
    const std::string text = lines.Text();
    EXPECT_EQ(std::vector<unsigned char>(text.begin(), text.end()), bytes);
    // Loading must not mark the lines as modified, or the next SaveDetails would write the file
    // again.
    EXPECT_FALSE(report->ReportText->Modified());
}

TEST_F(ServiceModel, MemoFileNamesAndMissingFiles)
{
    Owned<THelpdeskReport> report;
    auto* desc = static_cast<TMemoFileRefPropDesc*>(report->ReportText->GetPropDesc());
    EXPECT_EQ(desc->Folder(), "C:\\Service\\Reports");
    EXPECT_EQ(desc->Flags() & (PF_HAS_DETAILS | PF_EMPTY_IS_NULL), PF_HAS_DETAILS | PF_EMPTY_IS_NULL);
    // Without a key the caption stands in for it.
    report->ReportText->SetToDefault();
    EXPECT_EQ(report->ReportText->GetValue(), "C:\\Service\\Reports\\TMemoFileRefPropDesc_Naam_ReportText.rtf");
    // Each separator, reserved character or tab in the key becomes one underscore, while dots and
    // spaces stay. So "C:\" turns into "C__", and "..\..\Windows" into ".._.._Windows", a plain
    // name inside the folder.
    const struct {
        const char* key;
        const char* file;
    } keys[] = {
        {"Melding 1", "C:\\Service\\Reports\\TMemoFileRefPropDesc_Melding 1_ReportText.rtf"},
        {"..\\..\\Windows", "C:\\Service\\Reports\\TMemoFileRefPropDesc_.._.._Windows_ReportText.rtf"},
        {"C:\\Users\\x\\Reports\\Unknown\\Report01", "C:\\Service\\Reports\\TMemoFileRefPropDesc_C__Users_x_Reports_"
                                                     "Unknown_Report01_ReportText.rtf"},
        {"a/b:c*d?e\"f<g>h|i\tj", "C:\\Service\\Reports\\TMemoFileRefPropDesc_a_b_c_d_e_f_g_h_i_j_ReportText.rtf"},
    };
    for (const auto& k : keys) {
        // The key goes in first, since SetToDefault builds the file name from the key it finds at
        // that moment.
        report->Naam->SetValue(k.key);
        report->ReportText->SetToDefault();
        EXPECT_EQ(report->ReportText->GetValue(), k.file) << k.key;
    }
    // A missing file gives no lines and no error; a NULL path none either.
    FailingFiles files;
    plat::ScopedFileAccess scope(files);
    // Shows that loading empties the list, instead of the list having been empty all along.
    report->ReportText->Lines().Add("stale");
    report->LoadDetails(nullptr);
    EXPECT_EQ(report->ReportText->Lines().GetCount(), 0);
    report->ReportText->Clear();
    EXPECT_TRUE(report->ReportText->IsNull());
    report->LoadDetails(nullptr);
    EXPECT_EQ(report->ReportText->Lines().GetCount(), 0);
}

TEST_F(ServiceModel, SavingMemoLinesReplacesTheFileOrAnswersFalse)
{
    FailingFiles files;
    plat::ScopedFileAccess scope(files);
    const std::string name = "report.rtf";
    files.files.put(name, {'o', 'u', 'd', '\n', 'x'});
    Owned<THelpdeskReport> report;
    report->ReportText->SetValue(name);
    report->LoadDetails(nullptr);
    EXPECT_EQ(report->ReportText->Lines().GetCount(), 2); // LF ends read too
    // Unmodified lines are not written.
    EXPECT_TRUE(report->ReportText->SaveDetails(nullptr, false));
    // The bare LF tells the two outcomes apart: a save writes CR LF, as seen below, so a rewritten
    // file would differ.
    EXPECT_EQ(*files.files.find(name), (std::vector<std::uint8_t>{'o', 'u', 'd', '\n', 'x'}));
    TStringList lines;
    lines.Add("nieuw");
    // An empty last line is kept, as a second CR LF at the end of the file.
    lines.Add("");
    report->ReportText->AssignLines(lines);
    report->ReportText->SetModified(true);
    files.failWrites = true;
    EXPECT_FALSE(report->ReportText->SaveDetails(nullptr, false));
    EXPECT_EQ(*files.files.find(name), (std::vector<std::uint8_t>{'o', 'u', 'd', '\n', 'x'}));
    files.failWrites = false;
    // The same call succeeds without a new SetModified, so a failed save leaves the lines marked
    // and can be repeated.
    EXPECT_TRUE(report->ReportText->SaveDetails(nullptr, false));
    const std::string written(files.files.find(name)->begin(), files.files.find(name)->end());
    EXPECT_EQ(written, "nieuw\r\n\r\n");
    // Without a value there is no file name to save to; that raises an assertion, whereas a failed
    // write only answers false.
    report->ReportText->Uninitialize();
    EXPECT_THROW(report->ReportText->SaveDetails(nullptr, false), EAssertionFailed);
}

} // namespace
} // namespace fixture
