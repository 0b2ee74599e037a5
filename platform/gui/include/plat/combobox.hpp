#pragma once
// A drop-down list of the classic look: a sunken box showing the chosen item with an
// arrow button at its right. Up, Down, Home, End, Page Up and Page Down choose another
// item; Alt+Down, Alt+Up and F4 open or close the list, which a press on the box opens
// too. The open list lies over the form's other controls below the box (above it when
// there is no room); a press on an item chooses it and closes the list, Enter and Escape
// close it, and so does the box losing the focus. OnChange fires once for each change
// the user makes (not for ItemIndex set by the program).
#include <string>
#include <vector>

#include "plat/gui.hpp"

namespace plat::gui {

class TComboBoxList;

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    const char* ClassName() const override { return "TComboBox"; }

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const std::string& Item(int i) const { return m_items.at(static_cast<std::size_t>(i)); }
    void AddItem(const std::string& text);
    // Empties the list; no item is chosen.
    void ClearItems();
    // -1 when no item is chosen; values outside the list choose none.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    // The chosen item's text ("" when none).
    std::string Text() const;

    bool DroppedDown() const { return m_dropped; }
    void SetDroppedDown(bool v);
    // Items the open list shows at once.
    int DropDownCount = 8;
    // The open list's visible rows, the first one shown and the one under the mouse.
    TComboBoxList* List() const { return m_list; }

    TNotifyEvent OnChange;
    plat::FontSpec Font{"MS Sans Serif", 11, 0, plat::fqDefault, plat::clWindowText};
    plat::TColor Color = plat::clWindow;
    static constexpr int kItemHeight = 16;

    void KeyDown(int& key, TShiftState shift) override;
    bool WantsKey(int vk) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;
    void SetVisible(bool v) override;
    void SetEnabled(bool e) override;
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

protected:
    // Fires OnChange.
    virtual void Change();
    void BeforeDestruction() override;

private:
    friend class TComboBoxList;
    // The user chose `index`: stored, and OnChange once when it differs.
    void Choose(int index);
    void PlaceList();
    std::vector<std::string> m_items;
    int m_itemIndex = -1;
    bool m_dropped = false;
    TComboBoxList* m_list = nullptr;
};

// The open list of a combo box: a child of the box's form, on top of the others.
class TComboBoxList : public TWinControl {
public:
    TComboBoxList(TComponent* owner, TComboBox* box);
    const char* ClassName() const override { return "TComboBoxList"; }
    int TopIndex() const { return m_top; }
    int HotIndex() const { return m_hot; }
    // The item at a client point (-1: none).
    int ItemAt(int x, int y) const;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

protected:
    void BeforeDestruction() override;

private:
    friend class TComboBox;
    // The chosen item shows and is marked.
    void Opened();
    void SetHot(int index);
    TComboBox* m_box;
    int m_top = 0;
    int m_hot = -1;
};

} // namespace plat::gui
