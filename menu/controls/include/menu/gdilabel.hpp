#pragma once
// The text control of the windowless set: a label with alignment, layout, word wrap and
// automatic size, drawn plainly, embossed when disabled, anti-aliased, or blended over
// what lies beneath (translucent).
#include <string>

#include "menu/formdefinable.hpp"
#include "menu/gdicontrol.hpp"
#include "menu/gdipanel.hpp"
#include "menu/textlayout.hpp"

namespace menu {

class TCustomGDILabel : public TGDIControl, public IFormDefinable {
public:
    // The owning form becomes the parent; 65 x 17.
    explicit TCustomGDILabel(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TCustomGDILabel"; }

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout l);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    bool LabelAutoSize() const { return m_autoSize; }
    void SetLabelAutoSize(bool v);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    bool Translucent() const { return m_translucent; }
    void SetTranslucent(bool v);
    int TranslucencyFactor() const { return m_factor; }
    void SetTranslucencyFactor(int f);
    bool AntiAliased() const { return m_antiAliased; }
    void SetAntiAliased(bool v);
    plat::TColor Color = plat::clWindow;
    void SetFont(const plat::FontSpec& f);
    // The control an accelerator of the caption focuses.
    plat::gui::TWinControl* FocusControl = nullptr;

    // The text drawn: the caption by default.
    virtual std::string GetLabelText() const { return Caption(); }
    // With automatic size: the measured text's size; a right-aligned label keeps its
    // right edge.
    virtual void AdjustBounds();

    void SetCaption(const std::string& c) override;
    bool TextLook(plat::gui::TTextLook& look) const override;
    bool IsTransparent() const override { return m_transparent || m_translucent; }
    void KeyPress(char& key) override;

    TFormDefKind FormDefKind() const override { return TFormDefKind::Label; }
    std::string DefCaption() const override { return Caption(); }
    void SetDefCaption(const std::string& c) override { SetCaption(c); }
    bool DefAntiAliased() const override { return m_antiAliased; }
    void SetDefAntiAliased(bool v) override { SetAntiAliased(v); }
    TFontDef DefFont() const override;
    void SetDefFont(const TFontDef& f) override;

protected:
    void Paint() override;
    // Measures (DT_CALCRECT: sets the rectangle's right and bottom) or draws the text.
    void DoDrawText(plat::Canvas& canvas, plat::PixRect& rect, unsigned flags);
    void DoDrawTranslucent(plat::Canvas& canvas, const std::string& text, unsigned flags, const plat::PixRect& rect);

private:
    TAlignment m_alignment = taLeftJustify;
    TTextLayout m_layout = tlTop;
    bool m_wordWrap = false;
    bool m_autoSize = true;
    bool m_showAccelChar = true;
    bool m_transparent = true;
    bool m_translucent = false;
    int m_factor = 255;
    bool m_antiAliased = false;
};

class TGDILabel : public TCustomGDILabel {
public:
    using TCustomGDILabel::TCustomGDILabel;
    const char* ClassName() const override { return "TGDILabel"; }
};

} // namespace menu
