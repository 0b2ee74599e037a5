#pragma once
// Inside the layer only: Qt's headers and the bridges between the layer and Qt.
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "desktop/cp1252.hpp"
#include "desktop/widgets.hpp"

namespace dsk {

// The Qt widget of a control, as the class it was made with.
template <typename W>
W* Q(const TControl* c)
{
    return static_cast<W*>(c->Widget());
}

// Two texts equal without regard to case (code page 1252).
inline bool SameText(const std::string& a, const std::string& b)
{
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

QString ToQ(const std::string& cp1252);
std::string FromQ(const QString& text);
QColor ToQColor(plat::TColor c);
QImage ToQImage(plat::PixelBuffer& buffer);
TGrab GrabOf(const QImage& image);

// The widget of an owner-drawn control: paints the control's canvas and passes mouse
// presses to it.
class PaintWidget : public QWidget {
public:
    explicit PaintWidget(bool windowed);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// Paints an owner-drawn control on a canvas of its size (windowed ones start in their
// colour) and draws that on the widget.
void PaintOwnerDrawn(QWidget* w, TControl* c);
// A control going away is no longer the one under the mouse.
void ForgetMouseControl(const TControl* c);

// Friend of the layer's classes: reaches what the Qt side needs.
class TLayer {
public:
    static void Paint(TControl* c, plat::Canvas& canvas) { c->Paint(canvas); }
    static bool OwnerDrawn(const TControl* c) { return c->OwnerDrawn(); }
    static void MouseDown(TControl* c, int b, unsigned s, int x, int y) { c->MouseDown(b, s, x, y); }
    static void MouseUp(TControl* c, int b, unsigned s, int x, int y) { c->MouseUp(b, s, x, y); }
    static void MouseMove(TControl* c, unsigned s, int x, int y) { c->MouseMove(s, x, y); }
    static void MouseEnter(TControl* c) { c->MouseEnter(); }
    static void MouseLeave(TControl* c) { c->MouseLeave(); }
    static void DblClick(TControl* c) { c->DblClick(); }
    static bool DialogKey(TControl* c, int key, unsigned shift) { return c->DialogKey(key, shift); }
    static bool DialogChar(TControl* c, int key) { return c->DialogChar(key); }
    static void Resized(TControl* c) { c->Resized(); }
    static void FocusIn(QWidget* w, Qt::FocusReason reason);
    static bool KeyPress(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text);
    static bool CharPress(TWinControl* ctl, const QString& text);
    static void WindowShown(TCustomForm* f) { f->WindowShown(); }
    static void WindowHidden(TCustomForm* f) { f->WindowHidden(); }
    static bool CloseRequested(TCustomForm* f) { return f->CloseRequested(); }
    static void Activation(TCustomForm* f, bool active);
    static void PlaceMenuBar(TCustomForm* f) { f->PlaceMenuBar(); }
    static void ForgetMenu(TCustomForm* f, const TMainMenu* m);
    static void RunTimers() { Application().RunTimers(); }
};

// The control (windowed or not) a widget belongs to: the widget's own or its nearest
// parent's within its window (none for a window of the toolkit's own, such as a dialog).
TControl* ControlOf(const QWidget* w);
// Virtual-key code and shift state of a Qt key, and back.
int VirtualKey(int qtKey);
int QtKey(int virtualKey);
unsigned ShiftOf(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers ModsOf(unsigned shift);

// The shortcut of a key pressed in the form: the pop-up menus of the control and its
// parents, then the form's menu bar (menus.cpp).
bool DispatchMenuShortCut(TCustomForm* form, TControl* control, int key, unsigned shift);
// A right click or the menu key over the widget: the nearest pop-up menu opens.
bool ContextMenuAt(QWidget* w, const QPoint& global);

// The property of a control's widget that names its control.
extern const char* const kControlProperty;
// The application once made (null before and after).
extern TApplication* g_app;
// Raises and activates a top-level widget (the offscreen platform is not raised).
void ActivateWindow(QWidget* w);
// Shows a dialog of the toolkit's own (message, file or print dialog) modally and gives
// the window it came up over the activation back when it closes: without a window manager
// nothing else would, and keys would reach no window. Its result.
int ExecDialog(QDialog& dialog);

// A dialog of the toolkit's own (message, file, print, printer properties), not a form.
bool IsToolkitDialog(const QWidget* w);
// Keeps the window wholly on the desktop, its window manager's frame included: moved
// inside, made smaller when it is larger, and when its contents need more room than the
// desktop has, they scroll above its buttons (screenfit.cpp). Later: once the events in
// hand are handled (a window that grows while shown).
void KeepOnScreen(QWidget* w);
void KeepOnScreenLater(QWidget* w);

// Every form alive, in creation order.
std::vector<TCustomForm*>& AllForms();

// The run script's pass (installed by the run script; null when none runs).
extern std::function<void()> g_scriptStep;
extern bool g_scriptActive;
// A run script error for what a box or a dialog met (ends the program).
extern std::function<void(const std::string&)> g_scriptFail;
// The pending answers of the next box and file dialog.
bool TakeBoxAnswer(std::string& label);
bool TakeFileAnswer(std::optional<std::string>& answer);

} // namespace dsk
