/*
 * Builds the list of installed products from two sources: the maker's registry key first, then the
 * [ProgInfo] lines of the maker's INI file. A registry product is filled by walking from its key
 * to the current version and then to the current language. An INI line names a table, whose
 * registered fill procedure fills a new product from a section, so the tables must be registered
 * before collecting starts. Both paths attach technical sections by id from the general item and
 * hand finished products to the caller's list. Errors are caught per value, product or line, so
 * the rest of the collection goes on.
 */
#include "service/discovery.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "desktop/finalize.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/trim.hpp"

namespace svc {

DSK_REGISTER_CLASS(TUnknownApplication, TQuorApplication)
DSK_REGISTER_CLASS(TAddedApplication, TQuorApplication)

namespace {

// Runs `f`; any error leaves what it would have set as it was.
template <typename F>
void guarded(F f)
{
    // Only exceptions derived from std::exception are stopped here; steps of `f` done before the
    // error keep their effect.
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

void TUnknownApplication::AfterConstruction()
{
    // The inherited call creates the properties, so `Name` may be used only after it.
    TQuorApplication::AfterConstruction();
    Name->SetAsString("Anders...");
}

std::string TUnknownApplication::GetDisplayName() const
{
    return Name->GetAsString();
}

TAddedApplication* TAddedApplication::CreateNamed(const std::string& name)
{
    // The caller owns the new product.
    auto* product = TAppObj::New<TAddedApplication>();
    product->Name->SetAsString(name);
    product->Build->SetAsString("???");
    TObjectList* sections = GeneralServiceItem()->Sections;
    // The section pointers are shared with the general item, which owns them; nothing is copied.
    for (int i = 0; i < sections->GetCount(); ++i)
        product->Sections->Add(sections->Get(i));
    return product;
}

// --- the maker's INI file ------------------------------------------------------------

TProfileIni::TProfileIni(std::string name)
{
    // A name with either kind of slash is kept as given. "QUORVANI.INI" has none and becomes
    // "C:\WINDOWS\QUORVANI.INI" before it is resolved to a real path.
    if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos)
        name = "C:\\WINDOWS\\" + name;
    m_file = plat::resolve_path(name);
}

std::string TProfileIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    return plat::get_private_profile_string(section.c_str(), key.c_str(), def.c_str(), m_file.c_str());
}

std::vector<std::string> TProfileIni::ReadSectionValues(const std::string& section) const
{
    std::vector<std::string> lines;
    for (const std::string& key : plat::get_private_profile_keys(section.c_str(), m_file.c_str()))
        lines.push_back(key + "=" + ReadString(section, key, ""));
    return lines;
}

// --- dates and versions --------------------------------------------------------------

TDateTime RegSateStrToDate(const std::string& text)
{
    // Reads `count` digits from position `from` without a bounds check, so it may be called only
    // after the length of the text is known. Signs and blanks are refused like any other
    // non-digit.
    auto number = [&](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                throw EConvertError("'" + text + "' is not a valid date");
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    int year = 0, month = 0, day = 0;
    // "19990412" splits into 1999, 4 and 12; the short form "990412" gives 1900 + 99, 4 and 12, so
    // six digits cannot express a year after 1999.
    if (text.size() == 8) {
        year = number(0, 4);
        month = number(4, 2);
        day = number(6, 2);
    } else if (text.size() == 6) {
        year = 1900 + number(0, 2);
        month = number(2, 2);
        day = number(4, 2);
    } else {
        throw EQuorvani("", "RegSateStrToDate: ", text + " is geen geldige datum");
    }
    TDateTime result = 0;
    // Digits alone do not make a date: "19990231" passes the reading above and is refused here.
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("'" + text + "' is not a valid date");
    return result;
}

std::string ShortVersion(const std::string& version)
{
    // For "7.01.015" the points are at 1 and 4, and the first four characters "7.01" are returned.
    // Without a first point the second search is skipped, because npos + 1 would wrap to 0.
    const auto first = version.find('.');
    const auto second = first == std::string::npos ? first : version.find('.', first + 1);
    if (second == std::string::npos)
        return std::string(plat::trim(version, " \t"));
    return version.substr(0, second);
}

// --- registry products ---------------------------------------------------------------

void AddTechInfoById(TServiceItem& product, const std::string& id)
{
    TObjectList* sections = GeneralServiceItem()->Sections;
    for (int i = 0; i < sections->GetCount(); ++i) {
        auto* section = static_cast<TTechInfo*>(sections->Get(i));
        if (plat::reg::same_name(section->GetId(), id))
            product.Sections->Add(section);
    }
}

// Goes down from the product key to the version key and then the language key, opening one at a
// time. A missing key on the way ends the reading and leaves the remaining properties as they
// were, which the caller notices by an empty name. Errors before the language key is open are
// mostly unguarded and reach the caller, which drops the product.
void ReadProductFromRegistry(TQuorApplication& product, plat::reg::Registry& reg, const std::string& keyPath)
{
    if (!reg.OpenKey("\\" + keyPath, false))
        return;
    const std::string version = reg.ReadString("CurrentVersion");
    reg.CloseKey();
    const std::string versionKey = "\\" + keyPath + "\\" + version;
    if (!reg.OpenKey(versionKey, false))
        return;
    // The path is kept because the key is closed before TechInfo, and the version key must be
    // opened again after it.
    const std::string remembered = reg.CurrentPath();
    reg.CloseKey();
    if (reg.OpenKey("\\" + remembered + "\\TechInfo", false)) {
        // Each value name under TechInfo is a section id, and the text "True" in any case selects
        // it. A value that cannot be read skips only that section.
        for (const std::string& name : reg.GetValueNames())
            guarded([&] {
                if (plat::reg::same_name(reg.ReadString(name), "True"))
                    AddTechInfoById(product, name);
            });
        reg.CloseKey();
    }
    reg.OpenKey("\\" + remembered, false);
    const std::string language = reg.ReadString("CurrentLanguage");
    reg.CloseKey();
    if (!reg.OpenKey(versionKey + "\\" + language, false))
        return;

    // One guard per property: a failing value leaves that property unchanged and the next ones are
    // still read.
    auto text = [&](TStringProp* prop, const char* value) {
        guarded([&] { prop->SetAsString(reg.ReadString(value)); });
    };
    text(product.Name, "");
    text(product.HelpFile, "HelpFile");
    text(product.ReadmeFile, "ReadMeFile");
    text(product.InstallLog, "InstallLog");
    text(product.ProgramLog, "ProgramLog");
    try {
        product.Build->SetAsString(reg.ReadString("ReleaseVersion"));
    } catch (const std::exception&) {
        guarded([&] { product.Build->SetAsString("???"); });
    }
    guarded(
        [&] { product.ReleaseDate->SetAsVariant(Variant::FromDate(RegSateStrToDate(reg.ReadString("ReleaseDate")))); });
    // The uninstall command lies in another branch of the registry and `reg` holds one key at a
    // time. The language key is therefore closed and opened again by its saved path, since the
    // help-desk values below are read from it. When the uninstall entry is missing, the command is
    // set to an empty text.
    guarded([&] {
        const std::string uninstallKey = reg.ReadString("UninstallKey");
        const std::string here = reg.CurrentPath();
        reg.CloseKey();
        std::string command;
        if (reg.OpenKey(std::string("\\") + kUninstallKey + "\\" + uninstallKey, false)) {
            guarded([&] { command = reg.ReadString("UninstallString"); });
            reg.CloseKey();
        }
        reg.OpenKey("\\" + here, false);
        product.Uninstall->SetAsString(command);
    });
    text(product.HelpdeskURL, "URLHelpdesk");
    text(product.HelpDeskEmailAddress, "HelpdeskEmailAddress");
    text(product.HelpDeskPostAddress, "HelpdeskPostAddress");
    text(product.HelpDeskFaxNumber, "HelpdeskFaxNumber");
    text(product.HelpDeskZipcode, "HelpdeskZipcode");
    text(product.HelpDeskDescription, "Helpdeskdescription");
    reg.CloseKey();
}

void CollectRegisteredProducts(TObjectList& list)
{
    // The names are gathered first, so each product below can work with a registry object of its
    // own.
    std::vector<std::string> names;
    guarded([&] {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (reg.OpenKey(kMakerKey, false)) {
            names = reg.GetKeyNames();
            reg.CloseKey();
        }
    });
    for (const std::string& name : names) {
        // "Shared" holds settings common to the maker's programs, such as the user's registration,
        // and is not a product.
        if (plat::reg::same_name(name, "Shared"))
            continue;
        // Declared outside the try block so that the handler can free a half-filled product.
        TQuorApplication* product = nullptr;
        try {
            plat::reg::Registry reg(plat::reg::Root::LocalMachine);
            const std::string key = std::string(kMakerKey) + "\\" + name;
            bool added = false;
            if (reg.OpenKey("\\" + key, false)) {
                // A failing read leaves `added` false, and the key is then treated as an ordinary
                // product.
                guarded([&] { added = reg.ValueExists("AddedByService") && reg.ReadBool("AddedByService"); });
                reg.CloseKey();
            }
            if (added)
                product = TAppObj::New<TAddedApplication>();
            else
                product = TAppObj::New<TQuorApplication>();
            ReadProductFromRegistry(*product, reg, key);
            // A product without a name cannot be listed; this also removes those whose version or
            // language key was missing.
            if (product->Name->GetAsString().empty()) {
                TObject::Free(product);
                continue;
            }
            list.Add(product);
        } catch (const std::exception&) {
            TObject::Free(product);
        }
    }
    CollectProgInfoProducts(list);
}

std::string GetProductIdentification(const std::string& keyName)
{
    // The bare key name is the fallback: it stays when the key is absent or any read below fails.
    std::string result = keyName;
    guarded([&] {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        const std::string key = std::string("\\") + kMakerKey + "\\" + keyName;
        if (!reg.OpenKey(key, false))
            return;
        const std::string version = reg.ReadString("CurrentVersion");
        std::string language, release;
        if (reg.OpenKey("\\" + key.substr(1) + "\\" + version, false)) {
            language = reg.ReadString("CurrentLanguage");
            // The language is given without a leading backslash, so it is opened relative to the
            // version key that is open now.
            if (reg.OpenKey(language, false))
                release = reg.ReadString("ReleaseVersion");
        }
        // The version shown comes from "ReleaseVersion", not from the key name in
        // "CurrentVersion": release 7.01.015 in language NL gives "<key name> 7.01 NL".
        result = keyName + " " + ShortVersion(release) + " " + language;
    });
    return result;
}

// --- the product-table register and the INI products -----------------------------------

namespace {

using Register = std::vector<std::pair<std::string, TFillProc>>;
// Null until the first table is registered or looked up, and again after finalization.
Register* g_register = nullptr;

void free_register()
{
    delete g_register;
    g_register = nullptr;
}

Register& product_register()
{
    // The procedure is registered with the finalization list once, but added each time a new
    // register is made, so a register made after an earlier one was freed is also cleaned up.
    if (g_register == nullptr) {
        TFinalizationList& fin = TFinalizationList::Instance();
        if (!fin.IsRegistered(free_register))
            fin.RegisterFinalizeProcedure(free_register);
        g_register = new Register();
        fin.AddFinalizeProcedure(free_register);
    }
    return *g_register;
}

} // namespace

void RegisterProductTable(const std::string& name, TFillProc fill)
{
    // Equal names are kept side by side; their order here is the order in which they are tried.
    product_register().emplace_back(name, std::move(fill));
}

int ProductTableCount()
{
    return g_register ? static_cast<int>(g_register->size()) : 0;
}

void SplitProgInfoLine(const std::string& line, std::string& table, std::string& section)
{
    const auto eq = line.find('=');
    Assert(eq != std::string::npos, "Service16bit.SplitProgInfoLine: no \"=\" in " + line);
    // The search starts after the "=", so a comma in the key does not count, and later commas stay
    // in the section: "A,1=Tab , Sec,2" gives "Tab" and "Sec,2".
    const auto comma = line.find(',', eq + 1);
    Assert(comma != std::string::npos, "Service16bit.SplitProgInfoLine: no \",\" in " + line);
    table = plat::trim(std::string_view(line).substr(eq + 1, comma - eq - 1), " \t");
    section = plat::trim(std::string_view(line).substr(comma + 1), " \t");
}

TQuorApplication* CreateProductFromTable(const TProfileIni& ini, const std::string& table, const std::string& section)
{
    for (const auto& [name, fill] : product_register()) {
        if (!plat::reg::same_name(name, table))
            continue;
        // Each attempt gets a new product, so nothing that a failed fill procedure set carries
        // over to the next entry. The caller owns the product returned.
        auto* product = TAppObj::New<TQuorApplication>();
        try {
            fill(ini, section, *product);
            return product;
        } catch (const std::exception&) {
            TObject::Free(product);
        }
    }
    return nullptr;
}

void CollectProgInfoProducts(TObjectList& list)
{
    const TProfileIni ini(kMakerIni);
    for (const std::string& line : ini.ReadSectionValues("ProgInfo"))
        guarded([&] {
            std::string table, section;
            SplitProgInfoLine(line, table, section);
            // A table name that nobody registered gives null, and the line is passed over.
            if (TQuorApplication* product = CreateProductFromTable(ini, table, section))
                list.Add(product);
        });
}

std::string FirstHelpFile(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code ec;
    const std::string real = plat::resolve_path(folder);
    // With `ec` a folder that cannot be opened gives no entries instead of an exception, and the
    // result is then empty.
    for (const auto& entry : std::filesystem::directory_iterator(real, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string upper = plat::to_upper(name);
        // The length test leaves out a file named just ".hlp". An empty prefix matches every name.
        if (entry.is_regular_file(ec) && upper.size() > 4 && upper.ends_with(".HLP") &&
            upper.starts_with(plat::to_upper(prefix)))
            names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the choice the same on each run.
    std::sort(names.begin(), names.end(), plat::reg::NameLess());
    return names.empty() ? std::string() : names.front();
}

void Fill16bitProduct(const TProfileIni& ini, const std::string& section, TQuorApplication& product)
{
    // InstallLog must be set first, because the uninstall command on the next line is the
    // uninstaller's path followed by this log path.
    guarded([&] { product.InstallLog->SetAsString(ini.ReadString(section, "InstallLog", "")); });
    guarded([&] { product.Uninstall->SetAsString(kWindowsUninstaller + product.InstallLog->GetAsString()); });
    guarded([&] {
        product.HelpFile->SetAsString(ini.ReadString(section, "Helpfile", ""));
        // A help file named in the section wins; the folder is searched only without one. The
        // return leaves just this guarded step.
        if (!product.HelpFile->GetAsString().empty())
            return;
        // The Dutch key is tried before the English one.
        std::string folder = ini.ReadString(section, "Systeem directory", "");
        if (folder.empty())
            folder = ini.ReadString(section, "System directory", "");
        if (folder.empty())
            return;
        // The property gets the folder as the INI file writes it, not the resolved path that was
        // searched.
        if (const std::string file = FirstHelpFile(folder); !file.empty())
            product.HelpFile->SetAsString(folder + "\\" + file);
    });
    guarded([&] { product.ReadmeFile->SetAsString(ini.ReadString(section, "LeesMij", "")); });
    guarded([&] { product.Build->SetAsString(ini.ReadString(section, "ReleaseVersion", "")); });
    guarded([&] {
        // INI dates go through StrToDate rather than the digits-only reader used for registry
        // dates; a text it refuses leaves ReleaseDate unchanged.
        product.ReleaseDate->SetAsVariant(Variant::FromDate(StrToDate(ini.ReadString(section, "ReleaseDate", ""))));
    });
    // These products have no TechInfo key to choose their sections, so they all get this fixed
    // set.
    for (const char* id :
         {"SystemSummary", "VideoSystem", "WindowsMemory", "Drives", "Printer", "Windows", "SystemFiles"})
        AddTechInfoById(product, id);
}

void FindHelpFileByPrefix(const std::string& keyName, const std::string& prefix, const TProfileIni& ini,
                          TQuorApplication& product, const std::string& section)
{
    // `keyName` is a key of the INI section whose value is a folder. A match replaces a help file
    // set earlier; without a folder or match the property keeps its value.
    const std::string folder = ini.ReadString(section, keyName, "");
    if (folder.empty())
        return;
    if (const std::string file = FirstHelpFile(folder, prefix); !file.empty())
        product.HelpFile->SetAsString(folder + "\\" + file);
}

} // namespace svc
