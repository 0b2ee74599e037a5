#pragma once
// The second generation of push buttons: `TQuorButton2`, a button painted in its own colour
// set with one of two focus styles, and `TQuorGlyphButton2`, which adds a two-picture glyph
// left of the caption and a kind chosen by name ("QK_OK", "QK_LEFT" ...). The kinds'
// captions, hints and glyphs come from the process-wide kind resource, read on first use and
// freed through the finalization registry.
#include <memory>
#include <string>
#include <vector>

#include "desktop/bitmap.hpp"
#include "desktop/quorcolors.hpp"
#include "desktop/stdctrls.hpp"

namespace dsk {

enum TQuorButtonFocusStyle { FS_QUORVANI, FS_WINDOWS };
enum TQuorButton2DrawState { b2Normal, b2Pressed, b2Disabled, b2Focused, b2Default };

class TQuorButton2 : public TButton, private IColorsOwner {
public:
    explicit TQuorButton2(TComponent* owner);
    const char* ClassName() const override { return "TQuorButton2"; }

    TQuorColors& QuorColors() { return m_colors; }
    void SetQuorColors(const TQuorColors& colours) { m_colors.Assign(&colours); }
    TQuorButtonFocusStyle FocusStyle() const { return m_focusStyle; }
    void SetFocusStyle(TQuorButtonFocusStyle s);
    // Drawn with the default look (Return presses the button, which has no focus).
    bool DefaultLook() const { return m_defaultLook; }
    // The state the next paint draws.
    TQuorButton2DrawState DrawState() const;
    // The pixels of the button as painted now, on the button's colour.
    plat::PixelBuffer PaintToBuffer();

protected:
    bool OwnerDrawn() const override { return true; }
    void Paint(plat::Canvas& canvas) override;
    // Draws the frame and shrinks the rectangle to the caption area.
    virtual void PaintFrame(plat::Canvas& canvas, plat::PixRect& r, TQuorButton2DrawState state);
    // Draws the caption and, with the focus, the focus rectangle.
    virtual void PaintCaption(plat::Canvas& canvas, plat::PixRect r, TQuorButton2DrawState state);
    void PaintFocusRect(plat::Canvas& canvas);
    void ActiveDefaultChanged(bool active) override;
    void EnabledChanged() override { Invalidate(); }

private:
    void ColorsChanged() override { Invalidate(); }
    TQuorColors m_colors;
    TQuorButtonFocusStyle m_focusStyle = FS_QUORVANI;
    bool m_defaultLook = false;
};

class TQuorGlyphButton2 : public TQuorButton2 {
public:
    explicit TQuorGlyphButton2(TComponent* owner);
    const char* ClassName() const override { return "TQuorGlyphButton2"; }

    // The kind's name; "QK_CUSTOM" once a caption or glyph was set.
    const std::string& Kind() const { return m_kind; }
    // A known name loads caption, hint and glyph of the kind; an unknown one (names are
    // compared with case) only makes the button "QK_CUSTOM".
    void SetKind(const std::string& name);
    const TBitmap& Glyph() const { return m_glyph; }
    // Copies the bitmap (transparent) and makes the kind "QK_CUSTOM"; no repaint.
    void SetGlyph(const TBitmap& bitmap);
    int Margin() const { return m_margin; }
    void SetMargin(int m);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int s);
    // Loads glyph, caption and hint of the resource's kind at the index.
    virtual void LoadPropertiesFromKind(int index);
    // A "QK_HELP" button opens the help of the nearest help context of the button and its
    // parents; without one (and for every other kind) the button clicks.
    void Click() override;

protected:
    void PaintCaption(plat::Canvas& canvas, plat::PixRect r, TQuorButton2DrawState state) override;
    void TextChanged() override;

private:
    TBitmap m_glyph;
    std::string m_kind = "QK_CUSTOM";
    int m_margin = 4;
    int m_spacing = 4;
};

// One named kind of the resource.
class TQuorKind : public TQuorObject {
public:
    const char* ClassName() const override { return "TQuorKind"; }
    std::string Caption;
    std::string QuorKind;
    TBitmap Glyph;
    std::string Hint;
    // Copies caption, name, glyph and hint.
    void Assign(const TQuorKind& other);
};

// The named kinds of the glyph buttons.
class TQuorKindResource : public TComponent {
public:
    explicit TQuorKindResource(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TQuorKindResource"; }
    int Count() const { return static_cast<int>(m_kinds.size()); }
    const TQuorKind& Kind(int i) const { return *m_kinds[static_cast<std::size_t>(i)]; }
    TQuorKind& Add();
    // The index of the first kind of exactly that name, or -1.
    int IndexOfKind(const std::string& name) const;
    // Reads the 44 kinds compiled into the program; a missing resource raises
    // EResNotFound ("Resource TQUORKINDRESOURCE not found").
    void LoadFromResource();

private:
    std::vector<std::unique_ptr<TQuorKind>> m_kinds;
};

// The process-wide kind resource: made and read on first use, freed by
// TFinalizationList::Finalize. When reading fails the empty resource stays and is never
// freed by the registry: every later name becomes "QK_CUSTOM".
TQuorKindResource& GetKindResource();
// The registry's procedure: frees the resource.
void FreeKindResource();
// Test seams: the next read finds no resource; forgetting (and freeing) the resource
// without the registry.
void SetKindResourceMissingForTests(bool missing);
void ResetKindResourceForTests();

} // namespace dsk
