// techinfo_dump: one technical-information section collected on this machine, printed as
// the help-desk report holds it (one rich-text fragment a line).
//
//   techinfo_dump [--root FOLDER] [--product NAME] SECTION
//
// FOLDER is the drive root whose registry store is read (default: $RUZI_PRODUCT_DIR, else
// the current folder); NAME a product of the store (its key name or its name), whose log
// paths the section receives; SECTION a section id such as WindowsMemory.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/appobj.hpp"
#include "desktop/cp1252.hpp"
#include "desktop/finalize.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/discovery.hpp"
#include "service/model.hpp"
#include "service/techinfo.hpp"

namespace {

// Returns the exit code, so that run can end with "return usage()".
int usage()
{
    std::fprintf(stderr, "usage: techinfo_dump [--root FOLDER] [--product NAME] SECTION\n");
    return 2;
}

// The language key of a product of the store: "<maker key>\<product>\<version>\<language>".
bool find_product(const std::string& name, std::string& languageKey)
{
    // Each product key is followed down through the names in its CurrentVersion and
    // CurrentLanguage values: for product P, version 1.0 and language NL give the maker key
    // followed by \P\1.0\NL. languageKey is written only on a match, and the first match wins.
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKeyReadOnly(std::string("\\") + svc::kMakerKey))
        return false;
    for (const std::string& product : reg.GetKeyNames()) {
        plat::reg::Registry p(plat::reg::Root::LocalMachine);
        const std::string productKey = std::string("\\") + svc::kMakerKey + "\\" + product;
        // The type is checked before the text is read; a product without such a value is passed
        // over and the search goes on.
        if (!p.OpenKeyReadOnly(productKey) || p.GetDataType("CurrentVersion") != plat::reg::ValueType::String)
            continue;
        const std::string versionKey = productKey + "\\" + p.ReadString("CurrentVersion");
        if (!p.OpenKeyReadOnly(versionKey) || p.GetDataType("CurrentLanguage") != plat::reg::ValueType::String)
            continue;
        const std::string key = versionKey + "\\" + p.ReadString("CurrentLanguage");
        if (!p.OpenKeyReadOnly(key))
            continue;
        // The default value of the language key serves as the display name. Where it holds no
        // text, the product can still be found by its key name.
        const std::string display = p.GetDataType("") == plat::reg::ValueType::String ? p.ReadString("") : "";
        if (plat::reg::same_name(product, name) || plat::reg::same_name(display, name)) {
            languageKey = key;
            return true;
        }
    }
    return false;
}

// Returns 0 once the section is printed and 2 when an argument, section or product is refused.
// Exceptions are left to main.
int run(int argc, char** argv)
{
    std::string root, product, section;
    // An empty variable counts as unset. --root replaces whichever folder is chosen here.
    if (const char* env = std::getenv("RUZI_PRODUCT_DIR"); env && *env)
        root = env;
    else
        root = std::filesystem::current_path().string();
    // An option that lacks its value, an unknown option and a second section all end in the usage
    // text. ++i steps over a value that has been taken.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--root" && i + 1 < argc)
            root = std::filesystem::absolute(argv[++i]).string();
        else if (a == "--product" && i + 1 < argc)
            product = dsk::Utf8ToCp1252(argv[++i]);
        else if (!a.empty() && a[0] != '-' && section.empty())
            section = a;
        else
            return usage();
    }
    if (section.empty())
        return usage();
    // The registry store is found under this root, so it is set before find_product or the reads
    // of the log paths open a key.
    plat::set_drive_root(root);

    const svc::TSectionInfo* info = nullptr;
    for (const svc::TSectionInfo& s : svc::kSections)
        if (plat::reg::same_name(s.id, section))
            info = &s;
    if (info == nullptr) {
        std::fprintf(stderr, "techinfo_dump: no section \"%s\"\n", section.c_str());
        return 2;
    }
    // The section classes are registered before TClassRec::Find looks one up by its name.
    svc::RegisterTechInfoSections();
    const dsk::TClassRec* cls = nullptr;
    for (const svc::TSectionClass& c : svc::kSectionClasses)
        if (plat::reg::same_name(c.id, info->id))
            cls = dsk::TClassRec::Find(c.className);
    // A section can be listed in kSections and still end here: cls stays null when kSectionClasses
    // has no entry for it or Find has no such class.
    if (cls == nullptr || !cls->CanCreate()) {
        std::fprintf(stderr, "techinfo_dump: the section \"%s\" is not collected by this build\n", info->id);
        return 2;
    }

    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass()});
    // Stays null without --product, and CollectInfo is then called with null.
    svc::TServiceItem* item = nullptr;
    if (!product.empty()) {
        std::string key;
        if (!find_product(product, key)) {
            std::fprintf(stderr, "techinfo_dump: no product \"%s\" in the store\n", dsk::Cp1252ToUtf8(product).c_str());
            return 2;
        }
        item = dsk::TAppObj::New<svc::TServiceItem>();
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        reg.OpenKeyReadOnly(key);
        // A log path that the store does not hold as text leaves its property as it was.
        for (const auto& [value, prop] : {std::pair{"InstallLog", item->InstallLog}, {"ProgramLog", item->ProgramLog}})
            if (reg.GetDataType(value) == plat::reg::ValueType::String)
                prop->SetAsString(reg.ReadString(value));
    }
    // The collector comes from a class record and is released through TObject::Free, also when
    // CollectInfo throws.
    std::unique_ptr<svc::TTechInfo, void (*)(svc::TTechInfo*)> collector(
        static_cast<svc::TTechInfo*>(cls->Create()), [](svc::TTechInfo* t) { dsk::TObject::Free(t); });
    collector->CollectInfo(item);
    // The collected text is in code page 1252 and is converted to UTF-8 for printing.
    for (const std::string& line : collector->GetInfoText())
        std::printf("%s\n", dsk::Cp1252ToUtf8(line).c_str());
    dsk::TObject::Free(item);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The regional settings are those of the user's locale.
    std::setlocale(LC_ALL, "");
    // Starts as failure, so an exception that leaves run gives exit code 1.
    int code = 1;
    try {
        code = run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "techinfo_dump: %s\n", e.what());
    }
    // Finalization follows both a normal return from run and a caught exception. It has its own
    // try, and an error here turns even a successful run into exit code 1.
    try {
        dsk::TFinalizationList::Finalize();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "techinfo_dump: %s\n", e.what());
        code = 1;
    }
    return code;
}
