/*
 * Keeps the menu's picture carousels and the car and info displays beside them in step with the
 * player database. A carousel holds an index, shows the chosen item between its neighbours, and
 * writes the index back through StoreIndex when it updates. Subclasses supply the item count, the
 * picture names and the place where the index is kept. A button press moves the index and
 * refreshes the registered editors, so the property bars and texts follow the choice. InitEditor
 * restores a saved index, so it belongs before the first update, which would otherwise store the
 * index the carousel happens to hold.
 */
#include "menu/carouseleditors.hpp"

#include <cstdio>

#include "menu/mdldatabase.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/menumanager.hpp"
#include "menu/soundcalls.hpp"

namespace menu {
namespace {

TDatabaseModule& carousel_db()
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->DatabaseModule(), "Editors need the player database");
    return *GlobalMenuManager->DatabaseModule();
}

// A picture name: the prefix, the number (two digits at least), the suffix.
std::string numbered(const char* prefix, int n, const char* suffix)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", n);
    return std::string(prefix) + buf + suffix;
}

} // namespace

// A new TTarga replaces the old one before loading, so the caller ends up with a non-null picture
// even without a graphics module. A raw pointer taken from the unique_ptr earlier is dead after
// this call and has to be linked again, as Show does.
void PreLoadPicture(std::unique_ptr<TTarga>& picture, const std::string& name)
{
    picture = std::make_unique<TTarga>();
    if (GlobalMenuManager && GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile(name, picture.get());
}

// --- TCarouselEditor --------------------------------------------------------------

TCarouselEditor::TCarouselEditor(TGDIGraphic* left, TGDIGraphic* centre, TGDIGraphic* right, TGDIButton* forward,
                                 TGDIButton* back)
    : m_forward(forward), m_back(back), m_images{left, centre, right}
{
    for (auto& p : m_pictures)
        p = std::make_unique<TTarga>();
    left->SetTranslucencyFactor(100);
    right->SetTranslucencyFactor(100);
    centre->SetTranslucencyFactor(255);
    forward->SetCaption("");
    back->SetCaption("");
    forward->OnClick = [this](dsk::TObject*) { TurnForward(); };
    back->OnClick = [this](dsk::TObject*) { TurnBack(); };
    centre->SetZOrder(true);
}

// The buttons and graphics are not deleted here and must still exist. The editor removes what
// points back into it: the click handlers that captured this, and the links to pictures that die
// with m_pictures.
TCarouselEditor::~TCarouselEditor()
{
    if (m_forward)
        m_forward->OnClick = nullptr;
    if (m_back)
        m_back->OnClick = nullptr;
    m_forward = m_back = nullptr;
    for (TGDIGraphic* g : m_images)
        if (g)
            g->LinkedGraphic().Assign(static_cast<const TGraphic*>(nullptr));
}

void TCarouselEditor::InitEditor()
{
    // An index outside the list falls back to the first item. With an empty list it becomes 0 too,
    // and UpdateControls then hides the carousel.
    m_index = LoadIndex();
    if (m_index < 0 || m_index >= GetCount())
        m_index = 0;
}

void TCarouselEditor::Show(int position, const std::string& name)
{
    m_names[static_cast<std::size_t>(position)] = name;
    PreLoadPicture(m_pictures[position], name);
    m_images[position]->LinkedGraphic().Assign(m_pictures[position].get());
    m_images[position]->HostChanged();
}

// Picks a layout by item count. StoreIndex runs in the non-empty cases only, so a subclass may
// look up the item it names without testing for an empty list.
void TCarouselEditor::UpdateControls()
{
    const int n = GetCount();
    // The list can change length between updates, as when another car type is selected, so the
    // index is checked again before use.
    if (m_index < 0 || m_index >= n)
        m_index = 0;
    auto show_all = [this](bool pictures, bool buttons) {
        for (TGDIGraphic* g : m_images)
            g->SetVisible(pictures);
        m_forward->SetVisible(buttons);
        m_back->SetVisible(buttons);
    };
    if (n == 0) {
        show_all(false, false);
    } else if (n == 1) {
        Show(0, GetEmptyPicture());
        Show(1, GetItemPicture(0));
        Show(2, GetEmptyPicture());
        show_all(true, false);
        StoreIndex(m_index);
    } else if (n == 2) {
        // With two items the other one is 1 - m_index: index 0 puts item 1 on the left, index 1
        // puts item 0 there. The right side stays empty, so one picture does not show twice.
        Show(0, GetItemPicture(1 - m_index));
        Show(1, GetItemPicture(m_index));
        Show(2, GetEmptyPicture());
        show_all(true, true);
        StoreIndex(m_index);
    } else {
        // Adding n before the modulo keeps the left neighbour from going negative. With n = 5 and
        // index 0 the left is (0 - 1 + 5) % 5 = 4 and the right is 1.
        Show(0, GetItemPicture((m_index - 1 + n) % n));
        Show(1, GetItemPicture(m_index));
        Show(2, GetItemPicture((m_index + 1) % n));
        show_all(true, true);
        StoreIndex(m_index);
    }
    if (TGDIForm* f = m_images[1]->Form())
        f->InvalidateBackground();
}

void TCarouselEditor::TurnForward()
{
    sound::PlayPlayerEffect(SNDFX_PHOTO);
    const int n = GetCount();
    // The guard avoids a modulo by zero. With three items, index 2 wraps to 0; RefreshAll then
    // reaches this carousel's UpdateControls, which shows and stores it.
    if (n > 0)
        m_index = (m_index + 1) % n;
    RefreshAll();
}

void TCarouselEditor::TurnBack()
{
    sound::PlayPlayerEffect(SNDFX_PHOTO);
    const int n = GetCount();
    // In C++ % keeps the sign of a negative operand, so n is added first: with three items, index
    // 0 gives (3 + 0 - 1) % 3 = 2.
    if (n > 0)
        m_index = (n + m_index - 1) % n;
    RefreshAll();
}

// --- the quick race's carousels ---------------------------------------------------

int TQRCarCarouselEditor::GetCount()
{
    return GlobalMenuManager->CarInfoModule()->GetCarCount(carousel_db().GetCurrentCarType());
}

std::string TQRCarCarouselEditor::GetItemPicture(int index)
{
    // The index counts within the current car type, while the picture is named after the car's Id:
    // Id 7 gives "car07a".
    const TCarInfo& car = GlobalMenuManager->CarInfoModule()->GetCarByType(carousel_db().GetCurrentCarType(), index);
    return numbered("car", car.Id, "a");
}

void TQRCarCarouselEditor::StoreIndex(int index)
{
    carousel_db().GetCurrentCarIndex() = index;
}

int TQRCarCarouselEditor::LoadIndex()
{
    return carousel_db().GetCurrentCarIndex();
}

// Leaves out the base version's loading step, so m_index keeps the value it already had.
void TQRRacerCarouselEditor::InitEditor()
{
}

int TQRRacerCarouselEditor::GetCount()
{
    // Type 0 chooses among the clubs 0..7. Type 1 has a single opponent, so the base shows one
    // picture and no buttons. Another type empties the carousel.
    switch (carousel_db().GetCurrentOpponentType()) {
    case 0:
        return 8;
    case 1:
        return 1;
    default:
        return 0;
    }
}

std::string TQRRacerCarouselEditor::GetItemPicture(int index)
{
    return carousel_db().GetCurrentOpponentType() == 0 ? "cbimgdo" + std::to_string(index) : "cbimgdO8";
}

void TQRRacerCarouselEditor::StoreIndex(int index)
{
    // The opponent is a club number. Type 1 has only index 0, which would overwrite the club
    // picked earlier, so it is not stored.
    if (carousel_db().GetCurrentOpponentType() == 0)
        carousel_db().GetCurrentOpponent() = index;
}

TQRTrackCarouselEditor::TQRTrackCarouselEditor(TGDIGraphic* left, TGDIGraphic* centre, TGDIGraphic* right,
                                               TGDIButton* forward, TGDIButton* back, TGDILabel* name)
    : TCarouselEditor(left, centre, right, forward, back), m_name(name)
{
}

TQRTrackCarouselEditor::~TQRTrackCarouselEditor()
{
    m_name = nullptr;
}

int TQRTrackCarouselEditor::GetCount()
{
    return GlobalMenuManager->TrackInfoModule()->GetQuickRaceCount(carousel_db().GetQuickRaceSettings().Region);
}

std::string TQRTrackCarouselEditor::GetItemPicture(int index)
{
    const auto& q =
        GlobalMenuManager->TrackInfoModule()->GetQuickRaceTrack(carousel_db().GetQuickRaceSettings().Region, index);
    return numbered("trk", q.Track, "A");
}

// Keeps two database fields in agreement: the place in the region's list and the track number
// found there.
void TQRTrackCarouselEditor::StoreIndex(int index)
{
    if (index >= GetCount())
        index = 0;
    carousel_db().GetCurrentTrackIndex() = index;
    carousel_db().GetCurrentTrack() = GlobalMenuManager->TrackInfoModule()
                                          ->GetQuickRaceTrack(carousel_db().GetQuickRaceSettings().Region, index)
                                          .Track;
}

int TQRTrackCarouselEditor::LoadIndex()
{
    return carousel_db().GetCurrentTrackIndex();
}

void TQRTrackCarouselEditor::UpdateControls()
{
    // The base update comes first because it calls StoreIndex, which sets the current track whose
    // name is read below.
    TCarouselEditor::UpdateControls();
    if (!m_name || GetCount() == 0)
        return;
    const TTrackInfo& t = GlobalMenuManager->TrackInfoModule()->GetTrack(carousel_db().GetCurrentTrack());
    m_name->SetCaption(!t.NameText.empty() ? t.NameText : MenuText(t.NameId));
}

// --- the adventure's car carousel -------------------------------------------------

void TADCarCarouselEditor::InitEditor()
{
    // The open types are counted before the base InitEditor, which checks the loaded index against
    // the item count.
    m_count = 0;
    for (const std::uint8_t open : carousel_db().GetCurrentAdventure().CarTypeOpen)
        m_count += open ? 1 : 0;
    dsk::Assert(m_count > 0, "TADCarCarouselEditor.DoOnCreat, No cars unlocked!");
    TCarouselEditor::InitEditor();
}

// Turns a carousel position into a car type by counting open types only; the decrement sits behind
// the && so closed ones do not count. With CarTypeOpen {1, 0, 1, 1} and index 1, type 0 uses up
// one count, type 1 is skipped and type 2 is returned. Past the last open type the result is -1.
int TADCarCarouselEditor::UnlockedType(int index)
{
    const auto& open = carousel_db().GetCurrentAdventure().CarTypeOpen;
    for (int type = 0; type < 4; ++type)
        if (open[static_cast<std::size_t>(type)] && index-- == 0)
            return type;
    return -1;
}

std::string TADCarCarouselEditor::GetItemPicture(int index)
{
    const TAdventureRecord& a = carousel_db().GetCurrentAdventure();
    return numbered("car", GlobalMenuManager->ClubInfoModule()->GetClubCar(a.Club, UnlockedType(index)), "a");
}

void TADCarCarouselEditor::StoreIndex(int index)
{
    const int type = UnlockedType(index);
    if (type >= 0)
        carousel_db().GetCurrentAdventure().CarType = type;
}

// The reverse of UnlockedType: counts the open types below the saved one. With {1, 0, 1, 1} and
// CarType 2 the position is 1.
int TADCarCarouselEditor::LoadIndex()
{
    const TAdventureRecord& a = carousel_db().GetCurrentAdventure();
    int position = 0;
    for (int type = 0; type < a.CarType && type < 4; ++type)
        position += a.CarTypeOpen[static_cast<std::size_t>(type)] ? 1 : 0;
    return position;
}

// --- TCarPropertiesEditor ---------------------------------------------------------

TCarPropertiesEditor::TCarPropertiesEditor(TGDIGraphic* plate, std::uint8_t items, TGDIMultiProgressBar* bar)
    : m_bar(bar), m_set(items), m_plateImage(plate)
{
    std::unique_ptr<TTarga> on, off;
    PreLoadPicture(on, "Stats1");
    PreLoadPicture(off, "Stats0");
    PreLoadPicture(m_plate, "MensMal");
    m_plateImage->LinkedGraphic().Assign(m_plate.get());
    m_plateImage->HostChanged();
    if (!m_bar)
        return;
    m_bar->BeginUpdate();
    m_bar->SetImageOn(*on);
    m_bar->SetImageOff(*off);
    if (!m_plate->Empty())
        m_bar->SetBounds(m_bar->Left(), m_bar->Top(), m_plate->Width(), m_plate->Height());
    m_plateImage->SetBounds(m_bar->Left(), m_bar->Top(), m_plateImage->Width(), m_plateImage->Height());
    m_bar->SetTranslucent(true);
    m_bar->SetMin(0);
    m_bar->SetMax(100);
    m_bar->SetTitle("");
    static const TLanguageText captions[7] = {LT_CPROP_UPGRADE,  LT_CPROP_SPEED,  LT_CPROP_ACCELERATION, LT_CPROP_GRIP,
                                              LT_CPROP_STRENGTH, LT_CPROP_DAMAGE, LT_CPROP_NITRO};
    // Bit i of m_set decides whether property i is shown: 0b0000101 adds the upgrade and the
    // acceleration. UpdateControls relies on this order.
    for (int i = 0; i < 7; ++i) {
        m_items[static_cast<std::size_t>(i)].Caption = MenuText(captions[i]);
        m_items[static_cast<std::size_t>(i)].Blocks = i == 0 ? 3 : 10;
        if (m_set & (1u << i))
            m_bar->AddItem(m_items[static_cast<std::size_t>(i)]);
    }
    m_bar->EndUpdate();
}

TCarPropertiesEditor::~TCarPropertiesEditor()
{
    if (m_plateImage)
        m_plateImage->LinkedGraphic().Assign(static_cast<const TGraphic*>(nullptr));
    m_plateImage = nullptr;
    m_bar = nullptr;
}

void TCarPropertiesEditor::UpdateControls()
{
    if (!m_bar)
        return;
    TDatabaseModule& db = carousel_db();
    m_carId = db.GetCurrentCar();
    m_upgrade = db.GetCurrentCarInfo().Upgrade;
    // Game type 0, the quick race, drives with a full nitro tank.
    const int nitro = db.GetGameType() == 0 ? 100 : db.GetCurrentRacerInfo().Turbo;
    const TCarInfo& car = GlobalMenuManager->CarInfoModule()->GetCar(m_carId);
    // An upgrade outside 0..3 reads the properties of stage 0 instead of indexing past them.
    const int stage = m_upgrade >= 0 && m_upgrade < 4 ? m_upgrade : 0;
    const auto& p = car.Properties[static_cast<std::size_t>(stage)];
    // The bar runs from 0 to 100, so stages 0, 1, 2, 3 become 0, 33, 66, 99. The text beside it
    // shows the stage itself out of 3.
    const int values[7] = {m_upgrade * 33, p[0], p[1], p[2], p[3], db.GetCurrentCarInfo().Damage, nitro};
    char buf[32];
    for (int i = 0; i < 7; ++i) {
        auto& item = m_items[static_cast<std::size_t>(i)];
        item.Value = values[i];
        if (i == 0)
            std::snprintf(buf, sizeof buf, "%3d/%3d", m_upgrade, 3);
        else
            std::snprintf(buf, sizeof buf, "%3d/%3d", values[i], 100);
        item.ValueText = buf;
    }
    m_bar->BeginUpdate();
    // Counts the shown properties only, to match the constructor's AddItem calls. With m_set
    // 0b0000101, property 2 is the bar's item 1.
    int position = 0;
    for (int i = 0; i < 7; ++i)
        if (m_set & (1u << i))
            m_bar->SetItem(position++, m_items[static_cast<std::size_t>(i)]);
    static const TLanguageText classes[4] = {LT_CD_STANDARD, LT_CD_ATV, LT_CD_SPORT, LT_CD_EXTRA};
    const int type = db.GetCurrentCarType();
    std::string club;
    GlobalMenuManager->ClubInfoModule()->GetClubLabel(db.GetCurrentClub(), club);
    m_bar->SetTitle((type >= 0 && type < 4 ? MenuText(classes[type]) : std::string()) + ", " + club);
    m_bar->UpdateLabels();
    m_bar->EndUpdate();
}

// --- the text editors -------------------------------------------------------------

TTrackInfoTextEditor::~TTrackInfoTextEditor()
{
    m_track = nullptr;
    m_label = nullptr;
}

void TTrackInfoTextEditor::UpdateControls()
{
    if (!m_track || !m_label)
        return;
    const TTrackInfo& t = GlobalMenuManager->TrackInfoModule()->GetTrack(*m_track);
    static const TLanguageText classes[3] = {LT_TXT_CC_STANDARD, LT_TXT_CC_ATV, LT_TXT_CC_SPORT};
    // A downloaded track (car type 3) is offered on the track screen: its info shows
    // without a class line rather than ending the menu.
    dsk::Assert(t.CarType >= 0 && t.CarType <= 3, "Unknown car type");
    const std::string info = !t.QuickRaceInfoText.empty() ? t.QuickRaceInfoText : MenuText(t.QuickRaceInfoId);
    // The table has no entry 3, so that type has to be tested before the lookup.
    m_label->SetCaption(t.CarType == 3 ? info : info + "\r\n" + MenuText(classes[t.CarType]));
}

TDuelInfoTextEditor::~TDuelInfoTextEditor()
{
    m_type = nullptr;
    m_label = nullptr;
}

void TDuelInfoTextEditor::UpdateControls()
{
    if (!m_type || !m_label)
        return;
    // Type 0 describes the club stored by the opponent carousel, type 1 the police chief. For
    // another type the label keeps its text.
    if (*m_type == 0) {
        std::string name, info;
        const int club = carousel_db().GetCurrentOpponent();
        GlobalMenuManager->ClubInfoModule()->GetClubName(club, name);
        GlobalMenuManager->ClubInfoModule()->GetClubInfo(club, info);
        m_label->SetCaption(name + "\r\n\r\n" + info);
    } else if (*m_type == 1) {
        m_label->SetCaption(MenuText(LT_INF_ED_CHIEFPOLICE));
    }
}

} // namespace menu
