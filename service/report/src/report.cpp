// The help-desk report: its description, opening, CASE.INI, CASE.RTF, the preview, printing
// and the attachment copies.
#include "service/report.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "desktop/cp1252.hpp"
#include "desktop/datetime.hpp"
#include "desktop/format.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "service/infodisk.hpp"
#include "service/shared.hpp"

namespace svc {

DSK_REGISTER_CLASS(THelpdeskReport, TAppObj)
DSK_REGISTER_CLASS(THelpdeskReportDesc, TAppObjDesc)

namespace {

// Stays null until SetReportPrinter is called, and Print then warns and returns false.
TReportPrinter g_reportPrinter = nullptr;

// Compares ids and paths without regard to case, since the same folder or file may be written with
// different capitals.
bool same_text_upper(const std::string& a, const std::string& b)
{
    return dsk::AnsiUpperCase(a) == dsk::AnsiUpperCase(b);
}

// The name part of a path written with either separator.
std::string file_name_of(const std::string& path)
{
    // Either separator counts, so "a\b/c.txt" gives "c.txt". A path without one is a file name
    // already.
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string folder_of(const std::string& path)
{
    // A bare file name lies in the current folder, hence ".".
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string(".") : path.substr(0, at);
}

// Writes a file of the report when its bytes change: a report opened and left as it was
// keeps its files and their times (the main window lists the report by its time).
bool replace_when_changed(const std::string& file, const std::string& text)
{
    // The span only views the text's bytes, so the text must outlive both uses below.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const auto old = plat::file_access().read_all(file, text.size());
    // An old file that is missing or cannot be read gives no bytes to compare and so counts as
    // changed.
    if (old && std::equal(old->begin(), old->end(), bytes.begin(), bytes.end()))
        return true;
    return plat::file_access().replace(file, bytes);
}

// A value as the profile functions keep it: one line.
std::string one_line(std::string text)
{
    // A line break would end the value, and the rest would be read as a line of its own. Each
    // break character becomes one space, so "a\r\nb" has two spaces between a and b.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// The lines joined, each followed by the two characters "\n": a value stays one line.
std::string joined_lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += one_line(l) + "\\n";
    return out;
}

// The letter o in font f4, which the form head declares as Wingdings, prints as an empty tick box.
// The text then goes back to font f3.
const char* const kHeadTail = "\\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\lang1033\\f3\\fs24\\cf0 ";
const char* const kLanguageBox = "\\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\lang1033\\f3\\fs24\\cf0  "
                                 "\\plain\\lang1033\\f3\\fs20\\cf0 ";

// The built-in text is used in three cases: there is no item and so no property, the property has
// no value, or its value is an empty text.
std::string value_or(const TStringProp* prop, const char* builtIn)
{
    if (prop && prop->HasValue() && !prop->GetAsString().empty())
        return prop->GetAsString();
    return builtIn;
}

// Adds exactly 27 lines, the five categories of the loop counted singly. GetPreviewText leaves out
// the form head by that number, so adding or removing a line here needs the same change there.
void add_form_head(std::vector<std::string>& lines, const TServiceItem* item, std::size_t sections,
                   const std::string& creationDate)
{
    const std::string s = value_or(item ? item->HelpDeskDescription : nullptr, kServiceCentreName);
    const std::string p = value_or(item ? item->HelpDeskPostAddress : nullptr, kServiceCentrePostBox);
    const std::string z = value_or(item ? item->HelpDeskZipcode : nullptr, kServiceCentreZipCode);
    const std::string f = value_or(item ? item->HelpDeskFaxNumber : nullptr, kServiceCentreFax);
    // The product name may contain braces or backslashes, which rich text would take as commands,
    // so it is escaped. Without an item the name stays empty.
    const std::string product = item ? EscapeRtf(item->GetDisplayName()) : std::string();
    // The brace opened here stays open through the whole report, and AddRtfEnd closes it as the
    // last line.
    lines.push_back("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2{\\*"
                    "\\fname Symbol;}MT Symbol;}{\\f2\\fswiss\\fcharset1 MS Sans Serif;}{\\f3\\fswiss\\fprq2 Arial;}{"
                    "\\f4\\fnil\\fprq2\\fcharset2 Wingdings;}{\\f5\\fswiss Tahoma;}}");
    lines.push_back("{\\colortbl\\red0\\green0\\blue0;}");
    lines.push_back("\\deflang1033\\pard\\plain\\f3\\fs32\\cf0\\b Servicerapport\\plain\\f3\\fs20\\cf0 ");
    lines.push_back("\\par");
    lines.push_back("\\par \\pard\\tx4828\\tx6816\\plain\\f3\\fs24\\cf0 Stuur of fax dit formulier naar:\\tab "
                    "\\plain\\f3\\fs24\\cf0\\i Onderstaande ruimte niet beschrijven");
    lines.push_back("\\par \\tab deze is bestemd voor het Service Center ");
    lines.push_back("\\par \\plain\\f3\\fs24\\cf0\\b " + s + " ");
    lines.push_back("\\par \\pard\\tx4828\\tx6816\\tx6930\\plain\\lang1043\\f3\\fs24\\cf0\\b " + p +
                    "\\plain\\f3\\fs24\\cf0\\b \\tab \\plain\\f3\\fs24\\cf0 Ontvangen dd\\tab :\\plain\\lang1043"
                    "\\f3\\fs24\\cf0\\b ");
    lines.push_back("\\par " + z + " ");
    lines.push_back(std::string("\\par \\tab \\plain\\lang1033\\f3\\fs24\\cf0 Beantwoord\\tab :\\tab ") + kHeadTail);
    lines.push_back(std::string("\\par \\plain\\f3\\fs24\\cf0\\b \\tab \\plain\\lang1033\\f3\\fs24\\cf0 Archief\\tab "
                                ":\\tab ") +
                    kHeadTail);
    lines.push_back("\\par \\plain\\f3\\fs24\\cf0\\b " + f + "\\plain\\lang1033\\f3\\fs24\\cf0 \\tab CD\\tab :\\tab " +
                    kHeadTail);
    lines.push_back("\\par \\tab Disk\\tab :\\tab \\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\f3\\fs24\\cf0\\b ");
    lines.push_back("\\par");
    lines.push_back("\\par \\plain\\f3\\fs24\\cf0 \\tab Medewerker\\tab :");
    lines.push_back("\\par \\tab Klantnummer\\tab :");
    lines.push_back("\\par \\tab Casenummer\\tab :");
    lines.push_back("\\par \\tab Categorie\\tab :\\tab \\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\lang1033\\f3\\fs24"
                    "\\cf0  Business");
    for (const char* category : {"Games", "Hobby", "Kids", "Personal", "Training"})
        lines.push_back(std::string("\\par \\tab \\tab \\tab \\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\lang1033\\f3"
                                    "\\fs24\\cf0  ") +
                        category);
    lines.push_back(std::string("\\par \\tab \\plain\\f3\\fs24\\cf0 Taal\\tab :\\tab ") + kLanguageBox + "NL " +
                    kLanguageBox + "EN " + kLanguageBox + "DU " + kLanguageBox + "FR");
    lines.push_back("\\par \\pard\\tx4828\\tx6816\\tx6930\\plain\\lang1033\\f3\\fs24\\cf0\\b Product: " + product +
                    " \\par");
    lines.push_back("\\par \\pard\\tx4828\\tx6816\\tx6930\\plain\\lang1033\\f3\\fs24\\cf0 Aantal technische "
                    "onderdelen verzameld: " +
                    std::to_string(sections) + "\\tab Aangemaakt dd\\tab :\\tab " + creationDate);
    lines.push_back("\\par \\pard\\tx2556\\plain\\lang1033\\f3\\fs24\\cf0 " + std::string(116, '-'));
}

} // namespace

std::string ReportFolderName(const std::string& productName)
{
    if (productName.empty())
        return "Unknown";
    // These two hold no forbidden character, yet as a folder name they would lead to the folder
    // itself or to its parent.
    if (productName == "." || productName == "..")
        return "_";
    return TMemoFileRefProp::FileNameComponent(productName);
}

// A later call replaces the earlier printer, and nullptr takes it away.
void SetReportPrinter(TReportPrinter printer)
{
    g_reportPrinter = printer;
}

// ---------------------------------------------------------------------------------------
// Description

THelpdeskReportDesc::THelpdeskReportDesc(TAppModel* model)
    : TAppObjDesc(THelpdeskReport::StaticClass(), 0, false, "HelpdeskReport", model, "Servicerapport(en)",
                  "Servicerapport")
{
}

namespace {

TAppObjDesc* describe_report(TAppModel* model)
{
    auto* desc = new THelpdeskReportDesc(model);
    // A throwaway object that gives the Describe calls something to attach the properties to. It
    // is freed on both ways out, while the description goes to the caller.
    auto* proto = static_cast<THelpdeskReport*>(desc->CreateAppObj());
    try {
        TStringProp::Describe(proto, &THelpdeskReport::Naam, "Naam", "Naam", "De naam van het servicerapport.",
                              PF_PRIMARYKEY, Variant(), 200);
        TMemoFileRefProp::Describe(proto, &THelpdeskReport::ReportText, 200, "", 0, "De tekst van het servicerapport.",
                                   "ReportText", "ReportText");
    } catch (...) {
        TObject::Free(proto);
        throw;
    }
    TObject::Free(proto);
    return desc;
}

// The sort order is given in terms of property objects, so an object is made just to supply Naam
// and is freed again, also when defining the order throws.
void sort_orders_report(TAppObjDesc* desc)
{
    auto* proto = static_cast<THelpdeskReport*>(desc->CreateAppObj());
    try {
        desc->DefineSortOrder("Naam", 0x8, {proto->Naam}, {proto->Naam}, {proto->Naam});
    } catch (...) {
        TObject::Free(proto);
        throw;
    }
    TObject::Free(proto);
}

} // namespace

DSK_CLASS_METHOD(THelpdeskReportDesc, "Describe", describe_report)
DSK_CLASS_METHOD(THelpdeskReportDesc, "DefineSortOrders", sort_orders_report)

// ---------------------------------------------------------------------------------------
// Opening

THelpdeskReport::~THelpdeskReport() = default;

// The caller owns the returned report and gives it back with TObject::Free, as is done here when
// opening fails. The folder must be set before the first use of CaseRtfPath, which is built from
// it.
THelpdeskReport* THelpdeskReport::Create(const std::string& relativeFolder, TServiceItem* item)
{
    auto* report = TAppObj::New<THelpdeskReport>();
    try {
        report->m_item = TServiceItemRef(item);
        report->m_folder = plat::join_data_path(ProgramFolder(), relativeFolder);
        // File names are appended with a slash, and attachment folders are later compared with
        // this path, so closing slashes are cut off. A lone "/" stays as it is.
        while (report->m_folder.size() > 1 && report->m_folder.back() == '/')
            report->m_folder.pop_back();
        report->Naam->SetAsString(report->m_folder);
        // A folder without CASE.RTF is a new report. SaveCaseIni goes by this flag when it decides
        // whether to write the person and the creation date.
        report->m_new = !plat::file_exists(report->CaseRtfPath());
        report->Open(report->CaseRtfPath());
    } catch (...) {
        TObject::Free(report);
        throw;
    }
    return report;
}

std::string THelpdeskReport::CaseRtfPath() const
{
    return plat::resolve_path(m_folder + "/CASE.RTF");
}

std::string THelpdeskReport::CaseIniPath() const
{
    return plat::resolve_path(m_folder + "/CASE.INI");
}

std::vector<std::string> THelpdeskReport::Lines() const
{
    // The lines are copied, so the caller may change them without touching the report.
    std::vector<std::string> out;
    const TStringList& lines = ReportText->Lines();
    out.reserve(static_cast<std::size_t>(lines.GetCount()));
    for (int i = 0; i < lines.GetCount(); ++i)
        out.push_back(lines.Get(i));
    return out;
}

void THelpdeskReport::Open(const std::string& caseRtf)
{
    // The property keeps the path as far as it fits; the lines come from the whole path.
    ReportText->SetAsString(caseRtf);
    ReportText->Lines().LoadFromFile(caseRtf);
    // Setting the path and loading the lines are no edits by the user, so the mark is cleared
    // after both.
    ReportText->SetModified(false);
    // Attachments come from the folder of the given path, but LoadCaseIni reads from the report's
    // own folder. The two agree as long as the path lies in Folder(), as it does for Create.
    LoadAttachments(folder_of(caseRtf));
    LoadCaseIni();
}

void THelpdeskReport::LoadAttachments(const std::string& folder)
{
    m_attachments.clear();
    std::error_code ec;
    const std::string dir = plat::resolve_path(folder);
    // The calls with an error code do not throw: a folder that does not exist yet just gives an
    // empty list.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Subfolders and other things that are no plain file cannot be attachments.
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        const std::string upper = dsk::AnsiUpperCase(name);
        if (upper == "CASE.RTF" || upper == "CASE.INI")
            continue;
        m_attachments.push_back(plat::full_path(dir + "/" + name));
    }
    // A directory is listed in no fixed order, so sorting keeps the list the same from one opening
    // to the next.
    std::sort(m_attachments.begin(), m_attachments.end());
}

void THelpdeskReport::LoadCaseIni()
{
    ActionLines.clear();
    ProblemLines.clear();
    const auto ini = plat::ProfileText::load(CaseIniPath().c_str());
    const plat::ProfileText empty;
    // Refers to one of the two objects above, which both live until the end of the method. With
    // the empty one, each lookup below gives an empty text or no keys, so a missing file needs no
    // branches of its own.
    const plat::ProfileText& text = ini ? *ini : empty;
    auto value = [&](std::string_view section, std::string_view key) {
        const auto v = text.value(section, key);
        return v ? std::string(*v) : std::string();
    };
    m_creationDate = value("Case", "Aanmaakdatum");
    Intent = value("Case", "Bedoeling");
    // The lines come from the numbered keys of their own sections. The joined copies that
    // SaveCaseIni puts under "Case" are not read here.
    for (const std::string& key : text.keys("Handelingen"))
        ActionLines.push_back(value("Handelingen", key));
    for (const std::string& key : text.keys("Probleem"))
        ProblemLines.push_back(value("Probleem", key));
    ErrorMessage = value("Case", "Foutmelding");
    // Sections found are added behind those the report already holds, and an id the general item
    // does not know adds nothing.
    for (const std::string& key : text.keys("Techinfos"))
        AddTechInfo(value("Techinfos", key));
}

void THelpdeskReport::AddTechInfo(const std::string& id)
{
    // The report borrows these pointers: the sections belong to the general item and are not freed
    // with the report.
    TObjectList* sections = GeneralServiceItem()->Sections;
    for (int i = 0; i < sections->GetCount(); ++i) {
        auto* section = static_cast<TTechInfo*>(sections->Get(i));
        // The search goes on after a match, so two sections with the same id are both added, in
        // the order of the general item.
        if (same_text_upper(section->SectionId(), id))
            m_sections.push_back(section);
    }
}

// ---------------------------------------------------------------------------------------
// CASE.INI

void THelpdeskReport::SaveCaseIni(const TUser& user)
{
    const std::string file = CaseIniPath();
    plat::ProfileText ini;
    if (plat::file_exists(file)) {
        auto loaded = plat::ProfileText::load(file.c_str());
        // Going on with an empty text would overwrite the file and lose the keys that are meant to
        // stay, so a file that exists but cannot be read ends the save.
        if (!loaded)
            throw dsk::Exception("CASE.INI kan niet worden gelezen: " + file);
        ini = std::move(*loaded);
    }
    // The line sections are written afresh, so lines removed since the last save stay
    // removed.
    for (const char* section : {"Handelingen", "Probleem", "Techinfos"})
        ini.remove_section(section);

    // Each value passes through one_line here, so a line break typed by the user cannot start a
    // new key or section in the file.
    auto put = [&](const char* section, const std::string& key, const std::string& value) {
        ini.set(section, key, one_line(value));
    };
    const std::pair<const char*, const TStringProp*> relation[] = {
        {"Achternaam", user.LastName}, {"Voorletters", user.Initials},   {"Tussenvoegsel(s)", user.Prefix},
        {"Straat", user.Street},       {"Huisnummer", user.HouseNumber}, {"Postcode", user.ZipCode},
        {"Plaats", user.City},         {"Land", user.Country},           {"Bedrijf", user.Organization},
        {"E-mail", user.EMail},
    };
    // The person is the one the report was built for: a stored report (not built again
    // since it was opened) keeps the person it names, whoever this machine's user is.
    if (m_new) {
        for (const auto& [key, prop] : relation)
            if (prop->IsInitialized())
                put("Relatie", key, prop->FToString());
        // There are three outcomes: a number is written with its hours, as in "010-1234567
        // Bereikbaar van 08:00 tot en met 17:00 uur"; an initialized but null number clears the
        // key; an uninitialized one leaves the key alone.
        if (user.Tel->HasValue())
            put("Relatie", "Telefoon",
                user.Tel->GetAsString() + " " +
                    dsk::Format("Bereikbaar van %s tot en met %s uur",
                                {user.ReachableFrom->FToString(), user.ReachableUntil->FToString()}));
        else if (user.Tel->IsInitialized())
            put("Relatie", "Telefoon", "");
        if (user.Fax->IsInitialized()) {
            // The value is tested first, so that a null property is never asked for a boolean and
            // counts as no.
            const bool callFirst = user.CallBeforeFax->HasValue() && user.CallBeforeFax->GetAsVariant().AsBoolean();
            put("Relatie", "Fax",
                user.Fax->FToString() + (callFirst ? " Bellen alvorens naar dit nummer te faxen" : std::string()));
        }
    }

    put("Case", "Produktversie", m_item ? m_item->GetDisplayName() : std::string());
    put("Case", "Bedoeling", Intent);
    // The lines "a" and "b" become the single value a\nb\n, with a backslash and an n as plain
    // characters. The same lines follow below under numbered keys, which are the ones LoadCaseIni
    // reads.
    put("Case", "Handelingen", joined_lines(ActionLines));
    put("Case", "Probleem", joined_lines(ProblemLines));
    put("Case", "Foutmelding", ErrorMessage);
    // A stored report has its date in the file already and keeps it.
    if (m_new)
        put("Case", "Aanmaakdatum", m_creationDate);
    // Keys count from Line0. Loading goes through the keys of the section and not by number, so
    // the order written here is the order the lines come back in.
    for (std::size_t i = 0; i < ActionLines.size(); ++i)
        put("Handelingen", "Line" + std::to_string(i), ActionLines[i]);
    for (std::size_t i = 0; i < ProblemLines.size(); ++i)
        put("Probleem", "Line" + std::to_string(i), ProblemLines[i]);
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        put("Techinfos", "TI" + std::to_string(i), m_sections[i]->SectionId());
    if (!replace_when_changed(file, ini.text()))
        throw dsk::Exception("CASE.INI kan niet worden opgeslagen: " + file);
}

// ---------------------------------------------------------------------------------------
// CASE.RTF

void THelpdeskReport::Build(const TUser& user)
{
    // The destructor sets the flag on each way out, so the report is new even when collecting a
    // section or saving CASE.RTF throws. It holds a reference to m_new and must not outlive the
    // report.
    struct NewOnExit {
        bool& flag;
        ~NewOnExit() { flag = true; }
    } newOnExit{m_new};

    // Set before the form head, which prints this date. SaveCaseIni later stores the same text.
    m_creationDate = dsk::DateToStr(dsk::Date());
    std::vector<std::string> lines;
    add_form_head(lines, m_item.get(), m_sections.size(), m_creationDate);
    AddUserBlockRtf(lines, user);

    lines.push_back("\\par \\pard\\tx1846\\plain\\f3\\fs24\\cf0\\b Probleemomschrijving\\plain\\f3\\fs24\\cf0 ");
    lines.push_back("\\par \\pard\\plain\\lang1043\\f3\\fs24 ");
    // What the user typed is escaped line by line. A lone brace in it would otherwise close or
    // open a group and spoil the rest of the report.
    for (const std::string& l : ProblemLines)
        lines.push_back("\\par " + EscapeRtf(l));
    lines.push_back("\\plain\\lang1043\\f3\\fs24\\b ");
    lines.push_back("\\par");
    lines.push_back("\\par Stappenplan");
    lines.push_back("\\par \\plain\\lang1043\\f3\\fs24 ");
    lines.push_back("\\par " + EscapeRtf(Intent));
    for (const std::string& l : ActionLines)
        lines.push_back("\\par " + EscapeRtf(l));
    lines.push_back("\\par");
    lines.push_back("\\par \\plain\\lang1043\\f3\\fs24\\b Foutmelding\\plain\\lang1043\\f3\\fs24 ");
    lines.push_back("\\par " + EscapeRtf(ErrorMessage) + "\\plain\\lang1043\\f5\\fs24 ");
    lines.push_back("\\par \\pard\\tx1846\\plain\\f3\\fs24\\cf0 ");
    lines.push_back("\\par \\pard\\plain\\f3\\fs20\\cf0 ");
    lines.push_back("\\par \\pard\\tx2560");
    // The technical information starts on a page of its own.
    lines.push_back("\\par \\page");

    lines.push_back("\\par \\plain\\f3\\fs16\\b");
    lines.push_back("Technische Informatie");
    lines.push_back("\\par \\plain\\f3\\fs16");
    int number = 0;
    for (TTechInfo* section : m_sections) {
        lines.push_back("\\par");
        lines.push_back("\\par \\plain\\f3\\fs16\\b");
        // The number goes up before it is used, so the sections are counted from 1.
        lines.push_back(std::to_string(++number) + ". " + section->Caption());
        lines.push_back("\\par \\plain\\f3\\fs16");
        // Collecting must come before the text is fetched, so that the report shows the machine as
        // it is now.
        section->CollectInfo(m_item.get());
        const std::vector<std::string>& info = section->GetInfoText();
        // These lines are taken over without escaping, so a section has to deliver them as
        // finished rich text.
        lines.insert(lines.end(), info.begin(), info.end());
    }
    // Closes the group opened by the first line of the form head, so nothing may be added after
    // it.
    AddRtfEnd(lines);

    // From here on the report in memory is the new one. If the save below throws, these lines stay
    // and SaveCaseRtf can be tried again.
    TStringList& text = ReportText->Lines();
    text.Clear();
    for (const std::string& l : lines)
        text.Add(l);
    ReportText->SetAsString(CaseRtfPath());
    SaveCaseRtf();
}

void THelpdeskReport::SaveCaseRtf()
{
    if (!replace_when_changed(CaseRtfPath(), ReportText->Lines().Text()))
        throw dsk::Exception("CASE.RTF kan niet worden opgeslagen: " + CaseRtfPath());
    // Reached only after the file is in order. A failed save throws first and leaves the lines
    // marked as modified.
    ReportText->SetModified(false);
}

void THelpdeskReport::GetPreviewText(std::vector<std::string>& list) const
{
    list.clear();
    // The form head is left out below, and with it the opening brace and the font table, so the
    // preview brings its own. The closing brace comes with the last line of the report.
    list.push_back("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2{\\*"
                   "\\fname Symbol;}MT Symbol;}{\\f2\\fswiss\\fcharset1 MS Sans Serif;}{\\f3\\fswiss\\fprq2 MS Sans "
                   "Serif;}}");
    list.push_back("{\\colortbl\\red0\\green0\\blue0;}");
    list.push_back("\\deflang1033\\pard\\tx2880\\plain\\f3\\fs16\\b");
    const TStringList& lines = ReportText->Lines();
    if (lines.GetCount() > 28)
        for (int i = 27; i < lines.GetCount(); ++i)
            list.push_back(lines.Get(i));
}

bool THelpdeskReport::Print(int copies)
{
    // Prints the lines held in memory and does not read CASE.RTF again.
    const std::vector<std::string> lines = Lines();
    if (lines.empty()) {
        ShowWarning("Het Helpdeskrapport is niet gevonden.\rSluit de Probleemoplosser en maak een nieuw rapport aan.");
        return false;
    }
    if (!g_reportPrinter) {
        ShowWarning("Er is een fout opgetreden bij het afdrukken.");
        return false;
    }
    return g_reportPrinter(lines, copies);
}

bool THelpdeskReport::DeleteFolder()
{
    // The svc:: is needed: inside the class the bare name finds this method, which takes no
    // argument, and hides the shared function.
    return svc::DeleteFolder(m_folder);
}

// ---------------------------------------------------------------------------------------
// Attachments

std::vector<std::string> THelpdeskReport::MissingAttachments() const
{
    // Both sides are made full paths in upper case, so that spelling and relative parts do not
    // make the same folder look different.
    const std::string folder = dsk::AnsiUpperCase(plat::full_path(m_folder));
    std::vector<std::string> missing;
    for (const std::string& a : m_attachments)
        if (dsk::AnsiUpperCase(folder_of(plat::full_path(a))) != folder || !FileReadable(a))
            missing.push_back(a);
    return missing;
}

bool THelpdeskReport::EnoughSpaceFor(const std::string& file) const
{
    // The program's path has no drive letter here: its drive is C.
    TDiskDeviceInfo drive('C');
    drive.SetUnit(1);
    const std::int32_t free = drive.GetFreeSpace();
    // Here -1 means that the free space is too large to count, not that none is left.
    if (free == -1)
        return true;
    // Both sides are in kilobytes, and a file exactly as large as the free space is refused. A
    // file that does not exist measures -1 and so passes here; its copy then fails and is reported
    // by SetAttachments.
    return FileSizeKB(file) < free;
}

// The argument is the list as it was before the edit, and m_attachments is already the edited one.
// Deleting comes before copying, which frees space and lets a new file take the name of a removed
// one.
void THelpdeskReport::SetAttachments(const std::vector<std::string>& before)
{
    const std::string folder = dsk::AnsiUpperCase(plat::full_path(m_folder));
    // Only copies in the report folder are the report's to delete; an entry that names
    // the user's own file (its copy failed) leaves that file alone.
    for (const std::string& old : before) {
        // Compared without case, so an entry whose path merely changed its capitals does not lose
        // its file.
        const bool kept = std::any_of(m_attachments.begin(), m_attachments.end(),
                                      [&](const std::string& a) { return same_text_upper(a, old); });
        if (kept || !plat::file_exists(old))
            continue;
        if (dsk::AnsiUpperCase(folder_of(plat::full_path(old))) != folder)
            continue;
        std::error_code ec;
        if (!std::filesystem::remove(plat::resolve_path(old), ec))
            ShowWarning(dsk::Format("Bijlage %s kon niet worden verwijderd.", {old}));
    }
    bool warned = false;
    // The index moves on inside the body, because erasing an entry brings the next one to the same
    // place: after entry 1 of three is erased, the third is found at 1.
    for (std::size_t i = 0; i < m_attachments.size();) {
        const std::string source = m_attachments[i];
        const std::string target = m_folder + "/" + file_name_of(source);
        // The entry already names its copy in the report folder, so there is nothing to copy.
        if (same_text_upper(plat::full_path(source), plat::full_path(target))) {
            ++i;
            continue;
        }
        if (!EnoughSpaceFor(source)) {
            if (!warned)
                ShowWarning("Er is niet genoeg vrije schijfruimte om de bijlagen te kopieren.");
            // One warning covers the whole run, however many files find no room. Later entries are
            // still tried, since a smaller file may fit.
            warned = true;
            m_attachments.erase(m_attachments.begin() + static_cast<long>(i));
            continue;
        }
        try {
            CopyFileStream(source, target);
            // The entry changes only after the copy has succeeded. When the copy throws, this line
            // is skipped and the old path stays.
            m_attachments[i] = plat::full_path(target);
        } catch (const std::exception&) {
            // The entry keeps naming the user's file, which the report does not hold: the
            // person hears of it now, and packing the report refuses it.
            ShowWarning(dsk::Format("Bijlage %s kon niet worden gekopieerd.", {FileNameText(source)}));
        }
        ++i;
    }
}

} // namespace svc
