#pragma once
// Buttons, check boxes and radio buttons of the windowless control set. A button has no
// look of its own: it draws the picture its shared definition holds for its state (up,
// down, focused, hovered, disabled), with the definition's caption rectangle, font,
// transparency and translucency. Many buttons share one definition, which tells them,
// synchronously and the last registered first, when it changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/formdefinable.hpp"
#include "menu/gdicontrol.hpp"
#include "menu/gdihint.hpp"
#include "menu/gdipanel.hpp"
#include "menu/linkedgraphic.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/textlayout.hpp"

namespace menu {

// What a definition tells its buttons.
enum TDefinitionMessage : int {
    cmDefRedraw = 0x5400,       // transparency or translucency changed: redraw
    cmDefSize = 0x5401,         // take the definition's size
    cmDefLook = 0x5402,         // caption rectangle, text placement or fonts changed: redraw
    cmDefStatePicture = 0x5403, // the picture of state `param` changed
    cmDefUnregistered = 0x5404, // back to 100 x 50 without the definition's pictures
    cmDefDestroyed = 0x5405,    // the definition is going: forget it
};

class TCaptionRect {
public:
    int Left() const { return m_rect.left; }
    int Top() const { return m_rect.top; }
    int Right() const { return m_rect.right; }
    int Bottom() const { return m_rect.bottom; }
    // Each stores a different value and fires OnCaptionRectChanged.
    void SetLeft(int v);
    void SetTop(int v);
    void SetRight(int v);
    void SetBottom(int v);
    void SetRect(const plat::PixRect& r);
    const plat::PixRect& Rect() const { return m_rect; }
    std::function<void(TCaptionRect*)> OnCaptionRectChanged;

private:
    void Changed();
    plat::PixRect m_rect;
};

class TCustomGDIButton;

class TGDIButtonDefinition : public plat::gui::TComponent, public IButtonPictures, public IHintDefinition {
public:
    enum { UpLink, DownLink, FocusedLink, HoveredLink, DisabledLink, HintLink, ClickRegionLink, LinkCount };

    explicit TGDIButtonDefinition(plat::gui::TComponent* owner);
    ~TGDIButtonDefinition() override;
    const char* ClassName() const override { return "TGDIButtonDefinition"; }

    // The picture holder of that index (an assertion above 6).
    TQuorLinkedGraphic& Link(int index);
    // Assigns the holder into that picture, then the size follows the pictures.
    void SetLink(int index, const TQuorLinkedGraphic& graphic);
    // The picture inside that holder, made Transparent as the definition is when it is
    // not empty (an assertion above 6).
    TDIB& GetGraphic(int index);
    // The picture of a state, or the up picture when that one is empty.
    TDIB& GetStateGraphic(TGDIButtonState state);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetWidth(int w);
    void SetHeight(int h);
    // The largest width and height of the non-empty pictures but the hint's, when above 0.
    void UpdateSize();

    TCaptionRect& CaptionRect() { return m_captionRect; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout v);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v);
    const plat::FontSpec& Font() const { return m_font; }
    void SetFont(const plat::FontSpec& f);
    void SetHintFont(const plat::FontSpec& f);
    // DT_WORDBREAK or DT_SINGLELINE, with the layout's and the alignment's flags.
    unsigned GetTextFlags() const;

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    TDIB::TTransparentMode TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TDIB::TTransparentMode m);
    std::uint32_t TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(std::uint32_t c);
    bool Translucent() const override { return m_translucent; }
    void SetTranslucent(bool v);
    int TranslucencyFactor() const override { return m_factor; }
    void SetTranslucencyFactor(int f);

    std::function<void(TGDIButtonDefinition*, TCustomGDIButton*, TGDIButtonState, TGDIButtonState)> OnButtonStateChange;
    void DoButtonStateChange(TCustomGDIButton* button, TGDIButtonState oldState, TGDIButtonState newState);

    // Adds a button not yet listed and tells it the size; removing tells it it is gone.
    void RegisterButton(TCustomGDIButton* button);
    void UnregisterButton(TCustomGDIButton* button);
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }

    // IButtonPictures: the graphics module fills the definition.
    void SetSize(int width, int height) override;
    void AssignState(TGDIButtonState state, const TDIB& picture) override;
    void SetCaptionRect(const plat::gui::TRect& rect) override;
    // IHintDefinition: the hint picture (null when empty), font and blending.
    const TDIB* HintPicture() const override;
    plat::FontSpec HintFont() const override { return m_hintFont; }
    bool IsTransparent() const override { return m_transparent || m_translucent; }

private:
    void Notify(int message, int param = 0);
    std::unique_ptr<TQuorLinkedGraphic> m_links[LinkCount];
    std::vector<TCustomGDIButton*> m_buttons;
    int m_width = 100, m_height = 50;
    TCaptionRect m_captionRect;
    bool m_wordWrap = false;
    TTextLayout m_layout = tlCenter;
    TAlignment m_alignment = taCenter;
    plat::FontSpec m_font;
    plat::FontSpec m_hintFont;
    bool m_transparent = false;
    TDIB::TTransparentMode m_transparentMode = TDIB::tmAuto;
    std::uint32_t m_transparentColor = 0;
    bool m_translucent = false;
    int m_factor = 255;
};

class TCustomGDIButton : public TGDIControl, public IHintButton, public IFormDefinable {
public:
    explicit TCustomGDIButton(plat::gui::TComponent* owner);
    ~TCustomGDIButton() override;
    const char* ClassName() const override { return "TCustomGDIButton"; }

    TGDIButtonDefinition* Definition() const { return m_definition; }
    void SetDefinition(TGDIButtonDefinition* d);
    bool AntiAliased() const { return m_antiAliased; }
    void SetAntiAliased(bool v);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool v);
    bool Default() const { return m_default; }
    void SetDefault(bool v);
    int ModalResult = plat::gui::mrNone;

    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool) {}
    // Computes and stores the state (telling the definition of a change) and returns it.
    virtual TGDIButtonState GetState();
    TGDIButtonState State() const { return m_state; }
    // The face without a picture.
    virtual void DrawDefaultFace(plat::Canvas& canvas, const plat::PixRect& rect);
    // The application is about to show this button's hint: the GDI hint window shows it.
    using plat::gui::TControl::ShowHint;
    virtual void ShowHint(std::string& hint, bool& canShow, plat::gui::THintInfo& info);

    bool IsTransparent() const override;
    int HitTest(int x, int y) override;
    void Redraw() override;
    void SetCaption(const std::string& c) override;
    bool TextLook(plat::gui::TTextLook& look) const override;
    void BoundsChanged() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y) override;
    void MouseUp(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y) override;
    void KeyDown(int& key, plat::gui::TShiftState shift) override;
    void KeyUp(int& key, plat::gui::TShiftState shift) override;
    void DialogKey(int& key, plat::gui::TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;

    // A definition's notification (cmDef...).
    virtual void DefinitionMessage(int message, int param);

    const IHintDefinition* HintDefinition() const override { return m_definition; }
    TFormDefKind FormDefKind() const override { return TFormDefKind::Button; }
    std::string DefCaption() const override { return Caption(); }
    void SetDefCaption(const std::string& c) override { SetCaption(c); }
    bool DefAntiAliased() const override { return m_antiAliased; }
    void SetDefAntiAliased(bool v) override { SetAntiAliased(v); }

protected:
    void Paint() override;
    void BeforeDestruction() override;
    // Whether nothing on the button's form has the focus.
    bool NothingFocused() const;
    // This button took or lost the focus: it and the form's default buttons redraw.
    void FocusMoved();

private:
    TGDIButtonDefinition* m_definition = nullptr;
    bool m_antiAliased = false;
    bool m_cancel = false;
    bool m_default = false;
    bool m_pressed = false;
    bool m_mouseInside = false;
    bool m_clickPending = false;
    bool m_sizing = false;
    TGDIButtonState m_state = gbsUp;
    plat::gui::TApplicationEvents* m_events = nullptr;
};

class TGDIButton : public TCustomGDIButton {
public:
    using TCustomGDIButton::TCustomGDIButton;
    const char* ClassName() const override { return "TGDIButton"; }
};

class TCustomGDICheckBox : public TCustomGDIButton {
public:
    explicit TCustomGDICheckBox(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TCustomGDICheckBox"; }
    bool Checked() const { return GetChecked(); }
    bool GetChecked() const override { return m_checked; }
    void SetChecked(bool v) override;
    virtual void Toggle() { SetChecked(!GetChecked()); }
    void DrawDefaultFace(plat::Canvas& canvas, const plat::PixRect& rect) override;
    int HitTest(int x, int y) override;
    void Click() override;
    TFormDefKind FormDefKind() const override { return TFormDefKind::CheckBox; }

protected:
    bool m_checked = false;
};

class TGDICheckBox : public TCustomGDICheckBox {
public:
    using TCustomGDICheckBox::TCustomGDICheckBox;
    const char* ClassName() const override { return "TGDICheckBox"; }
};

class TCustomGDIRadioButton : public TCustomGDICheckBox {
public:
    using TCustomGDICheckBox::TCustomGDICheckBox;
    const char* ClassName() const override { return "TCustomGDIRadioButton"; }
    int RadioGroupNumber = 0;
    // Checking unchecks the other radio buttons of the same group number in the same
    // container (the parent, else the owner); the tab stop follows the value.
    void SetChecked(bool v) override;
    // Only switches it on.
    void Toggle() override { SetChecked(true); }
    void DrawDefaultFace(plat::Canvas& canvas, const plat::PixRect& rect) override;
    TFormDefKind FormDefKind() const override { return TFormDefKind::RadioButton; }
};

class TGDIRadioButton : public TCustomGDIRadioButton {
public:
    using TCustomGDIRadioButton::TCustomGDIRadioButton;
    const char* ClassName() const override { return "TGDIRadioButton"; }
};

} // namespace menu
