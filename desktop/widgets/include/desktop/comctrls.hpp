#pragma once
// The common controls: image lists and the list view (large icons, small icons, list and
// details with columns).
#include <string>
#include <vector>

#include "desktop/widgets.hpp"

namespace dsk {

// Pictures of one size, each with the colour that shows the background through it.
class TImageList : public TComponent {
public:
    TImageList(TComponent* owner, int width, int height);
    const char* ClassName() const override { return "TImageList"; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Adds the picture (scaled to the list's size when it differs); returns its index.
    int Add(const plat::PixelBuffer& pixels, plat::TColor transparent);
    int Count() const { return static_cast<int>(m_pictures.size()); }
    // The picture with the transparent colour made transparent (alpha 0).
    const plat::PixelBuffer& Picture(int i) const { return m_pictures[static_cast<std::size_t>(i)]; }

private:
    int m_width, m_height;
    std::vector<plat::PixelBuffer> m_pictures;
};

enum TViewStyle { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

struct TListColumn {
    std::string Caption;
    int Width = 50;
};

// A list of items, each a caption (with a check box when asked), an image index, one sub-item (the second column of the
// details view) and a pointer of the program's. One item at a time is selected; a press on
// empty space clears the selection. A double click on an item runs DblClick (OnDblClick by
// default). Every change of the selection (by the user or by code) runs OnSelectItem. With
// check boxes, every change of an item's check (by the user or by code) runs OnItemChecked.
class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    const char* ClassName() const override { return "TListView"; }

    TViewStyle ViewStyle() const { return m_style; }
    void SetViewStyle(TViewStyle style);
    TImageList* LargeImages() const { return m_large; }
    TImageList* SmallImages() const { return m_small; }
    void SetLargeImages(TImageList* images);
    void SetSmallImages(TImageList* images);

    void AddColumn(const std::string& caption, int width);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // The column as the details view shows it now (its caption and width).
    TListColumn Column(int i) const;

    int AddItem(const std::string& caption, int imageIndex, const std::string& subItem, void* data);
    int ItemCount() const;
    std::string ItemCaption(int i) const;
    std::string ItemSubItem(int i) const;
    int ItemImageIndex(int i) const;
    void* ItemData(int i) const;
    // The texts of the details view's third and later columns of an item.
    void SetItemColumns(int i, const std::vector<std::string>& texts);
    // The text of a column of an item (0 the caption, 1 the sub-item); "" beyond its texts.
    std::string ItemColumnText(int i, int column) const;
    void DeleteItem(int i);
    // Removes every item.
    void Clear();
    // Check boxes before the items (a person toggles them with a click or the space bar;
    // every change of a check, by the user or by code, runs OnItemChecked).
    bool CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(bool v);
    bool ItemChecked(int i) const;
    void SetItemChecked(int i, bool checked);
    // The selected item's index, or -1; -1 clears the selection.
    int Selected() const;
    void SetSelected(int i);
    // Lays the items out again and repaints.
    void Arrange();
    // The item's rectangle in the control's coordinates in the view shown now (empty when
    // the item is not laid out).
    TRect ItemRect(int i) const;

    TNotify OnSelectItem;
    TNotify OnItemChecked;

    bool WantsKey(int key, unsigned shift) const override;
    QWidget* FocusWidget() const override;

protected:
    void DblClick() override;
    void Resized() override;

private:
    friend struct ListViewAccess;
    void UpdateIcons();
    TViewStyle m_style = vsIcon;
    bool m_checkBoxes = false;
    TImageList* m_large = nullptr;
    TImageList* m_small = nullptr;
    std::vector<TListColumn> m_columns;
};

// A press (and release) of the left button at x, y of the control, on the child widget
// under that point; with `doubleClick`, the second press as a double click.
void SendClickAt(TControl* control, int x, int y, bool doubleClick = false);

} // namespace dsk
