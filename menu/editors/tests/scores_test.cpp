// The score tables and the high-score page editors over the real modules in a copy of the
// generated Menu folder: which cells show what (names, places, times, empty cells of a
// reset table), which rows show, where the columns stand, what misuse asserts, and how the
// tabs switch pages and tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "desktop/finalize.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gdibutton.hpp"
#include "menu/gdilabel.hpp"
#include "menu/gdipanel.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/scorecontrols.hpp"
#include "menu/scorepageeditors.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// The module manager and the scratch folder are shared by the whole suite, while the form, the
// page panel and the score defaults are renewed per test. A test that edits menu.ini must
// therefore put it back itself, or later tables read the changed layout.
class Scores : public ::testing::Test {
public:
    // The folder is filled and the program path set before the manager starts, so that the modules
    // work on the copy and not on the product's own files.
    static void SetUpTestSuite()
    {
        plat::set_clock(&s_clock);
        s_dir = std::make_unique<testsupport::ScratchDir>();
        menutest::copy_menu_data(s_dir->path());
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", s_dir->path() / "Bitmaps",
                 fs::copy_options::recursive);
        GameMenuUtils::SetProgram((s_dir->path() / "menu").string(), {});
        menutest::start_manager(s_manager);
    }
    // The manager ends while its folder and the clock still exist. The folder goes after
    // finalization, and the clock is released last.
    static void TearDownTestSuite()
    {
        menutest::end_manager_quietly(s_manager);
        gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        s_dir.reset();
        plat::set_clock(nullptr);
    }
    // Tests write straight into the score records, so the defaults are loaded again before each
    // one.
    void SetUp() override
    {
        scores().LoadDefaults();
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 800, 600);
        page = new TGDIPanel(form);
        page->SetParent(form);
        page->SetBounds(100, 100, 500, 300);
        form->Show();
        sound::Clear();
    }
    // Editors hold pointers to controls on the form, so they are freed before the application
    // takes the form away.
    void TearDown() override
    {
        for (TMenuEditor* e : editors)
            e->Free();
        gui::FreeApplication();
    }
    static TScoresModule& scores() { return *GlobalMenuManager->ScoresModule(); }
    static std::string text(TLanguageText id) { return GlobalMenuManager->TranslationModule()->Text(id); }
    static fs::path menu_ini() { return s_dir->path() / "menu.ini"; }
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
    // The time is in milliseconds: 83456 shows as 01:23:45 in a record table, that is minutes,
    // seconds and hundredths.
    static TTrackRecord record(int track, const char* name, int carType, int time)
    {
        TTrackRecord r;
        r.Track = track;
        r.Name.Set(name);
        r.CarType = carType;
        r.Time = time;
        return r;
    }
    std::vector<TGDIRadioButton*> tabs(int n, int y)
    {
        std::vector<TGDIRadioButton*> out;
        for (int i = 0; i < n; ++i) {
            auto* b = new TGDIRadioButton(form);
            b->SetParent(form);
            b->SetBounds(10 + 40 * i, y, 30, 20);
            out.push_back(b);
        }
        return out;
    }
    // Makes the editor through NewEditor and notes it for TearDown. A test that frees such an
    // editor earlier has to take it out of the list, or it is freed twice.
    template <class T, class... A>
    T* editor(A&&... args)
    {
        T* e = NewEditor<T>(std::forward<A>(args)...);
        editors.push_back(e);
        return e;
    }
    static void click(gui::TControl* c)
    {
        gui::Application().ClickControl(c);
        gui::Application().ProcessMessages();
    }

    TGDIForm* form = nullptr;
    TGDIPanel* page = nullptr;
    std::vector<TMenuEditor*> editors;
    // The clock starts at 1000 and no test here moves it on.
    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline std::unique_ptr<TMenuManager> s_manager;
};

TEST_F(Scores, MisuseAssertsWithItsText)
{
    struct Case {
        const char* name;
        std::function<void(Scores&)> act;
        std::string message;
    };
    // The game table has five rows and the track table seven, so 5 and 7 are the first indexes
    // past their ends. The messages are compared whole, so any change of wording in the controls
    // has to be repeated here.
    const Case cases[] = {
        {"no rows", [](Scores& t) { TCtrlScore(t.form, t.page).CreateList(0, TCtrlScoreFormat(0, 1, 1, 1, 1)); },
         "TCtrlScore.CreateList, Could not create a list of size 0!"},
        {"ten rows", [](Scores& t) { TCtrlScore(t.form, t.page).CreateList(10, TCtrlScoreFormat(0, 1, 1, 1, 1)); },
         "TCtrlScore.CreateList, Could not create a list of size 10!"},
        {"row past the end", [](Scores& t) { TCtrlGameScore(t.form, t.page).SetScore(5, CTT_NAME, "x"); },
         "TCtrlScore.HighLightScore, index 5 out of bounds (5)"},
        {"negative row", [](Scores& t) { TCtrlGameScore(t.form, t.page).SetScore(-1, CTT_NAME, "x"); },
         "TCtrlScore.HighLightScore, index -1 out of bounds (5)"},
        {"absent column", [](Scores& t) { TCtrlGameScore(t.form, t.page).SetScore(0, CTT_TRACK, "x"); },
         "Unable to set score, control is not formated correctly!"},
        {"row to hide past the end", [](Scores& t) { TCtrlTrackScore(t.form, t.page).DisableScore(7); },
         "TCtrlScore.EnableScore, index 7 out of bounds (7)"},
        {"quick race type", [](Scores& t) { TCtrlGameScore(t.form, t.page).ShowAdventure(0); },
         "TCtrlGameScore does not support Game Type: Quickrace and Championship!"},
        {"downloaded class", [](Scores& t) { TCtrlGameScore(t.form, t.page).ShowChampionship(3); },
         "TCtrlGameScore does not support Championship: Download!"},
        {"downloaded region", [](Scores& t) { TCtrlTrackScore(t.form, t.page).ShowLapTimes(3); },
         "TCtrlTrackScore does not support region: Download!"},
        {"downloaded region, race records", [](Scores& t) { TCtrlTrackScore(t.form, t.page).ShowTrackTimes(3); },
         "TCtrlTrackScore does not support region: Download!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any other exception type is not caught here and fails the test by itself. A missing
        // assertion is recorded without leaving the loop, so the remaining cases still run.
        try {
            c.act(*this);
            ADD_FAILURE() << "no assertion";
        } catch (const dsk::EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(Scores, AMissingLayoutKeyFailsLoudlyNamingIt)
{
    const std::string original = testsupport::read_text(menu_ini());
    // The destructor writes the original text back, also when an ASSERT leaves the test early.
    // Binary mode keeps the line ends as they were read.
    struct Restore {
        std::string text;
        fs::path file;
        ~Restore() { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    } restore{original, menu_ini()};
    for (const char* key : {"CTT_CONTROLHEIGHT=", "CTT_TIME_X=", "CTT_TIME_TITLE="}) {
        SCOPED_TRACE(key);
        // Each round starts from the original text, so exactly one key is missing at a time.
        std::string cut = original;
        // The search starts at the section header, which skips the same key in sections before it.
        // If the header itself is absent, the start is npos, the key is not found either, and the
        // assertion below stops the test.
        const auto at = cut.find(key, cut.find("[SCORE_LAYOUT-A]"));
        ASSERT_NE(at, std::string::npos);
        // Removes the whole line including its two line-end characters: with the key at 100 and
        // the line end at 125, 27 characters go.
        cut.erase(at, cut.find("\r\n", at) + 2 - at);
        std::ofstream(menu_ini(), std::ios::binary | std::ios::trunc) << cut;
        // The message names the key without the equals sign, so the last character is dropped.
        const std::string name(key, std::string(key).size() - 1);
        try {
            // Constructing the table is enough to read the layout; no score has to be shown for
            // the error to appear.
            TCtrlGameScore table(form, page);
            ADD_FAILURE() << "no assertion";
        } catch (const dsk::EAssertionFailed& e) {
            EXPECT_NE(e.Message().find("[SCORE_LAYOUT-A], Identifier \"" + name + "\" does not exist!"),
                      std::string::npos)
                << e.Message();
        }
    }
}

TEST_F(Scores, ColumnsStandWhereTheLayoutSaysWithTranslatedTitles)
{
    TCtrlTrackScore table(form, page);
    struct Column {
        int slot, x;
        std::string title;
    };
    // The left positions repeat the values of the generated layout, while the titles come from the
    // translation module, so the test does not depend on a language.
    const Column columns[] = {{CTT_NAME, 20, text(LT_PLAYERNAME)},
                              {CTT_TRACK, 130, text(LT_TRACK)},
                              {CTT_CARTYPE, 280, text(LT_CARTYPE)},
                              {CTT_TRACKTIME, 400, text(LT_TRACKTIME)}};
    for (const Column& c : columns) {
        SCOPED_TRACE(c.slot);
        const TGDILabel* title = table.TitleLabel(c.slot);
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->Visible());
        EXPECT_EQ(title->Caption(), c.title);
        EXPECT_EQ(title->Left(), c.x);
        EXPECT_EQ(title->Top(), 50);
        EXPECT_EQ(title->Parent(), page);
        EXPECT_EQ(table.ValueLabel(0, c.slot)->Top(), 80);
        // Rows are 24 apart from a first top of 80, which puts the seventh row at 80 + 6 * 24 =
        // 224.
        EXPECT_EQ(table.ValueLabel(6, c.slot)->Top(), 80 + 6 * 24);
        EXPECT_EQ(table.ValueLabel(6, c.slot)->Left(), c.x);
    }
    // A slot that the table has no column for gives a null label, so callers must check before
    // using it.
    EXPECT_EQ(table.TitleLabel(CTT_SCORE), nullptr);
    // Guards the comparison above: two empty strings would match as well, and missing texts would
    // go unnoticed.
    EXPECT_FALSE(text(LT_PLAYERNAME).empty());
    EXPECT_FALSE(text(LT_TRACKTIME).empty());

    // A title that names no text: empty, but the column is placed.
    const std::string original = testsupport::read_text(menu_ini());
    struct Restore {
        std::string text;
        fs::path file;
        ~Restore() { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    } restore{original, menu_ini()};
    std::string changed = original;
    const std::string key = "CTT_TRACKTIME_TITLE=";
    const auto at = changed.find(key, changed.find("[SCORE_LAYOUT-E]"));
    ASSERT_NE(at, std::string::npos);
    // The count runs from the key up to the line end, so the old value is replaced and the line
    // end itself stays.
    changed.replace(at, changed.find("\r\n", at) - at, key + "Time");
    std::ofstream(menu_ini(), std::ios::binary | std::ios::trunc) << changed;
    // The layout is read when a table is constructed, so the change shows in this new table and
    // not in the one made before it.
    TCtrlTrackScore untitled(form, page);
    const TGDILabel* title = untitled.TitleLabel(CTT_TRACKTIME);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Caption(), "");
    EXPECT_EQ(title->Left(), 400);
    EXPECT_EQ(untitled.ValueLabel(0, CTT_TRACKTIME)->Left(), 400);
}

TEST_F(Scores, RecordTablesShowAsManyRowsAsRecords)
{
    TRecordGroup& group = scores().GetLapRecords(TC_SOUTHEUROPE);
    // The track is taken from the region's own default records if there are any, and is read
    // before the reset below wipes them.
    const int track = group.Count > 0 ? group.Entries[0].Track : 0;
    TScoresModule::ResetGroup(group);
    group.Count = 3;
    // The times 83456 to 83458 differ by milliseconds and all show as 01:23:45, since the last
    // digit is cut off. The car types 0 to 2 differ, so the rows can still be told apart.
    for (int i = 0; i < 3; ++i)
        group.Entries[static_cast<std::size_t>(i)] = record(track, "Tester", i, 83456 + i);
    TCtrlTrackScore table(form, page);
    table.ShowLapTimes(TC_SOUTHEUROPE);
    const TTrackInfo& t = GlobalMenuManager->TrackInfoModule()->GetTrack(track);
    // A track carries its name either as text or, when that is empty, as the number of a
    // translated text.
    const std::string trackName = !t.NameText.empty() ? t.NameText : text(static_cast<TLanguageText>(t.NameId));
    // The casts make this a list of int, the type that row takes; without them the list would have
    // the type of the enumerators.
    const auto slots = {int(CTT_NAME), int(CTT_TRACK), int(CTT_CARTYPE), int(CTT_TRACKTIME)};
    EXPECT_EQ(row(table, 0, slots), "Tester|" + trackName + "|" + text(LT_CD_STANDARD) + "|01:23:45");
    EXPECT_EQ(row(table, 2, slots), "Tester|" + trackName + "|" + text(LT_CD_SPORT) + "|01:23:45");
    for (int r = 3; r < 7; ++r)
        EXPECT_EQ(row(table, r, slots), "-|-|-|-") << r;
    // The same table is shown again with more records, so the four rows hidden before have to come
    // back. 61000 milliseconds show as 01:01:00.
    group.Count = 7;
    for (int i = 3; i < 7; ++i)
        group.Entries[static_cast<std::size_t>(i)] = record(track, "Late", 0, 61000);
    table.ShowLapTimes(TC_SOUTHEUROPE);
    for (int r = 3; r < 7; ++r)
        EXPECT_EQ(row(table, r, {int(CTT_NAME), int(CTT_TRACKTIME)}), "Late|01:01:00") << r;
}

TEST_F(Scores, SeriesShowPlacesFromOneAndResetTimesAsEmptyCells)
{
    TGameScore& first = scores().GetAdventureScore(0);
    first.Name.Set("Tester");
    first.Points = 210;
    // Places are stored from 0 and shown from 1, so this one reads "1".
    first.Place = 0;
    first.Club = 2;
    // Series times show hours, minutes and seconds: 3723000 milliseconds are 3600 + 120 + 3
    // seconds, or 01:02:03. Record tables use minutes, seconds and hundredths instead.
    first.Time = 3723000;
    TCtrlGameScore table(form, page);
    table.ShowAdventure(2);
    std::string club;
    GlobalMenuManager->ClubInfoModule()->GetClubLabel(2, club);
    const auto slots = {int(CTT_POSITION), int(CTT_NAME), int(CTT_SCORE), int(CTT_CLUB), int(CTT_TIME)};
    EXPECT_EQ(row(table, 0, slots), "1|Tester|210|" + club + "|01:02:03");
    // A reset table holds -1 times: empty cells, the other columns as they are.
    TScoresModule::ResetTable(scores().Block().Standard);
    table.ShowChampionship(CT_STANDARD);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(table.ValueLabel(r, CTT_TIME)->Caption(), "") << r;
        // An unset time empties the cell but does not hide it, unlike the cells of rows that have
        // no record.
        EXPECT_TRUE(table.ValueLabel(r, CTT_TIME)->Visible());
    }
    TScoresModule::ResetGroup(scores().GetTrackRecords(TC_WESTEUROPE));
    TRecordGroup& g = scores().GetTrackRecords(TC_WESTEUROPE);
    // The count has to be 1 for the row to be shown at all; with 0 the test would look at a hidden
    // row.
    g.Count = 1;
    g.Entries[0].Time = -1;
    TCtrlTrackScore records(form, page);
    records.ShowTrackTimes(TC_WESTEUROPE);
    EXPECT_EQ(records.ValueLabel(0, CTT_TRACKTIME)->Caption(), "");
}

TEST_F(Scores, SharedPagesStayShownAndOtherPagesHide)
{
    auto* other = new TGDIPanel(form);
    other->SetParent(form);
    const auto t = tabs(3, 0);
    auto* e = editor<TScorePageControlEditor>(form, page, t);
    // The constructor gives the same page to all three tabs; this moves the last tab to the other
    // panel, leaving tabs 0 and 1 sharing.
    e->SetPage(t[2], other);
    e->UpdateControls();
    EXPECT_TRUE(page->Visible());
    EXPECT_FALSE(other->Visible());
    // Tab 1 shares tab 0's page: it stays.
    click(t[1]);
    EXPECT_EQ(e->GetCurrentTab(), 1);
    EXPECT_TRUE(page->Visible());
    EXPECT_FALSE(other->Visible());
    EXPECT_TRUE(t[1]->Checked());
    EXPECT_FALSE(t[0]->Checked());
    click(t[2]);
    EXPECT_FALSE(page->Visible());
    EXPECT_TRUE(other->Visible());
    EXPECT_EQ(e->GetCurrentPage(), other);
    // One sound per click, also for the change between the two tabs that share a page.
    EXPECT_EQ(sound::RecordedEffects(), (std::vector<TSndEffect>{SNDFX_OK, SNDFX_OK}));
    // The tabs stand 4 apart, at the first one's top.
    EXPECT_EQ(t[1]->Left(), t[0]->Left() + t[0]->Width() + 4);
    EXPECT_EQ(t[2]->Top(), t[0]->Top());
}

TEST_F(Scores, OneTabWorksAndNoTabOrPanelAsserts)
{
    const auto one = tabs(1, 0);
    auto* e = editor<TScorePageControlEditor>(form, page, one);
    click(one[0]);
    EXPECT_EQ(e->GetCurrentTab(), 0);
    EXPECT_TRUE(page->Visible());
    EXPECT_TRUE(one[0]->Checked());
    // The constructors are called directly, not through NewEditor, and each throws before an
    // object exists. There is nothing to free, so the fixture's list stays out of it.
    const std::pair<std::function<void()>, std::string> bad[] = {
        {[&] { TScorePageControlEditor(form, page, {}); },
         "TScorePageControlEditor.Create,- No Tabs defined to create page control"},
        {[&] { TScorePageControlEditor(form, nullptr, one); }, "Invalid Owner, or Panel given!"},
        {[&] { TScorePageControlEditor(nullptr, page, one); }, "Invalid Owner, or Panel given!"},
    };
    for (const auto& [act, message] : bad) {
        try {
            act();
            ADD_FAILURE() << message;
        } catch (const dsk::EAssertionFailed& ex) {
            EXPECT_EQ(ex.Message(), message);
        }
    }
}

TEST_F(Scores, RecordTabsSwitchTheRecordsTableWithoutLeavingIt)
{
    auto* records = new TGDIPanel(form);
    records->SetParent(form);
    records->SetBounds(100, 100, 500, 300);
    // The region page is a child of the records panel, so it comes into view and disappears
    // together with that panel.
    auto* regionPage = new TGDIPanel(form);
    regionPage->SetParent(records);
    regionPage->SetBounds(0, 40, 500, 260);
    TRecordGroup& laps = scores().GetLapRecords(TC_WESTEUROPE);
    TRecordGroup& races = scores().GetTrackRecords(TC_WESTEUROPE);
    // The names set below go into the first entry, which is shown if the group has at least one
    // record.
    ASSERT_GT(laps.Count, 0);
    ASSERT_GT(races.Count, 0);
    // Both groups belong to the same region, so the different names are what tells lap records
    // from race records in the first row.
    laps.Entries[0].Name.Set("LapMan");
    races.Entries[0].Name.Set("RaceMan");
    const auto top = tabs(6, 0);
    const auto regions = tabs(3, 50);
    // Region tabs and top tabs have the same parent. A separate group number keeps a choice in one
    // set from unchecking the other.
    for (auto* r : regions)
        r->RadioGroupNumber = 3;
    // The pages are assigned and the region editor is attached before the refresh, so the first
    // update already sees the finished arrangement.
    auto open = [&] {
        auto* game = editor<TGameScorePageEditor>(form, page, top);
        game->SetPage(top[4], records);
        game->SetPage(top[5], records);
        auto* track = editor<TTrackScorePageEditor>(form, regionPage, regions);
        game->SetTrackScoreEditor(track);
        TMenuEditor::RefreshAll();
        return std::pair{game, track};
    };
    auto [game, track] = open();
    EXPECT_EQ(game->GetCurrentTab(), 0);
    EXPECT_TRUE(page->Visible());
    EXPECT_EQ(game->Table()->ValueLabel(0, CTT_POSITION)->Caption(), "1");
    // Tab 4 asks for lap records and tab 5 for race records. Both lead to the same panel, so the
    // second click changes the contents of the table while the panel stays.
    click(top[4]);
    EXPECT_TRUE(records->Visible());
    EXPECT_FALSE(page->Visible());
    EXPECT_TRUE(track->LapRecords());
    EXPECT_EQ(track->Table()->ValueLabel(0, CTT_NAME)->Caption(), "LapMan");
    click(top[5]);
    EXPECT_TRUE(records->Visible());
    EXPECT_EQ(game->GetCurrentTab(), 5);
    EXPECT_EQ(track->Table()->ValueLabel(0, CTT_NAME)->Caption(), "RaceMan");
    // Freed and made again: both start on tab 0.
    for (TMenuEditor* e : editors)
        e->Free();
    // The freed editors must leave the list, as TearDown frees whatever is in it. The pointers
    // from the first opening are dead from here on too.
    editors.clear();
    // The second opening reuses the same panels and tabs, on which tab 5 was last chosen. The new
    // editors start on tab 0 nevertheless and uncheck the old choice.
    auto [game2, track2] = open();
    EXPECT_EQ(game2->GetCurrentTab(), 0);
    EXPECT_EQ(track2->GetCurrentTab(), 0);
    EXPECT_TRUE(top[0]->Checked());
    EXPECT_FALSE(top[5]->Checked());
}

} // namespace
