// The combo box over Qt's combo box.
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"

namespace dsk {

// Combo box

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox)
{
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    SetColor(plat::clWindow);
    auto* cb = Q<QComboBox>(this);
    // Otherwise Qt would add typed text to the list when Enter is pressed.
    cb->setInsertPolicy(QComboBox::NoInsert);
    // Set before the signals are connected, so that nothing emitted during this setup runs Change.
    SetStyle(csDropDown);
    // Each style listens to one signal: a drop-down list to its index, an editable box to its
    // text. Choosing an entry in an editable box alters both, and reacting to both would run
    // Change twice.
    QObject::connect(cb, &QComboBox::currentIndexChanged, [this](int) {
        if (m_style == csDropDownList)
            Application().Guard([&] { Change(); });
    });
    QObject::connect(cb, &QComboBox::editTextChanged, [this](const QString&) {
        if (m_style == csDropDown)
            Application().Guard([&] { Change(); });
    });
    // A person choosing an entry (from the list or with the arrow keys) clicks the box.
    QObject::connect(cb, &QComboBox::activated, [this](int) { Application().Guard([&] { Click(); }); });
}

void TComboBox::SetStyle(TComboStyle s)
{
    m_style = s;
    auto* cb = Q<QComboBox>(this);
    // Making the box editable creates its line edit, which setCompleter needs, so this comes
    // first. In the other style there is no line edit, and the selection methods below must cope
    // with a null one.
    cb->setEditable(s == csDropDown);
    // A plain combo box completes nothing by itself.
    if (s == csDropDown)
        cb->setCompleter(nullptr);
}

int TComboBox::SelStart() const
{
    const QLineEdit* e = Q<QComboBox>(this)->lineEdit();
    if (!e)
        return 0;
    // Without a selection Qt's selectionStart is -1, so the cursor position stands in for it.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int TComboBox::SelLength() const
{
    const QLineEdit* e = Q<QComboBox>(this)->lineEdit();
    return e && e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
}

void TComboBox::SetSel(int start, int length)
{
    if (QLineEdit* e = Q<QComboBox>(this)->lineEdit())
        e->setSelection(start, length);
}

std::string TComboBox::Caption() const
{
    return FromQ(Q<QComboBox>(this)->currentText());
}

// An editable box takes any text. A drop-down list can only select a matching entry, and text that
// matches none clears the selection, because IndexOf then returns -1.
void TComboBox::SetCaption(const std::string& text)
{
    auto* cb = Q<QComboBox>(this);
    if (m_style == csDropDown)
        cb->setEditText(ToQ(text));
    else
        cb->setCurrentIndex(IndexOf(text));
}

// Returns the position where the entry landed. The object is stored as a plain number beside the
// text, so the box neither owns nor deletes it.
int TComboBox::AddItem(const std::string& text, TObject* object)
{
    auto* cb = Q<QComboBox>(this);
    int at = cb->count();
    // Walks past entries that compare equal, so a new B in A, B, C goes to position 2, after the
    // old one. This relies on the list being in order already, which SetSorted sees to.
    if (m_sorted) {
        at = 0;
        while (at < cb->count() && CompareStrings(Item(at), text, 0) <= 0)
            ++at;
    }
    // Qt selects the first entry added to an empty box and would show its text in the edit field;
    // what stood there is put back below.
    const QString keep = cb->currentText();
    if (m_style == csDropDownList && cb->currentIndex() < 0) {
        // Qt selects the first entry of an empty list; a drop-down list stays without a
        // selection until one is chosen.
        const QSignalBlocker quiet(cb);
        cb->insertItem(at, ToQ(text), QVariant::fromValue(reinterpret_cast<qulonglong>(object)));
        cb->setCurrentIndex(-1);
        return at;
    }
    cb->insertItem(at, ToQ(text), QVariant::fromValue(reinterpret_cast<qulonglong>(object)));
    if (m_style == csDropDown && cb->currentText() != keep)
        cb->setEditText(keep);
    return at;
}

void TComboBox::Clear()
{
    Q<QComboBox>(this)->clear();
}

int TComboBox::ItemCount() const
{
    return Q<QComboBox>(this)->count();
}

std::string TComboBox::Item(int i) const
{
    return FromQ(Q<QComboBox>(this)->itemText(i));
}

// An entry without an object, or an index out of range, gives null, because Qt's empty value
// converts to 0.
TObject* TComboBox::ItemObject(int i) const
{
    return reinterpret_cast<TObject*>(Q<QComboBox>(this)->itemData(i).toULongLong());
}

// Ignores case and returns the first match, so entries that differ only in case can't be told
// apart by text.
int TComboBox::IndexOf(const std::string& text) const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (AnsiUpperCase(Item(i)) == AnsiUpperCase(text))
            return i;
    return -1;
}

// Turning sorting off leaves the entries in their present order; only later additions go to the
// end.
void TComboBox::SetSorted(bool v)
{
    m_sorted = v;
    if (!v)
        return;
    std::vector<std::pair<std::string, TObject*>> items;
    for (int i = 0; i < ItemCount(); ++i)
        items.emplace_back(Item(i), ItemObject(i));
    // A stable sort keeps equal texts in their earlier order, and each object travels with its
    // text.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return CompareStrings(a.first, b.first, 0) < 0; });
    // Read before Clear, which drops the current text along with the entries.
    const std::string text = Caption();
    Clear();
    // Added directly because the order is already settled; AddItem would search for a position
    // each time.
    for (const auto& [t, o] : items)
        Q<QComboBox>(this)->addItem(ToQ(t), QVariant::fromValue(reinterpret_cast<qulonglong>(o)));
    SetCaption(text);
}

int TComboBox::ItemIndex() const
{
    auto* cb = Q<QComboBox>(this);
    // Qt keeps the index of the last chosen entry while a person edits the text. After choosing
    // Red and typing Redd, the text no longer matches the entry, so the result is -1.
    if (m_style == csDropDown && cb->currentIndex() >= 0 && cb->currentText() != cb->itemText(cb->currentIndex()))
        return -1;
    return cb->currentIndex();
}

// An index of -1 clears the selection.
void TComboBox::SetItemIndex(int i)
{
    Q<QComboBox>(this)->setCurrentIndex(i);
}

bool TComboBox::DroppedDown() const
{
    return Q<QComboBox>(this)->view()->isVisible();
}

// Says which keys the box keeps for itself. Return and Escape are claimed only while the list is
// open, where they accept or close it; with the list closed, they are left to others, as Tab and
// Alt combinations are in either case.
bool TComboBox::WantsKey(int key, unsigned shift) const
{
    if (shift & ssAlt)
        return false;
    if (key == VK_RETURN || key == VK_ESCAPE)
        return DroppedDown();
    return key != VK_TAB;
}

// The combo box itself, even when editable: Qt makes it the focus proxy of its line edit.
QWidget* TComboBox::FocusWidget() const
{
    return Widget();
}

} // namespace dsk
