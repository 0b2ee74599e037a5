/*
 * Collects the installed printers and prints them as labelled RTF lines. Each printer's system
 * record is translated once into display texts by table lookups and bit tests, and the printing
 * step only writes those texts out. Records without device settings get just the general fields.
 * Collection replaces the previous list, and a printer whose record cannot be translated is left
 * out without stopping the others.
 */
#include "service/infodisk.hpp"

#include "service/shared.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TPrinterInfo, TTechInfo)

std::string PrinterStatusText(std::uint32_t status)
{
    // The table runs from the lowest bit to the highest, and that fixes the order of the texts:
    // status 0x11 gives "Gepauseerd, Geen papier" whichever condition arose first.
    static const std::pair<std::uint32_t, const char*> kStates[] = {
        {0x1, "Gepauseerd"},
        {0x2, "Fout"},
        {0x4, "Wachtend op verwijdering"},
        {0x8, "Vastgelopen papier"},
        {0x10, "Geen papier"},
        {0x20, "Handmatige invoer"},
        {0x40, "Papier probleem"},
        {0x80, "Off-line"},
        {0x100, "IO-aktief"},
        {0x200, "Bezig"},
        {0x400, "Bezig met afdrukken"},
        {0x800, "Output bak is vol"},
        {0x1000, "Niet beschikbaar"},
        {0x2000, "Aan het wachten"},
        {0x4000, "Bezig met verwerken"},
        {0x8000, "Initialiseren"},
        {0x10000, "Bezig met opwarmen"},
        {0x20000, "Weinig toner"},
        {0x40000, "Geen toner"},
        {0x80000, "PAGE_PUNT (te complex om af te drukken)"},
        {0x100000, "Gebruiker onderbreking"},
        {0x200000, "Geen geheugen"},
        {0x400000, "Deur open"}};
    // Every set bit reads its text: a paused printer out of paper is both.
    std::string text;
    for (const auto& [bit, name] : kStates) {
        if ((status & bit) == 0)
            continue;
        // The separator goes in front of every text but the first, so the result never ends in a
        // comma.
        if (!text.empty())
            text += ", ";
        text += name;
    }
    // "Gereed" is the answer whenever no listed bit is set, which includes a status of 0.
    return text.empty() ? "Gereed" : text;
}

std::string PaperSizeText(int paperSize)
{
    // Position is meaning here: entry n - 1 belongs to paper code n. An entry inserted or removed
    // in the middle would shift the names of all later codes.
    static const char* const kPapers[] = {"Letter, 8 1/2- by 11-inches",
                                          "Letter Small, 8 1/2- by 11-inches",
                                          "Tabloid, 11- by 17-inches",
                                          "Ledger, 17- by 11-inches",
                                          "Legal, 8 1/2- by 14-inches",
                                          "Statement, 5 1/2- by 8 1/2-inches",
                                          "Executive, 7 1/4- by 10 1/2-inches",
                                          "A3 sheet, 297- by 420-millimeters",
                                          "A4 Sheet, 210- by 297-millimeters",
                                          "A4 small sheet, 210- by 297-millimeters",
                                          "A5 sheet, 148- by 210-millimeters",
                                          "B4 sheet, 250- by 354-millimeters",
                                          "B5 sheet, 182- by 257-millimeter paper",
                                          "Folio, 8 1/2- by 13-inch paper",
                                          "Quarto, 215- by 275-millimeter paper",
                                          "10- by 14-inch sheet",
                                          "11- by 17-inch sheet",
                                          "Note, 8 1/2- by 11-inches",
                                          "#9 Envelope, 3 7/8- by 8 7/8-inches",
                                          "#10 Envelope, 4 1/8- by 9 1/2-inches",
                                          "#11 Envelope, 4 1/2- by 10 3/8-inches",
                                          "#12 Envelope, 4 3/4- by 11-inches",
                                          "#14 Envelope, 5- by 11 1/2-inches",
                                          "C Sheet, 17- by 22-inches",
                                          "D Sheet, 22- by 34-inches",
                                          "E Sheet, 34- by 44-inches",
                                          "DL Envelope, 110- by 220-millimeters",
                                          "C5 Envelope, 162- by 229-millimeters",
                                          "C3 Envelope,  324- by 458-millimeters",
                                          "C4 Envelope,  229- by 324-millimeters",
                                          "C6 Envelope,  114- by 162-millimeters",
                                          "C65 Envelope, 114- by 229-millimeters",
                                          "B4 Envelope,  250- by 353-millimeters",
                                          "B5 Envelope,  176- by 250-millimeters",
                                          "B6 Envelope,  176- by 125-millimeters",
                                          "Italy Envelope, 110- by 230-millimeters",
                                          "Monarch Envelope, 3 7/8- by 7 1/2-inches",
                                          "6 3/4 Envelope, 3 5/8- by 6 1/2-inches",
                                          "US Std Fanfold, 14 7/8- by 11-inches",
                                          "German Std Fanfold, 8 1/2- by 12-inches",
                                          "German Legal Fanfold, 8 1/2- by 13-inches"};
    // Code 9 reads entry 8, "A4 Sheet". The upper bound must match the 41 entries of the table.
    // Codes such as 0 or 42 fall through to the user-defined text.
    if (paperSize >= 1 && paperSize <= 41)
        return kPapers[paperSize - 1];
    return "Gedefinieerd door gebruiker";
}

void TPrintDeviceInfo::Fill(const TPrinterFacts& p)
{
    // Everything up to the hasDeviceMode test is filled for each printer, whatever its settings.
    Name = p.name;
    // A printer can be tied to several ports in one comma-separated text, and only the first is
    // kept.
    Port = FirstPortName(p.ports);
    PrintProcessor = p.printProcessor;
    // The two flags are independent bits, so attributes of 0xC mark a printer as both default and
    // shared.
    DefaultPrinter = (p.attributes & 0x4) != 0;
    Shared = (p.attributes & 0x8) != 0;
    SpoolerPriority = std::to_string(p.priority);
    DataType = p.dataType;
    Status = PrinterStatusText(p.status);
    // Without device settings, the paper, quality, duplex, TrueType and version fields below keep
    // their initial values, and DoGetInfoText still prints their lines.
    if (!p.hasDeviceMode)
        return;
    PaperSize = PaperSizeText(p.paperSize);
    // Only 1 counts as portrait; any other value reads as landscape.
    Orientation = p.orientation == 1 ? "Staand" : "Liggend";
    // Negative values are named quality levels, while a positive one is a resolution: -3 gives
    // "Medium" and 600 gives "600 DPI".
    switch (p.printQuality) {
    case -4:
        PrintQuality = "Hoog";
        break;
    case -3:
        PrintQuality = "Medium";
        break;
    case -2:
        PrintQuality = "Laag";
        break;
    case -1:
        PrintQuality = "Draft";
        break;
    default:
        PrintQuality = std::to_string(p.printQuality) + " DPI";
    }
    static const char* const kDuplex[] = {"Simplex", "Verticaal", "Horizontaal"};
    // The codes start at 1 and the array at 0, so 2 reads entry 1, "Verticaal". The range test
    // keeps the index within the three entries, and other codes give "Nee".
    Duplex = p.duplex >= 1 && p.duplex <= 3 ? kDuplex[p.duplex - 1] : "Nee";
    static const char* const kTrueType[] = {"Druk TrueType lettertypen als afbeeldingen af",
                                            "Apparaat kan TrueType lettertypen downloaden",
                                            "Apparaat kan TrueType lettertypen vervangen door eigen lettertypen",
                                            "Apparaat kan outline TrueType lettertypen downloaden"};
    // Works like Duplex but with four entries, so a new text needs the bound of 4 raised as well.
    TrueType = p.trueType >= 1 && p.trueType <= 4 ? kTrueType[p.trueType - 1] : "Nee";
    // A quality of 600, a vertical resolution of 300 and color 2 give "600 x 300 dpi Kleur". Any
    // other color value reads as monochrome.
    PrinterMode = std::to_string(p.printQuality) + " x " + std::to_string(p.yResolution) +
                  (p.color == 2 ? " dpi Kleur" : " dpi Monochroom");
    DriverVersion = DriverVersionText(p.driverVersion);
    SpecVersion = DriverVersionText(p.specVersion);
}

TPrinterInfo::TPrinterInfo() : TTechInfo("Printer", 6)
{
}

TPrinterInfo::~TPrinterInfo()
{
    Clear();
}

void TPrinterInfo::Clear()
{
    // This class owns the objects behind these pointers, so they are freed before the list is
    // emptied. The destructor and each new collection both rely on this.
    for (TPrintDeviceInfo* printer : m_printers)
        dsk::TObject::Free(printer);
    m_printers.clear();
}

void TPrinterInfo::DoCollectInfo()
{
    // The old list goes before the query, so a failed query leaves no printers rather than
    // outdated ones.
    Clear();
    std::vector<TPrinterFacts> printers;
    if (!SystemFacts().Printers(printers))
        return;
    for (const TPrinterFacts& p : printers) {
        auto* printer = new TPrintDeviceInfo();
        // Until push_back the new object belongs to nobody else, so a failing Fill must free it
        // here or it would leak. The loop then goes on with the next printer, and m_printers holds
        // only completely filled objects.
        try {
            printer->Fill(p);
        } catch (...) {
            dsk::TObject::Free(printer);
            continue;
        }
        m_printers.push_back(printer);
    }
}

const std::vector<std::string>& TPrinterInfo::DoGetInfoText()
{
    // InfoLines is rebuilt on every call and returned by reference, so a caller that needs the
    // lines for longer has to copy them.
    InfoLines.clear();
    InfoLines.push_back(LabelLine("%s Aantal printers:%s %d", static_cast<long long>(m_printers.size())));
    InfoLines.push_back("\\par");
    for (const TPrintDeviceInfo* p : m_printers) {
        InfoLines.push_back(LabelLine("%s Printer naam:%s %s", p->Name));
        InfoLines.push_back(LabelLine("%s Printer status:%s %s", p->Status));
        // A port can be a network path, and a backslash starts a control word in RTF, so the text
        // is escaped before it goes into the line.
        InfoLines.push_back(LabelLine("%s Printer poort:%s %s", EscapeRtf(p->Port)));
        InfoLines.push_back(LabelLine("%s Print processor:%s %s", p->PrintProcessor));
        InfoLines.push_back(LabelLine("%s Data type:%s %s", p->DataType));
        InfoLines.push_back(LabelLine("%s Is standaard printer:%s %s", YesNoText(p->DefaultPrinter)));
        InfoLines.push_back(LabelLine("%s Gedeelde printer:%s %s", YesNoText(p->Shared)));
        InfoLines.push_back(LabelLine("%s Print spooler prioriteit:%s %s", p->SpoolerPriority));
        InfoLines.push_back(LabelLine("%s Driver versie:%s %s", p->DriverVersion));
        InfoLines.push_back(LabelLine("%s Ondersteunde windows versie:%s %s", p->SpecVersion));
        InfoLines.push_back(LabelLine("%s Printer mode:%s %s", p->PrinterMode));
        InfoLines.push_back(LabelLine("%s Afdruk kwaliteit:%s %s", p->PrintQuality));
        InfoLines.push_back(LabelLine("%s Papier formaat:%s %s", p->PaperSize));
        InfoLines.push_back(LabelLine("%s Pagina orientatie:%s %s", p->Orientation));
        InfoLines.push_back(LabelLine("%s Duplex printen:%s %s", p->Duplex));
        InfoLines.push_back(LabelLine("%s TrueType lettertype ondersteuning:%s %s", p->TrueType));
        InfoLines.push_back("\\par");
    }
    return InfoLines;
}

} // namespace svc
