// Menu bars and pop-up menus over QMenuBar, QMenu and QAction.
#include "desktop/menus.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>

#include "qtbridge.hpp"

namespace dsk {

namespace {

TPopupMenu* g_openPopup = nullptr;

// Every control of the form, the form first.
void ForEachControl(TControl* c, const std::function<void(TControl*)>& f)
{
    f(c);
    if (auto* wc = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < wc->ControlCount(); ++i)
            ForEachControl(wc->Control(i), f);
}

TMenuItem* FindShortCut(TMenuItem* item, TShortCut s)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* sub = item->Items(i);
        if (sub->ShortCut() == s)
            return sub;
        if (TMenuItem* found = FindShortCut(sub, s))
            return found;
    }
    return nullptr;
}

// Opens the items above `item` (below the root) from the top, as a person goes through
// the menu; false when one of them is hidden or disabled.
bool OpenItemsAbove(TMenuItem* item, std::string* why)
{
    std::vector<TMenuItem*> chain;
    for (TMenuItem* p = item->Parent(); p && p->Parent(); p = p->Parent())
        chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    for (TMenuItem* p : chain) {
        if (!p->Visible() || !p->Enabled()) {
            if (why)
                *why = "menu item " + p->Name() + (p->Visible() ? " is disabled" : " is not shown");
            return false;
        }
        p->Click();
    }
    return true;
}

} // namespace

std::string ShortCutText(TShortCut s)
{
    if (s.Key == 0)
        return "";
    std::string text;
    if (s.Shift & ssCtrl)
        text += "Ctrl+";
    if (s.Shift & ssShift)
        text += "Shift+";
    if (s.Shift & ssAlt)
        text += "Alt+";
    switch (s.Key) {
    case VK_RETURN:
        return text + "Enter";
    case VK_DELETE:
        return text + "Del";
    case VK_INSERT:
        return text + "Ins";
    case VK_ESCAPE:
        return text + "Esc";
    case VK_BACK:
        return text + "BkSp";
    case VK_TAB:
        return text + "Tab";
    case VK_SPACE:
        return text + "Space";
    default:
        break;
    }
    if (s.Key >= VK_F1 && s.Key < VK_F1 + 12)
        return text + "F" + std::to_string(s.Key - VK_F1 + 1);
    if ((s.Key >= 'A' && s.Key <= 'Z') || (s.Key >= '0' && s.Key <= '9'))
        return text + static_cast<char>(s.Key);
    return text + "#" + std::to_string(s.Key);
}

// ---------------------------------------------------------------------------------------
// Items

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), m_action(new QAction(nullptr))
{
    QObject::connect(m_action, &QAction::triggered, [this] {
        // The check mark follows the program, not Qt's toggling.
        m_action->setChecked(m_checked);
        if (g_openPopup && Menu() == g_openPopup)
            g_openPopup = nullptr;
        Application().Guard([this] { Click(); });
    });
    UpdateAction();
}

TMenuItem::~TMenuItem()
{
    if (m_parent)
        m_parent->Remove(this);
    for (TMenuItem* sub : m_items)
        sub->m_parent = nullptr;
    QObject::disconnect(m_action, nullptr, nullptr, nullptr);
    delete m_subMenu;
    delete m_action;
}

void TMenuItem::SetCaption(const std::string& text)
{
    m_caption = text;
    UpdateAction();
}

void TMenuItem::SetShortCut(TShortCut s)
{
    m_shortCut = s;
    UpdateAction();
}

void TMenuItem::SetChecked(bool v)
{
    m_checked = v;
    if (v && m_radio && m_parent)
        for (TMenuItem* sibling : m_parent->m_items)
            if (sibling != this && sibling->m_radio && sibling->GroupIndex == GroupIndex && sibling->m_checked) {
                sibling->m_checked = false;
                sibling->UpdateAction();
            }
    UpdateAction();
}

void TMenuItem::SetRadioItem(bool v)
{
    m_radio = v;
    UpdateAction();
}

void TMenuItem::SetEnabled(bool v)
{
    m_enabled = v;
    UpdateAction();
}

void TMenuItem::SetVisible(bool v)
{
    m_visible = v;
    UpdateAction();
}

void TMenuItem::UpdateAction()
{
    QString text = ToQ(m_caption);
    if (m_shortCut.Key)
        text += "\t" + QString::fromStdString(ShortCutText(m_shortCut));
    // A separator is a line: a text on it would show as a heading.
    const bool separator = m_caption == "-";
    m_action->setText(separator ? QString() : text);
    m_action->setSeparator(separator);
    m_action->setCheckable(m_checked || m_radio);
    m_action->setChecked(m_checked);
    m_action->setEnabled(m_enabled);
    m_action->setVisible(m_visible);
}

QMenu* TMenuItem::SubMenu()
{
    if (!m_subMenu) {
        m_subMenu = new QMenu(nullptr);
        // Opening the sub-menu is the item's click: its handler may set the items' states.
        QObject::connect(m_subMenu, &QMenu::aboutToShow, [this] { Application().Guard([this] { Click(); }); });
        m_action->setMenu(m_subMenu);
    }
    return m_subMenu;
}

void TMenuItem::Add(TMenuItem* item)
{
    if (item->m_parent)
        item->m_parent->Remove(item);
    item->m_parent = this;
    m_items.push_back(item);
    if (m_menu)
        m_menu->ItemsChanged();
    else
        SubMenu()->addAction(item->m_action);
}

void TMenuItem::Remove(TMenuItem* item)
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    item->m_parent = nullptr;
    if (m_menu)
        m_menu->ItemsChanged();
    else if (m_subMenu)
        m_subMenu->removeAction(item->m_action);
}

TMenu* TMenuItem::Menu() const
{
    const TMenuItem* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_menu;
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------------------
// Menus

TMenu::TMenu(TComponent* owner) : TComponent(owner), m_items(new TMenuItem(nullptr))
{
    m_items->m_menu = this;
}

TMenu::~TMenu()
{
    m_items->m_menu = nullptr;
    delete m_items;
}

bool TMenu::DispatchShortCut(TShortCut s)
{
    if (s.Key == 0)
        return false;
    TMenuItem* item = FindShortCut(m_items, s);
    if (!item || !OpenItemsAbove(item, nullptr))
        return false;
    if (!item->Visible() || !item->Enabled())
        return false;
    item->Click();
    return true;
}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), m_bar(new QMenuBar(nullptr))
{
    m_bar->setNativeMenuBar(false);
    m_bar->hide();
    QObject::connect(m_bar, &QObject::destroyed, [this] { m_bar = nullptr; });
}

TMainMenu::~TMainMenu()
{
    for (TCustomForm* f : AllForms())
        TLayer::ForgetMenu(f, this);
    if (m_bar) {
        QMenuBar* bar = m_bar;
        QObject::disconnect(bar, nullptr, nullptr, nullptr);
        m_bar = nullptr;
        delete bar;
    }
}

QMenuBar* TMainMenu::Bar() const
{
    return m_bar;
}

void TMainMenu::ItemsChanged()
{
    if (!m_bar)
        return;
    m_bar->clear();
    for (int i = 0; i < m_items->Count(); ++i)
        m_bar->addAction(m_items->Items(i)->Action());
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), m_menu(new QMenu(nullptr))
{
    QObject::connect(m_menu, &QMenu::aboutToHide, [this] {
        if (g_openPopup == this)
            g_openPopup = nullptr;
    });
}

TPopupMenu::~TPopupMenu()
{
    if (g_openPopup == this)
        g_openPopup = nullptr;
    for (TCustomForm* f : AllForms())
        ForEachControl(f, [this](TControl* c) {
            if (c->PopupMenu == this)
                c->PopupMenu = nullptr;
        });
    QObject::disconnect(m_menu, nullptr, nullptr, nullptr);
    delete m_menu;
}

void TPopupMenu::ItemsChanged()
{
    m_menu->clear();
    for (int i = 0; i < m_items->Count(); ++i)
        m_menu->addAction(m_items->Items(i)->Action());
}

void TPopupMenu::Popup(int x, int y)
{
    if (g_openPopup && g_openPopup != this)
        g_openPopup->CloseMenu();
    if (OnPopup)
        OnPopup(this);
    g_openPopup = this;
    m_menu->popup(QPoint(x, y));
}

bool TPopupMenu::Shown() const
{
    return g_openPopup == this;
}

TGrab TPopupMenu::Grab() const
{
    return GrabOf(m_menu->grab().toImage());
}

TRect TPopupMenu::ItemRect(const TMenuItem* item) const
{
    const QRect r = m_menu->actionGeometry(item->Action());
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TPopupMenu::CloseMenu()
{
    if (g_openPopup == this)
        g_openPopup = nullptr;
    m_menu->hide();
}

TPopupMenu* OpenPopupMenu()
{
    return g_openPopup;
}

// ---------------------------------------------------------------------------------------
// The layer's side: shortcuts, right clicks, choosing

bool DispatchMenuShortCut(TCustomForm* form, TControl* control, int key, unsigned shift)
{
    const TShortCut s{key, shift};
    for (TControl* c = control; c; c = c->Parent())
        if (auto* pm = dynamic_cast<TMenu*>(c->PopupMenu); pm && pm->DispatchShortCut(s))
            return true;
    return form->Menu() && form->Menu()->DispatchShortCut(s);
}

bool ContextMenuAt(QWidget* w, const QPoint& global)
{
    TControl* c = ControlOf(w);
    for (; c; c = c->Parent())
        if (c->PopupMenu) {
            if (!c->Enabled())
                return false;
            TPopupMenu* pm = c->PopupMenu;
            pm->PopupComponent = c;
            Application().Guard([&] { pm->Popup(global.x(), global.y()); });
            return true;
        }
    return false;
}

void SendContextMenu(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPoint local = x < 0 || y < 0 ? QPoint(w->width() / 2, w->height() / 2) : QPoint(x, y);
    QWidget* target = w;
    for (QWidget* child = w->childAt(local); child; child = child->childAt(child->mapFrom(w, local)))
        target = child;
    const QPoint at = target->mapFrom(w, local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menu);
}

bool ChooseMenuItem(TMenuItem* item, std::string* why)
{
    TMenu* menu = item->Menu();
    auto refuse = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!menu)
        return refuse("menu item " + item->Name() + " is in no menu");
    auto* popup = dynamic_cast<TPopupMenu*>(menu);
    if (popup && g_openPopup != popup)
        return refuse("the menu of " + item->Name() + " is not open");
    bool opened = false;
    Application().Guard([&] { opened = OpenItemsAbove(item, why); });
    if (!opened)
        return false;
    if (!item->Visible())
        return refuse("menu item " + item->Name() + " is not shown");
    if (!item->Enabled())
        return refuse("menu item " + item->Name() + " is disabled");
    if (item->Count() > 0) {
        Application().Guard([&] { item->Click(); });
        return true;
    }
    if (popup)
        popup->CloseMenu();
    Application().Guard([&] { item->Click(); });
    return true;
}

} // namespace dsk
