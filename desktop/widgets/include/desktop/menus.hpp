#pragma once
// Menus: a form's menu bar (TMainMenu) and pop-up menus (TPopupMenu) of menu items.
//
// An item has a caption ("&" marks its access letter, "-" makes a separator), a shortcut
// shown beside it, a check mark (radio items of one group index check one another off),
// enabled and visible states, and OnClick. An item with sub-items opens them; its OnClick
// runs as it opens, so a menu can set its items' states there. A shortcut works while the
// form takes keys: the opening handlers of the items above run first, then the item's
// click when it is enabled and visible; otherwise the key goes on as if no menu had it.
// A control's pop-up menu opens on a right click or the menu key over the control.
#include <string>
#include <vector>

#include "desktop/widgets.hpp"

class QAction;
class QMenu;
class QMenuBar;

namespace dsk {

class TMenu;

// A key and its shift state; Key 0 is none.
struct TShortCut {
    int Key = 0;
    unsigned Shift = 0;
    bool operator==(const TShortCut&) const = default;
};
// The shortcut as a menu shows it: "Enter", "Del", "Ctrl+P", "Alt+F4", "F5".
std::string ShortCutText(TShortCut s);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    const char* ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& text);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut s);
    bool Checked() const { return m_checked; }
    // Checking a radio item unchecks the radio items of its group among its siblings.
    void SetChecked(bool v);
    bool RadioItem() const { return m_radio; }
    void SetRadioItem(bool v);
    int GroupIndex = 0;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);

    // Sub-items, in menu order; an item added elsewhere before moves here.
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    TMenuItem* Parent() const { return m_parent; }
    // The menu the item belongs to (through its parents), or null.
    TMenu* Menu() const;

    TNotify OnClick;
    // Runs OnClick.
    virtual void Click();

    QAction* Action() const { return m_action; }

private:
    friend class TMenu;
    void UpdateAction();
    QMenu* SubMenu();
    std::string m_caption;
    TShortCut m_shortCut;
    bool m_checked = false, m_radio = false, m_enabled = true, m_visible = true;
    TMenuItem* m_parent = nullptr;
    TMenu* m_menu = nullptr; // set on a menu's root item only
    std::vector<TMenuItem*> m_items;
    QAction* m_action = nullptr;
    QMenu* m_subMenu = nullptr;
};

// The root of a menu's items.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    const char* ClassName() const override { return "TMenu"; }
    TMenuItem* Items() const { return m_items; }
    // The enabled, visible item of that shortcut below the root (after the opening handlers
    // of the items above it ran), clicked; false when no such item takes it.
    bool DispatchShortCut(TShortCut s);

protected:
    friend class TMenuItem;
    virtual void ItemsChanged() {}
    TMenuItem* m_items;
};

// A form's menu bar (TCustomForm::SetMenu places it).
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    const char* ClassName() const override { return "TMainMenu"; }
    QMenuBar* Bar() const;

protected:
    void ItemsChanged() override;

private:
    QMenuBar* m_bar;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    const char* ClassName() const override { return "TPopupMenu"; }
    // Runs OnPopup, then shows the items at x, y of the screen (without waiting).
    void Popup(int x, int y);
    // The control whose right click opened it last.
    TControl* PopupComponent = nullptr;
    TNotify OnPopup;
    // Open now.
    bool Shown() const;
    void CloseMenu();
    // While it is open: what it shows, and where it shows an item (in its pixels).
    TGrab Grab() const;
    TRect ItemRect(const TMenuItem* item) const;

protected:
    void ItemsChanged() override;

private:
    QMenu* m_menu;
};

// The pop-up menu open now, or null.
TPopupMenu* OpenPopupMenu();
// A right click at x, y of the control (its middle when either is negative), as a person
// gives it: the press and release reach the control, then the pop-up menu opens.
void SendContextMenu(TControl* control, int x = -1, int y = -1);
// Chooses the item as a person does: a menu-bar item after opening the items above it,
// a pop-up item only while its pop-up menu is open (and closes it). An item with sub-items
// is opened (its OnClick runs). False, with the reason in `why`, when the item is hidden,
// disabled or not in an open menu.
bool ChooseMenuItem(TMenuItem* item, std::string* why = nullptr);

} // namespace dsk
