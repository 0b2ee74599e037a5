#pragma once
// The bevelled, captioned panel on the GDI control base (a container when it holds
// controls: it then shows only what lies beneath it).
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

} // namespace menu
