/*
 * Gives each model test a fresh start: a scratch folder as drive root, an empty registry store, a
 * started framework and a model that knows the item and user descriptions. Small classes with no
 * information of their own fill the places of the technical sections, so items can be created
 * without the real collectors. TearDown undoes this in reverse and puts the earlier drive root
 * back.
 */
#include "support.hpp"

#include "desktop/finalize.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"

namespace svctest {

// Stand-ins for the section classes that the technical-information collectors provide.
#define SECTION_STANDIN(Name)                                                                                          \
    class Name : public svc::TTechInfo {                                                                               \
        DSK_CLASS(Name)                                                                                                \
    protected:                                                                                                         \
        void DoCollectInfo() override {}                                                                               \
        const std::vector<std::string>& DoGetInfoText() override { return InfoLines; }                                 \
    };                                                                                                                 \
    DSK_REGISTER_CLASS(Name, svc::TTechInfo)

// Registration by class name is what makes these usable as sections: 13 classes, one for each
// section of the general item.
SECTION_STANDIN(TSystemInfo)
SECTION_STANDIN(TVideoInfo)
SECTION_STANDIN(TMemoryInfo)
SECTION_STANDIN(TDiskInfo)
SECTION_STANDIN(TJoystickInfo)
SECTION_STANDIN(TSoundCardInfo)
SECTION_STANDIN(TPrinterInfo)
SECTION_STANDIN(TMCIInfo)
SECTION_STANDIN(TWindowsInfo)
SECTION_STANDIN(TRegionalInfo)
SECTION_STANDIN(TDirectXInfo)
SECTION_STANDIN(TSystemFilesInfo)
SECTION_STANDIN(TLogFilesInfo)

void ModelTest::SetUp()
{
    m_oldRoot = plat::drive_root();
    // The root has to point at the scratch folder before the reload, or the registry would be
    // loaded from the earlier root.
    plat::set_drive_root(dir.path().string());
    plat::reg::reload();
    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass()});
}

void ModelTest::TearDown()
{
    // Finalizing comes first, while the drive root still points at the scratch folder, because
    // finalizers may still remove files there, such as the temporary folder.
    dsk::TFinalizationList::Finalize();
    plat::reg::reload();
    plat::set_drive_root(m_oldRoot);
}

void ModelTest::copy_from_product(const std::string& rel) const
{
    const std::filesystem::path from = testsupport::product_dir() / rel;
    // A failed ASSERT_ leaves this function only, so the calling test goes on without the copied
    // files.
    ASSERT_TRUE(std::filesystem::exists(from)) << from;
    // The copy does not make missing parent folders itself.
    std::filesystem::create_directories((dir.path() / rel).parent_path());
    std::filesystem::copy(from, dir.path() / rel,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

std::string section_ids(const svc::TServiceItem& item)
{
    std::string ids;
    for (int i = 0; i < item.Sections->GetCount(); ++i)
        ids += (i ? "," : "") + static_cast<svc::TTechInfo*>(item.Sections->Get(i))->GetId();
    return ids;
}

} // namespace svctest
