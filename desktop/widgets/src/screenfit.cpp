// Dialogs of the toolkit's own kept on the screen: a small desktop (640 by 480) has no room
// for the print dialog with its options or for the printer properties, whose buttons would
// lie below the screen's edge where no one can reach them.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "qtbridge.hpp"

namespace dsk {

namespace {

const char* const kScrolledProperty = "dsk_scrolled";
const char* const kFitPendingProperty = "dsk_fit_pending";

// The frame a window manager puts around the window: its own once it has one, else that of
// the window it comes up over (none without a window manager).
QMargins FrameOf(const QWidget* w)
{
    const auto margins = [](const QWidget* v) {
        const QRect f = v->frameGeometry(), g = v->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    const QMargins own = margins(w);
    if (!own.isNull())
        return own;
    const QWidget* over = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    return over && over != w && over->isVisible() ? margins(over) : QMargins();
}

// Puts what the dialog holds but its row of buttons into a scroll area, so it can be smaller
// than its contents; the buttons stay below the area, always in reach.
void ScrollContents(QWidget* dialog)
{
    QLayout* old = dialog->layout();
    if (!old || dialog->property(kScrolledProperty).toBool())
        return;
    dialog->setProperty(kScrolledProperty, true);
    QDialogButtonBox* buttons = nullptr;
    for (int i = 0; i < old->count(); ++i)
        if (auto* b = qobject_cast<QDialogButtonBox*>(old->itemAt(i)->widget()))
            buttons = b;
    if (buttons)
        old->removeWidget(buttons);
    auto* contents = new QWidget;
    contents->setLayout(old); // takes the layout, and its widgets, off the dialog
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("qt_dsk_scrollarea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area, 1);
    if (buttons) {
        auto* row = new QHBoxLayout;
        const QMargins m = old->contentsMargins();
        row->setContentsMargins(m.left(), 0, m.right(), m.bottom());
        row->addWidget(buttons);
        outer->addLayout(row);
    }
    // A fixed size (a message box fixes its own) would keep it as large as before.
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->setMinimumSize(0, 0);
    outer->activate();
}

} // namespace

void KeepOnScreen(QWidget* w)
{
    QScreen* screen = w->screen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    const QMargins frame = FrameOf(w);
    const QSize room(desk.width() - frame.left() - frame.right(), desk.height() - frame.top() - frame.bottom());
    if (room.width() <= 0 || room.height() <= 0)
        return;
    if (w->width() > room.width() || w->height() > room.height()) {
        QLayout* l = w->layout();
        const QSize need = w->minimumSize().expandedTo(l ? l->totalMinimumSize() : w->minimumSizeHint());
        if (need.width() > room.width() || need.height() > room.height())
            ScrollContents(w);
        w->resize(w->size().boundedTo(room));
    }
    // The frame's top left: the window within the desktop, frame and all.
    const QRect g = w->geometry();
    const int x = std::clamp(g.left(), desk.left() + frame.left(), desk.right() + 1 - frame.right() - g.width());
    const int y = std::clamp(g.top(), desk.top() + frame.top(), desk.bottom() + 1 - frame.bottom() - g.height());
    if (x != g.left() || y != g.top())
        w->move(x - frame.left(), y - frame.top());
}

void KeepOnScreenLater(QWidget* w)
{
    if (w->property(kFitPendingProperty).toBool())
        return;
    w->setProperty(kFitPendingProperty, true);
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, w, [p] {
        if (!p)
            return;
        p->setProperty(kFitPendingProperty, false);
        if (p->isVisible())
            KeepOnScreen(p);
    });
}

bool IsToolkitDialog(const QWidget* w)
{
    return w->isWindow() && qobject_cast<const QDialog*>(w) && !TControl::FromWidget(w);
}

} // namespace dsk
