#pragma once
// A titled list of values drawn as rows of small pictures: each row has a caption on the
// left, a second caption 225 pixels to its right and a bar of picture cells that are "on"
// up to the row's value and "off" after it. The bar is a GDI panel whose parts (a title
// label, two labels per row, one picture control per cell) belong to the bar's owner and
// sit inside the bar; it paints no face of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/gdigraphic.hpp"
#include "menu/gdilabel.hpp"
#include "menu/gdipanel.hpp"
#include "menu/targa.hpp"

namespace menu {

// One row: the first caption, the value, the number of cells and the second caption.
struct TMultiProgressItem {
    std::string Caption;
    std::int32_t Value = 0;
    std::int32_t Blocks = 0;
    std::string ValueText;
};

class TGDIMultiProgressBar : public TCustomGDIPanel {
public:
    // Made inside its owner (which must be a GDI form); the parts follow every change.
    explicit TGDIMultiProgressBar(plat::gui::TComponent* owner);
    ~TGDIMultiProgressBar() override;
    const char* ClassName() const override { return "TGDIMultiProgressBar"; }
    bool IsTransparent() const override { return true; }

    void BeginUpdate() { m_updating = true; }
    // Updates resumed, then the parts rebuilt.
    void EndUpdate();
    bool Updating() const { return m_updating; }

    // A copy appended; its index.
    int AddItem(const TMultiProgressItem& item);
    // Replaces an item's content (an assertion outside 0..count-1).
    void SetItem(int index, const TMultiProgressItem& item);
    // Removes an item with its labels and cells (an assertion outside 0..count-1).
    void DeleteItem(int index);
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const TMultiProgressItem& Item(int index) const;
    // Copies each item's two captions into its two labels.
    void UpdateLabels();

    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    TTarga& ImageOn() { return *m_imageOn; }
    TTarga& ImageOff() { return *m_imageOff; }
    void SetImageOn(const TDIB& picture);
    void SetImageOff(const TDIB& picture);
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& t);
    const plat::FontSpec& TitleFont() const { return m_titleFont; }
    void SetTitleFont(const plat::FontSpec& f);
    const plat::FontSpec& ItemFont() const { return m_itemFont; }
    void SetItemFont(const plat::FontSpec& f);
    bool AntiAliased() const { return m_antiAliased; }
    void SetAntiAliased(bool v);
    bool Translucent() const { return m_translucent; }
    void SetTranslucent(bool v);
    // Stored; the drawing does not use them.
    int NumberOfBarImages() const { return m_numberOfBarImages; }
    void SetNumberOfBarImages(int v);
    int BarSpace() const { return m_barSpace; }
    void SetBarSpace(int v);

    // The layout properties the form definitions store. The offsets of the title, the
    // captions and the bar read the title and bar positions and store nothing; the item
    // offset is stored but unused; the sizes read the bar step and set the caption step
    // (SizeCaption) or the bar step (SizeBar).
    int OffSetTitleX() const { return m_titleX; }
    int OffSetTitleY() const { return m_titleY; }
    void SetOffSetTitleX(int) { Rebuild(); }
    void SetOffSetTitleY(int) { Rebuild(); }
    int OffSetCaptionX() const { return m_barX; }
    int OffSetCaptionY() const { return m_barY; }
    void SetOffSetCaptionX(int) { Rebuild(); }
    void SetOffSetCaptionY(int) { Rebuild(); }
    int OffSetBarX() const { return m_barX; }
    int OffSetBarY() const { return m_barY; }
    void SetOffSetBarX(int) { Rebuild(); }
    void SetOffSetBarY(int) { Rebuild(); }
    int OffSetItemX() const { return m_itemX; }
    int OffSetItemY() const { return m_itemY; }
    void SetOffSetItemX(int v);
    void SetOffSetItemY(int v);
    int SizeCaptionX() const { return m_barStepX; }
    int SizeCaptionY() const { return m_barStepY; }
    void SetSizeCaptionX(int v);
    void SetSizeCaptionY(int v);
    int SizeBarX() const { return m_barStepX; }
    int SizeBarY() const { return m_barStepY; }
    void SetSizeBarX(int v);
    void SetSizeBarY(int v);

    // The parts, for those who show or test them.
    TGDILabel* TitleLabel() const { return m_titleLabel; }
    int CellCount() const { return static_cast<int>(m_cells.size()); }
    TGDIGraphic* Cell(int index) const { return m_cells.at(static_cast<std::size_t>(index)).control; }
    // 0 no picture, 1 on, 2 off.
    int CellState(int index) const { return m_cells.at(static_cast<std::size_t>(index)).state; }
    TGDILabel* CaptionLabel(int row) const { return m_labels.at(static_cast<std::size_t>(row)).first; }
    TGDILabel* ValueLabel(int row) const { return m_labels.at(static_cast<std::size_t>(row)).second; }
    // The number of "on" cells of a row with that value and cell count: value / (Max -
    // Min) x cells, rounded half to even (the value is not shifted by Min); none when
    // Max equals Min.
    int OnCount(int value, int cells) const;

    TFormDefKind FormDefKind() const override { return TFormDefKind::MultiProgressBar; }

protected:
    void Paint() override;

private:
    struct TCellPart {
        TGDIGraphic* control = nullptr;
        int state = 0;
    };
    void Rebuild();
    void ForgetPicture(int state);
    TGDILabel* MakeCaptionLabel(const std::string& text, bool itemFont);

    std::vector<TMultiProgressItem> m_items;
    std::vector<TCellPart> m_cells;
    std::vector<std::pair<TGDILabel*, TGDILabel*>> m_labels;
    TGDILabel* m_titleLabel = nullptr;
    std::unique_ptr<TTarga> m_imageOn, m_imageOff;
    std::string m_title;
    plat::FontSpec m_titleFont, m_itemFont;
    int m_min = 0, m_max = 10;
    bool m_antiAliased = true, m_translucent = true;
    int m_numberOfBarImages = 10, m_barSpace = 0;
    int m_titleX = 35, m_titleY = 10;
    int m_captionX = 35, m_captionY = 35;
    int m_captionStepX = 0, m_captionStepY = 21;
    int m_barX = 160, m_barY = 39;
    int m_barStepX = 0, m_barStepY = 21;
    int m_itemX = 5, m_itemY = 5;
    bool m_updating = true;
};

} // namespace menu
