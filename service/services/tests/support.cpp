/*
 * Gives each test its own drive root and process-wide settings, and offers the helpers the tests
 * share. SetUp redirects the drive root, clock, program folder, message shower and PATH before a
 * test body runs, and TearDown resets them after it. Products found in the registry and products
 * made by hand land in one list, and collected services in one vector, both emptied by TearDown.
 * The free functions handle files, scripts and child processes and need no fixture.
 */
#include "support.hpp"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/finalize.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/widgets.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/apphelp.hpp"
#include "service/browser.hpp"
#include "service/discovery.hpp"
#include "service/report.hpp"
#include "service/shared.hpp"
#include "service/techinfo.hpp"

namespace servicestest {

void ServicesTest::SetUp()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    m_oldRoot = plat::drive_root();
    plat::set_drive_root(dir.path().string());
    for (const char* rel : {"Registry", "Windows", "Service", "Uninstall", "Logs", "Readme.txt", "Menu/menu.hlp"}) {
        const std::filesystem::path from = testsupport::product_dir() / rel;
        ASSERT_TRUE(std::filesystem::exists(from)) << from;
        // The copy makes no missing parent folders, so "Menu/menu.hlp" needs "Menu" to exist
        // first.
        std::filesystem::create_directories((dir.path() / rel).parent_path());
        std::filesystem::copy(from, dir.path() / rel, std::filesystem::copy_options::recursive);
    }
    plat::reg::reload();
    plat::set_clock(&m_clock);
    svc::SetProgramFolder(program().string());
    // The application first: it installs its own message boxes, which the recorder replaces.
    dsk::Application().SetTitle("Quorvani Service");
    // The lambda holds this fixture's address, so TearDown must unset it before the fixture goes.
    dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
        messages.push_back(text);
        return 1;
    });
    dsk::SetApplicationTitle("Quorvani Service");
    svc::RegisterTechInfoSections();
    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass(),
                            &svc::THelpdeskReportDesc::StaticClass()});
    svc::LoadHelpContextFile("ServiceHelp.ghc", program().string());
    // The desktop's opener records its folder and its argument.
    std::filesystem::create_directories(dir.path() / "bin");
    // The folder and argument are expanded when the script runs, but the path of opened.txt is
    // fixed here. A call with a.htm from /tmp/x appends "/tmp/x|a.htm".
    write_script(dir.path() / "bin/xdg-open",
                 "echo \"$(pwd)|$1\" >> \"" + (dir.path() / "opened.txt").string() + "\"\n");
    // Kept as a string of its own, since the pointer from getenv may not survive the setenv below.
    m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir.path() / "bin").string() + ":" + m_oldPath).c_str(), 1);
}

void ServicesTest::TearDown()
{
    // Service references and product entries are dropped while the application still exists.
    services.clear();
    products.Clear();
    dsk::TFinalizationList::Finalize();
    dsk::FreeApplication();
    svc::SetProgramStarter(nullptr);
    svc::SetProgramEnd(nullptr);
    svc::SetReportPrinter(nullptr);
    dsk::SetQuorMessageShower(nullptr);
    svc::SetProgramFolder("");
    setenv("PATH", m_oldPath.c_str(), 1);
    plat::set_clock(nullptr);
    plat::reg::reload();
    plat::set_drive_root(m_oldRoot);
}

// The first call fills the shared list and later calls only search it, so entries made by
// product() can match too. Returns null when no name is equal.
svc::TQuorApplication* ServicesTest::discovered(const std::string& name)
{
    if (!m_discovered) {
        svc::RegisterMakerProductTables();
        svc::CollectRegisteredProducts(products);
        m_discovered = true;
    }
    for (int i = 0; i < products.GetCount(); ++i) {
        auto* p = static_cast<svc::TQuorApplication*>(products.Get(i));
        if (p->Name->FToString() == name)
            return p;
    }
    return nullptr;
}

svc::TQuorApplication* ServicesTest::product(const std::string& name)
{
    auto* p = dsk::TAppObj::New<svc::TQuorApplication>();
    products.Add(p);
    p->Name->SetAsString(name);
    p->Build->SetAsString("1.0");
    return p;
}

// The references stay in the fixture's vector after the return, until TearDown.
std::vector<std::string> ServicesTest::service_names(svc::TServiceItem* item)
{
    svc::TServiceCollectorRef collector(new svc::TServiceCollector());
    collector->CollectServices(item, services);
    std::vector<std::string> names;
    for (const auto& s : services)
        names.push_back(s->GetName());
    return names;
}

void ServicesTest::set_classes(const std::vector<std::pair<std::string, std::string>>& defaults)
{
    // The file goes before the reload, so that old keys are not read back from it.
    std::filesystem::remove(dir.path() / "Registry/HKEY_CLASSES_ROOT.reg");
    plat::reg::reload();
    plat::reg::Registry reg(plat::reg::Root::ClassesRoot);
    for (const auto& [key, value] : defaults) {
        ASSERT_TRUE(reg.OpenKey("\\" + key, true)) << key;
        // An empty value still leaves the key created, but with no default value written.
        if (!value.empty())
            reg.WriteString("", value);
        reg.CloseKey();
    }
}

// With no opened.txt yet the text is empty and so is the list.
std::vector<std::string> ServicesTest::opened() const
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(dir.path() / "opened.txt"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that cannot be opened gives "", the same as an empty one.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

void write_script(const std::filesystem::path& path, const std::string& body)
{
    write_file(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

void reap_children()
{
    int status = 0;
    int reaped = 0;
    // Two children give two process ids, then -1 ends the loop with a count of 2. Exit statuses
    // are not checked, so a failed child counts as well.
    while (::wait(&status) > 0)
        ++reaped;
    ASSERT_GT(reaped, 0);
}

} // namespace servicestest
