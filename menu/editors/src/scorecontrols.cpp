/*
 * Builds and fills the menu's score tables. A table reads its column layout from a section of the
 * menu ini file, CreateList turns that into a grid of labels or pictures, and SetScore writes the
 * cells. The high score and track record tables create empty grids and are filled by their Show
 * methods, which can be called again for another group. The ranking and result tables gather their
 * entries, order them and fill the grid within the constructor. CreateList has to come before
 * SetScore, since it sets the row count and column kinds that SetScore checks.
 */
#include "menu/scorecontrols.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "desktop/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/gdigraphic.hpp"
#include "menu/gdilabel.hpp"
#include "menu/inifiles.hpp"
#include "menu/languagetext.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/menumanager.hpp"
#include "menu/targa.hpp"

namespace menu {
namespace {

TMenuManager& score_manager()
{
    dsk::Assert(GlobalMenuManager != nullptr, "TCtrlScore: the menu manager is not running");
    return *GlobalMenuManager;
}

// The game type of the adventure.
constexpr int kAdventureGameType = 2;

std::string score_text(int id)
{
    return score_manager().TranslationModule()->Text(static_cast<TLanguageText>(id));
}

// A time column's text: empty for the -1 of a reset entry.
std::string score_time(std::int32_t ms, bool lap)
{
    if (ms < 0)
        return {};
    return lap ? GameMenuUtils::FormatLapTime(ms) : GameMenuUtils::FormatTime(ms);
}

} // namespace

TCtrlScoreFormat::TCtrlScoreFormat(int titleTop, int valueFontHeight, int titleFontHeight, int rowHeight,
                                   int titleHeight)
    : TitleTop(titleTop), ValueFontHeight(valueFontHeight), TitleFontHeight(titleFontHeight), RowHeight(rowHeight),
      TitleHeight(titleHeight)
{
}

// A slot outside the table makes at() throw std::out_of_range. A negative slot does too, since the
// cast turns it into a huge number.
void TCtrlScoreFormat::SetColumn(int slot, const TScoreColumnRec& column)
{
    m_columns.at(static_cast<std::size_t>(slot)) = column;
}

const TScoreColumnRec& TCtrlScoreFormat::GetColumn(int slot) const
{
    return m_columns.at(static_cast<std::size_t>(slot));
}

void TCtrlScoreFormat::ClearColumn(int slot)
{
    m_columns.at(static_cast<std::size_t>(slot)) = TScoreColumnRec{};
}

TCtrlScore::TCtrlScore(plat::gui::TComponent* form, plat::gui::TWinControl* host)
    : m_form(form), m_host(host), m_work1(std::make_unique<TTarga>()), m_work2(std::make_unique<TTarga>())
{
    dsk::Assert(form != nullptr && host != nullptr, "TCtrlScore.Create: no form or host given");
    m_background = new TGDIGraphic(form);
    m_background->SetParent(host);
    m_background->SetBounds(0, 0, m_background->Width(), m_background->Height());
}

// The labels and pictures belong to the form and go with it.
TCtrlScore::~TCtrlScore() = default;

// The host takes the size of the picture. A null picture clears the background and leaves the
// host's size alone.
void TCtrlScore::SetBackground(TTarga* picture)
{
    m_background->LinkedGraphic().Assign(picture);
    if (picture)
        m_host->SetBounds(m_host->Left(), m_host->Top(), picture->Width(), picture->Height());
}

// The result is null for a cell that has never been given a label, as in a column of pictures, so
// callers check the column's kind first.
TGDILabel* TCtrlScore::ValueLabel(int row, int slot) const
{
    return m_labels.at(static_cast<std::size_t>(slot)).at(static_cast<std::size_t>(row));
}

TGDIGraphic* TCtrlScore::ValuePicture(int row, int slot) const
{
    return m_pictures.at(static_cast<std::size_t>(slot)).at(static_cast<std::size_t>(row));
}

// Takes the cell by reference: the first call creates the label and stores it there, later calls
// move and refill the same one. Colour and style are set only on creation, while position, height
// and caption are set again on each call.
TGDILabel* TCtrlScore::PlaceLabel(TGDILabel*& place, int x, int y, const std::string& text, int fontHeight)
{
    if (!place) {
        place = new TGDILabel(m_form);
        place->SetParent(m_host);
        place->SetTransparent(true);
        place->SetWordWrap(false);
        place->SetAntiAliased(true);
        plat::FontSpec font;
        font.name = "Tandrel";
        font.color = plat::clBlack;
        font.style = plat::fsBold;
        place->SetFont(font);
    }
    plat::FontSpec font = place->Font;
    // Only the size counts, so -12 and 12 in the layout give the same height.
    font.height = std::abs(fontHeight);
    place->SetFont(font);
    place->SetBounds(x, y, place->Width(), place->Height());
    place->SetCaption(text);
    place->SetVisible(true);
    // Puts the label one step above its host, so the host does not cover it. A host that is no
    // TGDIControl has no such value to build on.
    if (auto* host = dynamic_cast<TGDIControl*>(m_host))
        place->SetZValue(host->ZValue() + 1);
    return place;
}

void TCtrlScore::PlacePicture(TGDIGraphic*& place, int x, int y)
{
    if (!place) {
        place = new TGDIGraphic(m_form);
        place->SetParent(m_host);
        place->SetTransparent(false);
        place->SetTranslucent(true);
    }
    place->SetBounds(x, y, place->Width(), place->Height());
    place->SetVisible(true);
    // A reused cell may still be linked to the picture of an earlier list, so it starts out empty.
    place->LinkedGraphic().Assign(nullptr);
}

// Can be called again with another format: existing labels and pictures are reused, and those that
// do not suit the column's new kind are hidden, not deleted. Kind 0 is an unused column, kind 1
// holds labels, and another kind holds pictures.
void TCtrlScore::CreateList(int rows, const TCtrlScoreFormat& format)
{
    DSK_ASSERT(rows >= 1 && rows <= kScoreMaxRows,
               dsk::Format("TCtrlScore.CreateList, Could not create a list of size %d!", {rows}));
    m_rows = rows;
    for (int slot = 0; slot < kScoreColumns; ++slot) {
        const TScoreColumnRec& c = format.GetColumn(slot);
        auto& labels = m_labels[static_cast<std::size_t>(slot)];
        auto& pictures = m_pictures[static_cast<std::size_t>(slot)];
        TGDILabel*& title = m_titles[static_cast<std::size_t>(slot)];
        m_kinds[static_cast<std::size_t>(slot)] = c.Kind;
        // An unused column hides its title and cells, which an earlier format may have left
        // showing.
        if (c.Kind == 0) {
            if (title)
                title->SetVisible(false);
            for (int r = 0; r < rows; ++r) {
                if (labels[static_cast<std::size_t>(r)])
                    labels[static_cast<std::size_t>(r)]->SetVisible(false);
                if (pictures[static_cast<std::size_t>(r)])
                    pictures[static_cast<std::size_t>(r)]->SetVisible(false);
            }
            continue;
        }
        PlaceLabel(title, c.X, format.TitleTop, c.Title, format.TitleFontHeight);
        // The rows start below the title. With TitleTop 10, TitleHeight 20 and RowHeight 15 they
        // lie at 30, 45 and 60.
        int y = format.TitleTop + format.TitleHeight;
        for (int r = 0; r < rows; ++r, y += format.RowHeight) {
            TGDILabel*& label = labels[static_cast<std::size_t>(r)];
            TGDIGraphic*& picture = pictures[static_cast<std::size_t>(r)];
            if (c.Kind == 1) {
                if (picture)
                    picture->SetVisible(false);
                PlaceLabel(label, c.X, y, "", format.ValueFontHeight);
            } else {
                if (label)
                    label->SetVisible(false);
                PlacePicture(picture, c.X, y);
            }
        }
    }
}

// Checks against the rows of the current list, not the largest possible number, because cells
// beyond m_rows may not have been created.
void TCtrlScore::CheckRow(int row, const char* what) const
{
    DSK_ASSERT(row >= 0 && row < m_rows,
               dsk::Format(std::string(what) + ", index %d out of bounds (%d)", {row, m_rows}));
}

void TCtrlScore::SetScore(int row, int slot, const std::string& value)
{
    CheckRow(row, "TCtrlScore.HighLightScore");
    // Writing to an unused column is an error, as it has no cells. A column of pictures passes
    // this test, but the text is then ignored.
    DSK_ASSERT(slot >= 0 && slot < kScoreColumns && m_kinds[static_cast<std::size_t>(slot)] != 0,
               "Unable to set score, control is not formated correctly!");
    if (m_kinds[static_cast<std::size_t>(slot)] == 1)
        ValueLabel(row, slot)->SetCaption(value);
}

void TCtrlScore::SetScore(int row, int slot, std::int64_t value)
{
    SetScore(row, slot, std::to_string(value));
}

// Changes the label columns only; pictures and titles stay as they are. The captions are kept too,
// so a hidden row comes back with its old text unless it is set again.
void TCtrlScore::ShowRow(int row, bool visible)
{
    CheckRow(row, "TCtrlScore.EnableScore");
    for (int slot = 0; slot < kScoreColumns; ++slot)
        if (m_kinds[static_cast<std::size_t>(slot)] == 1)
            ValueLabel(row, slot)->SetVisible(visible);
}

void TCtrlScore::EnableScore(int row)
{
    ShowRow(row, true);
}

void TCtrlScore::DisableScore(int row)
{
    ShowRow(row, false);
}

// Translates a text's identifier, as written in the ini file, into the menu's language. An unknown
// or empty-handed lookup gives an empty title, not an error.
std::string TCtrlScore::TitleText(const std::string& idName)
{
    const auto id = FindLanguageText(idName);
    return id ? score_text(*id) : std::string();
}

TCtrlScoreFormat TCtrlScore::ReadFormat(TSafeIniFile& ini, const std::string& section)
{
    const int top = ini.ReadInteger(section, "CTT_Y", 0);
    const int titleHeight = ini.ReadInteger(section, "CTT_TITLEHEIGHT", 0);
    const int rowHeight = ini.ReadInteger(section, "CTT_CONTROLHEIGHT", 0);
    const int titleFont = ini.ReadInteger(section, "CTT_TITLEFONTHEIGHT", 0);
    const int valueFont = ini.ReadInteger(section, "CTT_CONTROLFONTHEIGHT", 0);
    // The constructor takes its arguments in another order than they are read here, and they are
    // plain ints, so a mix-up would still compile.
    return TCtrlScoreFormat(top, valueFont, titleFont, rowHeight, titleHeight);
}

namespace {

// The integer keys first, then the titles, in the order the table lists them.
TCtrlScoreFormat read_layout(TSafeIniFile& ini, const std::string& section,
                             std::initializer_list<std::pair<int, const char*>> columns,
                             TCtrlScoreFormat (*readFormat)(TSafeIniFile&, const std::string&),
                             std::string (*titleText)(const std::string&))
{
    TCtrlScoreFormat format = readFormat(ini, section);
    for (const auto& [slot, key] : columns) {
        TScoreColumnRec c;
        // The table's key becomes part of the ini key: "NAME" reads CTT_NAME_X here and
        // CTT_NAME_TITLE in the second loop. A missing position counts as 0.
        c.X = ini.ReadInteger(section, std::string("CTT_") + key + "_X", 0);
        c.Kind = 1;
        format.SetColumn(slot, c);
    }
    for (const auto& [slot, key] : columns) {
        // The column is fetched back so that adding the title keeps the X and Kind set in the
        // first loop.
        TScoreColumnRec c = format.GetColumn(slot);
        c.Title = titleText(ini.ReadString(section, std::string("CTT_") + key + "_TITLE", ""));
        format.SetColumn(slot, c);
    }
    return format;
}

} // namespace

TCtrlGameScore::TCtrlGameScore(plat::gui::TComponent* form, plat::gui::TWinControl* host) : TCtrlScore(form, host)
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    const TCtrlScoreFormat format = read_layout(
        ini, "SCORE_LAYOUT-A",
        {{CTT_NAME, "NAME"}, {CTT_SCORE, "SCORE"}, {CTT_POSITION, "POSITION"}, {CTT_CLUB, "CLUB"}, {CTT_TIME, "TIME"}},
        &ReadFormat, &TitleText);
    // Has to agree with the five entries show_game_table writes; a shorter list would fail the row
    // check.
    CreateList(5, format);
}

namespace {

// The member pointer selects which high score list is read, so the adventure and the championships
// share one filling loop.
void show_game_table(TCtrlGameScore& table, TGameScore& (TScoresModule::*entry)(int))
{
    TMenuManager& m = score_manager();
    for (int i = 0; i < 5; ++i) {
        const TGameScore& s = (m.ScoresModule()->*entry)(i);
        std::string club;
        m.ClubInfoModule()->GetClubLabel(s.Club, club);
        table.SetScore(i, CTT_NAME, s.Name.Get());
        table.SetScore(i, CTT_SCORE, std::int64_t{s.Points});
        // Place counts from 0 and is shown from 1, so a stored 0 appears as "1".
        table.SetScore(i, CTT_POSITION, std::int64_t{s.Place} + 1);
        table.SetScore(i, CTT_CLUB, club);
        table.SetScore(i, CTT_TIME, score_time(s.Time, false));
    }
}

} // namespace

void TCtrlGameScore::ShowAdventure(int gameType)
{
    DSK_ASSERT(gameType == kAdventureGameType,
               "TCtrlGameScore does not support Game Type: Quickrace and Championship!");
    show_game_table(*this, &TScoresModule::GetAdventureScore);
}

// Each car type has its own high score list. Downloaded cars have none and are refused, as is an
// unknown type.
void TCtrlGameScore::ShowChampionship(int carType)
{
    DSK_ASSERT(carType != CT_DOWNLOADED, "TCtrlGameScore does not support Championship: Download!");
    switch (carType) {
    case CT_STANDARD:
        show_game_table(*this, &TScoresModule::GetStandardScore);
        break;
    case CT_ATV:
        show_game_table(*this, &TScoresModule::GetATVScore);
        break;
    case CT_SPORT:
        show_game_table(*this, &TScoresModule::GetSportScore);
        break;
    default:
        dsk::Assert(false, dsk::Format("TCtrlGameScore does not support car type %d!", {carType}));
    }
}

TCtrlTrackScore::TCtrlTrackScore(plat::gui::TComponent* form, plat::gui::TWinControl* host) : TCtrlScore(form, host)
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    const TCtrlScoreFormat format =
        read_layout(ini, "SCORE_LAYOUT-E",
                    {{CTT_NAME, "NAME"}, {CTT_TRACK, "TRACK"}, {CTT_CARTYPE, "CARTYPE"}, {CTT_TRACKTIME, "TRACKTIME"}},
                    &ReadFormat, &TitleText);
    CreateList(7, format);
}

// Fills the table from one region's records, either lap or whole-track times. Regions run from 0
// up to but not including TC_DOWNLOADED, which has no records here.
void TCtrlTrackScore::ShowGroup(int region, bool laps)
{
    DSK_ASSERT(region != TC_DOWNLOADED, "TCtrlTrackScore does not support region: Download!");
    DSK_ASSERT(region >= 0 && region < TC_DOWNLOADED,
               dsk::Format("TCtrlTrackScore does not support region %d!", {region}));
    TMenuManager& m = score_manager();
    TScoresModule& scores = *m.ScoresModule();
    const TRecordGroup& group = laps ? scores.GetLapRecords(region) : scores.GetTrackRecords(region);
    for (int i = 0; i < Rows(); ++i) {
        // Count says how many entries are in use, and the size test keeps a larger Count from
        // reading past the array. Rows without a record are hidden: with Count 3, rows 3 to 6
        // disappear.
        if (i >= group.Count || i >= static_cast<int>(group.Entries.size())) {
            DisableScore(i);
            continue;
        }
        const TTrackRecord& r = group.Entries[static_cast<std::size_t>(i)];
        const TTrackInfo& t = m.TrackInfoModule()->GetTrack(r.Track);
        SetScore(i, CTT_NAME, r.Name.Get());
        SetScore(i, CTT_TRACK, !t.NameText.empty() ? t.NameText : score_text(t.NameId));
        SetScore(i, CTT_CARTYPE, m.TranslationModule()->GetCarTypeDescription(r.CarType));
        SetScore(i, CTT_TRACKTIME, score_time(r.Time, true));
        // The row may have been hidden when a region with fewer records was shown, so it is
        // switched on again.
        EnableScore(i);
    }
}

void TCtrlTrackScore::ShowLapTimes(int region)
{
    ShowGroup(region, true);
}

void TCtrlTrackScore::ShowTrackTimes(int region)
{
    ShowGroup(region, false);
}

// --- the series tables -------------------------------------------------------------

namespace {

constexpr int kChampionshipGameType = 1;

struct TRankingEntry {
    bool IsPlayer = false; // kept with the entry, not shown
    std::string Name;
    std::int32_t Points = 0;
    std::int32_t Club = 0;
    std::int32_t Time = 0;
    std::int32_t Position = 0;
};

// The series record's standings, rivals and club for the ranking tables.
struct TRankingSeries {
    // Points into the database record and is not a copy, so the structure is meant for use at
    // once, not for keeping.
    const std::array<TClubStanding, 8>* Standings = nullptr;
    std::array<std::int32_t, 4> Rivals{};
    std::int32_t Club = 0;
};

// Picks the record of the running series by game type, so the ranking code need not know whether
// it shows a championship or an adventure. A quick race has no standings and is refused.
TRankingSeries ranking_series()
{
    TMenuManager& m = score_manager();
    dsk::Assert(m.DatabaseModule() != nullptr, "TCtrlScore: the player database is not running");
    TDatabaseModule& db = *m.DatabaseModule();
    TRankingSeries s;
    switch (db.GetGameType()) {
    case kChampionshipGameType: {
        const TChampionshipRecord& c = db.GetCurrentChampionship();
        s.Standings = &c.Standings;
        s.Rivals = {c.Rivals[0], c.Rivals[1], c.Rivals[2], c.Rivals[3]};
        s.Club = c.Club;
        break;
    }
    case kAdventureGameType: {
        const TAdventureRecord& a = db.GetCurrentAdventure();
        s.Standings = &a.Standings;
        s.Rivals = {a.Rivals[0], a.Rivals[1], a.Rivals[2], a.Rivals[3]};
        s.Club = a.Club;
        break;
    }
    default:
        dsk::Assert(false, "TCtrlEndRanking.Create is not available in quickrace");
    }
    // Club numbers index the eight standings in ranking_entries, so they are checked before the
    // series is handed out.
    auto check = [](std::int32_t club) { dsk::Assert(club >= 0 && club < 8, dsk::Format("%d is no club", {club})); };
    check(s.Club);
    for (std::int32_t r : s.Rivals)
        check(r);
    return s;
}

// The player's club and the four rivals, in that order.
std::vector<TRankingEntry> ranking_entries(const TRankingSeries& s)
{
    TMenuManager& m = score_manager();
    std::vector<TRankingEntry> list;
    // The standings are indexed by club number, not by place. The player's row carries the
    // player's own name, the rivals' rows the names of their clubs.
    auto add = [&](std::int32_t club, bool player) {
        const TClubStanding& st = (*s.Standings)[static_cast<std::size_t>(club)];
        TRankingEntry e;
        e.IsPlayer = player;
        if (player)
            e.Name = m.DatabaseModule()->GetCurrentPlayerName();
        else
            m.ClubInfoModule()->GetClubName(club, e.Name);
        e.Points = st.Points;
        e.Club = club;
        e.Time = st.TotalTime;
        e.Position = st.Rank;
        list.push_back(e);
    };
    // The player goes in first. The ranking tables rely on this when two entries share a rank or
    // the same points.
    add(s.Club, true);
    for (std::int32_t r : s.Rivals)
        add(r, false);
    return list;
}

std::string club_label(std::int32_t club)
{
    std::string label;
    score_manager().ClubInfoModule()->GetClubLabel(club, label);
    return label;
}

const TRaceResults& imported_results()
{
    TMenuManager& m = score_manager();
    dsk::Assert(m.GameInterfaceModule() != nullptr, "TCtrlScore: the race interface is not running");
    return m.GameInterfaceModule()->GetResults();
}

} // namespace

TCtrlEndRanking::TCtrlEndRanking(plat::gui::TComponent* form, plat::gui::TWinControl* host) : TCtrlScore(form, host)
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    const TCtrlScoreFormat format = read_layout(
        ini, "SCORE_LAYOUT-C", {{CTT_NAME, "NAME"}, {CTT_SCORE, "SCORE"}, {CTT_CLUB, "CLUB"}, {CTT_TIME, "TIME"}},
        &ReadFormat, &TitleText);
    const TRankingSeries series = ranking_series();
    // Only the adventure compares the last race's opponents with the room in the table; the
    // championship shows its ranking without reading the race results.
    if (score_manager().DatabaseModule()->GetGameType() == kAdventureGameType)
        dsk::Assert(imported_results().NrOpponents <= 4, "There are not enough racers to show on the result list!");
    // Rows are filled by rank, counted from 0. The first entry with a rank keeps it, so the player
    // wins a clash, and ranks outside 0..4 are dropped. Ranks 0, 1, 1, 3, 7 fill rows 0, 1 and 3;
    // rows 2 and 4 are hidden.
    std::array<std::optional<TRankingEntry>, 5> rows;
    for (const TRankingEntry& e : ranking_entries(series))
        if (e.Position >= 0 && e.Position < 5 && !rows[static_cast<std::size_t>(e.Position)])
            rows[static_cast<std::size_t>(e.Position)] = e;
    CreateList(5, format);
    for (int i = 0; i < 5; ++i) {
        const auto& e = rows[static_cast<std::size_t>(i)];
        if (!e) {
            DisableScore(i);
            continue;
        }
        SetScore(i, CTT_NAME, e->Name);
        SetScore(i, CTT_SCORE, std::int64_t{e->Points});
        SetScore(i, CTT_CLUB, club_label(e->Club));
        SetScore(i, CTT_TIME, score_time(e->Time, false));
    }
}

TCtrlStatusRanking::TCtrlStatusRanking(plat::gui::TComponent* form, plat::gui::TWinControl* host)
    : TCtrlScore(form, host)
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    const TCtrlScoreFormat format = read_layout(
        ini, "SCORE_LAYOUT-D", {{CTT_NAME, "NAME"}, {CTT_SCORE, "SCORE"}, {CTT_CLUB, "CLUB"}}, &ReadFormat, &TitleText);
    std::vector<TRankingEntry> list = ranking_entries(ranking_series());
    // Most points first. The sort is stable, so on equal points the player stays ahead of the
    // rivals: a player with 20 and rivals with 30, 20, 5 and 10 give 30, player, 20, 10, 5.
    std::stable_sort(list.begin(), list.end(),
                     [](const TRankingEntry& a, const TRankingEntry& b) { return a.Points > b.Points; });
    CreateList(static_cast<int>(list.size()), format);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int row = static_cast<int>(i);
        SetScore(row, CTT_NAME, list[i].Name);
        SetScore(row, CTT_SCORE, std::int64_t{list[i].Points});
        SetScore(row, CTT_CLUB, club_label(list[i].Club));
    }
}

TCtrlGameResults::TCtrlGameResults(plat::gui::TComponent* form, plat::gui::TWinControl* host) : TCtrlScore(form, host)
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    const TCtrlScoreFormat format =
        read_layout(ini, "SCORE_LAYOUT-B", {{CTT_NAME, "NAME"}, {CTT_TRACKTIME, "TRACKTIME"}}, &ReadFormat, &TitleText);
    TMenuManager& m = score_manager();
    const TRaceResults& r = imported_results();
    // Unlike the series rankings, this list comes from the last race's results alone. The player's
    // figures are held apart from the opponents' and are added first.
    std::vector<TRankingEntry> list;
    TRankingEntry player;
    player.IsPlayer = true;
    player.Name = m.DatabaseModule()->GetCurrentPlayerName();
    player.Position = r.Position;
    player.Time = r.TrackTime;
    list.push_back(player);
    // Checked before the loop, so that at most four opponents are read and the list has no more
    // than five rows.
    dsk::Assert(r.NrOpponents <= 4, "There are too many racers to show on the result list!");
    for (int i = 0; i < r.NrOpponents; ++i) {
        const TRacerResult& racer = r.Racers[static_cast<std::size_t>(i)];
        TRankingEntry e;
        // An opponent's Country is used as the club number that gives the name.
        m.ClubInfoModule()->GetClubName(racer.Country, e.Name);
        e.Position = racer.Position;
        e.Time = racer.Time;
        list.push_back(e);
    }
    // Orders by finishing position, lowest first; on a tie the player, added first, stays in
    // front.
    std::stable_sort(list.begin(), list.end(),
                     [](const TRankingEntry& a, const TRankingEntry& b) { return a.Position < b.Position; });
    // The table is as long as the field: three opponents and the player give four rows.
    CreateList(static_cast<int>(list.size()), format);
    for (std::size_t i = 0; i < list.size(); ++i) {
        SetScore(static_cast<int>(i), CTT_NAME, list[i].Name);
        SetScore(static_cast<int>(i), CTT_TRACKTIME, score_time(list[i].Time, true));
    }
}

} // namespace menu
