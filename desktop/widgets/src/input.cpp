// Simulated input: clicks, keys, text and activation as a person gives them, for tests and
// the run script.
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "desktop/cp1252.hpp"
#include "desktop/exceptiontext.hpp"
#include "desktop/menus.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/clock.hpp"
#include "plat/msgbox.hpp"
#include "plat/spawn.hpp"
#include "qtbridge.hpp"

namespace dsk {

// ---------------------------------------------------------------------------------------
// Simulated input

namespace {
QWidget* KeyTarget()
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    if (TCustomForm* f = InputForm())
        return f->Widget();
    return nullptr;
}
} // namespace

void SendKey(int key, unsigned shift)
{
    QWidget* target = KeyTarget();
    if (!target)
        return;
    int qk = QtKey(key);
    if (key == VK_TAB && (shift & ssShift))
        qk = Qt::Key_Backtab;
    QString text;
    if (key >= 'A' && key <= 'Z' && !(shift & (ssCtrl | ssAlt)))
        text = QChar((shift & ssShift) ? key : key + 32);
    else if (key >= '0' && key <= '9' && !(shift & (ssCtrl | ssAlt)))
        text = QChar(key);
    else if (key == VK_RETURN)
        text = "\r";
    else if (key == VK_SPACE)
        text = " ";
    QKeyEvent press(QEvent::KeyPress, qk, ModsOf(shift), text);
    QApplication::sendEvent(target, &press);
    if (QWidget* after = KeyTarget()) {
        QKeyEvent release(QEvent::KeyRelease, qk, ModsOf(shift), text);
        QApplication::sendEvent(after, &release);
    }
}

void SendText(const std::string& text)
{
    const QString q = ToQ(text);
    for (QChar ch : q) {
        QWidget* target = KeyTarget();
        if (!target)
            return;
        int qk = 0;
        if (ch.isLetter() && ch.unicode() < 128)
            qk = ch.toUpper().unicode();
        else if (ch.isDigit() || ch == ' ' || ch == ':')
            qk = ch.unicode();
        QKeyEvent press(QEvent::KeyPress, qk, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qk, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

void SendMouseDown(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendMouseUp(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendMouseMove(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendWheel(TControl* control, int delta)
{
    QWidget* w = control->Widget();
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void SendMouseEnter(TControl* control)
{
    QWidget* w = control->Widget();
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &e);
}

void SendMouseLeave(TControl* control)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(control->Widget(), &e);
}

void PostCall(TControl* control, std::function<void()> call)
{
    QPointer<QWidget> alive(control->Widget());
    QMetaObject::invokeMethod(
        qApp,
        [alive, call = std::move(call)] {
            if (alive)
                Application().Guard([&] { call(); });
        },
        Qt::QueuedConnection);
}

void SendClick(TControl* control, bool doubleClick)
{
    QWidget* w = control->Widget();
    if (auto* wc = dynamic_cast<TWinControl*>(control))
        w = wc->FocusWidget() == w ? w : w;
    const int x = w->width() / 2, y = w->height() / 2;
    // A click focuses a windowed control that takes the focus by mouse.
    if (auto* wc = dynamic_cast<TWinControl*>(control);
        wc && wc->TabStop() && wc->CanFocus() && !wc->Focused() && (w->focusPolicy() & Qt::ClickFocus))
        wc->FocusWidget()->setFocus(Qt::MouseFocusReason);
    QWidget* target = w->childAt(x, y) ? w->childAt(x, y) : w;
    const QPointF local = target->mapFrom(w, QPointF(x, y));
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    if (doubleClick) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QApplication::sendEvent(target, &release);
        if (!dynamic_cast<TGraphicControl*>(control) && control->OnDblClick)
            Application().Guard([&] { control->OnDblClick(control); });
    }
}

void SendFrameClose(TCustomForm* form)
{
    form->Widget()->close();
}

void SendDeactivate()
{
    TCustomForm* f = InputForm();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
    QCoreApplication::processEvents();
    if (f)
        ActivateWindow(f->Widget());
    QCoreApplication::processEvents();
}

bool TCustomForm::Maximized() const
{
    return (Widget()->windowState() & Qt::WindowMaximized) != 0;
}

void TCustomForm::SetMaximized(bool v)
{
    QWidget* w = Widget();
    w->setWindowState(v ? (w->windowState() | Qt::WindowMaximized) : (w->windowState() & ~Qt::WindowMaximized));
}
} // namespace dsk
