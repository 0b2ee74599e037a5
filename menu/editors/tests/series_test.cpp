// The series tables and the garage editors over the real modules in a copy of the
// generated Menu folder (with the game's race interface file beside it): what the
// standings, the status ranking and the race result show row by row, what misuse
// asserts, and what the garage's carousel, text and buy button show and do.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "desktop/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/garageeditors.hpp"
#include "menu/gdilabel.hpp"
#include "menu/gdipanel.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/scorecontrols.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// Adds a player database and the race interface file to a form and a page panel. A test first
// writes a series or a race result and then constructs its table, because the tables are filled by
// their constructors. The garage fixture further down builds on the same setup.
class SeriesTables : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        plat::set_clock(&s_clock);
        s_dir = std::make_unique<testsupport::ScratchDir>();
        // Menu and Game are placed side by side, so the interface file lies at a fixed place
        // relative to the menu's own folder.
        const fs::path menuDir = s_dir->path() / "Menu";
        fs::create_directories(menuDir);
        fs::create_directories(s_dir->path() / "Game" / "Ini");
        menutest::copy_menu_data(menuDir);
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", menuDir / "Bitmaps", fs::copy_options::recursive);
        // The working folder belongs to the whole process, so the old one is kept for the end of
        // the suite.
        s_oldDir = fs::current_path();
        testsupport::enter_folder(menuDir);
        GameMenuUtils::SetProgram((menuDir / "menu").string(), {});
        menutest::start_manager(s_manager);
    }
    static void TearDownTestSuite()
    {
        menutest::end_manager_quietly(s_manager);
        gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        // The working folder must be left before the scratch folder is deleted, since Windows does
        // not remove a folder that a process has as its current one.
        testsupport::enter_folder(s_oldDir);
        s_dir.reset();
        plat::set_clock(nullptr);
    }
    void SetUp() override
    {
        // Race results are written into this file, so each test begins with a fresh copy over
        // whatever the one before left there.
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
        db().ResetDatabase();
        // The tables show this name in the row of the player's club. The player is created after
        // the reset, which would otherwise wipe him out again.
        db().NewPlayer("Tester", 0, 0);
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 800, 600);
        page = new TGDIPanel(form);
        page->SetParent(form);
        page->SetBounds(100, 100, 500, 300);
        form->Show();
        sound::Clear();
    }
    void TearDown() override
    {
        for (TMenuEditor* e : editors)
            e->Free();
        gui::FreeApplication();
    }
    static fs::path gameIni() { return s_dir->path() / "Game" / "Ini" / "GAME.INI"; }
    static TDatabaseModule& db() { return *GlobalMenuManager->DatabaseModule(); }
    static std::string text(TLanguageText id) { return GlobalMenuManager->TranslationModule()->Text(id); }
    static std::string club_name(int c)
    {
        std::string s;
        GlobalMenuManager->ClubInfoModule()->GetClubName(c, s);
        return s;
    }
    static std::string club_label(int c)
    {
        std::string s;
        GlobalMenuManager->ClubInfoModule()->GetClubLabel(c, s);
        return s;
    }
    // The texts of a table's row, "|"-joined over the given slots; "-" for a hidden cell.
    static std::string row(const TCtrlScore& t, int r, std::initializer_list<int> slots)
    {
        std::string s;
        for (int slot : slots) {
            const TGDILabel* l = t.ValueLabel(r, slot);
            s += (s.empty() ? "" : "|") + (l->Visible() ? l->Caption() : std::string("-"));
        }
        return s;
    }
    // A series (1 championship, 2 adventure) of the player's club 0 against the clubs 1 to
    // 4, with these points, places and total times (player first).
    static void standings(int gameType, std::array<int, 5> points, std::array<int, 5> ranks,
                          std::array<int, 5> times = {})
    {
        // The tables pick the championship or the adventure by this type, so it has to agree with
        // the record filled below.
        db().GetGameType() = gameType;
        // The lambda is generic because the two kinds of record are different types with the same
        // member names.
        auto fill = [&](auto& record) {
            record.Club = 0;
            // Entry 0 of the standings is the player's club and entry i belongs to rival i - 1:
            // with these rivals, entry 3 is club 3. The fifth rival is a filler that no entry
            // refers to.
            record.Rivals = {1, 2, 3, 4, 0};
            for (std::size_t i = 0; i < 5; ++i) {
                record.Standings[i].Points = points[i];
                record.Standings[i].Rank = ranks[i];
                record.Standings[i].TotalTime = times[i];
            }
        };
        if (gameType == 1)
            fill(db().GetCurrentChampionship());
        else
            fill(db().GetCurrentAdventure());
    }
    // A result in the race interface file, imported: the player's place and time, the
    // opponents as (club, place, time).
    static void race_result(int place, int trackTime, std::vector<std::array<int, 3>> opponents)
    {
        const std::string f = gameIni().string();
        auto put = [&](const char* s, const std::string& k, const std::string& v) {
            // The assertion leaves this lambda, not the surrounding function, so the writes after
            // a failed one are still tried.
            ASSERT_TRUE(plat::write_private_profile_string(s, k.c_str(), v.c_str(), f.c_str()));
        };
        put("PLAYER", "finished", "1");
        put("PLAYER", "Position", std::to_string(place));
        put("PLAYER", "TrackTime", std::to_string(trackTime));
        put("OPTIONS", "NrOpponents", std::to_string(opponents.size()));
        for (std::size_t i = 0; i < opponents.size(); ++i) {
            // An opponent is spread over two keys. For the first one, {3, 0, 91230}, key "0" gets
            // "3,0,91230" and COUNTRY00 gets the club, 3.
            put("RACERS", std::to_string(i),
                "3," + std::to_string(opponents[i][1]) + "," + std::to_string(opponents[i][2]));
            char key[16];
            std::snprintf(key, sizeof key, "COUNTRY%02d", static_cast<int>(i));
            put("RACERS", key, std::to_string(opponents[i][0]));
        }
        // The tables show the imported result, not the file, so the import comes after the last
        // write.
        GlobalMenuManager->GameInterfaceModule()->ImportResults();
    }
    template <class T, class... A>
    T* editor(A&&... args)
    {
        T* e = NewEditor<T>(std::forward<A>(args)...);
        editors.push_back(e);
        return e;
    }
    // With a fixed size of 160 by 40, controls placed 200 apart sideways or 100 apart downwards do
    // not overlap, and a click has one clear target.
    template <class T>
    T* add(int x, int y)
    {
        T* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, 160, 40);
        return c;
    }

    TGDIForm* form = nullptr;
    TGDIPanel* page = nullptr;
    std::vector<TMenuEditor*> editors;
    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline std::unique_ptr<TMenuManager> s_manager;
    static inline fs::path s_oldDir;
};

TEST_F(SeriesTables, TheEndRankingListsTheClubsInStandingsOrder)
{
    for (int gameType : {1, 2}) {
        SCOPED_TRACE(gameType);
        // The result is imported before the standings are set, so the figures below are the last
        // ones written.
        race_result(0, 60000, {});
        // The second list gives the place of each entry: entry 1, club 1, has place 0 and so the
        // first row with its 90 points. The times are milliseconds shown as hours, minutes and
        // seconds: 61000 reads 00:01:01.
        standings(gameType, {40, 90, 20, 60, 10}, {2, 0, 3, 1, 4}, {3723000, 3600000, 0, 61000, 1000});
        TCtrlEndRanking table(form, page);
        ASSERT_EQ(table.Rows(), 5);
        const std::initializer_list<int> slots = {CTT_NAME, CTT_SCORE, CTT_CLUB, CTT_TIME};
        EXPECT_EQ(row(table, 0, slots), club_name(1) + "|90|" + club_label(1) + "|01:00:00");
        EXPECT_EQ(row(table, 1, slots), club_name(3) + "|60|" + club_label(3) + "|00:01:01");
        // The player's club at place 2 shows in the third row, under the player's name.
        EXPECT_EQ(row(table, 2, slots), "Tester|40|" + club_label(0) + "|01:02:03");
        EXPECT_EQ(row(table, 3, slots), club_name(2) + "|20|" + club_label(2) + "|00:00:00");
        EXPECT_EQ(row(table, 4, slots), club_name(4) + "|10|" + club_label(4) + "|00:00:01");
        EXPECT_EQ(table.TitleLabel(CTT_SCORE)->Caption(), text(LT_SCORE));
        EXPECT_EQ(table.TitleLabel(CTT_TIME)->Caption(), text(LT_TOTALTIME));
    }
}

TEST_F(SeriesTables, AnEndRankingWithAPlaceTakenTwiceOrOutOfRangeLeavesARowEmpty)
{
    // The player and club 1 both claim place 0, and the player, who comes first, keeps the row.
    // Places 7 and -1 fit no row, so clubs 2 and 4 are left out. Club 3 takes row 1, and rows 2 to
    // 4 remain hidden.
    standings(1, {40, 90, 20, 60, 10}, {0, 0, 7, 1, -1});
    TCtrlEndRanking table(form, page);
    EXPECT_EQ(row(table, 0, {CTT_NAME}), "Tester");
    EXPECT_EQ(row(table, 1, {CTT_NAME}), club_name(3));
    for (int r : {2, 3, 4})
        EXPECT_EQ(row(table, r, {CTT_NAME, CTT_SCORE}), "-|-") << r;
}

TEST_F(SeriesTables, TheStatusRankingSortsByPoints)
{
    struct Case {
        std::array<int, 5> points;
        std::vector<std::string> rows;
    } const cases[] = {
        {{10, 30, 20, 0, 5},
         {club_name(1) + "|30", club_name(2) + "|20", "Tester|10", club_name(4) + "|5", club_name(3) + "|0"}},
        // Equal points keep the order player's club, rivals 0 to 3.
        {{5, 5, 9, 5, 5},
         {club_name(2) + "|9", "Tester|5", club_name(1) + "|5", club_name(3) + "|5", club_name(4) + "|5"}},
    };
    for (int gameType : {1, 2})
        for (const Case& c : cases) {
            // The places are handed in as plain entry order, which differs from the order by
            // points in both cases. A table that went by place would fail here.
            standings(gameType, c.points, {0, 1, 2, 3, 4});
            TCtrlStatusRanking table(form, page);
            ASSERT_EQ(table.Rows(), 5);
            for (int r = 0; r < 5; ++r)
                EXPECT_EQ(row(table, r, {CTT_NAME, CTT_SCORE}), c.rows[static_cast<std::size_t>(r)]) << r;
        }
    // The player has 10 points, behind 30 and 20, and so lands in row 2, where the club column
    // must show the label of club 0.
    standings(1, {10, 30, 20, 0, 5}, {0, 1, 2, 3, 4});
    TCtrlStatusRanking table(form, page);
    EXPECT_EQ(row(table, 2, {CTT_CLUB}), club_label(0));
}

TEST_F(SeriesTables, TheRaceResultListsTheRacersByPlace)
{
    db().GetGameType() = 1;
    // The player is second between two opponents, so his row has to be put between theirs and not
    // at either end. 95670 milliseconds show as 01:35:67, with hundredths as the last part.
    race_result(1, 95670, {{3, 0, 91230}, {6, 2, 99000}});
    TCtrlGameResults table(form, page);
    ASSERT_EQ(table.Rows(), 3);
    EXPECT_EQ(row(table, 0, {CTT_NAME, CTT_TRACKTIME}), club_name(3) + "|01:31:23");
    EXPECT_EQ(row(table, 1, {CTT_NAME, CTT_TRACKTIME}), "Tester|01:35:67");
    EXPECT_EQ(row(table, 2, {CTT_NAME, CTT_TRACKTIME}), club_name(6) + "|01:39:00");
    EXPECT_EQ(table.TitleLabel(CTT_TRACKTIME)->Caption(), text(LT_TRACKTIME));

    // The number of rows is the opponents plus the player, so a race without opponents still gives
    // one row. A new table is made because the first was built for the earlier result.
    race_result(0, 50000, {});
    TCtrlGameResults alone(form, page);
    ASSERT_EQ(alone.Rows(), 1);
    EXPECT_EQ(row(alone, 0, {CTT_NAME}), "Tester");
}

TEST_F(SeriesTables, MisuseAsserts)
{
    // The type asked for is the general exception class, so this check does not pin down which
    // kind of exception carries the text.
    auto raised = [](const std::function<void()>& f) { return testsupport::raised_text<dsk::Exception>(f); };
    // Game type 0 belongs to neither of the two series, so both constructors have to refuse it,
    // and with the same text.
    db().GetGameType() = 0;
    EXPECT_EQ(raised([&] { TCtrlEndRanking t(form, page); }), "TCtrlEndRanking.Create is not available in quickrace");
    EXPECT_EQ(raised([&] { TCtrlStatusRanking t(form, page); }),
              "TCtrlEndRanking.Create is not available in quickrace");
}

// --- the garage -------------------------------------------------------------------

class Garage : public SeriesTables {
public:
    // The base setup runs first because the database, the player and the form must exist before
    // anything here uses them.
    void SetUp() override
    {
        SeriesTables::SetUp();
        db().GetGameType() = 1;
        // The index selects the record that the next line fetches, so it is set first. The reset
        // then clears the record before the club is written into it.
        db().Block().Players[0].CurrentChampionship = 0;
        TChampionshipRecord& c = db().GetCurrentChampionship();
        TDatabaseModule::ResetChampionship(c);
        c.Club = 2;
        left = add<TGDIGraphic>(0, 0);
        centre = add<TGDIGraphic>(200, 0);
        right = add<TGDIGraphic>(400, 0);
        forward = add<TGDIButton>(600, 0);
        back = add<TGDIButton>(600, 100);
        buy = add<TGDIButton>(600, 200);
        cost = add<TGDILabel>(0, 150);
        info = add<TGDILabel>(0, 250);
    }
    // Returns a reference into the database, so tests that assign through it change what the
    // editors and GarageBuy read.
    TClubStanding& racer() { return db().GetCurrentRacerInfo(); }
    TCarState& car() { return racer().CarStates[0]; }
    // The three editors of a garage screen opened on the item (those of an earlier one
    // freed).
    void make(int start)
    {
        // Editors of an earlier screen share the variable and the controls with the new ones. Left
        // alive, they would react to the same clicks, for example by buying twice.
        for (TMenuEditor* e : editors)
            e->Free();
        editors.clear();
        // The variable gets its start value before the editors are made, because they take its
        // address and read it.
        item = start;
        carousel = editor<TGarageCarouselEditor>(&item, left, centre, right, forward, back, cost);
        editor<TUpgradeTextEditor>(&item, info);
        editor<TBuyButtonEditor>(&item, buy);
        TMenuEditor::RefreshAll();
    }
    // Turns the carousel forward to the item.
    void choose(int i)
    {
        // The carousel goes round, so from item 1 to item 0 it takes four turns: 2, 3, 4, 0. The
        // limit ends the loop if the item is not reached, and the assertion then reports it.
        for (int turns = 0; item != i && turns < kGarageItems; ++turns) {
            gui::Application().ClickControl(forward);
            gui::Application().ProcessMessages();
        }
        ASSERT_EQ(item, i);
    }
    void press()
    {
        // A click on a disabled button would buy nothing and show up later as a confusing wrong
        // amount, so this is checked first. Clearing the sounds leaves just those of the purchase.
        ASSERT_TRUE(buy->Enabled());
        sound::Clear();
        gui::Application().ClickControl(buy);
        gui::Application().ProcessMessages();
    }
    // The price is passed as a number here, while explain passes both amounts as strings; the
    // kinds have to fit the placeholders in the translated texts.
    std::string euro(int price) { return dsk::Format(text(LT_GRG_EURO), {price}); }
    std::string explain(TLanguageText id, int price, int money)
    {
        return dsk::Format(text(id), {std::to_string(price), std::to_string(money)});
    }

    // The three editors work on the address of this field. It outlives them, as TearDown frees
    // them while the fixture still exists.
    std::int32_t item = 2;
    TGarageCarouselEditor* carousel = nullptr;
    TGDIGraphic *left = nullptr, *centre = nullptr, *right = nullptr;
    TGDIButton *forward = nullptr, *back = nullptr, *buy = nullptr;
    TGDILabel *cost = nullptr, *info = nullptr;
};

TEST_F(Garage, NitroIsBoughtWhileThereIsRoomAndMoneyAndStopsAtAHundred)
{
    racer().Money = 900;
    racer().Turbo = 80;
    make(0);
    EXPECT_EQ(carousel->ShownName(1), "GNit50");
    EXPECT_EQ(cost->Caption(), euro(1000));
    EXPECT_EQ(info->Caption(), explain(LT_GRG_NITROLARGE, 1000, 900));
    EXPECT_FALSE(buy->Enabled()) << "1000 is more than 900";
    choose(1);
    EXPECT_EQ(carousel->ShownName(1), "GNit10");
    EXPECT_EQ(cost->Caption(), euro(250));
    press();
    EXPECT_EQ(racer().Turbo, 90);
    EXPECT_EQ(racer().Money, 650);
    EXPECT_EQ(info->Caption(), explain(LT_GRG_NITROSMALL, 250, 650));
    EXPECT_EQ(sound::RecordedEffects(), std::vector<TSndEffect>{SNDFX_OK});

    // Money and nitro are changed behind the editors' back; the clicks in choose bring the button
    // up to date before it is pressed.
    racer().Money = 5000;
    racer().Turbo = 95;
    choose(0);
    press();
    // The level stops at 100 although the item holds more than the missing 5. The full price is
    // still paid: 5000 - 1000 = 4000.
    EXPECT_EQ(racer().Turbo, 100);
    EXPECT_EQ(racer().Money, 4000);
    EXPECT_FALSE(buy->Enabled());
    // The remaining 4000 would easily pay the 250, so the disabled button is due to the full tank
    // alone.
    choose(1);
    EXPECT_FALSE(buy->Enabled()) << "no room for nitro";
}

TEST_F(Garage, RepairsStopAtNoDamage)
{
    // Item 3 takes off 5 damage and item 4 takes off 10, as 12 to 7 and 25 to 15 show. With a
    // damage of 3 both stop at 0 and do not go negative.
    struct Case {
        int item, damage, after;
    } const cases[] = {{3, 3, 0}, {3, 12, 7}, {4, 3, 0}, {4, 25, 15}};
    for (const Case& c : cases) {
        // Joins both numbers into one for the failure text: 312 means item 3 with damage 12.
        SCOPED_TRACE(c.item * 100 + c.damage);
        racer().Money = 2000;
        car().Damage = c.damage;
        make(c.item);
        EXPECT_EQ(carousel->ShownName(1), c.item == 3 ? "GRep10" : "GRep50");
        press();
        EXPECT_EQ(car().Damage, c.after);
        // The price does not depend on how much was repaired: removing 3 damage costs as much as
        // removing the full amount.
        EXPECT_EQ(racer().Money, 2000 - (c.item == 3 ? 250 : 1000));
        // Money is no obstacle in any of these cases. For item 4, 1000 is left, which is exactly
        // the price and still enough, so remaining damage alone decides.
        EXPECT_EQ(buy->Enabled(), c.after > 0);
    }
}

TEST_F(Garage, TheUpgradeMovesUpAStageAtItsPrice)
{
    struct Case {
        int stage;
        const char* picture;
        int price;
        TLanguageText text;
    } const cases[] = {
        {0, "GPak1", 15000, LT_GRG_UPGRADE1},
        {1, "GPak2", 25000, LT_GRG_UPGRADE2},
        {2, "GPak3", 35000, LT_GRG_UPGRADE3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        racer().Money = 40000;
        car().Upgrade = c.stage;
        make(2);
        EXPECT_EQ(carousel->ShownName(1), c.picture);
        EXPECT_EQ(cost->Caption(), euro(c.price));
        EXPECT_EQ(info->Caption(), explain(c.text, c.price, 40000));
        press();
        EXPECT_EQ(car().Upgrade, c.stage + 1);
        EXPECT_EQ(racer().Money, 40000 - c.price);
        // The carousel, the price and the text follow at once.
        EXPECT_EQ(carousel->ShownName(1), "GPak" + std::to_string(c.stage + 2));
    }
    // At stage 1 the upgrade costs 25000 and moves on to "GPak3" at 35000.
    racer().Money = 30000;
    car().Upgrade = 1;
    make(2);
    press();
    EXPECT_EQ(racer().Money, 5000);
    EXPECT_EQ(carousel->ShownName(1), "GPak3");
    EXPECT_EQ(cost->Caption(), euro(35000));
    EXPECT_FALSE(buy->Enabled()) << "5000 is not enough";
}

TEST_F(Garage, AFullyUpgradedCarOffersNothingMore)
{
    // Money is plentiful, so the button can be disabled for no other reason than the final stage.
    racer().Money = 100000;
    car().Upgrade = 3;
    make(2);
    EXPECT_EQ(carousel->ShownName(1), "GPak4");
    EXPECT_EQ(cost->Caption(), euro(0));
    EXPECT_EQ(info->Caption(), text(LT_GRG_UPGRADE4));
    EXPECT_FALSE(buy->Enabled());
    // Buying is called directly, past the disabled button, to show that the purchase itself
    // refuses too and leaves money and stage untouched.
    EXPECT_FALSE(GarageBuy(2));
    EXPECT_EQ(racer().Money, 100000);
    EXPECT_EQ(car().Upgrade, 3);
}

TEST_F(Garage, TheCarouselTurnsThroughTheFiveItems)
{
    // Without money the carousel still turns and shows prices; money matters for the buy button
    // alone.
    racer().Money = 0;
    make(2);
    // Slot 0 is the left picture and slot 2 the right one, so around item 2 they show items 1 and
    // 3.
    EXPECT_EQ(carousel->ShownName(0), "GNit10");
    EXPECT_EQ(carousel->ShownName(2), "GRep10");
    gui::Application().ClickControl(forward);
    gui::Application().ProcessMessages();
    EXPECT_EQ(item, 3);
    EXPECT_EQ(carousel->ShownName(1), "GRep10");
    EXPECT_EQ(cost->Caption(), euro(250));
    // From item 3 the three clicks lead to 4, 0 and 1, which takes the carousel past its end and
    // back to the start.
    for (int i = 0; i < 3; ++i) {
        gui::Application().ClickControl(forward);
        gui::Application().ProcessMessages();
    }
    EXPECT_EQ(item, 1);
    EXPECT_EQ(info->Caption(), explain(LT_GRG_NITROSMALL, 250, 0));
}

} // namespace
