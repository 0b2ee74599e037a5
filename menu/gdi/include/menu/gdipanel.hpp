#pragma once
// The bevelled, captioned panel on the GDI control base (a container when it holds
// controls: it then shows only what lies beneath it).
#include <string>

#include "menu/formdefinable.hpp"
#include "menu/gdicontrol.hpp"

namespace menu {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TBorderStyle { bsNone, bsSingle };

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
    bool TextLook(plat::gui::TTextLook& look) const override;
    // bsSingle frames the panel: a sunken edge two pixels wide with Ctl3D, else one
    // pixel in the window-frame colour.
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle b);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool v);
    // Plain fields: whether a move or resize repaints the whole panel (it always does:
    // its image is composed whole, and its old and new places repaint), and whether the
    // panel refuses to be a tool control.
    bool FullRepaint = true;
    bool Locked = false;
    bool IsToolControl() const { return !Locked; }
    // The area left for child controls: the client rectangle less the border style's
    // frame, the border and the bevels.
    plat::PixRect ChildArea() const;
    void AdjustClientRect(plat::gui::TRect& rect) const override;

    // Docking with AutoSize: a panel aligned left or right whose width is 0 takes the
    // docked control's width (a right-aligned one growing leftwards), one aligned top or
    // bottom whose height is 0 its height (a bottom-aligned one growing upwards); the
    // automatic size is held while this happens.
    void DockDrop(plat::gui::TControl* client, const plat::gui::TRect& dockRect) override;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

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
    TBorderStyle m_borderStyle = bsNone;
    bool m_ctl3D = true;
    bool m_dockSizing = false;
    // The width of the border style's frame.
    int EdgeWidth() const;
    // Bevels and border changed: the children realign and the panel redraws.
    void FrameChanged();
};

class TGDIPanel : public TCustomGDIPanel {
public:
    using TCustomGDIPanel::TCustomGDIPanel;
    const char* ClassName() const override { return "TGDIPanel"; }
};

} // namespace menu
