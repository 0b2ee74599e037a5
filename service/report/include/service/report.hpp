#pragma once
// The help-desk report: a folder below the program folder ("Reports\<product>\ReportNN")
// holding CASE.INI (the report's data for machines), CASE.RTF (the printable form, kept as
// lines of rich text) and copies of the files the user attached.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/appobj.hpp"
#include "desktop/propfileref.hpp"
#include "desktop/propstring.hpp"
#include "service/model.hpp"

namespace svc {

// A product name as one folder-name component: \ / : * ? " < > | and control characters
// become "_", a name of "." or ".." becomes "_", an empty name "Unknown".
std::string ReportFolderName(const std::string& productName);

// The built-in service centre of the form head, used where the item names none.
inline constexpr const char* kServiceCentreName = "Service Center Quorvani";
inline constexpr const char* kServiceCentrePostBox = "Postbus 4711";
inline constexpr const char* kServiceCentreZipCode = "7500 AB  Voorbeeldstad";
inline constexpr const char* kServiceCentreFax = "Fax: 000-1234567";

class THelpdeskReportDesc : public TAppObjDesc {
    DSK_CLASS(THelpdeskReportDesc)
    explicit THelpdeskReportDesc(TAppModel* model);
};

class THelpdeskReport : public TAppObj {
    DSK_CLASS(THelpdeskReport)
    THelpdeskReport() = default;
    ~THelpdeskReport() override;

    // The report of the folder (relative to the program folder) about the item, opened.
    static THelpdeskReport* Create(const std::string& relativeFolder, TServiceItem* item);

    // The report folder's full path (at most 200 characters: the folder itself is kept
    // whole in Folder()) and CASE.RTF with the report's lines.
    TStringProp* Naam = nullptr;
    TMemoFileRefProp* ReportText = nullptr;

    // Takes the CASE.RTF of that path: its lines, the attachments of its folder, CASE.INI.
    void Open(const std::string& caseRtf);
    // Every file of the folder but CASE.RTF and CASE.INI, as full paths sorted by name.
    void LoadAttachments(const std::string& folder);
    // Creation date, intent, action and problem lines (every key of their sections),
    // error message and sections from CASE.INI; a missing file gives empty values.
    void LoadCaseIni();

    // Adds every section of the general item with that id (without case).
    void AddTechInfo(const std::string& id);
    void ClearTechInfos() { m_sections.clear(); }

    // Brings the folder in line with the attachment list after the user edited it:
    // copies of removed entries are deleted, new files copied into the folder (an entry
    // then names its copy); without room for a file its entry goes, with one warning; a
    // file that cannot be copied is named in a warning and its entry stays.
    void SetAttachments(const std::vector<std::string>& before);

    // Builds the report text for the user (collecting every section now), makes it the
    // lines of ReportText and saves CASE.RTF; the report is new afterwards in any case.
    void Build(const TUser& user);
    void SaveCaseRtf();
    // Writes CASE.INI with the user's data (the person's keys only for a new report, so
    // a stored one keeps the person it names); other keys of the file stay, the line
    // sections are written afresh.
    void SaveCaseIni(const TUser& user);
    // The text the wizard shows: a short head and the report without its form head.
    void GetPreviewText(std::vector<std::string>& list) const;
    // Prints the report text; false (with a warning) when there is none or printing failed.
    bool Print(int copies);
    bool DeleteFolder();
    // True when the program's drive has more free kilobytes than the file has (a free
    // space too large to count is enough for any file).
    bool EnoughSpaceFor(const std::string& file) const;

    const std::string& Folder() const { return m_folder; }
    std::string CaseRtfPath() const;
    std::string CaseIniPath() const;
    TServiceItem* ServiceItem() const { return m_item.get(); }
    std::vector<std::string>& Attachments() { return m_attachments; }
    // The attachments the folder does not hold as a readable file (a copy that failed, a
    // file gone since): the report cannot be packed whole while there is one.
    std::vector<std::string> MissingAttachments() const;
    const std::vector<TTechInfo*>& TechInfos() const { return m_sections; }
    std::vector<std::string> Lines() const;

    bool IsNew() const { return m_new; }
    void SetNew(bool isNew) { m_new = isNew; }
    const std::string& CreationDate() const { return m_creationDate; }
    void SetCreationDate(std::string date) { m_creationDate = std::move(date); }

    std::vector<std::string> ProblemLines;
    std::string Intent;
    std::vector<std::string> ActionLines;
    std::string ErrorMessage;

private:
    std::string m_folder;
    std::string m_creationDate;
    // Held: the list that made the item may refill itself while the report is open.
    TServiceItemRef m_item;
    std::vector<std::string> m_attachments;
    bool m_new = false;
    std::vector<TTechInfo*> m_sections;
};

// Prints rich-text lines with a number of copies; true when every copy was printed. The
// tool installs the printer of its widget layer; without one printing fails.
using TReportPrinter = bool (*)(const std::vector<std::string>& lines, int copies);
void SetReportPrinter(TReportPrinter printer);

} // namespace svc
