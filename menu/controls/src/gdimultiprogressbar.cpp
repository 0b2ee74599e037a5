/*
 * Shows several progress rows in one panel, each with a caption, a value text and a line of small
 * pictures that are on or off. Most setters store a value and call Rebuild, which matches the
 * child controls to m_items, assigns pictures and lays everything out. m_cells holds the cells of
 * all rows in one flat list, row after row, and m_labels holds one pair per item. While m_updating
 * is set, Rebuild returns at once and changes merely collect.
 */
#include "menu/gdimultiprogressbar.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/quorobj.hpp"

namespace menu {
namespace {

plat::FontSpec bar_font(int height)
{
    plat::FontSpec f;
    f.name = "Tandrel";
    f.height = height;
    f.style = fsBold;
    f.color = plat::clBlack;
    return f;
}

} // namespace

TGDIMultiProgressBar::TGDIMultiProgressBar(plat::gui::TComponent* owner)
    : TCustomGDIPanel(owner), m_imageOn(std::make_unique<TTarga>()), m_imageOff(std::make_unique<TTarga>())
{
    // Holds Rebuild off while the bar is half made; it uses m_titleLabel, which does not exist
    // yet.
    m_updating = true;
    if (auto* parent = dynamic_cast<plat::gui::TWinControl*>(owner))
        SetParent(parent);
    m_imageOn->SetSize(10, 10, 24);
    m_imageOff->SetSize(10, 10, 24);
    // The title label is made before the defaults: it starts without anti-aliasing.
    m_antiAliased = false;
    m_titleLabel = MakeCaptionLabel(std::string(), false);
    m_titleLabel->SetFont(bar_font(20));
    m_itemFont = bar_font(20);
    // A change inside either picture: every cell takes its picture again.
    m_imageOn->OnChange = [this](TDIB*) {
        // Zero covers both pictures, which lets one handler serve either of them.
        ForgetPicture(0);
        Rebuild();
    };
    m_imageOff->OnChange = m_imageOn->OnChange;
    m_antiAliased = true;
    m_translucent = true;
    // Made in code, the bar is loaded at once: updates start here.
    m_updating = false;
}

TGDIMultiProgressBar::~TGDIMultiProgressBar()
{
    // The handlers capture this bar, so they are removed before its members go.
    m_imageOn->OnChange = nullptr;
    m_imageOff->OnChange = nullptr;
    // The parts sit inside the bar: they go with it (or went before it with the form).
}

TGDILabel* TGDIMultiProgressBar::MakeCaptionLabel(const std::string& text, bool itemFont)
{
    // The form or other owner of the bar owns the label, while the bar is its parent and gives it
    // its place.
    auto* l = new TGDILabel(Owner());
    l->SetParent(this);
    l->SetFont(itemFont ? m_itemFont : bar_font(18));
    l->SetAntiAliased(m_antiAliased);
    l->SetTransparent(true);
    l->SetCaption(text);
    return l;
}

void TGDIMultiProgressBar::EndUpdate()
{
    m_updating = false;
    // One pass takes in all that was changed while updates were held.
    Rebuild();
}

int TGDIMultiProgressBar::AddItem(const TMultiProgressItem& item)
{
    // The item is stored even while updates are held, so the returned index is valid at once; its
    // labels and cells follow with the next Rebuild.
    m_items.push_back(item);
    Rebuild();
    return ItemCount() - 1;
}

const TMultiProgressItem& TGDIMultiProgressBar::Item(int index) const
{
    dsk::Assert(index >= 0 && index < ItemCount(), "TGDIMultiProgressBar: item index out of range");
    return m_items[static_cast<std::size_t>(index)];
}

void TGDIMultiProgressBar::SetItem(int index, const TMultiProgressItem& item)
{
    dsk::Assert(index >= 0 && index < ItemCount(), "TGDIMultiProgressBar: item index out of range");
    m_items[static_cast<std::size_t>(index)] = item;
    Rebuild();
}

void TGDIMultiProgressBar::DeleteItem(int index)
{
    dsk::Assert(index >= 0 && index < ItemCount(), "TGDIMultiProgressBar: item index out of range");
    m_items.erase(m_items.begin() + index);
    // The labels of the rows after it move up with their items.
    if (index < static_cast<int>(m_labels.size())) {
        m_labels[static_cast<std::size_t>(index)].first->Free();
        m_labels[static_cast<std::size_t>(index)].second->Free();
        m_labels.erase(m_labels.begin() + index);
    }
    Rebuild();
}

void TGDIMultiProgressBar::UpdateLabels()
{
    // Writes both texts of each row without a new layout. Rebuild leaves a pair alone while its
    // caption matches, so this is the way to refresh a value text under an unchanged caption.
    for (std::size_t i = 0; i < m_labels.size() && i < m_items.size(); ++i) {
        m_labels[i].first->SetCaption(m_items[i].Caption);
        m_labels[i].second->SetCaption(m_items[i].ValueText);
    }
}

void TGDIMultiProgressBar::SetMin(int v)
{
    m_min = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetMax(int v)
{
    m_max = v;
    Rebuild();
}

// A cell's state is 1 for the on picture, 2 for the off picture and 0 for not known. Setting it to
// 0 makes the next Rebuild assign the picture again, which it would skip if the state still
// matched.
void TGDIMultiProgressBar::ForgetPicture(int state)
{
    for (TCellPart& c : m_cells)
        if (state == 0 || c.state == state)
            c.state = 0;
}

void TGDIMultiProgressBar::SetImageOn(const TDIB& picture)
{
    m_imageOn->Assign(&picture);
    ForgetPicture(1);
    Rebuild();
}

void TGDIMultiProgressBar::SetImageOff(const TDIB& picture)
{
    m_imageOff->Assign(&picture);
    ForgetPicture(2);
    Rebuild();
}

void TGDIMultiProgressBar::SetTitle(const std::string& t)
{
    m_title = t;
    m_titleLabel->SetCaption(t);
}

void TGDIMultiProgressBar::SetTitleFont(const plat::FontSpec& f)
{
    m_titleFont = f;
    m_titleLabel->SetFont(f);
    m_titleLabel->SetAntiAliased(m_antiAliased);
    Rebuild();
}

void TGDIMultiProgressBar::SetItemFont(const plat::FontSpec& f)
{
    m_itemFont = f;
    for (auto& pair : m_labels) {
        pair.first->SetFont(f);
        pair.first->SetAntiAliased(m_antiAliased);
    }
}

void TGDIMultiProgressBar::SetAntiAliased(bool v)
{
    m_antiAliased = v;
    m_titleLabel->SetAntiAliased(v);
    for (auto& pair : m_labels)
        pair.first->SetAntiAliased(v);
}

void TGDIMultiProgressBar::SetTranslucent(bool v)
{
    m_translucent = v;
    m_titleLabel->SetTranslucent(v);
    for (TCellPart& c : m_cells)
        c.control->SetTranslucent(v);
}

void TGDIMultiProgressBar::SetNumberOfBarImages(int v)
{
    m_numberOfBarImages = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetBarSpace(int v)
{
    m_barSpace = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetOffSetItemX(int v)
{
    m_itemX = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetOffSetItemY(int v)
{
    m_itemY = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetSizeCaptionX(int v)
{
    m_captionStepX = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetSizeCaptionY(int v)
{
    m_captionStepY = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetSizeBarX(int v)
{
    m_barStepX = v;
    Rebuild();
}

void TGDIMultiProgressBar::SetSizeBarY(int v)
{
    m_barStepY = v;
    Rebuild();
}

int TGDIMultiProgressBar::OnCount(int value, int cells) const
{
    // Equal bounds leave no range to measure against: every cell stays off.
    if (m_max == m_min)
        return 0;
    // With bounds 0 and 100 and 10 cells, a value of 30 lights 3. In the default rounding mode
    // halves go to the even number: 25 gives 2.5 and lights 2, while 35 gives 3.5 and lights 4.
    // The result is not limited to the number of cells; the comparison in Rebuild copes with
    // larger and negative counts.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) / (m_max - m_min) * cells));
}

void TGDIMultiProgressBar::Rebuild()
{
    if (m_updating)
        return;
    // Guards against re-entry: a change reported while the parts are being altered cannot start a
    // second Rebuild inside this one.
    m_updating = true;
    // Cells: one per cell of every row.
    std::size_t cells = 0;
    for (const auto& item : m_items)
        cells += static_cast<std::size_t>(std::max(0, item.Blocks));
    while (m_cells.size() > cells) {
        m_cells.back().control->Free();
        m_cells.pop_back();
    }
    while (m_cells.size() < cells) {
        auto* g = new TGDIGraphic(Owner());
        g->SetParent(this);
        g->SetTranslucent(m_translucent);
        // State 0 matches neither wanted picture, so the new cell receives one in the layout
        // below.
        m_cells.push_back({g, 0});
    }
    // Labels: a pair per item.
    while (m_labels.size() > m_items.size()) {
        m_labels.back().first->Free();
        m_labels.back().second->Free();
        m_labels.pop_back();
    }
    while (m_labels.size() < m_items.size()) {
        const auto& item = m_items[m_labels.size()];
        m_labels.emplace_back(MakeCaptionLabel(item.Caption, false), MakeCaptionLabel(item.ValueText, false));
    }
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_labels[i].first->Caption() != m_items[i].Caption) {
            m_labels[i].first->SetCaption(m_items[i].Caption);
            m_labels[i].second->SetCaption(m_items[i].ValueText);
        }
    // Bars and layout.
    m_titleLabel->SetBounds(m_titleX, m_titleY, m_titleLabel->Width(), m_titleLabel->Height());
    int captionX = m_captionX, captionY = m_captionY, barX = m_barX, barY = m_barY;
    std::size_t cell = 0;
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        const auto& item = m_items[row];
        TGDILabel* first = m_labels[row].first;
        TGDILabel* second = m_labels[row].second;
        first->SetBounds(captionX, captionY, first->Width(), first->Height());
        // The value text starts 225 to the right of the caption, whatever the caption's width.
        second->SetBounds(captionX + 225, captionY, second->Width(), second->Height());
        const int on = OnCount(item.Value, item.Blocks);
        int x = barX;
        for (int k = 0; k < item.Blocks; ++k, ++cell) {
            TCellPart& c = m_cells[cell];
            // Cells before the count are on. A count above Blocks lights the whole row, and zero
            // or less lights none.
            const int want = k < on ? 1 : 2;
            if (c.state != want) {
                // Comes before the width is read below, because a graphic takes the size of its
                // picture. It is skipped while the cell already shows the right one.
                c.control->LinkedGraphic().Assign(want == 1 ? m_imageOn.get() : m_imageOff.get());
                c.state = want;
            }
            c.control->HostChanged();
            c.control->SetBounds(x, barY, c.control->Width(), c.control->Height());
            // One pixel separates the cells: pictures 10 wide stand at 0, 11 and 22 from the start
            // of the row.
            x += c.control->Width() + 1;
        }
        // Captions and bars advance by separate steps in both directions, so rows may run down,
        // across or at a slant.
        captionX += m_captionStepX;
        captionY += m_captionStepY;
        barX += m_barStepX;
        barY += m_barStepY;
    }
    m_updating = false;
    Invalidate();
}

void TGDIMultiProgressBar::Paint()
{
    // No face: what lies beneath shows, with the cells drawn in.
}

} // namespace menu
