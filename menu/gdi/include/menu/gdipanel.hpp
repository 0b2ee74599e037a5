#pragma once
// The bevelled, captioned panel on the GDI control base (a container when it holds
// controls: it then shows only what lies beneath it), and the hint control that shows a
// button's hint inside the button's form above everything else.
#include <string>

#include "menu/formdefinable.hpp"
#include "menu/gdicontrol.hpp"

namespace menu {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised };

class TCustomGDIPanel : public TGDIControl, public IFormDefinable {
public:
    explicit TCustomGDIPanel(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TCustomGDIPanel"; }
    bool IsTransparent() const override { return true; }

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut b);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int w);
    plat::TColor Color() const { return m_color; }
    void SetColor(plat::TColor c);
    void SetCaption(const std::string& c) override;
    // The area left for child controls: the client rectangle less the border and bevels.
    plat::PixRect ChildArea() const;

    // The panel's row of the form definitions: caption and font.
    TFormDefKind FormDefKind() const override { return TFormDefKind::Panel; }
    std::string DefCaption() const override { return Caption(); }
    void SetDefCaption(const std::string& c) override { SetCaption(c); }
    TFontDef DefFont() const override;
    void SetDefFont(const TFontDef& f) override;

protected:
    void Paint() override;

private:
    TAlignment m_alignment = taCenter;
    TBevelCut m_bevelInner = bvNone, m_bevelOuter = bvRaised;
    int m_bevelWidth = 1, m_borderWidth = 0;
    plat::TColor m_color = plat::clBtnFace;
};

class TGDIPanel : public TCustomGDIPanel {
public:
    using TCustomGDIPanel::TCustomGDIPanel;
    const char* ClassName() const override { return "TGDIPanel"; }
};

// What the hint takes from the button definition: its picture (none: the pale-yellow box),
// font and blending.
class IHintDefinition {
public:
    virtual ~IHintDefinition() = default;
    virtual const TDIB* HintPicture() const = 0;
    virtual plat::FontSpec HintFont() const = 0;
    virtual bool Translucent() const = 0;
    virtual int TranslucencyFactor() const = 0;
    virtual bool IsTransparent() const = 0;
};

class TGDIHint : public TGDIControl {
public:
    // Owned and parented by the form, ZValue 65535.
    explicit TGDIHint(TGDIForm* form);
    const char* ClassName() const override { return "TGDIHint"; }
    void SetDefinition(const IHintDefinition* definition);
    bool IsTransparent() const override { return m_definition && m_definition->IsTransparent(); }

    // The text's rectangle for a hint at most `maxWidth` wide: the picture's width when
    // the definition has one; the text measured with word breaks, grown by 6 and 2.
    plat::PixRect CalcHintRect(int maxWidth, const std::string& text);
    // Places the hint (a rectangle in screen coordinates) on the form: bottom + 4, kept 20
    // pixels inside the right and bottom edges and at or right of / below 0.
    void Place(const plat::PixRect& screenRect, const std::string& text);
    // The caption changes the size to the text + 6 wide and + 4 high, unless placing.
    void SetCaption(const std::string& c) override;

protected:
    void Paint() override;

private:
    const IHintDefinition* m_definition = nullptr;
    bool m_placing = false;
};

} // namespace menu
