#pragma once
// The desktop widget layer: application, components, controls and forms over Qt 6 Widgets.
// Qt stays inside the layer's sources: this header names Qt's classes only by forward
// declaration, so code that includes it compiles without Qt's headers.
//
// Controls are made with an owner (which frees them) and placed with SetParent. Windowed
// controls take the focus and sit in the layer's own tab order (windowed descendants,
// depth first by TabOrder); graphic controls are never focused. Texts are code page 1252
// bytes; they cross to Qt through desktop/base's table. Events are std::function values.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "plat/canvas.hpp"

class QWidget;

namespace dsk {

class TControl;
class TWinControl;
class TCustomForm;
class TButton;
class TMainMenu;
class TPopupMenu;

using TNotify = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, int& key, unsigned shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// Shift states and the virtual-key codes the layer speaks.
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
enum : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_F1 = 112,
};

// Modal results.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// A component: owner (which frees what it owns, the last made first), name (also the Qt
// object name of a control), tag, help context and hint.
class TComponent : public TQuorObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    const char* ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    virtual void SetName(const std::string& name);
    std::intptr_t Tag = 0;
    // The help topic of the component; F1 opens the nearest one of the focused control,
    // its parents and its form.
    int HelpContext = 0;
    const std::string& Hint() const { return m_hint; }
    virtual void SetHint(const std::string& hint) { m_hint = hint; }

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Component(int i) const { return m_components[static_cast<std::size_t>(i)]; }
    // The owned component of that name (without case), searched through owned components.
    TComponent* FindComponent(const std::string& name) const;
    // True while a program builds the component and its children; a Part's setter may
    // wait for the end (`Loaded`).
    bool Loading() const { return m_loading; }
    void BeginLoading() { m_loading = true; }
    void EndLoading();

protected:
    virtual void Loaded() {}
    // Frees the owned components, the last made first.
    void DestroyComponents();

private:
    TComponent* m_owner;
    std::string m_name, m_hint;
    std::vector<TComponent*> m_components;
    bool m_loading = false;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// Pixels read from the screen or a widget: rows from the top, each 0x00RRGGBB.
struct TGrab {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    bool SavePng(const std::string& path) const;
};

class TControl : public TComponent {
public:
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }
    void SetName(const std::string& name) override;

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);
    // The form the control sits on (itself for a form), or null.
    TCustomForm* Form() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool v);
    // Shows the control; a control on a hidden page makes its page the active one.
    void Show();
    void Hide() { SetVisible(false); }
    // Visible with every parent up to a shown form.
    bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool v);
    void SetHint(const std::string& hint) override;

    // The caption or text (code page 1252).
    virtual std::string Caption() const { return m_caption; }
    virtual void SetCaption(const std::string& text);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }

    plat::TColor Color() const { return m_color; }
    void SetColor(plat::TColor c);
    const plat::FontSpec& Font() const { return m_font; }
    void SetFont(const plat::FontSpec& f);

    // Repaints at the next pass of the loop.
    void Invalidate();
    void Repaint();
    // What the control shows, drawn by Qt (a person's view of it).
    TGrab Grab() const;

    TNotify OnClick;
    TNotify OnDblClick;
    // Opens on a right click or the menu key over the control (or a child without one).
    TPopupMenu* PopupMenu = nullptr;
    // Runs the click: the control's own action, then OnClick.
    virtual void Click();

    // The layer's Qt widget (for the layer's sources and the run script).
    QWidget* Widget() const { return m_widget; }
    static TControl* FromWidget(const QWidget* w);

protected:
    TControl(TComponent* owner, QWidget* widget);
    virtual void Resized() {}
    virtual void EnabledChanged() {}
    virtual void TextChanged() {}
    // After SetFont.
    virtual void FontChanged() {}
    void ApplyFont();

    // Owner-drawn controls: the canvas covers the control; `Paint` draws on it.
    friend class TPaintHost;
    virtual bool OwnerDrawn() const { return false; }
    virtual void Paint(plat::Canvas&) {}
    virtual void MouseDown(int /*button*/, unsigned /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseUp(int /*button*/, unsigned /*shift*/, int /*x*/, int /*y*/) {}
    // Owner-drawn controls: moves (while a button holds the mouse on the control), the
    // mouse coming over the control and leaving it, and a left double click (by default
    // OnDblClick).
    virtual void MouseMove(unsigned /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void DblClick();
    // Return and Escape the form's buttons left alone, and Alt with a letter or digit:
    // true when the control took the key.
    virtual bool DialogKey(int /*key*/, unsigned /*shift*/) { return false; }
    virtual bool DialogChar(int /*key*/) { return false; }

    std::string m_caption;

private:
    friend class TWinControl;
    friend class TLayer;
    QWidget* m_widget;
    TWinControl* m_parent = nullptr;
    bool m_visible = true, m_enabled = true;
    plat::TColor m_color = plat::clBtnFace;
    plat::FontSpec m_font;
};

// An owner-drawn windowless control: never focused, not in the tab order, the parent
// showing through what `Paint` leaves unpainted.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    const char* ClassName() const override { return "TGraphicControl"; }
    // The pixels `Paint` gives on a cleared canvas of the control's size (alpha 0 where
    // nothing was painted).
    plat::PixelBuffer PaintToBuffer();

protected:
    bool OwnerDrawn() const override { return true; }
};

class TWinControl : public TControl {
public:
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool v);
    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Control(int i) const { return m_controls[static_cast<std::size_t>(i)]; }

    // Can take the focus: shown and enabled up to its form.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Activates the page holding the control, then focuses it.
    virtual void SetFocus();
    // The windowed controls below this one, depth first, each parent's children by
    // TabOrder: the order Tab walks.
    std::vector<TWinControl*> TabList() const;

    TNotify OnEnter;
    TNotify OnExit;
    TNotify OnChange;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // Whether the control handles the key itself before the form's dialog keys (Return,
    // Escape, Tab, arrows).
    virtual bool WantsKey(int /*key*/, unsigned /*shift*/) const { return false; }
    // Runs OnChange (also for changes made by code).
    virtual void Change();

    // The widget children are placed in.
    virtual QWidget* ClientWidget() const { return Widget(); }
    // The widget inside that takes the focus.
    virtual QWidget* FocusWidget() const { return Widget(); }

protected:
    TWinControl(TComponent* owner, QWidget* widget);
    // Run OnEnter and OnExit; a control adds its own steps around them.
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(int& key, unsigned shift);
    // A typed printable character, after KeyDown: OnKeyPress by default. 0 drops it,
    // another character replaces it.
    virtual void KeyPress(char& key);
    friend class TCustomForm;
    friend class TLayer;
    friend class TControl;
    // A parent page control activates the page; others pass up.
    virtual void ShowChild(TControl* child);

private:
    std::vector<TControl*> m_controls;
    std::vector<TWinControl*> m_tabs; // windowed children by TabOrder
    bool m_tabStop = false;
};

// A windowed owner-drawn control: the canvas starts in the control's colour.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    const char* ClassName() const override { return "TCustomControl"; }
    plat::PixelBuffer PaintToBuffer();

protected:
    bool OwnerDrawn() const override { return true; }
};

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TPosition { poDesigned, poScreenCenter };

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    const char* ClassName() const override { return "TCustomForm"; }

    void SetVisible(bool v) override;
    void SetCaption(const std::string& text) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetClientSize(int width, int height);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle s);
    TPosition Position = poDesigned;
    bool KeyPreview = false;
    // The window filling the screen's work area (its own bounds come back when restored).
    bool Maximized() const;
    void SetMaximized(bool v);

    // Shows the form modally and runs the loop until its modal result is set (or the
    // form closes: mrCancel); returns that result.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int r) { m_modalResult = r; }
    bool Modal() const { return m_modal; }
    // Asks OnCloseQuery, then OnClose's action (hide by default; a modal form ends with
    // mrCancel unless a result is set).
    void Close();
    // Makes the form the window taking input.
    void Activate();
    bool Active() const;

    // The control holding (or to hold, when the form is shown) the focus.
    TWinControl* ActiveControl() const { return m_activeControl; }
    void SetActiveControl(TWinControl* c);
    // Tab and Shift+Tab: the next focusable control in the tab order.
    void SelectNext(TWinControl* from, bool forward);

    // True while the control taking the focus took it by a mouse click.
    bool FocusByMouse() const { return m_focusByMouse; }
    // The button Return presses now: the focused button, else the Default one.
    TButton* ActiveDefaultButton() const;

    TNotify OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;

    // Called once the program built the form (runs OnCreate).
    void Created();
    void BeforeDestroy() override;

    // The menu bar across the top; the client area (where the controls lie) is below it.
    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);
    QWidget* ClientWidget() const override;

protected:
    friend class TLayer;
    friend class TButton;
    friend class TControl;
    // Runs OnShow as the window is about to show; a form adds its own steps around it.
    virtual void DoShow();
    // With KeyPreview, every key pressed in the form reaches this first (OnKeyDown); a
    // key set to 0 is consumed.
    void KeyDown(int& key, unsigned shift) override;
    void FocusMoved(TWinControl* to, bool byMouse);
    bool DialogKey(int key, unsigned shift);
    void UpdateDefaultButton();
    void ButtonsChanged() { UpdateDefaultButton(); }
    void ShowChild(TControl*) override {}
    void WindowShown();
    void WindowHidden();
    TWinControl* FirstFocus() const;
    // The window's frame asks it to close: false keeps it open for now.
    bool CloseRequested();
    // What the frame's close does to a modal form: Close (the result Cancel).
    virtual void FrameClose();

private:
    TWinControl* m_activeControl = nullptr;
    TWinControl* m_current = nullptr; // the control whose Enter ran last
    TButton* m_enterButton = nullptr;
    int m_modalResult = mrNone;
    bool m_modal = false;
    bool m_inExit = false;
    bool m_focusByMouse = false;
    bool m_destroyed = false;
    TBorderStyle m_borderStyle = bsSizeable;
    TMainMenu* m_menu = nullptr;
    QWidget* m_client = nullptr;
    void PlaceMenuBar();
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    const char* ClassName() const override { return "TForm"; }
};

// A timer on plat::clock(): the loop fires it when its interval has passed (tests advance
// a ManualClock and call ProcessMessages).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }
    unsigned Interval() const { return m_interval; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    TNotify OnTimer;

private:
    friend class TApplication;
    void Restart();
    unsigned m_interval = 1000;
    bool m_enabled = true;
    std::uint64_t m_due = 0;
};

// The screen: cursor, pixels per inch, size, active form.
class TScreen {
public:
    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
    std::int16_t Cursor() const;
    void SetCursor(std::int16_t cursor);
    TCustomForm* ActiveForm() const;
    std::vector<TCustomForm*> Forms() const;
};
TScreen& Screen();
// Test seam: the pixels per inch the layer lays out for (96 or 120; 0 asks Qt).
void SetPixelsPerInchForTests(int ppi);

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    // Makes the toolkit (once), the palette, style and font, and installs the message
    // box shower and the cursor seam.
    void Initialize();
    const std::string& Title() const;
    void SetTitle(const std::string& title);
    std::string HelpFile;
    // Opens the help at the context through plat::show_help; false when there is no help
    // file or no program could open it.
    // (The component's own help context stays reachable as TComponent::HelpContext.)
    bool HelpContext(int context);

    // One pass: pending events, due timers, a run-script step, repaints.
    void ProcessMessages();
    // Passes until the main form closes or Terminate.
    void Run(TCustomForm* mainForm);
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }
    TCustomForm* MainForm() const { return m_mainForm; }

    // Shows the exception's text (TranslateQuorException) in an error box; the program
    // goes on. Every entry point of the layer (events, timers, signals) ends here.
    void HandleException(const std::exception_ptr& e);
    std::function<void(const std::exception_ptr&)> OnException;
    TNotify OnActivate, OnDeactivate;

    // Runs `f`, showing what it raises.
    template <typename F>
    void Guard(F&& f)
    {
        try {
            f();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

private:
    friend class TTimer;
    friend class TLayer;
    friend class TCustomForm;
    void RunTimers();
    std::vector<TTimer*> m_timers;
    TCustomForm* m_mainForm = nullptr;
    bool m_terminated = false;
    int m_loopDepth = 0;
};

// The one application; made on first use.
TApplication& Application();
// Frees the application and every form it owns (tests); the next Application() makes a
// new one over the same toolkit.
void FreeApplication();

// The short beep of a refused action; tests record it.
void Beep();
void SetBeepRecorder(std::function<void()> recorder);

// One line for each box (caption, text, buttons, answer), window shown or closed and
// help context asked; the run script's log writes them, tests read them.
void SetTranscript(std::function<void(const std::string& line)> sink);
void Transcribe(const std::string& line);

// The answer the next message box gets instead of showing (a button label, without
// case), or none; the run script's `answer` sets it.
void SetNextBoxAnswer(const std::string& label);

// A posted message: runs `call` from the loop (Run, ShowModal or ProcessMessages) once the
// events waiting now were handled, unless the control went first; what it raises is shown.
void PostCall(TControl* control, std::function<void()> call);

// Simulated input, as a person gives it: keys and text to the focused control, clicks at
// the middle of a control. `key` is a virtual-key code; letters and digits are their
// upper-case character.
void SendKey(int key, unsigned shift = 0);
void SendText(const std::string& text);
void SendClick(TControl* control, bool doubleClick = false);
void SendMouseDown(TControl* control, int x, int y);
void SendMouseUp(TControl* control, int x, int y);
// The mouse moving to x, y of the control with the left button held (a drag), coming
// over a control and leaving it.
void SendMouseMove(TControl* control, int x, int y);
void SendMouseEnter(TControl* control);
// A turn of the mouse wheel over the control (120 a notch, negative towards the user).
void SendWheel(TControl* control, int delta);
void SendMouseLeave(TControl* control);
// The owner-drawn control the mouse is over now, or null.
TControl* MouseControl();
// The form's window asked to close by its frame (a window manager's close button).
void SendFrameClose(TCustomForm* form);
// Makes the window inactive and active again (another program taking the input).
void SendDeactivate();

// The window taking input (the top modal form, else the active form), or null.
TCustomForm* InputForm();

} // namespace dsk
