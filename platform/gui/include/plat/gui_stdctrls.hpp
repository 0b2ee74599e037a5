#pragma once
// The standard controls of a plain dialog, in the layer's standard look: a label (word
// wrap), an image (a drawn error icon), a radio button (a round mark; checking one
// unchecks its siblings), a read-only memo, a panel, the push button (a raised face with
// its caption, framed dark while it is the default button, the dotted focus frame while
// focused) and the OK-kind push button (caption "OK", default, a yellow check-mark glyph; a
// click gives the form the modal result OK unless its click handler set another). Labels,
// images and panels take no focus. And the clipboard's text: SDL's clipboard when the
// video runs, else kept here (tests read it).
#include <string>

#include "plat/gui.hpp"

namespace plat::gui {

class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }
    bool WordWrap = false;
    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clWindowText};
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
    bool TextLook(TTextLook& look) const override;
};

class TImage : public TWinControl {
public:
    explicit TImage(TComponent* owner);
    const char* ClassName() const override { return "TImage"; }
    // A red disc with a white cross.
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* owner);
    const char* ClassName() const override { return "TRadioButton"; }
    bool Checked() const { return m_checked; }
    // Checking unchecks the other radio buttons of the same parent.
    void SetChecked(bool c);
    void Click() override;
    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clWindowText};
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
    bool TextLook(TTextLook& look) const override;

private:
    bool m_checked = false;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    const char* ClassName() const override { return "TMemo"; }
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& t);
    bool ReadOnly = true;
    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clWindowText};
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

private:
    std::string m_text;
};

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    const char* ClassName() const override { return "TPanel"; }
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }
    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clBtnText};
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
    bool TextLook(TTextLook& look) const override;
    void DoEnter() override;
    void DoExit() override;

protected:
    // The face's room for the caption (client coordinates); a glyph may take part of it.
    virtual plat::PixRect CaptionRoom() const;
    // Draws a glyph on the face (nothing by default); `face` in screen coordinates.
    virtual void PaintGlyph(plat::Canvas& /*screen*/, const plat::PixRect& /*face*/) {}
};

class TOkButton : public TButton {
public:
    explicit TOkButton(TComponent* owner);
    const char* ClassName() const override { return "TOkButton"; }
    void Click() override;

protected:
    plat::PixRect CaptionRoom() const override;
    // The yellow check mark left of the caption.
    void PaintGlyph(plat::Canvas& screen, const plat::PixRect& face) override;
};

void SetClipboardText(const std::string& text);
std::string ClipboardText();

} // namespace plat::gui
