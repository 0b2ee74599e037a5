#pragma once
// The base controls of the widget layer: label, panel, bevel, shape, image, edit, masked
// edit, memo, combo box, check box, radio button, push button, speed button, page control
// and the file dialogs.
#include <optional>
#include <string>
#include <vector>

#include "desktop/widgets.hpp"

namespace dsk {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A label: "&" marks the accelerator, "&&" shows "&"; Alt and the accelerator focus
// FocusControl.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }
    void SetCaption(const std::string& text) override;
    TWinControl* FocusControl = nullptr;
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    TAlignment Alignment = taLeftJustify;
    // The accelerator character (upper case), or 0.
    char Accelerator() const;

protected:
    void Paint(plat::Canvas& c) override;
    void AdjustSize();

private:
    bool m_autoSize = true, m_wordWrap = false, m_transparent = false;
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    const char* ClassName() const override { return "TPanel"; }
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BevelWidth = 1;
    TAlignment Alignment = taCenter;

protected:
    void Paint(plat::Canvas& c) override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum TBevelStyle { bsLoweredBevel, bsRaisedBevel };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    const char* ClassName() const override { return "TBevel"; }
    TBevelShape Shape = bsBox;
    TBevelStyle Style = bsLoweredBevel;

protected:
    void Paint(plat::Canvas& c) override;
};

enum TShapeType { stRectangle, stSquare, stEllipse };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    const char* ClassName() const override { return "TShape"; }
    TShapeType Shape = stRectangle;
    plat::TColor BrushColor = plat::clWhite;
    plat::TColor PenColor = plat::clBlack;

protected:
    void Paint(plat::Canvas& c) override;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    const char* ClassName() const override { return "TImage"; }
    // The picture, drawn at the top-left (or stretched); a 32-bit buffer.
    plat::PixelBuffer Picture;
    bool Stretch = false;
    bool Transparent = false;

protected:
    void Paint(plat::Canvas& c) override;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    const char* ClassName() const override { return "TEdit"; }
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    // The most characters typing may give (0: no limit). A text set by code, also one
    // already longer, is never cut.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n) { m_maxLength = n > 0 ? n : 0; }
    bool AutoSelect = true;
    int SelStart() const;
    int SelLength() const;
    void SetSel(int start, int length);
    void SelectAll();
    char PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(char c);
    void SetAlignment(TAlignment a);
    // Keeps the text out of a strip at the right (where a child control sits).
    void SetRightMargin(int pixels);

protected:
    TEdit(TComponent* owner, QWidget* widget);
    void Init();
    // Selects the whole text when AutoSelect is on and the entry was not by a click.
    void DoEnter() override;
    // Refuses a character beyond MaxLength (with the beep), then OnKeyPress.
    void KeyPress(char& key) override;
    char m_passwordChar = 0;

private:
    int m_maxLength = 0;
};

// A masked edit. Masks are written as the desktop library writes them: "!" keeps blanks
// at the start, "0" a required and "9" an optional digit, "L" a required and "l" an
// optional letter, "A"/"a" letters or digits, "<"/">" lower/upper case, "\" a literal;
// ";1" keeps the literals in the text, ";_" names the blank character. `Text` gives blanks
// as spaces, so an empty "!90:00;1;_" reads "  :  ".
class TMaskEdit : public TEdit {
public:
    explicit TMaskEdit(TComponent* owner);
    const char* ClassName() const override { return "TMaskEdit"; }
    const std::string& EditMask() const { return m_mask; }
    void SetEditMask(const std::string& mask);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    // With a mask its places fix the length and a typed character fills one of them, so
    // MaxLength refuses nothing; without one the plain edit's limit holds.
    void KeyPress(char& key) override;
    // The mask as Qt's input mask (tests).
    static std::string ToQtMask(const std::string& mask);

private:
    std::string m_mask;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    const char* ClassName() const override { return "TMemo"; }
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    // The lines of the text.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    int LineCount() const;
    // The lines as shown: a wrapped line counts once for every row it takes (a closing
    // line break starts no row).
    int DisplayLineCount() const;
    void Append(const std::string& line);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    bool WantReturns = true;
    bool WantTabs = false;
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle s);
    // Shows or hides the vertical bar within the scroll-bar setting.
    void ShowVerticalScrollBar(bool show);
    // What a person sees: the vertical and horizontal bars shown now.
    bool VerticalScrollBarShown() const;
    bool HorizontalScrollBarShown() const;
    // The height of a text in the control's font, and the height inside the frame.
    int TextHeight(const std::string& text) const;
    int InnerHeight() const;
    bool WantsKey(int key, unsigned shift) const override;

protected:
    void ApplyScrollBars();

private:
    TScrollStyle m_scrollBars = ssNone;
    bool m_wordWrap = true;
    bool m_verticalShown = true;
};

enum TComboStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    const char* ClassName() const override { return "TComboBox"; }
    TComboStyle Style() const { return m_style; }
    void SetStyle(TComboStyle s);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    int AddItem(const std::string& text, TObject* object = nullptr);
    void Clear();
    int ItemCount() const;
    std::string Item(int i) const;
    TObject* ItemObject(int i) const;
    int IndexOf(const std::string& text) const;
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool v);
    int ItemIndex() const;
    void SetItemIndex(int i);
    bool DroppedDown() const;
    // The selection in the edit field (csDropDown; 0 for a drop-down list).
    int SelStart() const;
    int SelLength() const;
    void SetSel(int start, int length);
    bool WantsKey(int key, unsigned shift) const override;
    QWidget* FocusWidget() const override;

private:
    TComboStyle m_style = csDropDown;
    bool m_sorted = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A state set by code runs OnClick, as a click does.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    const char* ClassName() const override { return "TCheckBox"; }
    bool Checked() const;
    void SetChecked(bool v);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState s);
    bool AllowGrayed() const;
    void SetAllowGrayed(bool v);
    void SetCaption(const std::string& text) override;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);
    const char* ClassName() const override { return "TRadioButton"; }
    bool Checked() const;
    void SetChecked(bool v);
    void SetCaption(const std::string& text) override;
};

// A push button (Qt's look, or painted on the canvas when a descendant is owner-drawn).
// A click sets the form's modal result (ModalResult) first, then runs OnClick. `Default` buttons take Return when no
// other button has the focus, `Cancel` buttons take Escape.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }
    void SetCaption(const std::string& text) override;
    bool Default() const { return m_default; }
    void SetDefault(bool v);
    bool Cancel = false;
    int ModalResult = mrNone;
    void Click() override;
    // True while Return presses this button (drawn with the default look).
    bool ActiveDefault() const { return m_activeDefault; }
    // True while the mouse or the space bar holds the button down.
    bool Pressed() const;
    bool WantsKey(int key, unsigned shift) const override;

protected:
    // Told when the button becomes or stops being the one Return presses.
    virtual void ActiveDefaultChanged(bool active);

private:
    friend class TCustomForm;
    void SetActiveDefault(bool v);
    bool m_default = false;
    bool m_activeDefault = false;
};

// A flat button drawn by the layer: raised, pressed while held, down when in a group.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    const char* ClassName() const override { return "TSpeedButton"; }
    bool Down() const { return m_down; }
    void SetDown(bool v);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Flat = false;
    // True while the mouse holds the button pressed.
    bool Pressed() const { return m_pressed; }
    bool MouseCaptured() const { return m_pressed; }

protected:
    void Paint(plat::Canvas& c) override;
    void MouseDown(int button, unsigned shift, int x, int y) override;
    void MouseUp(int button, unsigned shift, int x, int y) override;
    // Draws the button face and frame; returns the rectangle inside it.
    plat::PixRect DrawFace(plat::Canvas& c);

private:
    bool m_down = false, m_pressed = false;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    const char* ClassName() const override { return "TTabSheet"; }
    TPageControl* PageControl() const { return m_pageControl; }
    void SetPageControl(TPageControl* pc);
    void SetCaption(const std::string& text) override;
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool v);
    void SetEnabled(bool v) override;
    int PageIndex() const;
    void SetParent(TWinControl* parent) override;

private:
    friend class TPageControl;
    TPageControl* m_pageControl = nullptr;
    bool m_tabVisible = true;
};

// Pages with tabs. OnChanging may veto a switch the user makes (not one by code).
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    const char* ClassName() const override { return "TPageControl"; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TTabSheet* Page(int i) const { return m_pages[static_cast<std::size_t>(i)]; }
    TTabSheet* ActivePage() const { return m_active; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int i);
    int TabHeight() const;
    void SetTabHeight(int h);
    std::function<void(TObject* sender, bool& allowChange)> OnChanging;
    // The tabs are drawn as buttons (the tab-control style of that name).
    bool ButtonTabs() const { return m_buttonTabs; }
    void SetButtonTabs(bool v);
    // Switches as a click on the tab does (OnChanging asked).
    bool SelectPageByUser(TTabSheet* page);

protected:
    void ShowChild(TControl* child) override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* p);
    void RemovePage(TTabSheet* p);
    void RebuildTabs();
    std::vector<TTabSheet*> m_pages;
    TTabSheet* m_active = nullptr;
    bool m_switching = false;
    bool m_buttonTabs = false;
    int m_tabHeight = 0;
};

// File dialogs: Execute asks the user (or the run script's `answer-file`, or a test's
// answer) for a file name; false when cancelled. The dialog is the toolkit's own: `Filter`
// in the Windows form ("ZIP-bestand (*.zip)|*.ZIP|Alle bestanden (*.*)|*.*", patterns
// matched without case), `FileName` the name it proposes (afterwards the path chosen, as
// the file system names it: bytes, not code page 1252), `DefaultExt` added to a name typed
// without an extension, `InitialDir` the folder it starts in. A save dialog asks before it
// lets a person overwrite a file.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TOpenDialog"; }
    std::string FileName, Filter, InitialDir, Title, DefaultExt;
    virtual bool Execute();

protected:
    virtual bool Saving() const { return false; }
};
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    const char* ClassName() const override { return "TSaveDialog"; }

protected:
    bool Saving() const override { return true; }
};
// The next file dialog's answer: a path (UTF-8) as a person types it into the dialog's name
// field, which completes it as it completes a person's choice; nullopt for cancel.
void SetNextFileAnswer(std::optional<std::string> answer);
// What an answered file dialog showed once its folder was listed: the names listed (the
// folders and the files its filter lets through, as the file system names them), the
// name proposed and the filter chosen.
struct TFileDialogView {
    std::vector<std::string> listed;
    std::string proposed;
    std::string filter;
};
// Tests: the next answered file dialogs are shown until they have listed their folder and
// their view goes to `probe` before the answer is typed (an empty function: not shown).
void SetFileDialogProbe(std::function<void(const TFileDialogView&)> probe);

} // namespace dsk
