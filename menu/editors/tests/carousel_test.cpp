// The carousels, the car-property bars and the description texts over the real modules
// in a copy of the generated Menu folder, whose car list is cut down so the car types
// hold five, two, one and no cars: which pictures show where (by name and on the screen),
// the wrapping, the hidden arrows, and what the editors write into the player's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "desktop/finalize.hpp"
#include "menu/carouseleditors.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// Car ids by type: five standard (0-4), two ATVs (5, 6), one sports car (7), three
// downloaded (8-10).
const char* const kCars = "[CARS]\r\n"
                          "0=0,CT_STANDARD,LT_INF_CAR00,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "1=1,CT_STANDARD,LT_INF_CAR01,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "2=2,CT_STANDARD,LT_INF_CAR02,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "3=3,CT_STANDARD,LT_INF_CAR03,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "4=4,CT_STANDARD,LT_INF_CAR04,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "5=5,CT_ATV,LT_INF_CAR05,10,20,30,40,11,21,31,41,57,44,90,15,13,23,33,43\r\n"
                          "6=6,CT_ATV,LT_INF_CAR06,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "7=7,CT_SPORT,LT_INF_CAR07,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "8=8,CT_DOWNLOADED,LT_INF_CAR08,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "9=9,CT_DOWNLOADED,LT_INF_CAR09,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n"
                          "10=10,CT_DOWNLOADED,LT_INF_CAR10,10,20,30,40,11,21,31,41,12,22,32,42,13,23,33,43\r\n\r\n";

std::string cut_cars(const std::string& ini)
{
    const auto from = ini.find("[CARS]");
    const auto to = ini.find("[CLUBS]");
    return ini.substr(0, from) + kCars + ini.substr(to);
}

class Carousels : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        plat::set_clock(&s_clock);
        s_dir = std::make_unique<testsupport::ScratchDir>();
        menutest::copy_menu_data(s_dir->path());
        const fs::path catalogue = s_dir->path() / "GameMenu.ini";
        const std::string cut = cut_cars(testsupport::read_text(catalogue));
        std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << cut;
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", s_dir->path() / "Bitmaps",
                 fs::copy_options::recursive);
        GameMenuUtils::SetProgram((s_dir->path() / "menu").string(), {});
        menutest::start_manager(s_manager);
    }
    static void TearDownTestSuite()
    {
        menutest::end_manager_quietly(s_manager);
        gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        s_dir.reset();
        plat::set_clock(nullptr);
    }
    void SetUp() override
    {
        db().ResetDatabase();
        db().NewPlayer("Tester", 0, 0);
        db().GetGameType() = 0;
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 800, 600);
        form->Show();
        for (auto** g : {&left, &centre, &right}) {
            *g = new TGDIGraphic(form);
            (*g)->SetParent(form);
        }
        left->SetBounds(0, 0, 160, 100);
        centre->SetBounds(200, 0, 160, 100);
        right->SetBounds(400, 0, 160, 100);
        forward = add<TGDIButton>(600, 0);
        back = add<TGDIButton>(600, 200);
        sound::Clear();
    }
    void TearDown() override
    {
        for (TMenuEditor* e : editors)
            e->Free();
        gui::FreeApplication();
    }
    template <class T>
    T* add(int x, int y)
    {
        T* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, 60, 40);
        return c;
    }
    template <class T, class... A>
    T* editor(A&&... args)
    {
        T* e = NewEditor<T>(std::forward<A>(args)...);
        editors.push_back(e);
        return e;
    }
    TCarouselEditor* car_carousel() { return editor<TQRCarCarouselEditor>(left, centre, right, forward, back); }
    static TDatabaseModule& db() { return *GlobalMenuManager->DatabaseModule(); }
    static TQuickRaceSettings& quick() { return db().GetQuickRaceSettings(); }
    static std::string text(TLanguageText id) { return GlobalMenuManager->TranslationModule()->Text(id); }
    // The three names shown, "|"-joined, and which of the five controls show.
    static std::string names(const TCarouselEditor* c)
    {
        return c->ShownName(0) + "|" + c->ShownName(1) + "|" + c->ShownName(2);
    }
    std::string shown() const
    {
        std::string s;
        for (const gui::TControl* c : std::initializer_list<const gui::TControl*>{left, centre, right, forward, back})
            s += c->Visible() ? "1" : "0";
        return s;
    }
    // The screen's colour inside a picture control, and the colour inside its file.
    std::uint32_t on_screen(const TGDIGraphic* g) const
    {
        gui::Application().ProcessMessages();
        gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        gui::Application().PaintScreen();
        return gui::Application().Screen().View().ColorAt(g->Left() + 80, g->Top() + 50);
    }
    static std::uint32_t in_file(const std::string& name)
    {
        std::unique_ptr<TTarga> t;
        PreLoadPicture(t, name);
        EXPECT_FALSE(t->Empty()) << name;
        TDIB copy;
        copy.Assign(t.get());
        const std::uint8_t* p = copy.ScanLine(50) + 80 * (copy.BitCount() / 8);
        return static_cast<std::uint32_t>(p[2]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[0]) << 16;
    }

    TGDIForm* form = nullptr;
    TGDIGraphic *left = nullptr, *centre = nullptr, *right = nullptr;
    TGDIButton *forward = nullptr, *back = nullptr;
    std::vector<TMenuEditor*> editors;

    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline std::unique_ptr<TMenuManager> s_manager;
};

TEST_F(Carousels, ItemsByCountWrapBothWaysAndFillEmptyPlaces)
{
    struct Case {
        int carType, start;
        const char* names; // shown left|centre|right
        const char* visible;
        const char* afterForward;
        const char* afterBack; // from the start again
    };
    const Case cases[] = {
        // Five cars: from the first, back shows the last in the centre; from the last,
        // forward shows the first.
        {0, 0, "car04a|car00a|car01a", "11111", "car00a|car01a|car02a", "car03a|car04a|car00a"},
        {0, 4, "car03a|car04a|car00a", "11111", "car04a|car00a|car01a", "car02a|car03a|car04a"},
        // Three: both neighbours are items.
        {3, 2, "car09a|car10a|car08a", "11111", "car10a|car08a|car09a", "car08a|car09a|car10a"},
        // Two: the other car left, "PolE" right; both arrows swap them.
        {1, 0, "car06a|car05a|PolE", "11111", "car05a|car06a|PolE", "car05a|car06a|PolE"},
        // One: "PolE" on both sides, no arrows.
        {2, 0, "PolE|car07a|PolE", "11100", "PolE|car07a|PolE", "PolE|car07a|PolE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        quick().CarType = c.carType;
        quick().CarIndex = c.start;
        TCarouselEditor* e = car_carousel();
        EXPECT_EQ(names(e), c.names);
        EXPECT_EQ(shown(), c.visible);
        EXPECT_EQ(on_screen(centre), in_file(e->ShownName(1)));
        e->TurnForward();
        EXPECT_EQ(names(e), c.afterForward);
        EXPECT_EQ(quick().CarIndex, e->Index());
        e->TurnBack();
        e->TurnBack();
        EXPECT_EQ(names(e), c.afterBack);
        EXPECT_EQ(sound::RecordedEffects(), std::vector<TSndEffect>({SNDFX_PHOTO, SNDFX_PHOTO, SNDFX_PHOTO}));
        sound::Clear();
        editors.back()->Free();
        editors.pop_back();
    }
    // None (a car type beyond the list's): everything hidden, nothing stored.
    quick().CarType = 4;
    quick().CarIndex = 6;
    car_carousel();
    EXPECT_EQ(shown(), "00000");
    EXPECT_EQ(quick().CarIndex, 6);
}

TEST_F(Carousels, IndexIsClampedAndWrittenAtEveryRefresh)
{
    quick().CarType = 0;
    quick().CarIndex = 4;
    TCarouselEditor* e = car_carousel();
    EXPECT_EQ(e->Index(), 4);
    // The car type changes to one with two cars: the first of them.
    quick().CarType = 1;
    TMenuEditor::RefreshAll();
    EXPECT_EQ(quick().CarIndex, 0);
    EXPECT_EQ(names(e), "car06a|car05a|PolE");
    // Anything written past it is set back by the next refresh of any editor.
    quick().CarIndex = 9;
    TMenuEditor::RefreshAll();
    EXPECT_EQ(quick().CarIndex, 0);
}

TEST_F(Carousels, DuelOpponentsAndTheirTexts)
{
    auto* info = add<TGDILabel>(0, 300);
    quick().OpponentType = 0;
    quick().Opponent = 5;
    auto* racers = editor<TQRRacerCarouselEditor>(left, centre, right, forward, back);
    editor<TDuelInfoTextEditor>(&quick().OpponentType, info);
    // Always from the first club, which the first refresh stores.
    EXPECT_EQ(names(racers), "cbimgdo7|cbimgdo0|cbimgdo1");
    EXPECT_EQ(quick().Opponent, 0);
    std::string name, about;
    GlobalMenuManager->ClubInfoModule()->GetClubName(0, name);
    GlobalMenuManager->ClubInfoModule()->GetClubInfo(0, about);
    EXPECT_EQ(info->Caption(), name + "\r\n\r\n" + about);
    racers->TurnBack();
    EXPECT_EQ(quick().Opponent, 7);

    // The chief of police: one picture (through the case-insensitive name), no arrows.
    quick().OpponentType = 1;
    TMenuEditor::RefreshAll();
    EXPECT_EQ(names(racers), "PolE|cbimgdO8|PolE");
    EXPECT_EQ(shown(), "11100");
    EXPECT_EQ(on_screen(centre), in_file("cbimgdo8"));
    EXPECT_EQ(info->Caption(), text(LT_INF_ED_CHIEFPOLICE));
    EXPECT_EQ(quick().Opponent, 7);
}

TEST_F(Carousels, TrackCarouselStoresTheTrackAndShowsItsName)
{
    auto* name = add<TGDILabel>(0, 300);
    auto* info = add<TGDILabel>(0, 400);
    quick().Region = 1;
    quick().TrackIndex = 2;
    auto* tracks = editor<TQRTrackCarouselEditor>(left, centre, right, forward, back, name);
    editor<TTrackInfoTextEditor>(&quick().Track, info);
    const TTrackInfoModule& t = *GlobalMenuManager->TrackInfoModule();
    const int track = t.GetQuickRaceTrack(1, 2).Track;
    EXPECT_EQ(quick().Track, track);
    EXPECT_EQ(tracks->ShownName(1), "trk" + std::string(track < 10 ? "0" : "") + std::to_string(track) + "A");
    EXPECT_EQ(name->Caption(), text(static_cast<TLanguageText>(t.GetTrack(track).NameId)));
    static const TLanguageText classes[] = {LT_TXT_CC_STANDARD, LT_TXT_CC_ATV, LT_TXT_CC_SPORT};
    EXPECT_EQ(info->Caption(), text(static_cast<TLanguageText>(t.GetTrack(track).QuickRaceInfoId)) + "\r\n" +
                                   text(classes[t.GetTrack(track).CarType]));
    // Another region with fewer tracks: the first of them.
    quick().Region = 3;
    TMenuEditor::RefreshAll();
    EXPECT_EQ(quick().TrackIndex, 0);
    EXPECT_EQ(quick().Track, t.GetQuickRaceTrack(3, 0).Track);
    EXPECT_EQ(name->Caption(), t.GetTrack(quick().Track).NameText);
    EXPECT_EQ(info->Caption(), t.GetTrack(quick().Track).QuickRaceInfoText); // no class line
}

TEST_F(Carousels, AdventureOffersTheClubsCarsOfTheUnlockedClasses)
{
    TAdventureRecord& a = db().GetCurrentAdventure();
    a.Club = 3;
    a.CarTypeOpen = {1, 0, 1, 0};
    a.CarType = 0;
    auto* cars = editor<TADCarCarouselEditor>(left, centre, right, forward, back);
    char first[16], second[16];
    std::snprintf(first, sizeof first, "car%.2da", GlobalMenuManager->ClubInfoModule()->GetClubCar(3, 0));
    std::snprintf(second, sizeof second, "car%.2da", GlobalMenuManager->ClubInfoModule()->GetClubCar(3, 2));
    EXPECT_EQ(names(cars), std::string(second) + "|" + first + "|PolE");
    cars->TurnForward();
    EXPECT_EQ(a.CarType, 2);
    EXPECT_EQ(cars->ShownName(1), second);

    a.CarTypeOpen = {0, 0, 0, 0};
    try {
        editor<TADCarCarouselEditor>(left, centre, right, forward, back);
        ADD_FAILURE() << "no assertion";
    } catch (const dsk::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("No cars unlocked!"), std::string::npos) << e.what();
    }
}

TEST_F(Carousels, PropertyBarsShowTheCarAtItsStage)
{
    auto* bar = new TGDIMultiProgressBar(form);
    bar->SetBounds(100, 200, 420, 130);
    auto* plate = new TGDIGraphic(form);
    plate->SetParent(form);
    // A quick race in the first ATV at stage 2: the bar shows speed to strength only.
    quick().CarType = 1;
    quick().CarIndex = 0;
    quick().Upgrade = 2;
    auto* quickBars = editor<TCarPropertiesEditor>(plate, std::uint8_t{30}, bar);
    ASSERT_EQ(bar->ItemCount(), 4);
    EXPECT_EQ(quickBars->CarId(), 5);
    const std::pair<int, const char*> expected[] = {{57, " 57/100"}, {44, " 44/100"}, {90, " 90/100"}, {15, " 15/100"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->Item(i).Value, expected[i].first);
        EXPECT_EQ(bar->Item(i).ValueText, expected[i].second);
        EXPECT_EQ(bar->ValueLabel(i)->Caption(), expected[i].second);
    }
    EXPECT_EQ(bar->Item(0).Caption, text(LT_CPROP_SPEED));
    EXPECT_EQ(quickBars->Item(6).Value, 100); // a quick race drives with full nitro
    EXPECT_EQ(quickBars->Item(0).Value, 66);
    EXPECT_EQ(quickBars->Item(0).ValueText, "  2/  3");
    std::string club;
    GlobalMenuManager->ClubInfoModule()->GetClubLabel(db().GetCurrentClub(), club);
    EXPECT_EQ(bar->Title(), text(LT_CD_ATV) + ", " + club);
    // The plate lies under the bar, at the bar's place and the plate's size.
    EXPECT_EQ(plate->Left(), 100);
    EXPECT_EQ(plate->Top(), 200);
    EXPECT_EQ(bar->Width(), plate->Width());

    // All seven items, the upgrade row of three cells first.
    auto* bar7 = new TGDIMultiProgressBar(form);
    editor<TCarPropertiesEditor>(plate, std::uint8_t{127}, bar7);
    ASSERT_EQ(bar7->ItemCount(), 7);
    EXPECT_EQ(bar7->Item(0).Value, 66);
    EXPECT_EQ(bar7->Item(0).Blocks, 3);
    EXPECT_EQ(bar7->CellState(1), 1);
    EXPECT_EQ(bar7->CellState(2), 2);
    EXPECT_EQ(bar7->CellCount(), 63);
}

} // namespace
