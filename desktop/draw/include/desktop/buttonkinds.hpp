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
