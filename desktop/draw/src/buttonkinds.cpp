/*
 * Supplies the predefined buttons' texts and builds their glyphs from letter art. GetKindGlyph
 * looks up a kind's resource name, has LoadGlyphResource draw the picture with its disabled form
 * beside it, and keeps the result in a table shared by later callers. Kinds serve as indexes into
 * both the text table and the glyph table, and a value out of range uses entry 0 in each.
 */
#include "desktop/buttonkinds.hpp"

#include <array>
#include <memory>

#include "desktop/quordraw.hpp"
#include "glyphart.hpp"

namespace dsk {
namespace {

// Rows are found by position alone, so they must stand in the order of TQuorButtonKind; inserting
// a kind in one place means inserting it at the same place in the other. The byte EB is the e with
// diaeresis in code page 1252.
const TQuorKindInfo kKinds[kButtonKindCount] = {
    {"bkCustom", "QK_CUSTOM", "", "", "", 0},
    {"bkOK", "QK_OK", "QB_OK", "OK", "OK", 1},
    {"bkCancel", "QK_CANCEL", "QB_ANNULEREN", "Annuleren", "Annuleren", 2},
    {"bkHelp", "QK_HELP", "QB_HELP", "Help", "Help", 0},
    {"bkSelectAll", "QK_SELECTALL", "QB_ALLESMARKEREN", "Alles &Markeren", "Alles Markeren", 0},
    {"bkUnselectAll", "QK_UNSELECTALL", "QB_NIETSMARKEREN", "Alles &Demarkeren", "Alles Demarkeren", 0},
    {"bkListActions", "QK_LISTACTIONS", "QB_LIJSTACTIES", "&Acties", "Acties", 0},
    {"bkListProperties", "QK_LISTPROPERTIES", "QB_LIJSTEIGENSCHAPPEN", "&Eigenschappen", "Eigenschappen", 0},
    {"bkListClose", "QK_LISTCLOSE", "QB_LIJSTSLUITEN", "Sluiten", "Sluiten", 0},
    {"bkListHelp", "QK_LISTHELP", "QB_LIJSTHELP", "Help", "Help", 0},
    {"bkListAdd", "QK_LISTADD", "QB_LIJSTTOEVOEGEN", "Toevoegen", "Toevoegen (Ins)", 0},
    {"bkListEdit", "QK_LISTEDIT", "QB_LIJSTWIJZIGEN", "Wijzigen", "Wijzigen (F2)", 0},
    {"bkListDelete", "QK_LISTDELETE", "QB_LIJSTVERWIJDEREN", "Verwijderen", "Verwijderen (Del)", 0},
    {"bkLeft", "QK_LEFT", "QB_LINKS", "Vorige", "Vorige", 0},
    {"bkRight", "QK_RIGHT", "QB_RECHTS", "Volgende", "Volgende", 0},
    {"bkPrior", "QK_PRIOR", "QB_VORIGE", "Vorige", "Vorige", 0},
    {"bkNext", "QK_NEXT", "QB_VOLGENDE", "Volgende", "Volgende", 0},
    {"bkOpen", "QK_OPEN", "QB_OPENEN", "Openen", "Openen... (Ctrl+O)", 0},
    {"bkSave", "QK_SAVE", "QB_OPSLAAN", "Opslaan", "Opslaan (Ctrl+S)", 0},
    {"bkPrinterSetup", "QK_PRINTERSETUP", "QB_PRINTERINSTELLINGEN", "Printer instellingen", "Printer instellingen", 0},
    {"bkCalculator", "QK_CALCULATOR", "QB_REKENMACHINE", "", "", 0},
    {"bkCalendar", "QK_CALENDAR", "QB_KALENDER", "", "", 0},
    {"bkDirectory", "QK_DIRECTORY", "QB_DIRECTORY", "", "", 0},
    {"bkFont", "QK_FONT", "QB_FONT", "", "", 0},
    {"bkColor", "QK_COLOR", "QB_KLEUR", "", "", 0},
    {"bkDefault", "QK_DEFAULT", "QB_STANDAARD", "Standaard", "Standaard", 0},
    {"bkSearch", "QK_SEARCH", "QB_ZOEKEN", "Zoeken", "Zoeken... (Ctrl+F3)", 0},
    {"bkPrint", "QK_PRINT", "QB_AFDRUKKEN", "Af&drukken", "Afdrukken... (Ctrl+P)", 0},
    {"bkClose", "QK_CLOSE", "QB_SLUITEN", "Sluiten", "Sluiten", 0},
    {"bkListLargeIcons", "QK_LISTLARGEICONS", "QB_LIST_LARGEICONS", "", "Grote pictogrammen", 0},
    {"bkListSmallIcons", "QK_LISTSMALLICONS", "QB_LIST_SMALLICONS", "", "Kleine pictogrammen", 0},
    {"bkListList", "QK_LISTLIST", "QB_LIST_LIST", "", "Lijst", 0},
    {"bkListDetails", "QK_LISTDETAILS", "QB_LIST_DETAILS", "", "Details", 0},
    {"bkSearchFirst", "QK_SEARCHFIRST", "QB_ZOEKEN_EERSTE", "Zoek eerste", "Zoeken... (Ctrl+F3)", 0},
    {"bkSearchNext", "QK_SEARCHNEXT", "QB_ZOEKEN_VOLGENDE", "Zoek volgende", "Volgende zoeken (F3)", 0},
    {"bkSearchPrior", "QK_SEARCHPRIOR", "QB_ZOEKEN_VORIGE", "Zoek vorige", "Vorige zoeken (Shift+F3)", 0},
    {"bkCut", "QK_CUT", "QB_KNIPPEN", "Knippen", "Knippen (Ctrl+X)", 0},
    {"bkCopy", "QK_COPY", "QB_KOPIEREN",
     "Kopi\xEB"
     "ren",
     "Kopi\xEB"
     "ren Ctrl+C)",
     0},
    {"bkPaste", "QK_PASTE", "QB_PLAKKEN", "Plakken", "Plakken (Ctrl+V)", 0},
    {"bkListAddMenu", "QK_LISTADDMENU", "QB_LIJSTTOEVOEGEN_MENU", "Toevoegen", "Toevoegen", 0},
    {"bkNegative", "QK_NEGATIVE", "QB_STATUS_NEG", "Negatief", "Negatieve beoordeling", 0},
    {"bkNeutral", "QK_NEUTRAL", "QB_STATUS_NEUTR", "Neutraal", "Neutrale beoordeling", 0},
    {"bkPositive", "QK_POSITIVE", "QB_STATUS_POS", "Positief", "Positieve beoordeling", 0},
    {"bkReplace", "QK_REPLACE", "QB_VERVANGEN", "Vervang", "Vervangen", 0},
    {"bkReplaceAll", "QK_REPLACEALL", "QB_ALLES_VERVANGEN", "Vervang alles", "Alles vervangen", 0},
};

std::string g_missingResource;

// A null pointer means the kind has not been asked for yet, while an empty bitmap means that
// loading was tried and failed.
struct KindSlot {
    std::unique_ptr<TBitmap> bitmap;
};
std::array<KindSlot, kButtonKindCount> g_kindGlyphs;

} // namespace

// The values hold blue in the high byte and red in the low one, so red is 0x0000FF and blue
// 0xFF0000.
std::uint32_t ArtColour(char letter)
{
    switch (letter) {
    case 'k':
        return 0x000000;
    case 'w':
        return 0xFFFFFF;
    case 'g':
        return 0x808080;
    case 's':
        return 0xC0C0C0;
    case 'r':
        return 0x0000FF;
    case 'R':
        return 0x000080;
    case 'y':
        return 0x00FFFF;
    case 'Y':
        return 0x008080;
    case 'n':
        return 0x00FF00;
    case 'N':
        return 0x008000;
    case 'b':
        return 0xFF0000;
    case 'B':
        return 0x800000;
    case 'c':
        return 0xFFFF00;
    case 'C':
        return 0x808000;
    case 'p':
        return 0x800080;
    default:
        return 0xFF00FF; // magenta: the background
    }
}

TBitmap ArtBitmap(const std::vector<std::string>& rows, int scale)
{
    const int height = static_cast<int>(rows.size());
    // The first row sets the width; shorter rows are filled with background and longer ones cut
    // off.
    const int width = height ? static_cast<int>(rows.front().size()) : 0;
    TBitmap picture(width * scale, height * scale);
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < width * scale; ++x) {
            // Dividing by the scale repeats each letter as a square. Two rows of three letters at
            // scale 2 give 6 by 4 pixels, and pixel (5,3) reads row 1, letter 2.
            const std::string& row = rows[static_cast<std::size_t>(y / scale)];
            const auto col = static_cast<std::size_t>(x / scale);
            picture.SetPixel(x, y, ArtColour(col < row.size() ? row[col] : '.'));
        }
    // This fixes the transparent colour, so a drawn bottom-left pixel is not mistaken for the
    // background. The transparent flag itself is left for the caller to set.
    picture.SetTransparentColor(0xFF00FF);
    return picture;
}

const TQuorKindInfo& KindInfo(TQuorButtonKind kind)
{
    const int i = static_cast<int>(kind);
    // An unknown number yields the bkCustom row, so callers get a usable reference for every
    // value.
    return kKinds[i >= 0 && i < kButtonKindCount ? i : 0];
}

EResNotFound::EResNotFound(const std::string& name) : Exception("Resource " + name + " not found")
{
}

std::vector<std::string> GlyphResourceNames()
{
    std::vector<std::string> names;
    for (const TQuorKindInfo& k : kKinds)
        if (*k.Resource)
            names.emplace_back(k.Resource);
    return names;
}

void SetMissingGlyphResourceForTests(const std::string& name)
{
    g_missingResource = name;
}

// Builds the glyph apart and assigns it at the end, so the target stays untouched on failure and
// reports a change once, when the picture is complete.
bool LoadGlyphResource(const std::string& name, TBitmap& out)
{
    if (name == g_missingResource)
        return false;
    for (const glyphart::Art& art : glyphart::kArt) {
        if (name != art.name)
            continue;
        const int n = art.size;
        TBitmap picture(n, n);
        // The art is square, and each of its rows must hold at least as many letters as its size.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                picture.SetPixel(x, y, ArtColour(art.rows[y][x]));
        picture.SetTransparentColor(0xFF00FF);
        // The transparency must be set before CreateDisabledMask is called below, because that
        // works on a transparent glyph and its colour.
        picture.SetTransparent(true);
        // The picture, then its disabled form beside it.
        TBitmap two(2 * n, n);
        plat::Canvas c = two.Canvas();
        c.CopyRect({0, 0, n, n}, picture.Pixels().View(), {0, 0, n, n});
        const std::unique_ptr<TBitmap> disabled = CreateDisabledMask(picture);
        c.CopyRect({n, 0, 2 * n, n}, disabled->Pixels().View(), {0, 0, n, n});
        // The new bitmap does not inherit the settings of the pictures copied into it, so they are
        // set again.
        two.SetTransparentColor(0xFF00FF);
        two.SetTransparent(true);
        out.Assign(two);
        return true;
    }
    return false;
}

const TBitmap& GetKindGlyph(TQuorButtonKind kind)
{
    const int i = static_cast<int>(kind);
    KindSlot& slot = g_kindGlyphs[static_cast<std::size_t>(i >= 0 && i < kButtonKindCount ? i : 0)];
    if (!slot.bitmap) {
        // The slot is filled before loading. If that fails, the exception leaves an empty bitmap
        // behind, and later calls return it without raising again, so repeated painting does not
        // repeat the error.
        slot.bitmap = std::make_unique<TBitmap>();
        const char* name = KindInfo(kind).Resource;
        if (!LoadGlyphResource(name, *slot.bitmap))
            throw EResNotFound(name);
    }
    return *slot.bitmap;
}

// References handed out by GetKindGlyph become invalid here, so callers must have copied what they
// still need. The next request loads again, and a missing resource raises again.
void FreeKindGlyphs()
{
    for (KindSlot& s : g_kindGlyphs)
        s.bitmap.reset();
}

} // namespace dsk
