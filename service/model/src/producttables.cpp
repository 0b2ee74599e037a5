// The product tables of the maker's older product families. Each entry pairs the name a
// product version writes into [ProgInfo] with a fill procedure: the family's filling, a
// default build, the display name, the service-centre page and, for some rows, the help
// file found by prefix. The products and addresses are the sample catalogue's.
#include <string>

#include "service/discovery.hpp"

namespace svc {

namespace {

enum class Family { Orion, Vega, Lyra, Altair, Cygnus };

struct Row {
    Family family;
    const char* displayName;
    const char* defaultBuild; // "" for none
    bool forceBuild;          // the default build replaces the INI's
    const char* url;
    const char* folderKey; // a folder key of the product's section, or ""
    const char* prefix;    // help-file prefix searched there, or ""
    const char* edition;   // the value key "Editie" must hold, or "" (else the row fails)
};

const Row kRows[] = {
    // Orion: drawing programs.
    {Family::Orion, "Orion Schets 2.0", "2.0.0", false, "https://service.example.com/orion/schets2",
     "Systeem directory", "OSK", ""},
    {Family::Orion, "Orion Schets 3.0", "3.0.1", false, "https://service.example.com/orion/schets3",
     "Systeem directory", "OSK", ""},
    // Vega: home finance.
    {Family::Vega, "Vega Huisboekhouding 4 Deluxe", "4.1.0", false, "https://service.example.com/vega/hb4",
     "Vega directory", "VHB", "Deluxe"},
    {Family::Vega, "Vega Huisboekhouding 4", "4.0.2 UK", true, "https://service.example.com/vega/hb4", "", "", ""},
    {Family::Vega, "Vega Huisboekhouding 5", "5.0.0 DE", true, "https://service.example.com/vega/hb5", "Vega directory",
     "VHB", ""},
    // Lyra: language courses.
    {Family::Lyra, "Lyra Taalcursus Frans", "1.2.0", false, "https://service.example.com/lyra/frans",
     "Cursus directory", "", ""},
    {Family::Lyra, "Lyra Taalcursus Duits", "1.2.0", false, "https://service.example.com/lyra/duits",
     "Cursus directory", "", ""},
    // Altair: music and sound.
    {Family::Altair, "Altair Muziekstudio 1.0", "1.0.4", false, "https://service.example.com/altair/studio1", "", "",
     ""},
    {Family::Altair, "Altair Muziekstudio 2.0", "2.0.0", false, "https://service.example.com/altair/studio2", "", "",
     ""},
    // Cygnus: games.
    {Family::Cygnus, "Cygnus Ruimtevlucht 98", "8.0.0", false, "https://service.example.com/cygnus/vlucht98", "", "",
     ""},
    {Family::Cygnus, "Cygnus Bordspellen", "7.1.0", false, "https://service.example.com/cygnus/bordspellen", "", "",
     ""},
};

struct Entry {
    const char* name;
    int row;
};

// The register's order; "VEGA4" twice (the Deluxe edition first, then the plain one) and
// "ORION3"/"ORION3NL" sharing a fill procedure.
const Entry kEntries[] = {
    {"ORION2", 0}, {"ORION3", 1}, {"ORION3NL", 1}, {"VEGA4", 2},   {"VEGA4", 3},    {"VEGA5", 4},
    {"LYRAFR", 5}, {"LYRADE", 6}, {"ALTAIR1", 7},  {"ALTAIR2", 8}, {"CYGNUS98", 9}, {"CYGNUSBORD", 10},
};

void family_filling(const Row& row, const TProfileIni& ini, const std::string& section, TQuorApplication& product)
{
    Fill16bitProduct(ini, section, product);
    switch (row.family) {
    case Family::Orion:
        for (const char* id : {"Printer", "RegionalSettings"})
            AddTechInfoById(product, id);
        break;
    case Family::Vega:
        for (const char* id : {"Printer", "RegionalSettings"})
            AddTechInfoById(product, id);
        break;
    case Family::Lyra:
        for (const char* id : {"Printer", "RegionalSettings"})
            AddTechInfoById(product, id);
        if (product.HelpFile->GetAsString().empty() && *row.folderKey) {
            const std::string folder = ini.ReadString(section, row.folderKey, "");
            if (const std::string file = folder.empty() ? std::string() : FirstHelpFile(folder); !file.empty())
                product.HelpFile->SetAsString(folder + "\\" + file);
        }
        break;
    case Family::Altair: {
        for (const char* id : {"Printer", "Soundcard", "MCIdevices"})
            AddTechInfoById(product, id);
        const std::string folder = ini.ReadString(section, "RunPath", "");
        if (const std::string file = folder.empty() ? std::string() : FirstHelpFile(folder); !file.empty())
            product.HelpFile->SetAsString(folder + "\\" + file);
        break;
    }
    case Family::Cygnus:
        if (const std::string build = product.Build->GetAsString(); build.starts_with("98"))
            product.Build->SetAsString(build.substr(1));
        for (const char* id : {"Printer", "Soundcard", "RegionalSettings", "MCIdevices"})
            AddTechInfoById(product, id);
        break;
    }
}

void fill_row(const Row& row, const TProfileIni& ini, const std::string& section, TQuorApplication& product)
{
    if (*row.edition)
        Assert(plat::reg::same_name(ini.ReadString(section, "Editie", ""), row.edition),
               std::string("Product table: not the ") + row.edition + " edition");
    family_filling(row, ini, section, product);
    if (*row.defaultBuild && (row.forceBuild || product.Build->GetAsString().empty()))
        product.Build->SetAsString(row.defaultBuild);
    product.Name->SetAsString(row.displayName);
    product.HelpdeskURL->SetAsString(row.url);
    if (*row.prefix)
        FindHelpFileByPrefix(row.folderKey, row.prefix, ini, product, section);
}

} // namespace

void RegisterMakerProductTables()
{
    for (const Entry& e : kEntries) {
        const Row* row = &kRows[e.row];
        RegisterProductTable(e.name, [row](const TProfileIni& ini, const std::string& section,
                                           TQuorApplication& product) { fill_row(*row, ini, section, product); });
    }
}

} // namespace svc
