/*
 * Points the drive root, registry and program folder at the given product and starts the framework
 * before making the form, which is returned unshown, so each caller can choose its display first.
 */
#include "addressdemo.hpp"

#include "desktop/appobj.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/model.hpp"
#include "service/shared.hpp"

namespace screen_test {

svc::TfrmAddressChange* BuildAddressChange(const std::string& productDir)
{
    // The reload follows the new root so that registry reads come from this product's files.
    plat::set_drive_root(productDir);
    plat::reg::reload();
    svc::SetProgramFolder(productDir + "/Service");
    dsk::Application().SetTitle("Quorvani Service");
    dsk::SetApplicationTitle("Quorvani Service");
    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass()});
    auto* form = new svc::TfrmAddressChange(&dsk::Application());
    // The designed position keeps the Left and Top set below, a fixed place on screen.
    form->Position = dsk::poDesigned;
    form->SetLeft(100);
    form->SetTop(50);
    return form;
}

} // namespace screen_test
