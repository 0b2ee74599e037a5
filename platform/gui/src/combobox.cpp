/*
 * Draws a drop-down choice box and runs its open list, which is a separate control parented to the
 * form. Keyboard and list clicks go through Choose, which clamps the index and reports a change,
 * while SetItemIndex sets the selection without calling OnChange. SetDroppedDown is the one place
 * that opens and closes: it creates the list on first use, places it, scrolls it and then shows
 * it. The box and the list point at each other, and whichever is destroyed first clears the
 * other's pointer.
 */
#include "plat/combobox.hpp"

#include <algorithm>

#include "plat/window.hpp"

namespace plat::gui {

namespace {

constexpr int kComboButtonWidth = 16;
constexpr plat::TColor kComboHighlightText = 0x8000000E; // the system's text on the highlight

void combo_fill(plat::Canvas& c, plat::TColor colour, const plat::PixRect& r)
{
    // Text drawing leaves BrushClear set to true, so each fill has to turn it off again.
    c.BrushClear = false;
    c.BrushColor = colour;
    c.FillRect(r);
}

} // namespace

// --- the box ------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner)
{
    SetBounds(Left(), Top(), 145, 21);
}

void TComboBox::BeforeDestruction()
{
    // Both links are cut before Free, so the list's own BeforeDestruction finds no box to write
    // back to. Doing it here also removes the list while the box is still whole, rather than later
    // as one of its owned components.
    if (m_list) {
        TComboBoxList* list = m_list;
        m_list = nullptr;
        list->m_box = nullptr;
        list->Free();
    }
    TWinControl::BeforeDestruction();
}

void TComboBox::AddItem(const std::string& text)
{
    m_items.push_back(text);
    if (m_dropped)
        PlaceList();
}

void TComboBox::ClearItems()
{
    m_items.clear();
    // The index goes back to -1 together with the items, because Text() indexes m_items without
    // checking the upper bound.
    m_itemIndex = -1;
    SetDroppedDown(false);
    Invalidate();
}

// An index outside the items means no selection: with 3 items, 3 becomes -1. OnChange is not
// called from here; Choose does that.
void TComboBox::SetItemIndex(int index)
{
    if (index < 0 || index >= ItemCount())
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    Invalidate();
    // Lets an open list scroll to the new item and highlight it.
    if (m_list && m_dropped)
        m_list->Opened();
}

std::string TComboBox::Text() const
{
    return m_itemIndex >= 0 ? m_items[static_cast<std::size_t>(m_itemIndex)] : std::string();
}

void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

// Unlike SetItemIndex, this pulls an index past either end back to the nearest item. With 5 items,
// item 3 chosen and a page of 7, Page Down asks for 10 and gets 4. Choosing the current item again
// does not call Change.
void TComboBox::Choose(int index)
{
    if (ItemCount() == 0)
        return;
    index = std::clamp(index, 0, ItemCount() - 1);
    if (index == m_itemIndex)
        return;
    SetItemIndex(index);
    Change();
}

void TComboBox::PlaceList()
{
    TCustomForm* form = GetParentForm(this);
    if (!form || !m_list)
        return;
    // An empty box still opens with one blank row. The inner max keeps the upper limit at 1 or
    // more, since std::clamp needs its low bound not to exceed the high one.
    const int rows = std::clamp(ItemCount(), 1, std::max(1, DropDownCount));
    // The extra 2 pixels are the list's frame, one above and one below the rows.
    const int height = rows * kItemHeight + 2;
    const TPoint origin = form->ClientToScreen({0, 0});
    const plat::PixRect me = ScreenRect();
    int top = me.bottom - origin.y;
    // The list opens below the box and flips above only when it would pass the form's height and
    // fits above. In a form 200 high, a box from 150 to 171 with a list 82 high would reach 253,
    // so the list goes to 150 - 82 = 68.
    if (top + height > form->Height() && me.top - origin.y - height >= 0)
        top = me.top - origin.y - height;
    if (m_list->Parent() != form)
        m_list->SetParent(form);
    m_list->SetBounds(me.left - origin.x, top, Width(), height);
    // The last child of the form is hit first by the mouse, so the list must be in front to get
    // clicks over the controls it covers.
    form->BringToFront(m_list);
}

void TComboBox::SetDroppedDown(bool v)
{
    // A request to open a hidden or disabled box is treated as a request to close it.
    if (v && (!Showing() || !Enabled()))
        v = false;
    if (v == m_dropped)
        return;
    m_dropped = v;
    if (v) {
        if (!m_list) {
            m_list = new TComboBoxList(this, this);
            // The focus has to stay in the box while the list is used, as the box handles the keys
            // and its DoExit closes the list.
            m_list->TabStop = false;
            m_list->FocusOnMouseDown = false;
        }
        PlaceList();
        // Must follow PlaceList, because Opened works out the visible rows from the list's height.
        m_list->Opened();
        m_list->SetVisible(true);
    } else if (m_list) {
        m_list->SetVisible(false);
    }
    Invalidate();
}

bool TComboBox::WantsKey(int vk) const
{
    // While the list is closed, Return and Escape are left to the form's default and cancel
    // buttons.
    return m_dropped && (vk == VK_RETURN || vk == VK_ESCAPE);
}

void TComboBox::KeyDown(int& key, TShiftState shift)
{
    // The OnKeyDown handler runs first and may replace the key or set it to 0, which then falls to
    // the default case.
    TWinControl::KeyDown(key, shift);
    const bool alt = (shift & ssAlt) != 0;
    // A page is one less than the rows shown, so one row stays in view: 8 rows move by 7.
    const int page = std::max(1, DropDownCount - 1);
    switch (key) {
    case VK_DOWN:
    case VK_UP:
        if (alt)
            SetDroppedDown(!m_dropped);
        else if (key == VK_DOWN)
            Choose(m_itemIndex + 1);
        else
            Choose(m_itemIndex < 0 ? 0 : m_itemIndex - 1);
        break;
    case VK_F4:
        SetDroppedDown(!m_dropped);
        break;
    case VK_HOME:
        Choose(0);
        break;
    case VK_END:
        Choose(ItemCount() - 1);
        break;
    case VK_PRIOR:
        Choose(m_itemIndex < 0 ? 0 : m_itemIndex - page);
        break;
    case VK_NEXT:
        Choose(m_itemIndex + page);
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        // Returning with the key unchanged lets DispatchKey go on to the default or cancel button.
        if (!m_dropped)
            return;
        SetDroppedDown(false);
        break;
    default:
        return;
    }
    // A key of 0 tells DispatchKey that the box has taken it.
    key = 0;
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TWinControl::MouseDown(button, shift, x, y);
    if (button == mbLeft)
        SetDroppedDown(!m_dropped);
}

void TComboBox::DoEnter()
{
    Invalidate();
    TWinControl::DoEnter();
}

void TComboBox::DoExit()
{
    SetDroppedDown(false);
    Invalidate();
    TWinControl::DoExit();
}

void TComboBox::SetVisible(bool v)
{
    // The list is a child of the form, not of the box, so it would stay on screen if only the box
    // were hidden.
    if (!v)
        SetDroppedDown(false);
    TWinControl::SetVisible(v);
}

void TComboBox::SetEnabled(bool e)
{
    if (!e)
        SetDroppedDown(false);
    TWinControl::SetEnabled(e);
    Invalidate();
}

void TComboBox::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect oldClip = screen.Clip();
    // Painting is limited to the part of the box that needs it; the old clip is put back at the
    // end for whatever is drawn next.
    screen.SetClip(plat::Intersect(oldClip, plat::Intersect(r, update)));
    // A sunken edge around the white inside.
    combo_fill(screen, plat::clBtnShadow, {r.left, r.top, r.right, r.top + 1});
    combo_fill(screen, plat::clBtnShadow, {r.left, r.top, r.left + 1, r.bottom});
    combo_fill(screen, plat::clBtnHighlight, {r.left, r.bottom - 1, r.right, r.bottom});
    combo_fill(screen, plat::clBtnHighlight, {r.right - 1, r.top, r.right, r.bottom});
    const plat::PixRect inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    combo_fill(screen, Enabled() ? Color : plat::clBtnFace, inside);

    // The arrow button: raised, pushed in while the list is open.
    const plat::PixRect button{inside.right - kComboButtonWidth, inside.top, inside.right, inside.bottom};
    combo_fill(screen, plat::clBtnFace, button);
    // Swapping the two edge colours makes the button look pressed, and the arrow moves one pixel
    // right and down with it.
    const plat::TColor light = m_dropped ? plat::clBtnShadow : plat::clBtnHighlight;
    const plat::TColor dark = m_dropped ? plat::clBtnHighlight : plat::clBtnShadow;
    combo_fill(screen, light, {button.left, button.top, button.right, button.top + 1});
    combo_fill(screen, light, {button.left, button.top, button.left + 1, button.bottom});
    combo_fill(screen, dark, {button.left, button.bottom - 1, button.right, button.bottom});
    combo_fill(screen, dark, {button.right - 1, button.top, button.right, button.bottom});
    const int ax = (button.left + button.right) / 2 - 3 + (m_dropped ? 1 : 0);
    const int ay = (button.top + button.bottom) / 2 - 2 + (m_dropped ? 1 : 0);
    // Four rows, 7, 5, 3 and 1 pixels wide, form a triangle pointing down.
    for (int row = 0; row < 4; ++row)
        combo_fill(screen, Enabled() ? plat::clBtnText : plat::clBtnShadow,
                   {ax + row, ay + row, ax + 7 - row, ay + row + 1});

    // The chosen item, marked while the box has the focus.
    const plat::PixRect field{inside.left + 1, inside.top + 1, button.left - 1, inside.bottom - 1};
    plat::FontSpec font = Font;
    // While the list is open the highlight is shown there, on the hot row, instead of in the
    // field.
    if (Focused() && !m_dropped) {
        combo_fill(screen, plat::clHighlight, field);
        font.color = kComboHighlightText;
    } else if (!Enabled()) {
        font.color = plat::clBtnShadow;
    }
    screen.Font = font;
    screen.BrushClear = true;
    plat::PixRect textRect{field.left + 2, field.top, field.right - 1, field.bottom};
    screen.DrawText(Text(), textRect, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    screen.SetClip(oldClip);
}

// --- the open list -------------------------------------------------------------------

TComboBoxList::TComboBoxList(TComponent* owner, TComboBox* box) : TWinControl(owner), m_box(box)
{
    // Starts hidden, so that giving it a parent in PlaceList shows nothing before its bounds are
    // set.
    SetVisible(false);
}

void TComboBoxList::BeforeDestruction()
{
    // The form may free the list before the box, as both are its descendants; without this the box
    // would keep a dangling pointer.
    if (m_box)
        m_box->m_list = nullptr;
    m_box = nullptr;
    TWinControl::BeforeDestruction();
}

void TComboBoxList::Opened()
{
    if (!m_box)
        return;
    // The reverse of the height computed in PlaceList: take off the frame, then divide by the row
    // height.
    const int rows = std::max(1, (Height() - 2) / TComboBox::kItemHeight);
    const int index = m_box->ItemIndex();
    // Scrolls just far enough to show the chosen item. With 8 rows and m_top 0, item 10 gives
    // m_top 3, so items 3 to 10 are visible.
    if (index >= 0 && index < m_top)
        m_top = index;
    else if (index >= m_top + rows)
        m_top = index - rows + 1;
    // Pulls the top row back when the items no longer fill the rows below it, or when there are
    // fewer items than rows.
    m_top = std::clamp(m_top, 0, std::max(0, m_box->ItemCount() - rows));
    m_hot = index;
    Invalidate();
}

int TComboBoxList::ItemAt(int x, int y) const
{
    // The one-pixel frame belongs to no item, and neither does blank space below the last one.
    if (!m_box || x < 1 || x >= Width() - 1 || y < 1 || y >= Height() - 1)
        return -1;
    const int index = m_top + (y - 1) / TComboBox::kItemHeight;
    return index < m_box->ItemCount() ? index : -1;
}

void TComboBoxList::SetHot(int index)
{
    if (index != m_hot) {
        m_hot = index;
        Invalidate();
    }
}

void TComboBoxList::MouseMove(TShiftState shift, int x, int y)
{
    TWinControl::MouseMove(shift, x, y);
    // Off the items the last hot row stays highlighted.
    if (const int i = ItemAt(x, y); i >= 0)
        SetHot(i);
}

void TComboBoxList::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TWinControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !m_box)
        return;
    const int i = ItemAt(x, y);
    TComboBox* box = m_box;
    // A press on the frame or on blank space closes the list without choosing. Picking the item
    // already chosen also just closes it, as Choose then returns early.
    if (i >= 0)
        box->Choose(i);
    box->SetDroppedDown(false);
}

void TComboBoxList::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    if (!m_box)
        return;
    const plat::PixRect r = ScreenRect();
    const plat::PixRect oldClip = screen.Clip();
    screen.SetClip(plat::Intersect(oldClip, plat::Intersect(r, update)));
    // The whole rectangle is filled in the frame colour and then covered one pixel further in,
    // which leaves the border.
    combo_fill(screen, plat::clWindowFrame, r);
    combo_fill(screen, m_box->Color, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    const int rows = (Height() - 2) / TComboBox::kItemHeight;
    for (int row = 0; row < rows && m_top + row < m_box->ItemCount(); ++row) {
        const int index = m_top + row;
        const plat::PixRect item{r.left + 1, r.top + 1 + row * TComboBox::kItemHeight, r.right - 1,
                                 r.top + 1 + (row + 1) * TComboBox::kItemHeight};
        plat::FontSpec font = m_box->Font;
        if (index == m_hot) {
            combo_fill(screen, plat::clHighlight, item);
            font.color = kComboHighlightText;
        }
        screen.Font = font;
        // The text is drawn without a background, so the highlight filled under it stays visible.
        screen.BrushClear = true;
        plat::PixRect textRect{item.left + 2, item.top, item.right - 2, item.bottom};
        screen.DrawText(m_box->Item(index), textRect,
                        plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    }
    screen.SetClip(oldClip);
}

} // namespace plat::gui
