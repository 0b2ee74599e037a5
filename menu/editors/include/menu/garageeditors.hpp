#pragma once
// The garage between the races of a series: five items (0 the large nitro, 1 the small
// nitro, 2 the next upgrade stage of the current car, 3 the small repair, 4 the large
// repair), bought with the money of the player's club in the current series record. The
// chosen item is an integer of the garage screen that three editors share: a carousel of
// the items with the chosen one's price, a text that explains it with the price and the
// player's money, and the buy button, enabled while the item can be bought and paid for.
#include <cstdint>
#include <string>

#include "menu/carouseleditors.hpp"
#include "menu/gdibutton.hpp"
#include "menu/gdilabel.hpp"
#include "menu/menueditor.hpp"

namespace menu {

inline constexpr int kGarageItems = 5;

// The item's picture ("GNit50", "GNit10", "GPak1".."GPak4" by the car's upgrade stage,
// "GRep10", "GRep50"), its text id, its price and whether it can be bought (nitro below
// 100, an upgrade left, damage to repair; the money is not asked).
std::string GarageItemPicture(int item);
int GarageItemText(int item);
int GarageItemPrice(int item);
bool GarageItemAvailable(int item);
// Buys the item: the money goes down by the price, nitro up (at most 100), damage down
// (at least 0), the upgrade one stage up (at most 3). Nothing when the item cannot be
// bought or paid for.
bool GarageBuy(int item);

class TGarageCarouselEditor : public TCarouselEditor {
public:
    TGarageCarouselEditor(std::int32_t* item, TGDIGraphic* left, TGDIGraphic* centre, TGDIGraphic* right,
                          TGDIButton* forward, TGDIButton* back, TGDILabel* cost);
    ~TGarageCarouselEditor() override;
    const char* ClassName() const override { return "TGarageCarouselEditor"; }
    // The carousel, then the cost label: LT_GRG_EURO with the chosen item's price.
    void UpdateControls() override;
    int GetCount() override { return kGarageItems; }
    std::string GetItemPicture(int index) override { return GarageItemPicture(index); }
    std::string GetEmptyPicture() override { return "PolE"; }
    void StoreIndex(int index) override;
    int LoadIndex() override;

private:
    std::int32_t* m_item = nullptr;
    TGDILabel* m_cost = nullptr;
};

class TBuyButtonEditor : public TMenuEditor {
public:
    TBuyButtonEditor(std::int32_t* item, TGDIButton* button);
    ~TBuyButtonEditor() override;
    const char* ClassName() const override { return "TBuyButtonEditor"; }
    void UpdateControls() override;

private:
    void Click();
    std::int32_t* m_item = nullptr;
    TGDIButton* m_button = nullptr;
};

class TUpgradeTextEditor : public TMenuEditor {
public:
    TUpgradeTextEditor(std::int32_t* item, TGDILabel* label) : m_item(item), m_label(label) {}
    ~TUpgradeTextEditor() override;
    const char* ClassName() const override { return "TUpgradeTextEditor"; }
    void UpdateControls() override;

private:
    std::int32_t* m_item = nullptr;
    TGDILabel* m_label = nullptr;
};

} // namespace menu
