// The control map: where the shown windows, their named controls and the items of their
// list views are on the screen, kept in a file for a test that drives the program with
// real input on a real display.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "desktop/comctrls.hpp"
#include "desktop/cp1252.hpp"
#include "desktop/runscript.hpp"
#include "plat/bytes.hpp"
#include "qtbridge.hpp"

namespace dsk {

namespace {

struct ControlMap {
    std::string file;
    std::string written;
    QTimer* timer = nullptr;
};

ControlMap* g_map = nullptr;

std::string Place(const QWidget* w, QPoint topLeft, int width, int height)
{
    const QPoint at = w->mapToGlobal(topLeft);
    return std::to_string(at.x()) + " " + std::to_string(at.y()) + " " + std::to_string(width) + " " +
           std::to_string(height);
}

// One text of the line's end: line breaks become blanks.
std::string OneLine(const std::string& cp1252)
{
    std::string text = Cp1252ToUtf8(cp1252);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

bool EnabledChain(const TControl* c)
{
    for (; c; c = c->Parent())
        if (!c->Enabled())
            return false;
    return true;
}

void AddControls(const TComponent* owner, const TCustomForm* form, std::string& out)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        const TComponent* component = owner->Component(i);
        if (dynamic_cast<const TCustomForm*>(component))
            continue; // a form of its own, listed as a window
        if (auto* c = dynamic_cast<const TControl*>(component); c && !c->Name().empty() && c->Widget()->isVisible()) {
            out += "control " + std::string(form->ClassName()) + " " + c->Name() + " " +
                   Place(c->Widget(), QPoint(0, 0), c->Width(), c->Height()) + " " + (EnabledChain(c) ? "1" : "0") +
                   " " + OneLine(c->Caption()) + "\n";
            if (auto* list = dynamic_cast<const TListView*>(c))
                for (int k = 0; k < list->ItemCount(); ++k) {
                    const TRect r = list->ItemRect(k);
                    if (r.Width() <= 0 || r.Height() <= 0)
                        continue;
                    out += "item " + std::string(form->ClassName()) + " " + c->Name() + " " + std::to_string(k) + " " +
                           Place(c->Widget(), QPoint(r.Left, r.Top), r.Width(), r.Height()) + " " +
                           OneLine(list->ItemCaption(k)) + "\n";
                }
        }
        AddControls(component, form, out);
    }
}

// The text a Qt widget shows: a button's (" [x]" after it when checked), a field's, a spin
// box's, a combo box's choice, a label's, a group's title or a tab widget's tabs ("a | b").
std::string QtText(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().toStdString() + (b->isCheckable() && b->isChecked() ? " [x]" : "");
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text().toStdString();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText().toStdString();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().toStdString();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* t = qobject_cast<const QTabWidget*>(w)) {
        std::string tabs;
        for (int i = 0; i < t->count(); ++i)
            tabs += (i ? " | " : "") + t->tabText(i).toStdString();
        return tabs;
    }
    return {};
}

// A widget's name; a button of a dialog's row of buttons, which has none, is named by its
// part there: "buttonBox.accept" (OK, Print), "buttonBox.reject" (Cancel), "buttonBox.reset"...
QString ButtonBoxName(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    auto* button = qobject_cast<const QAbstractButton*>(w);
    auto* box = button ? qobject_cast<const QDialogButtonBox*>(w->parentWidget()) : nullptr;
    if (!box)
        return {};
    switch (box->buttonRole(const_cast<QAbstractButton*>(button))) {
    case QDialogButtonBox::AcceptRole:
        return QStringLiteral("buttonBox.accept");
    case QDialogButtonBox::RejectRole:
        return QStringLiteral("buttonBox.reject");
    case QDialogButtonBox::ResetRole:
        return QStringLiteral("buttonBox.reset");
    case QDialogButtonBox::YesRole:
        return QStringLiteral("buttonBox.yes");
    case QDialogButtonBox::NoRole:
        return QStringLiteral("buttonBox.no");
    default:
        return QStringLiteral("buttonBox.other");
    }
}

// The named, shown widgets of a window of Qt's own (a print or file dialog), as controls of
// the window's class; Qt's internal names ("qt_...") and the widgets of a window of their
// own are left out.
void AddQtControls(const QWidget* window, const std::string& kind, std::string& out)
{
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = ButtonBoxName(w);
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisible() || w->window() != window)
            continue;
        std::string text = QtText(w);
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        out += "control " + kind + " " + name.toStdString() + " " + Place(w, QPoint(0, 0), w->width(), w->height()) +
               " " + (w->isEnabled() ? "1" : "0") + " " + text + "\n";
        // A tab widget's tabs, as its items.
        if (auto* t = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) {
                const QRect r = t->tabBar()->tabRect(i);
                out += "item " + kind + " " + name.toStdString() + " " + std::to_string(i) + " " +
                       Place(t->tabBar(), r.topLeft(), r.width(), r.height()) + " " + t->tabText(i).toStdString() +
                       "\n";
            }
    }
}

std::string MapText()
{
    std::string out;
    const QWidget* active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        auto* form = dynamic_cast<TCustomForm*>(TControl::FromWidget(w));
        const std::string kind = form ? form->ClassName() : w->metaObject()->className();
        out += "window " + kind + " " + (w == active ? "1" : "0") + " " +
               Place(w, QPoint(0, 0), w->width(), w->height()) + " " + w->windowTitle().toStdString() + "\n";
        if (form)
            AddControls(form, form, out);
        else
            AddQtControls(w, kind, out);
    }
    return out;
}

void Write()
{
    const std::string text = MapText();
    if (text == g_map->written)
        return;
    if (plat::write_file_atomic(g_map->file, text))
        g_map->written = text;
}

} // namespace

bool InstallControlMapFromEnvironment(const char* variable)
{
    const char* file = std::getenv(variable);
    if (!file || !*file || g_map)
        return false;
    g_map = new ControlMap;
    g_map->file = file;
    g_map->timer = new QTimer(QApplication::instance());
    QObject::connect(g_map->timer, &QTimer::timeout, [] { Write(); });
    g_map->timer->start(50);
    return true;
}

} // namespace dsk
