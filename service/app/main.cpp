// service: the customer-service tool. Lies in Service/ of the product; the product folder
// above it is the drive root.
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/runscript.hpp"
#include "desktop/widgets.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/apphelp.hpp"
#include "service/discovery.hpp"
#include "service/mainform.hpp"
#include "service/onlineupdate.hpp"
#include "service/shared.hpp"
#include "service/techinfo.hpp"
#include "service/updatefolder.hpp"

namespace {

// Reads both registry roots the tool writes, so that a damaged file stops the start
// before anything is written to it.
bool RegistryReadable()
{
    try {
        for (plat::reg::Root root : {plat::reg::Root::CurrentUser, plat::reg::Root::LocalMachine}) {
            plat::reg::Registry reg(root);
            reg.OpenKey("Software", false);
        }
        return true;
    } catch (const plat::reg::RegistryError& e) {
        dsk::QuorMessageBox(e.what(), dsk::qmtError, dsk::qmbOK, dsk::qmdOK);
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string self = plat::program_file();
    if (self.empty())
        self = std::filesystem::absolute(argv[0]).string();
    plat::set_drive_root_to_product_of(self, 1);

    dsk::StartDesktopBase();
    dsk::Application().Initialize();
    dsk::Application().SetTitle("Quorvani Service");
    dsk::SetApplicationTitle("Quorvani Service");
    dsk::InstallRunScriptFromEnvironment("SERVICE_RUN_SCRIPT", "SERVICE_RUN_LOG");
    dsk::InstallControlMapFromEnvironment("SERVICE_CONTROL_MAP");
    if (!RegistryReadable())
        return 1;
    try {
        svc::LoadHelpContextFile("ServiceHelp.ghc");
    } catch (const std::exception& e) {
        dsk::QuorMessageBox(e.what(), dsk::qmtError, dsk::qmbOK, dsk::qmdOK);
        return 1;
    }
    svc::RegisterTechInfoSections();
    dsk::StartDesktopFramework();
    svc::RegisterMakerProductTables();
    svc::RegisterOnlineForms();
    // A download a crash cut short leaves nothing behind, and a product's updates are the
    // earlier ones or the new ones whole.
    svc::ClearUpdateLeftovers();

    auto* form = new svc::TfrmMain(&dsk::Application(), std::vector<std::string>(argv + 1, argv + argc));
    dsk::Application().Run(form);
    dsk::FreeApplication();
    dsk::TFinalizationList::Finalize();
    return 0;
}
