/*
 * Runs the garage shop: what the five items look like, cost and do, and the editors that let the
 * player pick and buy one. The editors reach the chosen item number through a pointer the caller
 * passes, so the number has to outlive them. The carousel writes it; the buy button and the text
 * read it. A purchase changes the player's standing and current car in the database, then
 * refreshes the editors so that prices, pictures and the button follow.
 */
#include "menu/garageeditors.hpp"

#include <algorithm>

#include "desktop/format.hpp"
#include "menu/languagetext.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/menumanager.hpp"
#include "menu/sndtypes.hpp"
#include "menu/soundcalls.hpp"

namespace menu {
namespace {

TDatabaseModule& garage_db()
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->DatabaseModule(), "The garage needs the player database");
    return *GlobalMenuManager->DatabaseModule();
}

// The current car's upgrade stage, kept in 0..3.
int garage_stage()
{
    return std::clamp(garage_db().GetCurrentCarInfo().Upgrade, 0, 3);
}

// A text whose placeholders do not fit the arguments is shown unformatted instead of letting the
// exception out into the menu.
std::string garage_format(const std::string& format, std::initializer_list<dsk::FormatArg> args)
{
    try {
        return dsk::Format(format, args);
    } catch (const dsk::Exception&) {
        return format;
    }
}

constexpr int kMaxTurbo = 100;

} // namespace

std::string GarageItemPicture(int item)
{
    switch (item) {
    case 0:
        return "GNit50";
    case 1:
        return "GNit10";
    case 2:
        // The picture shows the next pack, so stage 0 gives "GPak1". A fully upgraded car, stage
        // 3, gives "GPak4".
        return "GPak" + std::to_string(garage_stage() + 1);
    case 3:
        return "GRep10";
    case 4:
        return "GRep50";
    default:
        return {};
    }
}

int GarageItemText(int item)
{
    static const TLanguageText upgrades[4] = {LT_GRG_UPGRADE1, LT_GRG_UPGRADE2, LT_GRG_UPGRADE3, LT_GRG_UPGRADE4};
    switch (item) {
    case 0:
        return LT_GRG_NITROLARGE;
    case 1:
        return LT_GRG_NITROSMALL;
    case 2:
        return upgrades[garage_stage()];
    case 3:
        return LT_GRG_REPAIRSMALL;
    default:
        return LT_GRG_REPAIRLARGE;
    }
}

int GarageItemPrice(int item)
{
    return garage_db().GetPrice(item);
}

// Tells whether the item would have any effect, regardless of money. A full tank, the last stage
// and an undamaged car rule out their items, and so does an unknown item number.
bool GarageItemAvailable(int item)
{
    TDatabaseModule& db = garage_db();
    switch (item) {
    case 0:
    case 1:
        return db.GetCurrentRacerInfo().Turbo < kMaxTurbo;
    case 2:
        return garage_stage() < 3;
    case 3:
    case 4:
        return db.GetCurrentCarInfo().Damage > 0;
    default:
        return false;
    }
}

bool GarageBuy(int item)
{
    TDatabaseModule& db = garage_db();
    TClubStanding& racer = db.GetCurrentRacerInfo();
    const int price = GarageItemPrice(item);
    // Both tests come before the money is taken, so a refused purchase changes nothing.
    if (!GarageItemAvailable(item) || racer.Money < price)
        return false;
    racer.Money -= price;
    // The object is const yet its fields are assigned below: they refer to the current car's
    // record, so the writes land there.
    const TCarInfoRef car = db.GetCurrentCarInfo();
    switch (item) {
    case 0:
        // The tank is capped but the price is not reduced: 70 + 50 ends at 100 for the full price.
        racer.Turbo = std::min(racer.Turbo + 50, kMaxTurbo);
        break;
    case 1:
        racer.Turbo = std::min(racer.Turbo + 10, kMaxTurbo);
        break;
    case 2:
        car.Upgrade = std::min(garage_stage() + 1, 3);
        break;
    case 3:
        car.Damage = std::max(car.Damage - 5, 0);
        break;
    case 4:
        car.Damage = std::max(car.Damage - 10, 0);
        break;
    default:
        break;
    }
    return true;
}

// --- TGarageCarouselEditor ----------------------------------------------------------

TGarageCarouselEditor::TGarageCarouselEditor(std::int32_t* item, TGDIGraphic* left, TGDIGraphic* centre,
                                             TGDIGraphic* right, TGDIButton* forward, TGDIButton* back, TGDILabel* cost)
    : TCarouselEditor(left, centre, right, forward, back), m_item(item), m_cost(cost)
{
}

TGarageCarouselEditor::~TGarageCarouselEditor()
{
    m_item = nullptr;
    m_cost = nullptr;
}

void TGarageCarouselEditor::UpdateControls()
{
    // The base update stores the index in *m_item, which LoadIndex reads back for the price.
    TCarouselEditor::UpdateControls();
    if (m_cost)
        m_cost->SetCaption(garage_format(MenuText(LT_GRG_EURO), {GarageItemPrice(LoadIndex())}));
}

void TGarageCarouselEditor::StoreIndex(int index)
{
    if (m_item)
        *m_item = index;
}

int TGarageCarouselEditor::LoadIndex()
{
    return m_item ? *m_item : 0;
}

// --- TBuyButtonEditor ---------------------------------------------------------------

TBuyButtonEditor::TBuyButtonEditor(std::int32_t* item, TGDIButton* button) : m_item(item), m_button(button)
{
    m_button->OnClick = [this](dsk::TObject*) { Click(); };
    m_button->SetEnabled(true);
}

TBuyButtonEditor::~TBuyButtonEditor()
{
    if (m_button)
        m_button->OnClick = nullptr;
    m_button = nullptr;
    m_item = nullptr;
}

void TBuyButtonEditor::UpdateControls()
{
    if (!m_item || !m_button)
        return;
    const int item = *m_item;
    // These are the same tests GarageBuy makes, so an enabled button means the purchase will go
    // through.
    m_button->SetEnabled(GarageItemAvailable(item) && garage_db().GetCurrentRacerInfo().Money >= GarageItemPrice(item));
}

void TBuyButtonEditor::Click()
{
    if (!m_item)
        return;
    sound::PlayPlayerEffect(SNDFX_OK);
    // The result is not needed: after a refusal the refresh simply shows the unchanged state.
    GarageBuy(*m_item);
    TMenuEditor::RefreshAll();
}

// --- TUpgradeTextEditor -------------------------------------------------------------

TUpgradeTextEditor::~TUpgradeTextEditor()
{
    m_item = nullptr;
    m_label = nullptr;
}

void TUpgradeTextEditor::UpdateControls()
{
    if (!m_item || !m_label)
        return;
    const int item = *m_item;
    const int text = GarageItemText(item);
    // The text for a fully upgraded car is formatted without price or money.
    if (text == LT_GRG_UPGRADE4) {
        m_label->SetCaption(garage_format(MenuText(text), {}));
        return;
    }
    const std::string price = std::to_string(GarageItemPrice(item));
    const std::string money = std::to_string(garage_db().GetCurrentRacerInfo().Money);
    m_label->SetCaption(garage_format(MenuText(text), {price, money}));
}

} // namespace menu
