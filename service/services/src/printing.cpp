// Printing rich-text lines, the printer's page rectangle and the required-field checks.
#include "service/printing.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "desktop/format.hpp"
#include "desktop/oacontrols.hpp"
#include "desktop/quorrichedit2.hpp"
#include "desktop/stringlist.hpp"
#include "plat/path.hpp"
#include "service/report.hpp"
#include "service/shared.hpp"

namespace svc {

dsk::TRect PrinterPageRect()
{
    int dpiX = 0, dpiY = 0, width = 0, height = 0;
    if (!dsk::TCustomRichEdit::PrinterPage(dpiX, dpiY, width, height))
        return dsk::TRect{};
    // The printer layer prints on the whole sheet: no physical offset, and the printable
    // area is the page. Right and bottom (twice the printable size less the page's) would
    // then be the sheet's edges, and the text would run to them: they keep the margins of
    // the left and the top instead.
    const int offsetX = 0, offsetY = 0;
    const int left = std::max(dpiX / 2, offsetX), top = std::max(dpiY / 2, offsetY);
    return dsk::TRect{left, top, width - left, height - top};
}

namespace {

// What the person reads when the pages chosen in the print dialog lie outside the text.
std::string NothingPrintedText(const std::string& chosen, int pages)
{
    return dsk::Format("Er is niets afgedrukt: de gekozen pagina's (%s) komen niet voor in het document, dat %d %s "
                       "telt.",
                       {chosen, pages, pages == 1 ? "pagina" : "pagina's"});
}

} // namespace

bool PrintLines(const std::vector<std::string>& lines, int copies)
{
    std::string folder = TempFolder();
    const std::string file = (folder.empty() ? std::string("./") : folder) + "PRINT.RTF";
    try {
        dsk::TStringList text;
        for (const std::string& l : lines)
            text.Add(l);
        if (!text.SaveToFile(file))
            throw dsk::Exception("PRINT.RTF kan niet worden geschreven");
        dsk::TComponent* owner = dsk::Application().MainForm();
        std::unique_ptr<dsk::TQuorRichEdit2> edit(new dsk::TQuorRichEdit2(owner));
        if (auto* form = dsk::Application().MainForm())
            edit->SetParent(form);
        edit->SetBounds(0, 0, 0, 0);
        edit->Lines().LoadFromFile(file);
        edit->PageRect = PrinterPageRect();
        // One job of the copies: a printer into a file would write each over the last.
        if (copies > 0 && !edit->Print("Servicerapport", copies)) {
            const dsk::TLastPrint last = dsk::LastPrint();
            if (!last.outsideText)
                throw dsk::Exception("afdrukken mislukt");
            // Pages chosen that the text does not have: nothing went to the printer.
            edit.reset();
            std::remove(plat::resolve_path(file).c_str());
            ShowWarning(NothingPrintedText(last.chosen, last.pages));
            return false;
        }
        edit.reset();
        std::remove(plat::resolve_path(file).c_str());
        return true;
    } catch (const std::exception&) {
        ShowWarning("Er is een fout opgetreden bij het afdrukken.");
        return false;
    }
}

void InstallReportPrinter()
{
    SetReportPrinter(&PrintLines);
}

bool CheckRequiredProperty(const dsk::TAppProp* prop)
{
    if (prop && prop->HasValue() && !prop->GetAsString().empty())
        return true;
    const std::string label = prop && prop->GetPropDesc() ? prop->GetPropDesc()->DisplayCaption() : std::string();
    ShowWarning(dsk::Format("Het veld %s moet ingevuld worden.", {label}));
    return false;
}

bool CheckRequiredEdit(dsk::TOAEdit* edit)
{
    if (CheckRequiredProperty(edit->GetAppProp()))
        return true;
    edit->SetFocus();
    return false;
}

bool CheckRequiredCombo(dsk::TOAComboBox* combo)
{
    if (CheckRequiredProperty(combo->GetAppProp()))
        return true;
    combo->SetFocus();
    return false;
}

} // namespace svc
