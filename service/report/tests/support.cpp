/*
 * Builds and takes down the surroundings of one report test. SetUp points process-wide settings of
 * the platform, desktop and service layers at the fixture's own members, and TearDown detaches
 * them again. In between, product(), user() and open_report() make objects that the fixture keeps
 * and TearDown frees, so a test must not free them itself. open_report() draws on product(), so a
 * report's product exists even when the test never asked for one.
 */
#include "support.hpp"

#include <fstream>
#include <sstream>

#include "desktop/finalize.hpp"
#include "desktop/quormessages.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/shared.hpp"
#include "service/techinfo.hpp"

namespace reporttest {

namespace {

// A section whose text is fixed.
class FixtureSection : public svc::TTechInfo {
public:
    FixtureSection(const char* id, std::uint8_t number, std::vector<std::string> lines)
        : svc::TTechInfo(id, number), m_lines(std::move(lines))
    {
    }

protected:
    void DoCollectInfo() override {}
    const std::vector<std::string>& DoGetInfoText() override
    {
        // Refilled on every call, so a caller that altered InfoLines still gets the fixed text the
        // next time.
        InfoLines = m_lines;
        return InfoLines;
    }

private:
    std::vector<std::string> m_lines;
};

} // namespace

void ReportTest::SetUp()
{
    // Read before the next line replaces it, because TearDown restores this value.
    m_oldRoot = plat::drive_root();
    plat::set_drive_root(dir.path().string());
    plat::reg::reload();
    plat::set_clock(&m_clock);
    svc::SetSystemFacts(&facts);
    std::filesystem::create_directories(program());
    svc::SetProgramFolder(program().string());
    // Every message box is answered with 1 at once, so no test waits for a user. The lambda holds
    // this, so it must be taken out before the fixture is destroyed.
    dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
        messages.push_back(text);
        return 1;
    });
    svc::RegisterTechInfoSections();
    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass(),
                            &svc::THelpdeskReportDesc::StaticClass()});
}

void ReportTest::TearDown()
{
    // Reports go before the product they were created with, and both go before the finalization
    // list runs.
    for (auto* r : m_reports)
        dsk::TObject::Free(r);
    if (m_user)
        dsk::TObject::Free(m_user);
    if (m_product)
        dsk::TObject::Free(m_product);
    dsk::TFinalizationList::Finalize();
    // The shower, the facts and the clock all refer to members of this fixture, so they are unset
    // while those members still exist.
    dsk::SetQuorMessageShower(nullptr);
    svc::SetProgramFolder("");
    svc::SetSystemFacts(nullptr);
    plat::set_clock(nullptr);
    plat::reg::reload();
    plat::set_drive_root(m_oldRoot);
}

svc::TQuorApplication* ReportTest::product()
{
    // Made on the first call and shared afterwards: a change a test makes to the product stays
    // visible to later calls and to its reports.
    if (!m_product) {
        m_product = dsk::TAppObj::New<svc::TQuorApplication>();
        m_product->Name->SetAsString("Velorne Racer");
        m_product->Build->SetAsString("1.0.0");
        m_product->HelpDeskDescription->SetAsString("Service Center Velorne Racer");
        m_product->HelpDeskPostAddress->SetAsString("Antwoordnummer 1234");
        m_product->HelpDeskZipcode->SetAsString("9999 ZZ Voorbeeldstad");
        m_product->HelpDeskFaxNumber->SetAsString("000-0000000");
    }
    return m_product;
}

svc::TUser* ReportTest::user()
{
    if (!m_user) {
        m_user = dsk::TAppObj::New<svc::TUser>();
        // Each entry pairs a pointer to a TUser field with its text, so the first one sets
        // Initials to "J.". Organization is deliberately given as empty text.
        const std::pair<dsk::TStringProp * svc::TUser::*, const char*> values[] = {
            {&svc::TUser::Initials, "J."},        {&svc::TUser::Prefix, "de"},
            {&svc::TUser::LastName, "Vries"},     {&svc::TUser::Street, "Dorpsstraat"},
            {&svc::TUser::HouseNumber, "12"},     {&svc::TUser::ZipCode, "1234 AB"},
            {&svc::TUser::City, "Voorbeeldstad"}, {&svc::TUser::Country, "Nederland"},
            {&svc::TUser::Organization, ""},      {&svc::TUser::EMail, "j.devries@example.com"},
            {&svc::TUser::Tel, "012-3456789"},    {&svc::TUser::Fax, "012-3456780"},
        };
        for (const auto& [field, value] : values)
            (m_user->*field)->SetAsString(value);
        m_user->CallBeforeFax->SetAsVariant(dsk::Variant(true));
    }
    return m_user;
}

void ReportTest::use_fixture_sections()
{
    dsk::TObjectList* sections = svc::GeneralServiceItem()->Sections;
    sections->Clear();
    sections->Add(new FixtureSection("SystemSummary", 0, {"\\par Processor:\\tab Fixture 1 GHz", "\\par"}));
    sections->Add(new FixtureSection("Joystick", 4, {"\\par Aantal joysticks:\\tab 0", "\\par"}));
}

svc::THelpdeskReport* ReportTest::open_report(const std::string& rel)
{
    std::string folder = rel;
    // Only the copy gets forward slashes, for the folder on disk; Create receives rel with its
    // backslashes.
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    std::filesystem::create_directories(program() / folder);
    m_reports.push_back(svc::THelpdeskReport::Create(rel, product()));
    return m_reports.back();
}

std::string read_file(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as stored. A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // Replaces existing contents; the temporary stream closes at the end of the statement, so the
    // bytes can be read back at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace reporttest
