/*
 * Copies the needed parts of the generated product into the given folder, points drive root,
 * registry and program folder at the copy, and starts the desktop with the service model. It then
 * shows the problem solver on the first registered product's stored report. The order matters: the
 * registry must be reloaded before products are collected, and the model must know its types
 * before the report is created.
 */
#include "support/storedreport.hpp"

#include <cstdlib>

#include "desktop/appobj.hpp"
#include "desktop/quorstack.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/apphelp.hpp"
#include "service/discovery.hpp"
#include "service/shared.hpp"
#include "service/techinfo.hpp"

namespace ui_test {

svc::TfrmProblemSolver* ShowStoredReport(const std::filesystem::path& folder)
{
    // Without this variable there is no product to copy, and callers get null before anything is
    // set up.
    const char* product = std::getenv("RUZI_PRODUCT_DIR");
    if (!product)
        return nullptr;
    // Folders are copied whole. Existing files are not overwritten but raise an error, so the
    // target must be fresh.
    for (const char* rel : {"Registry", "Windows", "Service", "Logs", "Readme.txt", "Menu/menu.hlp"}) {
        std::filesystem::create_directories((folder / rel).parent_path());
        std::filesystem::copy(std::filesystem::path(product) / rel, folder / rel,
                              std::filesystem::copy_options::recursive);
    }
    plat::set_drive_root(folder.string());
    plat::reg::reload();
    svc::SetProgramFolder((folder / "Service").string());
    dsk::StartDesktopBase();
    dsk::Application().SetTitle("Quorvani Service");
    dsk::SetApplicationTitle("Quorvani Service");
    svc::RegisterTechInfoSections();
    dsk::StartDesktopFramework();
    svc::RegisterMakerProductTables();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass(),
                            &svc::THelpdeskReportDesc::StaticClass()});
    svc::LoadHelpContextFile("ServiceHelp.ghc", (folder / "Service").string());

    // The report belongs to the product the registry lists first.
    dsk::TObjectList products(false);
    svc::CollectRegisteredProducts(products);
    auto* velorne = static_cast<svc::TServiceItem*>(products.Get(0));
    // Taken off the list before the report is made for it.
    products.Extract(velorne);
    auto* form = new svc::TfrmProblemSolver(&dsk::Application());
    // For a product named "X" the report's path is Reports\X\Report01.
    form->SetReport(svc::THelpdeskReport::Create("Reports\\" + velorne->Name->FToString() + "\\Report01", velorne));
    form->SetLeft(100);
    form->SetTop(50);
    form->Show();
    dsk::Application().ProcessMessages();
    return form;
}

} // namespace ui_test
