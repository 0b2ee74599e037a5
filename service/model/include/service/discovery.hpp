#pragma once
// Installed-product discovery: the products that registered themselves under the maker's
// registry key, then the older products listed in [ProgInfo] of the maker's INI file
// ("QUORVANI.INI" in the Windows folder), each turned into a TQuorApplication. Every read
// is guarded on its own, so one failing product, line or value drops only itself.
#include <functional>
#include <string>

#include "plat/registry.hpp"
#include "service/model.hpp"

namespace svc {

// The placeholder "Anders..." for a program that is not listed; listed by its name alone.
class TUnknownApplication : public TQuorApplication {
    DSK_CLASS(TUnknownApplication)
    void AfterConstruction();
    std::string GetDisplayName() const override;
};

// A product the user names by hand (or one whose registry key says "AddedByService").
class TAddedApplication : public TQuorApplication {
    DSK_CLASS(TAddedApplication)
    // Name `name`, build "???" and every section of the general item.
    static TAddedApplication* CreateNamed(const std::string& name);
};

// An INI file read through the profile functions; a bare name is looked up in the Windows
// folder ("C:\WINDOWS").
class TProfileIni {
public:
    explicit TProfileIni(std::string name);
    const std::string& FileName() const { return m_file; }
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // The section's lines as "key=value", in file order.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;

private:
    std::string m_file;
};

inline constexpr const char* kMakerKey = "Software\\Quorvani";
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* kMakerIni = "QUORVANI.INI";
inline constexpr const char* kWindowsUninstaller = "C:\\WINDOWS\\QUORVANI\\UNINSTAL.EXE ";

// "yyyymmdd" or "yymmdd" (19yy); another length raises EQuorvani "RegSateStrToDate: <text>
// is geen geldige datum", non-digits or impossible dates EConvertError.
TDateTime RegSateStrToDate(const std::string& text);
// The version up to its second point: 7.01.015 gives 7.01; fewer points: the text trimmed.
std::string ShortVersion(const std::string& version);

// Registry products first, then the INI file's; the caller owns what it keeps.
void CollectRegisteredProducts(TObjectList& list);
void ReadProductFromRegistry(TQuorApplication& product, plat::reg::Registry& reg, const std::string& keyPath);
// "<key name> <short version> <language>", or the key name alone without a registry key.
std::string GetProductIdentification(const std::string& keyName);
// Adds each section of the general item whose id matches (without case).
void AddTechInfoById(TServiceItem& product, const std::string& id);

// The product-table register: names (without case) with fill procedures.
using TFillProc = std::function<void(const TProfileIni& ini, const std::string& section, TQuorApplication& product)>;
void RegisterProductTable(const std::string& name, TFillProc fill);
int ProductTableCount();
// "key=table , section": the table name and the section, trimmed; a line without "=" or
// without "," after it is an assertion failure.
void SplitProgInfoLine(const std::string& line, std::string& table, std::string& section);
// The first entry of that name whose fill procedure succeeds; nullptr when none does.
TQuorApplication* CreateProductFromTable(const TProfileIni& ini, const std::string& table, const std::string& section);
void CollectProgInfoProducts(TObjectList& list);
// The common filling of older products.
void Fill16bitProduct(const TProfileIni& ini, const std::string& section, TQuorApplication& product);
// HelpFile becomes <folder>\<first file "<prefix>*.hlp"> when the folder of `keyName` has one.
void FindHelpFileByPrefix(const std::string& keyName, const std::string& prefix, const TProfileIni& ini,
                          TQuorApplication& product, const std::string& section);
// The first "*.hlp" file (by name, without case) in a folder, or "".
std::string FirstHelpFile(const std::string& folder, const std::string& prefix = std::string());

// The product tables of the maker's older product families, registered once per run.
void RegisterMakerProductTables();

} // namespace svc
