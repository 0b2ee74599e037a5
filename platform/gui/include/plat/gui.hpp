#pragma once
// The application layer of the desktop programs: an application object with its message
// loop, components with owners and names, controls with parents (windowed ones take the
// focus and keys, non-windowed ones only the mouse), forms with modal loops, and timers.
//
// Everything runs on one thread. Events come from a backend: SDL (one 800x600 window,
// also with the offscreen driver) or a headless one that tests fill with keys, text and
// mouse events. Coordinates are logical: the screen is 800x600 whatever the window's
// size. Keys are Windows virtual-key codes (both Shift keys 16, both Ctrl keys 17, both
// Alt keys 18, the numpad Enter 13). Time comes from plat::clock() in 64-bit
// milliseconds.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/quorobj.hpp"
#include "plat/canvas.hpp"

namespace plat::gui {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

struct TPoint {
    int x = 0, y = 0;
};
struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };

// Modal results.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum TCloseAction { caNone, caHide, caFree, caMinimize };
// Where a control sits in its parent's client area: at its own place, along an edge
// (taking the edge's whole length, in the order top, bottom, left, right) or over what
// the aligned others leave.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TNotifyEvent = std::function<void(dsk::TObject* sender)>;

// A caption as its control draws it: the text's colour, the room the control gives the
// text and the size the whole text needs there (client coordinates). The run script's
// `texts` reports it, so a test can tell whether a caption fits and can be read.
struct TTextLook {
    plat::TColor color = 0;
    plat::PixRect room;
    int width = 0, height = 0;
};

class TWinControl;
class TCustomForm;
class TApplication;
struct THintInfo;

// ---------------------------------------------------------------------------------
// Components: an owner that frees them, and a name unique among the owner's components.
class TComponent : public dsk::TObject {
public:
    explicit TComponent(TComponent* owner);
    // Frees the owned components, the last added first.
    ~TComponent() override;
    const char* ClassName() const override { return "TComponent"; }

    // The way to free a component: BeforeDestruction (events may still reach the whole
    // object), then delete.
    void Free();

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    // A name another component of the same owner has is refused (dsk::Exception).
    void SetName(const std::string& name);
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int i) const { return m_components.at(static_cast<std::size_t>(i)); }
    // By name, without case; null when absent.
    TComponent* FindComponent(const std::string& name) const;
    int Tag = 0;

protected:
    virtual void BeforeDestruction() {}

private:
    void Insert(TComponent* c);
    void Remove(TComponent* c);
    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    std::string m_name;
    bool m_destroying = false;
};

// ---------------------------------------------------------------------------------
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);
    virtual bool IsWindowed() const { return false; }

    int Left() const { return m_bounds.left; }
    int Top() const { return m_bounds.top; }
    int Width() const { return m_bounds.Width(); }
    int Height() const { return m_bounds.Height(); }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    // In the parent's client coordinates.
    TRect BoundsRect() const { return m_bounds; }
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool e);
    // Visible, and so is every parent up to a shown form.
    bool Showing() const;
    const std::string& Caption() const { return m_caption; }
    virtual void SetCaption(const std::string& c) { m_caption = c; }
    // The look of the text the control draws; false when it draws none of its own.
    virtual bool TextLook(TTextLook& /*look*/) const { return false; }

    // Whether the mouse at a client point belongs to the control: 1 yes, 0 nowhere
    // (the event is dropped), -1 transparent (the control beneath gets it).
    virtual int HitTest(int x, int y);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Click();
    // After a change of position or size.
    virtual void BoundsChanged() {}
    // To the top (or the bottom) of the parent's window order; the parent's BringToFront
    // and SendToBack come here.
    virtual void SetZOrder(bool topMost);
    // Marks the control's place on the screen for the next paint (while it shows).
    virtual void Invalidate();
    // The control's rectangle in screen coordinates.
    plat::PixRect ScreenRect() const;

    // --- Alignment, automatic size and docking ---
    TAlign Align() const { return m_align; }
    // The parent lays its aligned children out again.
    void SetAlign(TAlign a);
    bool AutoSize() const { return m_autoSize; }
    // Turning it on adjusts the size at once.
    void SetAutoSize(bool v);
    // With AutoSize, takes the size CanAutoSize gives (an aligned control keeps the
    // length its edge gives it).
    void AdjustSize();
    // The size AutoSize would give; false keeps the size (the default).
    virtual bool CanAutoSize(int& newWidth, int& newHeight);
    // Docks the control into `site`, a dock site, at x, y of the site's client area.
    void ManualDock(TWinControl* site, int x = 0, int y = 0);
    // After the size changed.
    TNotifyEvent OnResize;
    // --- end of alignment ---

    TNotifyEvent OnClick, OnMouseEnter, OnMouseLeave;
    std::function<void(dsk::TObject*, TMouseButton, TShiftState, int, int)> OnMouseDown, OnMouseUp;
    std::function<void(dsk::TObject*, TShiftState, int, int)> OnMouseMove;

    // --- Hints (see "Hints" below) ---
    // The text the control's hint shows.
    std::string Hint;
    // Whether the control shows its hint: with ParentShowHint (the default) the parent's
    // answer, else its own; setting it turns ParentShowHint off. A form answers false
    // until set.
    bool ShowHint() const;
    void SetShowHint(bool v);
    bool ParentShowHint = true;
    // Just before the control's hint shows: may change the record (text, place, width,
    // hint-window class, data) or keep the hint from showing (`canShow` false). The
    // default runs OnHintShow.
    virtual void HintShow(THintInfo& info, bool& canShow);
    std::function<void(dsk::TObject*, THintInfo&, bool& canShow)> OnHintShow;
    // --- end of hints ---

protected:
    void BeforeDestruction() override;

private:
    TWinControl* m_parent = nullptr;
    TAlign m_align = alNone;
    bool m_autoSize = false;
    bool m_sizing = false;
    bool m_showHint = false;
    TRect m_bounds;
    bool m_visible = true;
    bool m_enabled = true;
    std::string m_caption;
};

// ---------------------------------------------------------------------------------
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }

    // Children in window order, the bottom one first.
    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int i) const { return m_controls.at(static_cast<std::size_t>(i)); }
    void BringToFront(TControl* child);
    void SendToBack(TControl* child);
    // Moves a child in the window order (0 = bottom).
    void SetChildOrder(TControl* child, int index);

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = true;
    // Whether a mouse press gives the control the focus (windowless buttons say no).
    bool FocusOnMouseDown = true;

    virtual bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    // A key arrives; setting it to 0 marks it handled.
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyUp(int& key, TShiftState shift);
    virtual void KeyPress(char& key);
    // Whether the control takes Enter, Escape or Tab itself (else the form acts on them).
    virtual bool WantsKey(int /*vk*/) const { return false; }
    // Paints the window's own pixels onto the screen canvas, whose clip is the part of the
    // update rectangle (screen coordinates) the window shows in; its child windows paint
    // afterwards, over it. Nothing by default.
    virtual void PaintWindow(plat::Canvas& /*screen*/, const plat::PixRect& /*update*/) {}

    std::function<void(dsk::TObject*, int&, TShiftState)> OnKeyDown, OnKeyUp;
    std::function<void(dsk::TObject*, char&)> OnKeyPress;
    TNotifyEvent OnEnter, OnExit;
    // The control took or lost the focus: OnEnter, OnExit.
    virtual void DoEnter();
    virtual void DoExit();
    // Enter or Escape that neither the focused control nor a default or cancel button
    // took: the form offers it to every control (windowless buttons act on it); setting
    // the key to 0 takes it.
    virtual void DialogKey(int& /*key*/, TShiftState /*shift*/) {}

    // Places the aligned children (visible ones, by the edge order, each edge's children
    // by their place along it) in the client area AdjustClientRect leaves, then adjusts
    // the control's own size.
    void Realign();
    // The part of the client rectangle the children are aligned in: all of it by default.
    virtual void AdjustClientRect(TRect& /*rect*/) const {}
    // The size that holds the visible children's extents inside the client area; false
    // without visible children.
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    // Whether controls may dock here.
    bool DockSite = false;
    // A control docks: it becomes a child at the dock rectangle (client coordinates),
    // OnDockDrop runs and the children realign.
    virtual void DockDrop(TControl* client, const TRect& dockRect);
    std::function<void(dsk::TObject* sender, TControl* source, int x, int y)> OnDockDrop;

private:
    friend class TControl;
    // A child came, went, moved or changed its size or visibility.
    void ChildChanged(const TControl* child);
    bool m_aligning = false;
    bool m_winDestroying = false;
    void AddChild(TControl* c);
    void RemoveChild(TControl* c);
    std::vector<TControl*> m_controls;
    std::vector<TWinControl*> m_tabList;
};

// A windowed control with a click: the default button takes Enter and the cancel
// button Escape anywhere on its form; a modal result closes a modal form after the click.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* owner) : TWinControl(owner) {}
    const char* ClassName() const override { return "TButtonControl"; }
    bool Default = false;
    bool Cancel = false;
    int ModalResult = mrNone;
    void Click() override;
    void KeyDown(int& key, TShiftState shift) override;
};

// A one-line edit field: its text (Windows-1252 bytes), at most MaxLength characters (0:
// no limit; a character typed into a full field rings the desktop's bell), a caret moved
// by Left, Right, Home and End, Backspace and Delete, typed characters inserted at the caret. It paints a sunken white
// box with the text and, while focused, the caret.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    const char* ClassName() const override { return "TEdit"; }
    const std::string& Text() const { return m_text; }
    // Cut to MaxLength; the caret goes to the end.
    void SetText(const std::string& t);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);
    int SelStart() const { return m_caret; }
    void SetSelStart(int pos);
    TNotifyEvent OnChange;
    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clWindowText};
    plat::TColor Color = plat::clWindow;

    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

private:
    void Changed();
    std::string m_text;
    int m_maxLength = 0;
    int m_caret = 0;
};

// The form whose client area holds the control (null when none).
TCustomForm* GetParentForm(const TControl* c);
// The accelerator character of a caption ("&Quit" -> 'Q'; "&&" is a plain '&'), 0 when none.
char AcceleratorOf(const std::string& caption);

// ---------------------------------------------------------------------------------
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    const char* ClassName() const override { return "TCustomForm"; }

    void Show();
    void Hide();
    void SetVisible(bool v) override;
    // Close query, then the close action: hide, free (released), none; closing the
    // main form terminates the application. A modal form gets the modal result cancel.
    void Close();
    // Shows the form and runs a nested loop until its modal result is set (or the
    // application terminates: then 2). Returns the modal result.
    int ShowModal();
    int ModalResult = mrNone;
    bool IsModal() const { return m_modal; }
    // Freed on the loop's next pass, never inside the handler that asked.
    void Release();
    bool Released() const { return m_released; }

    bool KeyPreview = false;
    // On activation with nothing focused, the first tab stop takes the focus; when false
    // the focus stays nowhere until a click, Tab or the program gives it.
    bool FocusFirstOnActivate = true;
    TWinControl* ActiveControl() const { return m_activeControl; }
    void SetActiveControl(TWinControl* c);
    // The next (or previous) focusable control in tab order.
    void SelectNext(bool forward);
    bool Active() const;
    bool WasActivated() const { return m_activatedOnce; }

    TNotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
    std::function<void(dsk::TObject*, bool& canClose)> OnCloseQuery;
    std::function<void(dsk::TObject*, TCloseAction& action)> OnClose;

    // Runs OnCreate; the application's CreateForm calls it once the object is whole.
    virtual void AfterConstruction();
    virtual bool CloseQuery();

protected:
    void BeforeDestruction() override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();

private:
    friend class TApplication;
    void ControlGone(TControl* c);
    TWinControl* m_activeControl = nullptr;
    bool m_modal = false;
    bool m_released = false;
    bool m_activatedOnce = false;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    const char* ClassName() const override { return "TForm"; }
};

// ---------------------------------------------------------------------------------
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    std::uint32_t Interval() const { return m_interval; }
    void SetInterval(std::uint32_t ms);
    TNotifyEvent OnTimer;
    // When it fires next (0: not running).
    std::uint64_t Due() const { return m_due; }

private:
    friend class TApplication;
    void Restart();
    bool m_enabled = true;
    std::uint32_t m_interval = 1000;
    std::uint64_t m_due = 0;
};

// ---------------------------------------------------------------------------------
// Display modes. The layer never changes the desktop's mode: "changing" to a mode makes
// the program's window cover the screen at the logical 800x600, and restoring the
// desktop mode gives the plain window back.
struct DisplayMode {
    int width = 0, height = 0, bits = 0;
    bool operator==(const DisplayMode&) const = default;
};

class DisplaySettings {
public:
    virtual ~DisplaySettings() = default;
    // The mode of that number; false past the last.
    virtual bool EnumMode(int index, DisplayMode& mode) = 0;
    // A dynamic change (not stored in the system's settings); true when it took.
    virtual bool ChangeMode(const DisplayMode& mode) = 0;
    virtual void RestoreDesktopMode() = 0;
};

// The headless display: a settable mode list; every change tried is recorded, and the
// changes to listed modes succeed.
class RecordingDisplay : public DisplaySettings {
public:
    bool EnumMode(int index, DisplayMode& mode) override;
    bool ChangeMode(const DisplayMode& mode) override;
    void RestoreDesktopMode() override { ++restores, full_screen = false; }
    std::vector<DisplayMode> modes = {{640, 480, 16}, {640, 480, 32}, {800, 600, 16},
                                      {800, 600, 24}, {800, 600, 32}, {1024, 768, 32}};
    std::vector<DisplayMode> tries;
    int restores = 0;
    bool full_screen = false;
};

// ---------------------------------------------------------------------------------
// Events from a backend.
// Leave: the mouse left the window. Null does nothing (the application posts one after it
// hides its hint, so the hint window sees the hide on the next pass).
struct GuiEvent {
    enum Kind { KeyDown, KeyUp, Text, MouseDown, MouseUp, MouseMove, Close, Leave, Null } kind = KeyDown;
    int key = 0;      // virtual-key code
    std::string text; // Windows-1252 bytes of typed text
    int x = 0, y = 0; // logical screen coordinates
    TMouseButton button = mbLeft;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The next pending event, without waiting.
    virtual bool Poll(GuiEvent& e) = 0;
    // Waits until an event may be pending or `ms` passed.
    virtual void Wait(std::uint64_t ms) = 0;
    virtual void SetTitle(const std::string&) {}
    // Shows the screen's pixels; `changed` holds the rows that changed since the last call.
    virtual void Present(const plat::PixelView& /*screen*/, const plat::PixRect& /*changed*/) {}
    // What the window shows now, read back from its renderer; false when there is none.
    virtual bool ReadWindowPixels(plat::PixelBuffer& /*out*/) { return false; }
    virtual DisplaySettings& Display() = 0;
    // Moves the mouse cursor to a logical screen point.
    virtual void WarpMouse(int /*x*/, int /*y*/) {}
    // The busy (wait) cursor over the program's windows while `busy` holds, a sign that a
    // click was taken while what it started goes on; else the ordinary arrow.
    virtual void SetBusyCursor(bool /*busy*/) {}
    // The desktop's bell: a key the program refused.
    virtual void Beep() {}
};

// Tests fill it; Wait lets the clock in force move on (a ManualClock advances).
class HeadlessBackend : public Backend {
public:
    bool Poll(GuiEvent& e) override;
    void Wait(std::uint64_t ms) override;
    void SetTitle(const std::string& t) override { title = t; }
    DisplaySettings& Display() override { return display; }
    void Push(const GuiEvent& e) { m_queue.push_back(e); }
    // Cursor moves are recorded.
    void WarpMouse(int x, int y) override { warps.push_back({x, y}); }
    // The cursor shown: busy or the ordinary one.
    void SetBusyCursor(bool busy) override { busy_cursor = busy; }
    // The bells rung are counted.
    void Beep() override { ++beeps; }
    RecordingDisplay display;
    bool busy_cursor = false;
    int beeps = 0;
    std::vector<std::pair<int, int>> warps;
    std::string title;
    std::uint64_t waited_ms = 0;

private:
    std::deque<GuiEvent> m_queue;
};

// ---------------------------------------------------------------------------------
// Hints. While the mouse rests on a control whose ShowHint holds, the application waits
// HintPause, asks the control (HintShow) and its OnShowHint handlers, then shows the
// hint in a hint window of the class the record names, below the cursor; it hides it
// after HintHidePause, when the mouse leaves the control or the window, and on a key or
// a mouse button. Moving on to another hinted control while a hint shows waits only
// HintShortPause. Hint windows are top-level windows painted above every form, never
// activated, and transparent to the mouse.
class THintWindow;

// A hint-window class: how to make one (compared by address).
struct THintWindowClassInfo {
    THintWindow* (*create)(TComponent* owner);
};
using THintWindowClass = const THintWindowClassInfo*;
template <class T>
THintWindowClass HintWindowClassOf()
{
    static const THintWindowClassInfo info{[](TComponent* owner) -> THintWindow* { return new T(owner); }};
    return &info;
}

struct THintInfo {
    // The control whose hint shows.
    TControl* HintControl = nullptr;
    // The class of the window that shows it, and data handed to that window.
    THintWindowClass HintWindowClass = nullptr;
    dsk::TObject* HintData = nullptr;
    // Screen coordinates of the hint's top-left (below the cursor).
    TPoint HintPos;
    int HintMaxWidth = 0;
    // In the hint control's client coordinates: where the cursor is, and the area in
    // which it may move without the hint starting over.
    TPoint CursorPos;
    TRect CursorRect;
    std::string HintStr;
};

// The plain hint window: a pale-yellow box with a frame and the text.
class THintWindow : public TWinControl {
public:
    explicit THintWindow(TComponent* owner);
    const char* ClassName() const override { return "THintWindow"; }
    // The hint's rectangle at 0, 0 for at most `maxWidth` pixels: the text measured with
    // word breaks, grown by 6 in width and 2 in height.
    virtual TRect CalcHintRect(int maxWidth, const std::string& hint, dsk::TObject* data);
    // Shows the text in `rect` (screen coordinates; the bottom grows by 4), moved back
    // onto the screen where it passes an edge; the window is not activated.
    virtual void ActivateHint(const TRect& rect, const std::string& hint);
    virtual void ActivateHintData(const TRect& rect, const std::string& hint, dsk::TObject* data);
    // Whether a message ends the hint: keys, typed text, mouse buttons, the mouse
    // leaving the window.
    virtual bool IsHintMsg(const GuiEvent& msg);
    // The window no longer exists (hidden); the next ActivateHint makes it again.
    virtual void ReleaseHandle();
    bool HandleAllocated() const { return m_handle; }
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clInfoText};
    plat::TColor Color = plat::clInfoBk;

protected:
    // Makes the window exist and shows it at these screen bounds, without activation.
    void ShowNoActivate(int left, int top, int width, int height);

private:
    bool m_handle = false;
};

// Application events as a component: several may listen; the last made hears first, and
// one that calls CancelDispatch keeps the event from those made before it.
class TApplicationEvents : public TComponent {
public:
    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;
    const char* ClassName() const override { return "TApplicationEvents"; }
    void CancelDispatch();
    std::function<void(std::string& hint, bool& canShow, THintInfo& info)> OnShowHint;
};
// --- end of hints ---

// One SDL window of 800x600 logical pixels (the offscreen driver works too), black until
// a drawing layer paints it. Null when SDL's video does not start.
std::unique_ptr<Backend> CreateSdlBackend(const std::string& title);
// Message boxes (plat::message_box) shown on the screen in a window of their own over
// the program's SDL window; for a program with a display. The box wraps its text to the
// desktop (at most 620 pixels wide) and lies wholly on the desktop, centred over the
// program's window where that fits; Return (or Space) presses the default button, Escape
// cancel (or the last button), Tab and the arrow keys move between the buttons.
void InstallSdlMessageBox();

// Where a message box and its parts lie: the box on the desktop; the caption strip, the
// text and the buttons in the box; the text's lines (Windows-1252).
struct MessageBoxLayout {
    plat::PixRect box, caption, text;
    std::vector<std::string> lines;
    int lineHeight = 0;
    std::vector<plat::PixRect> buttons;
};
// The layout of a box with that caption and text (UTF-8) and `buttonCount` buttons, on a
// desktop (its usable area), over the program's window `parent` (empty: none).
MessageBoxLayout LayoutMessageBox(const std::string& caption, const std::string& text, std::size_t buttonCount,
                                  const plat::PixRect& desktop, const plat::PixRect& parent);
// Text (Windows-1252) broken into lines no wider than `room` in the canvas's font: at its
// line breaks, between words, and a word wider than the room (a path) on lines of its own,
// broken after a folder's slash where one fits.
std::vector<std::string> WrapMessageText(plat::Canvas& canvas, std::string_view text, int room);

// ---------------------------------------------------------------------------------
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    // The backend in use (headless until one is set).
    void SetBackend(std::unique_ptr<Backend> b);
    Backend& GetBackend() { return *m_backend; }
    HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(m_backend.get()); }

    // Creates a form owned by the application; the first becomes the main form.
    template <typename T, typename... Args>
    T* CreateForm(Args&&... args)
    {
        auto* f = new T(this, std::forward<Args>(args)...);
        FormCreated(f);
        return f;
    }
    // Form classes by name.
    using FormFactory = std::function<TCustomForm*(TComponent* owner)>;
    void RegisterFormClass(const std::string& name, FormFactory factory);
    TCustomForm* CreateFormByClassName(const std::string& name, TComponent* owner);

    TCustomForm* MainForm() const { return m_mainForm; }
    // Shows the main form and handles messages until terminated.
    void Run();
    // Handles every waiting event, due timer and release, without waiting.
    void ProcessMessages();
    // Handles one event (or the due timers); when there is none, the idle hook runs and
    // the loop waits until an event or the next timer.
    void HandleMessage();
    // What a modal message box's own loop serves while the box shows: the due timers fire
    // and the screen shows what they changed (input waits until the box is gone). Nothing
    // while the screen is being painted (a box an exception of a paint showed). Returns
    // the milliseconds until the next timer is due, at most 100.
    int ServeTimersAndScreen();
    // Loops end after the current handler.
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }
    // Exceptions escaping an event handler come here: the hook, or a message box.
    void HandleException(std::exception_ptr e);
    std::function<void(std::exception_ptr)> OnException;
    // Called when no event waits; `done` false asks to be called again at once.
    std::function<void(bool& done)> OnIdle;

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& t);

    // Forms in window order (the top one last) and the active one.
    const std::vector<TCustomForm*>& Forms() const { return m_forms; }
    TCustomForm* ActiveForm() const { return m_activeForm; }
    // The control under a screen point, as mouse events would find it (null: none).
    TControl* ControlAtScreen(TPoint p, TCustomForm** form = nullptr);
    TControl* MouseCapture() const { return m_capture; }
    TShiftState ShiftState() const { return m_shift; }

    // Test drivers: events as the backend would deliver them (headless backend only).
    void InjectKey(int vk, bool down);
    void InjectText(const std::string& text);
    void InjectMouse(GuiEvent::Kind kind, int x, int y, TMouseButton b = mbLeft);
    // Left press and release at the control's centre.
    void ClickControl(const TControl* c);
    // An event handled before the backend's next one, with any backend.
    void PostEvent(const GuiEvent& e) { m_posted.push_back(e); }

    // The rest of the press of key `vk` goes to nobody: its repeats, the text it types and
    // its release, until it is released or another key goes down. A form that a key
    // closes thus takes that key whole, and the form under it sees none of it.
    void SwallowKeyPress(int vk);

    // Keys typed ahead of what comes next go to nobody: from now until a form shown after
    // this call (the last one, when several) has been drawn on the screen and every event
    // pending at that drawing has been handled, key presses and typed text are dropped
    // (keys pressed once the screen is drawn are not), and so is the rest of the press of
    // each key that went down meanwhile (its repeats, its text and its release). `vk`, the
    // key that ended what came before (0: none), pressed again in a quick run (each press
    // within 600 ms of the last, the first within 600 ms of the next screen being ready)
    // is dropped as well. A movie that ends calls it: keys pressed to end it or while the
    // next screen comes act on nothing after it.
    void DropTypeAhead(int vk = 0);
    // Ends DropTypeAhead at once (a form that must take the very next key, such as a
    // movie that a key ends).
    void EndDropTypeAhead();

    // SIGTERM and SIGINT become Terminate (checked on every pass of the loop).
    void InstallTerminateSignals();

    // The screen: one 800x600 canvas that the shown forms paint their invalid parts into,
    // in window order, each window clipped to its parent; the backend presents it. The
    // loop paints before it waits and after ProcessMessages.
    plat::PixelBuffer& Screen() { return m_screen; }
    void InvalidateScreen(const plat::PixRect& r);
    const plat::PixRect& InvalidScreen() const { return m_invalid; }
    void PaintScreen();

    // --- Hints ---
    bool ShowHint() const { return m_showHint; }
    // Off frees the hint window.
    void SetShowHint(bool v);
    // Milliseconds: resting before a hint shows, moving on from a shown hint to another
    // hinted control, and a hint showing before it hides.
    std::uint32_t HintPause = 500;
    std::uint32_t HintShortPause = 50;
    std::uint32_t HintHidePause = 2500;
    // The hint-window class a hint record starts with.
    THintWindowClass HintWindowClass = HintWindowClassOf<THintWindow>();
    // Runs after the control's HintShow, before the application-events components.
    std::function<void(std::string& hint, bool& canShow, THintInfo& info)> OnShowHint;
    // The control whose hint shows or is awaited, the window showing it (null: none
    // made yet) and whether a hint shows.
    TControl* HintControl() const { return m_hintControl; }
    THintWindow* HintWindow() const { return m_hintWindow; }
    bool HintActive() const { return m_hintActive; }
    // Hides the hint and forgets its control: the mouse has to move again to show one.
    void CancelHint();
    void HideHint();
    // The last mouse position (screen coordinates).
    TPoint MousePos() const { return m_mousePos; }
    // Moves the cursor there (the backend's cursor too).
    void SetMousePos(TPoint p);
    // When the next timer (or the hint's) is due, 0 when none.
    std::uint64_t NextDue() const;
    // The form keys go to: the top modal form, else the active one, else the top shown.
    TCustomForm* InputForm() const;
    // --- end of hints ---

    // Used by forms and timers.
    void FormShown(TCustomForm* f);
    void FormHidden(TCustomForm* f);
    void ActivateForm(TCustomForm* f);
    void ReleaseForm(TCustomForm* f);
    void TimerChanged(TTimer* t);

private:
    friend class TCustomForm;
    friend class TControl;
    void FormCreated(TCustomForm* f);
    void FormGone(TCustomForm* f);
    void ControlGone(TControl* c);
    bool ProcessOne();
    bool FireTimers();
    std::uint64_t NextTimerDue() const; // 0 when none
    void FreeReleased();
    void Dispatch(const GuiEvent& e);
    void DispatchKey(const GuiEvent& e);
    void DispatchText(const GuiEvent& e);
    void DispatchMouse(const GuiEvent& e);

    void PaintTree(TWinControl* w, plat::Canvas& canvas, const plat::PixRect& clip);

    // Hints.
    friend class TApplicationEvents;
    void HintMouseMove(TPoint p);
    bool HintTimerDue() const;
    void HintTimerExpired();
    void ActivateHint();
    void DoShowHint(std::string& hint, bool& canShow, THintInfo& info);
    bool m_showHint = true;
    TControl* m_hintControl = nullptr;
    THintWindow* m_hintWindow = nullptr;
    THintWindowClass m_hintWindowClass = nullptr;
    bool m_hintActive = false;
    std::uint64_t m_hintDue = 0; // 0: no hint timer
    bool m_hintTimerHides = false;
    TRect m_hintCursorRect; // screen coordinates
    TPoint m_mousePos;
    std::vector<TApplicationEvents*> m_appEvents;
    bool m_cancelDispatch = false;
    std::deque<GuiEvent> m_posted;

    std::unique_ptr<Backend> m_backend;
    plat::PixelBuffer m_screen{kScreenWidth, kScreenHeight, 4};
    plat::PixRect m_invalid;
    std::map<std::string, FormFactory> m_classes;
    std::vector<TCustomForm*> m_forms;
    std::vector<TCustomForm*> m_released;
    std::vector<TTimer*> m_timers;
    TCustomForm* m_mainForm = nullptr;
    TCustomForm* m_activeForm = nullptr;
    TControl* m_capture = nullptr;
    TControl* m_hover = nullptr;
    TControl* m_pressed = nullptr;
    TShiftState m_shift = 0;
    bool m_terminated = false;
    bool m_painting = false;
    std::string m_title;
};

// The program's application object, made on first use.
TApplication& Application();
// Frees it (the program's end; tests start afresh).
void FreeApplication();
bool HasApplication();

} // namespace plat::gui
