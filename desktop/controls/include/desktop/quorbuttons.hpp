#pragma once
// The glyph buttons: `TQuorButton`, a push button painted on the canvas with a glyph, a
// caption and one of the predefined kinds, and `TQuorSpeedButton`, a windowless tool-bar
// button with the same glyph and kinds, groups with a held-down button, a flat look that
// rises under the mouse, its own colours and Default/Cancel roles for Return and Escape.
#include <memory>
#include <string>
#include <vector>

#include "desktop/buttonglyph.hpp"
#include "desktop/buttonkinds.hpp"
#include "desktop/quorcolors.hpp"
#include "desktop/stdctrls.hpp"

namespace dsk {

enum TQuorButtonStyle { bsAutoDetect, bsWin31, bsNew };

class TQuorButton : public TButton {
public:
    explicit TQuorButton(TComponent* owner);
    const char* ClassName() const override { return "TQuorButton"; }

    // The kind, which turns custom once the role, modal result or glyph differs from it.
    TQuorButtonKind Kind();
    void SetKind(TQuorButtonKind kind);
    const TBitmap& Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const TBitmap& bitmap);
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int n);
    TQuorButtonLayout Layout() const { return m_layout; }
    void SetLayout(TQuorButtonLayout l);
    int Margin() const { return m_margin; }
    // Values below -1 are ignored.
    void SetMargin(int m);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int s);
    TQuorButtonStyle Style() const { return m_style; }
    void SetStyle(TQuorButtonStyle s);
    // Drawn with the default look (Return presses the button).
    bool DefaultLook() const { return m_defaultLook; }

    // A help-kind button opens the help of the nearest help context instead of clicking.
    void Click() override;
    // The pixels of the button as painted now.
    plat::PixelBuffer PaintToBuffer();

protected:
    bool OwnerDrawn() const override { return true; }
    void Paint(plat::Canvas& canvas) override;
    void ActiveDefaultChanged(bool active) override;
    void EnabledChanged() override;

private:
    TButtonGlyph m_glyph;
    TQuorButtonKind m_kind = bkCustom;
    TQuorButtonLayout m_layout = blGlyphLeft;
    int m_margin = 4;
    bool m_modifiedGlyph = false;
    int m_spacing = 4;
    TQuorButtonStyle m_style = bsAutoDetect;
    bool m_defaultLook = false;
};

class TQuorSpeedButton : public TGraphicControl, private IColorsOwner {
public:
    explicit TQuorSpeedButton(TComponent* owner);
    ~TQuorSpeedButton() override;
    const char* ClassName() const override { return "TQuorSpeedButton"; }

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool v);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int v);
    bool Down() const { return m_down; }
    // Down only in a group; the last held button of a group stays down unless AllowAllUp.
    void SetDown(bool v);
    bool Flat() const { return m_flat; }
    void SetFlat(bool v);
    bool Default = false;
    bool Cancel = false;
    TQuorColors& QuorColors() { return m_colors; }
    void SetQuorColors(const TQuorColors& colours) { m_colors.Assign(&colours); }
    bool TransparentWhenFlat() const { return m_transparentWhenFlat; }
    void SetTransparentWhenFlat(bool v);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool v);

    TQuorButtonKind Kind();
    void SetKind(TQuorButtonKind kind);
    const TBitmap& Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const TBitmap& bitmap);
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int n);
    TQuorButtonLayout Layout() const { return m_layout; }
    void SetLayout(TQuorButtonLayout l);
    int Margin() const { return m_margin; }
    void SetMargin(int m);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int s);

    // The drawing state and the hot mark of a flat button.
    TQuorButtonState State() const { return m_state; }
    bool MouseInControl() const { return m_mouseInControl; }
    bool ShowHint = false;

    TNotify OnMouseEnter;
    TNotify OnMouseLeave;

    // The system colours changed: the images are built again.
    void SysColorChange();
    // The button's action changed: with an image list (pictures of one size) and an
    // index inside it, the glyph shows that picture.
    void ActionChange(const std::vector<TBitmap>* imageList, int imageIndex);
    // Speed buttons alive, and the shared pattern of held buttons (null until needed).
    static int InstanceCount();
    static const plat::PixelBuffer* ExclusivePattern();

protected:
    void Paint(plat::Canvas& canvas) override;
    void Loaded() override;
    void MouseDown(int button, unsigned shift, int x, int y) override;
    void MouseMove(unsigned shift, int x, int y) override;
    void MouseUp(int button, unsigned shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DblClick() override;
    bool DialogKey(int key, unsigned shift) override;
    bool DialogChar(int key) override;
    void EnabledChanged() override;
    void TextChanged() override { Invalidate(); }
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

private:
    void ColorsChanged() override { Invalidate(); }
    void NotifyGroup();
    void ButtonPressed(int group, TQuorSpeedButton* sender);
    void SyncHotState();
    bool ShowingAndEnabled() const;
    void CreateExclusivePattern();

    bool m_allowAllUp = false;
    TQuorColors m_colors;
    bool m_down = false;
    bool m_dragging = false;
    bool m_flat = false;
    TButtonGlyph m_glyph;
    int m_groupIndex = 0;
    TQuorButtonKind m_kind = bkCustom;
    TQuorButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    bool m_modifiedGlyph = false;
    bool m_mouseInControl = false;
    int m_spacing = 4;
    bool m_transparentWhenFlat = true;
    bool m_showCaption = true;
    TQuorButtonState m_state = bstUp;
};

} // namespace dsk
