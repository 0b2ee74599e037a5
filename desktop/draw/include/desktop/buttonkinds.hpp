#pragma once
// The 45 predefined kinds of the glyph buttons: names, captions and hints (code page
// 1252), modal results and the two-picture glyphs (the picture, then its embossed
// disabled form) compiled into the program.
#include <string>
#include <vector>

#include "desktop/bitmap.hpp"
#include "desktop/quorobj.hpp"

namespace dsk {

enum TQuorButtonKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkSelectAll,
    bkUnselectAll,
    bkListActions,
    bkListProperties,
    bkListClose,
    bkListHelp,
    bkListAdd,
    bkListEdit,
    bkListDelete,
    bkLeft,
    bkRight,
    bkPrior,
    bkNext,
    bkOpen,
    bkSave,
    bkPrinterSetup,
    bkCalculator,
    bkCalendar,
    bkDirectory,
    bkFont,
    bkColor,
    bkDefault,
    bkSearch,
    bkPrint,
    bkClose,
    bkListLargeIcons,
    bkListSmallIcons,
    bkListList,
    bkListDetails,
    bkSearchFirst,
    bkSearchNext,
    bkSearchPrior,
    bkCut,
    bkCopy,
    bkPaste,
    bkListAddMenu,
    bkNegative,
    bkNeutral,
    bkPositive,
    bkReplace,
    bkReplaceAll,
};
constexpr int kButtonKindCount = 45;

struct TQuorKindInfo {
    const char* Name;     // "bkOK"
    const char* Named;    // "QK_OK"
    const char* Resource; // "QB_OK"; empty for bkCustom
    const char* Caption;  // empty: none
    const char* Hint;     // empty: none
    int ModalResult;
};
const TQuorKindInfo& KindInfo(TQuorButtonKind kind);

// A resource the program does not hold ("Resource %s not found").
class EResNotFound : public Exception {
public:
    explicit EResNotFound(const std::string& name);
    const char* ClassName() const override { return "EResNotFound"; }
};

// Text art, one letter a pixel: . magenta (the transparent background), k black, w white,
// g grey, s silver, r red, R maroon, y yellow, Y olive, n lime, N green, b blue, B navy,
// c aqua, C teal, p purple; another letter is background too.
std::uint32_t ArtColour(char letter);
// The picture of text-art rows (each pixel `scale` by `scale`), magenta transparent.
TBitmap ArtBitmap(const std::vector<std::string>& rows, int scale = 1);

// The names of the glyph resources, in kind order.
std::vector<std::string> GlyphResourceNames();
// Makes the two-picture glyph of a resource (magenta transparent, fixed); false when the
// program holds no resource of that name.
bool LoadGlyphResource(const std::string& name, TBitmap& out);
// Test seam: the named resource is missing (empty: none is).
void SetMissingGlyphResourceForTests(const std::string& name);

// The shared glyph of a kind, made on the first request. A missing resource raises
// EResNotFound once; the kind's slot then holds an empty bitmap.
const TBitmap& GetKindGlyph(TQuorButtonKind kind);
// Empties the table (tests, program end).
void FreeKindGlyphs();

} // namespace dsk
