// The common controls over Qt's item views: one model shown by a list view (icons, small
// icons, list) or a tree view without branches (details), which share the selection.
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

#include "desktop/comctrls.hpp"
#include "qtbridge.hpp"

namespace dsk {

namespace {

// Keeps a list control's items, icons, check marks and selection in one item model and passes Qt's
// signals on to the control's handlers through Application().Guard. The first cell of a row
// carries the image index and the caller's pointer in roles of its own, so icons can be rebuilt
// from the model at any time. AddItem, a change of style and a change of image list all end in
// UpdateIcons, which sets the icon size, then the icons, then the icon view's grid. The image list
// scales pictures to one size as they are added, and SendClickAt drives a control with made-up
// mouse events.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

// The container of the two views; the layer's widget of the list view.
class ListViewWidget : public QWidget {
public:
    ListViewWidget() : stack(new QStackedLayout(this)), list(new QListView), tree(new QTreeView)
    {
        model.setColumnCount(1);
        list->setModel(&model);
        tree->setModel(&model);
        // Comes after both setModel calls: setModel gives a view a new selection model, which
        // would undo the sharing.
        tree->setSelectionModel(list->selectionModel());
        for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)}) {
            v->setSelectionMode(QAbstractItemView::SingleSelection);
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
            v->setFrameShape(QFrame::StyledPanel);
        }
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        // Each item its own size: the first item's size would cut the longer names after it.
        list->setUniformItemSizes(false);
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setAllColumnsShowFocus(true);
        // Otherwise the last column would fill the rest of the view and lose the width given to
        // AddColumn.
        tree->header()->setStretchLastSection(false);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(list);
        stack->addWidget(tree);
    }
    // The icon view's cell: at least 80 pixels wide, wider for a word that would not fit,
    // and tall enough for the picture above the longest name wrapped to that width, so no
    // name is cut (names that differ only at their end are told apart).
    void FitIconGrid()
    {
        if (list->viewMode() != QListView::IconMode)
            return;
        const QFontMetrics fm(list->font());
        constexpr int kMargin = 8; // the item's frame and the text's margins, both sides
        // A widest word of 90 pixels makes the cell 98 wide; one of 60 needs only 68, so the cell
        // stays at 80.
        int width = 80;
        for (int i = 0; i < model.rowCount(); ++i)
            for (const QString& word : model.item(i, 0)->text().split(u' ', Qt::SkipEmptyParts))
                width = std::max(width, fm.horizontalAdvance(word) + kMargin);
        int text = fm.height();
        // Measured only now because the wrapping depends on the final width; 10000 is just a
        // height that no name reaches.
        for (int i = 0; i < model.rowCount(); ++i)
            text = std::max(
                text, fm.boundingRect(QRect(0, 0, width - kMargin, 10000), Qt::TextWordWrap, model.item(i, 0)->text())
                          .height());
        // With 32 pixel icons and a tallest name of 30 pixels the cell is 32 + 30 + 8 + 4 = 74
        // high.
        list->setGridSize(QSize(width, list->iconSize().height() + text + kMargin + 4));
    }
    QAbstractItemView* current() const
    {
        return stack->currentWidget() == tree ? static_cast<QAbstractItemView*>(tree)
                                              : static_cast<QAbstractItemView*>(list);
    }
    QStandardItemModel model;
    QStackedLayout* stack;
    QListView* list;
    QTreeView* tree;
};

// The cast holds because TListView's constructor hands a ListViewWidget to its base class.
ListViewWidget* W(const TListView* lv)
{
    return static_cast<ListViewWidget*>(lv->Widget());
}

// A press on empty space clears the selection, as the system's list view does.
class EmptySpaceFilter : public QObject {
public:
    // The view is the filter's parent and deletes it.
    explicit EmptySpaceFilter(QAbstractItemView* view) : QObject(view), m_view(view) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            // indexAt takes viewport coordinates, so the filter has to be installed on the
            // viewport, not on the view.
            if (!m_view->indexAt(me->position().toPoint()).isValid()) {
                m_view->selectionModel()->clearSelection();
            }
        }
        // The view still handles the press itself; the filter only acts before it.
        return false;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

struct ListViewAccess {
    static void DblClick(TListView* lv) { lv->DblClick(); }
};

// ---------------------------------------------------------------------------------------
// Image list

TImageList::TImageList(TComponent* owner, int width, int height) : TComponent(owner), m_width(width), m_height(height)
{
}

// Scales by taking the nearest source pixel to the upper left, without blending, so the exact
// comparison with the transparent colour still works after scaling. Returns the picture's index,
// which is what AddItem expects as imageIndex.
int TImageList::Add(const plat::PixelBuffer& pixels, plat::TColor transparent)
{
    const std::uint32_t key = plat::ColorToRGB(transparent);
    plat::PixelBuffer pic(m_width, m_height);
    plat::PixelView out = pic.View();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // A source 32 wide in a list 16 wide: x = 5 reads column 5 * 32 / 16 = 10. Rounding
            // down keeps the result below the source's width.
            const int sx = pixels.Width() ? x * pixels.Width() / m_width : 0;
            const int sy = pixels.Height() ? y * pixels.Height() / m_height : 0;
            // Only true for a source without width or height, whose pixels are left as the new
            // buffer has them.
            if (sx >= pixels.Width() || sy >= pixels.Height())
                continue;
            const std::uint32_t c = pixels.ColorAt(sx, sy); // 0x00BBGGRR
            std::uint8_t* p = out.At(x, y);
            // Stored as blue, green, red, alpha: 0x00FF8040 becomes FF, 80, 40 and then 255, or 0
            // for the transparent colour.
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = c == key ? 0 : 255;
        }
    m_pictures.push_back(std::move(pic));
    return Count() - 1;
}

// ---------------------------------------------------------------------------------------
// List view

TListView::TListView(TComponent* owner) : TWinControl(owner, new ListViewWidget)
{
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    SetColor(plat::clWindow);
    ListViewWidget* w = W(this);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(w->list), static_cast<QAbstractItemView*>(w->tree)}) {
        v->viewport()->installEventFilter(new EmptySpaceFilter(v));
        QObject::connect(v, &QAbstractItemView::doubleClicked, [this](const QModelIndex& index) {
            if (index.isValid())
                Application().Guard([&] { ListViewAccess::DblClick(this); });
        });
    }
    QObject::connect(&w->model, &QStandardItemModel::itemChanged, [this](QStandardItem* item) {
        if (m_checkBoxes && item->column() == 0 && OnItemChecked)
            Application().Guard([&] { OnItemChecked(this); });
    });
    // One connection serves both views, as the tree uses the same selection model. The signal also
    // comes for changes made by SetSelected or by a press on empty space.
    QObject::connect(w->list->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [this](const QItemSelection&, const QItemSelection&) {
                         if (OnSelectItem)
                             Application().Guard([&] { OnSelectItem(this); });
                     });
    SetViewStyle(vsIcon);
}

void TListView::Resized()
{
    W(this)->stack->setGeometry(QRect(0, 0, Width(), Height()));
}

void TListView::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TListView::SetViewStyle(TViewStyle style)
{
    m_style = style;
    ListViewWidget* w = W(this);
    if (style == vsReport) {
        w->stack->setCurrentWidget(w->tree);
    } else {
        QListView* l = w->list;
        // Goes first, since setViewMode applies its mode's defaults to layout properties that were
        // not set explicitly.
        l->setViewMode(style == vsIcon ? QListView::IconMode : QListView::ListMode);
        // vsList fills a column downwards before starting the next one; the other styles fill row
        // by row.
        l->setFlow(style == vsList ? QListView::TopToBottom : QListView::LeftToRight);
        l->setWrapping(true);
        l->setMovement(QListView::Static);
        l->setResizeMode(QListView::Adjust);
        l->setWordWrap(style == vsIcon);
        // An empty size turns the grid off, so the cells of the icon view do not stay on in the
        // list styles; for vsIcon, UpdateIcons sets it again through FitIconGrid.
        l->setGridSize(QSize());
        l->setSpacing(style == vsIcon ? 0 : 1);
        w->stack->setCurrentWidget(l);
    }
    UpdateIcons();
    Arrange();
}

void TListView::SetLargeImages(TImageList* images)
{
    m_large = images;
    UpdateIcons();
}

void TListView::SetSmallImages(TImageList* images)
{
    m_small = images;
    UpdateIcons();
}

void TListView::UpdateIcons()
{
    ListViewWidget* w = W(this);
    TImageList* images = m_style == vsIcon ? m_large : m_small;
    // Without an image list the usual space is still reserved: 32 pixels square for vsIcon, 16
    // otherwise.
    const QSize size = images ? QSize(images->Width(), images->Height())
                              : QSize(m_style == vsIcon ? 32 : 16, m_style == vsIcon ? 32 : 16);
    w->list->setIconSize(size);
    w->tree->setIconSize(size);
    for (int i = 0; i < w->model.rowCount(); ++i) {
        QStandardItem* item = w->model.item(i, 0);
        const int index = item->data(kImageRole).toInt();
        // An index outside the list, such as -1, means an item without a picture.
        if (images && index >= 0 && index < images->Count()) {
            plat::PixelBuffer copy = images->Picture(index);
            item->setIcon(QIcon(QPixmap::fromImage(ToQImage(copy).copy())));
        } else {
            item->setIcon(QIcon());
        }
    }
    // Last, because the cell's height depends on the icon size set above.
    w->FitIconGrid();
}

void TListView::AddColumn(const std::string& caption, int width)
{
    m_columns.push_back({caption, width});
    ListViewWidget* w = W(this);
    // The model has one column from the start, so the first call takes that one over and the
    // second adds column 1. The column must exist before its caption and width are set.
    w->model.setColumnCount(std::max(1, ColumnCount()));
    const int c = ColumnCount() - 1;
    w->model.setHeaderData(c, Qt::Horizontal, ToQ(caption));
    w->tree->setColumnWidth(c, width);
}

TListColumn TListView::Column(int i) const
{
    ListViewWidget* w = W(this);
    // The width is read from the tree, so it includes a change the user made by dragging the
    // header.
    return {FromQ(w->model.headerData(i, Qt::Horizontal).toString()), w->tree->columnWidth(i)};
}

int TListView::AddItem(const std::string& caption, int imageIndex, const std::string& subItem, void* data)
{
    ListViewWidget* w = W(this);
    auto* item = new QStandardItem(ToQ(caption));
    item->setData(imageIndex, kImageRole);
    // Only the address is kept, as a number; what it points to stays the caller's to delete.
    item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(data)), kDataRole);
    QList<QStandardItem*> row{item};
    // With a single column there is no cell for the sub-item, so its text goes into a role of the
    // first cell, where ItemSubItem looks for it.
    if (w->model.columnCount() > 1)
        row.append(new QStandardItem(ToQ(subItem)));
    else
        item->setData(ToQ(subItem), Qt::UserRole + 3);
    for (QStandardItem* cell : row)
        cell->setEditable(false);
    if (m_checkBoxes) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
    }
    w->model.appendRow(row);
    // A current item keeps the view from selecting one by itself when it takes the focus.
    if (!w->list->selectionModel()->currentIndex().isValid())
        w->list->selectionModel()->setCurrentIndex(w->model.index(0, 0), QItemSelectionModel::NoUpdate);
    UpdateIcons();
    return ItemCount() - 1;
}

int TListView::ItemCount() const
{
    return W(this)->model.rowCount();
}

std::string TListView::ItemCaption(int i) const
{
    // i must be an existing row, here and in the other getters that use the item directly: the
    // model has no item for another row.
    return FromQ(W(this)->model.item(i, 0)->text());
}

std::string TListView::ItemSubItem(int i) const
{
    const ListViewWidget* w = W(this);
    if (w->model.columnCount() > 1 && w->model.item(i, 1))
        return FromQ(w->model.item(i, 1)->text());
    return FromQ(w->model.item(i, 0)->data(Qt::UserRole + 3).toString());
}

int TListView::ItemImageIndex(int i) const
{
    return W(this)->model.item(i, 0)->data(kImageRole).toInt();
}

void* TListView::ItemData(int i) const
{
    return reinterpret_cast<void*>(W(this)->model.item(i, 0)->data(kDataRole).value<quintptr>());
}

// Fills the columns after the caption and the sub-item. i must be an existing row, because setItem
// would enlarge the model for a later one and leave rows without a first cell.
void TListView::SetItemColumns(int i, const std::vector<std::string>& texts)
{
    ListViewWidget* w = W(this);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // Three texts go to columns 2, 3 and 4, and the model grows to five columns if it has
        // fewer.
        const int column = static_cast<int>(k) + 2;
        if (column >= w->model.columnCount())
            w->model.setColumnCount(column + 1);
        auto* cell = new QStandardItem(ToQ(texts[k]));
        cell->setEditable(false);
        w->model.setItem(i, column, cell);
    }
}

std::string TListView::ItemColumnText(int i, int column) const
{
    if (column == 0)
        return ItemCaption(i);
    if (column == 1)
        return ItemSubItem(i);
    const ListViewWidget* w = W(this);
    // A row that was given no text for this column has no cell there and yields an empty string.
    const QStandardItem* cell = column < w->model.columnCount() ? w->model.item(i, column) : nullptr;
    return cell ? FromQ(cell->text()) : std::string();
}

void TListView::DeleteItem(int i)
{
    // The view would select the item that takes the place of a deleted current one.
    const int selected = Selected();
    W(this)->model.removeRow(i);
    // Another selected row keeps its selection and moves with the model: with row 3 selected,
    // deleting row 1 leaves it selected as row 2. With nothing selected, the deleted item may
    // still have been the current one, so that case is cleared too.
    if (selected < 0 || selected == i)
        SetSelected(-1);
}

void TListView::Clear()
{
    ListViewWidget* w = W(this);
    // Removing the rows keeps the columns and their captions, which the model's own clear() would
    // drop.
    w->model.removeRows(0, w->model.rowCount());
}

void TListView::SetCheckBoxes(bool v)
{
    m_checkBoxes = v;
    ListViewWidget* w = W(this);
    for (int i = 0; i < w->model.rowCount(); ++i) {
        QStandardItem* item = w->model.item(i, 0);
        item->setCheckable(v);
        // The view draws a box wherever a check state is present, so turning the boxes off has to
        // remove the state. Turning them on unchecks the existing items, even if they had boxes
        // before.
        item->setData(v ? QVariant(Qt::Unchecked) : QVariant(), Qt::CheckStateRole);
    }
}

bool TListView::ItemChecked(int i) const
{
    const QStandardItem* item = W(this)->model.item(i, 0);
    return item && m_checkBoxes && item->checkState() == Qt::Checked;
}

void TListView::SetItemChecked(int i, bool checked)
{
    QStandardItem* item = W(this)->model.item(i, 0);
    if (item && m_checkBoxes)
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TListView::Selected() const
{
    // In the details view one selected row can give several cells; all have the same row, so the
    // first is enough.
    const QModelIndexList cells = W(this)->list->selectionModel()->selectedIndexes();
    return cells.isEmpty() ? -1 : cells.first().row();
}

void TListView::SetSelected(int i)
{
    ListViewWidget* w = W(this);
    QItemSelectionModel* sel = w->list->selectionModel();
    if (i < 0 || i >= ItemCount()) {
        // Clears the selection but not the current item, which AddItem relies on when the view
        // takes the focus.
        sel->clearSelection();
        return;
    }
    // Rows selects all cells of the row, so the details view highlights its whole width.
    sel->setCurrentIndex(w->model.index(i, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TListView::Arrange()
{
    ListViewWidget* w = W(this);
    w->list->doItemsLayout();
    w->tree->doItemsLayout();
    w->current()->viewport()->update();
}

TRect TListView::ItemRect(int i) const
{
    const ListViewWidget* w = W(this);
    QAbstractItemView* v = w->current();
    // Qt puts off the layout after a change of the model; without this the rectangle could be that
    // of the old layout.
    v->doItemsLayout();
    const QRect r = v->visualRect(w->model.index(i, 0));
    if (!r.isValid())
        return {};
    const QPoint tl = v->viewport()->mapTo(Widget(), r.topLeft());
    // Right and bottom lie just past the item: left 10 and width 80 give 90, where QRect::right()
    // would give 89.
    return {tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
}

bool TListView::WantsKey(int key, unsigned) const
{
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END ||
           key == VK_PRIOR || key == VK_NEXT;
}

QWidget* TListView::FocusWidget() const
{
    return W(this)->current();
}

// Takes x and y relative to the control's widget. The events are handled before this returns, as
// sendEvent does not queue them.
void SendClickAt(TControl* control, int x, int y, bool doubleClick)
{
    QWidget* w = control->Widget();
    QWidget* target = w;
    // sendEvent goes straight to the widget it is given, so the innermost child must be found
    // here; in a list view that is the viewport of the view shown.
    for (QWidget* child = w->childAt(x, y); child; child = child->childAt(child->mapFrom(w, QPoint(x, y))))
        target = child;
    const QPointF local = target->mapFrom(w, QPointF(x, y));
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    // The buttons are those still held after the event, hence none for a release.
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt reports the second press of a double click as MouseButtonDblClick, and an item view
    // accepts it only on the item that was pressed before, so the single click always goes first.
    if (doubleClick) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

} // namespace dsk
