#pragma once
// The hint control: shows a button's hint inside the button's form above every other
// control, drawn with the definition's hint picture and font (or a pale-yellow box); and
// the hint window that GDI buttons ask the application for, which shows it.
#include <string>

#include "menu/gdicontrol.hpp"
#include "plat/gui.hpp"

namespace menu {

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

// A GDI control that can ask for a hint shown by TGDIHintWindow (the button): it gives
// the definition the hint is drawn with (null: none).
class IHintButton {
public:
    virtual ~IHintButton() = default;
    virtual const IHintDefinition* HintDefinition() const = 0;
};

class TGDIHintWindow;

class TGDIHint : public TGDIControl {
public:
    // Owned and parented by the form, ZValue 65535.
    explicit TGDIHint(TGDIForm* form);
    ~TGDIHint() override;
    const char* ClassName() const override { return "TGDIHint"; }
    // The button whose hint shows; it must have a definition (an assertion otherwise).
    void SetButton(TGDIControl* button);
    TGDIControl* Button() const { return m_button; }
    // Transparent as the button is: its definition transparent or translucent (taken
    // when the button is set, so a button freed first leaves nothing dangling).
    bool IsTransparent() const override { return m_definition && m_definition->IsTransparent(); }

    // The text's rectangle for a hint at most `maxWidth` wide: the picture's width when
    // the button's definition has one; the text measured with word breaks, grown by 6
    // and 2. The button must have a definition.
    plat::PixRect CalcHintRect(int maxWidth, const std::string& text, TGDIControl* button);
    // Places the hint (a rectangle in screen coordinates) on the form: bottom + 4, kept 20
    // pixels inside the right and bottom edges and at or right of / below 0.
    void Place(const plat::PixRect& screenRect, const std::string& text);
    // The caption changes the size to the text + 6 wide and + 4 high, unless placing.
    void SetCaption(const std::string& c) override;

protected:
    void Paint() override;

private:
    friend class TGDIHintWindow;
    TGDIControl* m_button = nullptr;
    const IHintDefinition* m_definition = nullptr;
    TGDIHintWindow* m_window = nullptr;
    bool m_placing = false;
};

// The hint window a GDI button asks for: it shows the hint as a TGDIHint inside the
// button's form, above every other control, and is itself an empty window at the hint's
// top-left, there only so the application's hint timing runs as for any hint. The hint
// data is the button (a GDI control owned by a TGDIForm, implementing IHintButton).
class TGDIHintWindow : public plat::gui::THintWindow {
public:
    explicit TGDIHintWindow(plat::gui::TComponent* owner);
    ~TGDIHintWindow() override;
    const char* ClassName() const override { return "TGDIHintWindow"; }

    plat::gui::TRect CalcHintRect(int maxWidth, const std::string& hint, dsk::TObject* data) override;
    void ActivateHint(const plat::gui::TRect& rect, const std::string& hint) override;
    void ActivateHintData(const plat::gui::TRect& rect, const std::string& hint, dsk::TObject* data) override;
    // The plain window's answer; then a hidden window frees its hint control, so the hint
    // leaves the form once the application has hidden it.
    bool IsHintMsg(const plat::gui::GuiEvent& msg) override;
    void PaintWindow(plat::Canvas&, const plat::PixRect&) override {}
    // The text goes on to the hint control.
    void SetCaption(const std::string& c) override;

    // The hint control (null when none shows) and the form it was last taken for.
    TGDIHint* HintControl() const { return m_hint; }
    TGDIForm* HintForm() const { return m_form; }

private:
    friend class TGDIHint;
    // The data's owning form becomes the hint form (an assertion when there is none).
    void GetHintFormFromData(dsk::TObject* data);
    // The hint control, made on first use on the hint form.
    TGDIHint& Hint();
    void FreeHint();
    TGDIForm* m_form = nullptr;
    TGDIHint* m_hint = nullptr;
};

} // namespace menu
