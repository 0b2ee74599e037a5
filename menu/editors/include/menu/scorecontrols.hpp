#pragma once
// Tables of text laid over a picture: a score table places windowless labels in columns
// and rows on a host control, at places read from a score layout section of the menu's
// INI file, and fills the cells. `TCtrlGameScore` shows the adventure's and the
// championships' best series ([SCORE_LAYOUT-A], 5 rows), `TCtrlTrackScore` a region's lap
// or race records ([SCORE_LAYOUT-E], 7 rows). A negative time (a reset entry) shows an
// empty cell. Misuse is an assertion with its text.
//
// During a series three tables show the current championship or adventure of the player
// database and the imported race result, each filled once when it is made:
// `TCtrlEndRanking` the standings of the player's club and its four rivals in standings
// order with points, club and total time ([SCORE_LAYOUT-C]), `TCtrlStatusRanking` the
// same clubs sorted by points ([SCORE_LAYOUT-D]), `TCtrlGameResults` the race's racers by
// place with their times ([SCORE_LAYOUT-B]).
#include <array>
#include <memory>
#include <string>

#include "desktop/quorobj.hpp"
#include "plat/gui.hpp"

namespace menu {

class TGDILabel;
class TGDIGraphic;
class TTarga;
class TSafeIniFile;

// The ten column slots; 3 and 9 are unused.
enum TScoreColumn : int {
    CTT_NAME = 0,
    CTT_SCORE = 1,
    CTT_POSITION = 2,
    CTT_TIME = 4,
    CTT_CLUB = 5,
    CTT_CARTYPE = 6,
    CTT_TRACK = 7,
    CTT_TRACKTIME = 8,
};
inline constexpr int kScoreColumns = 10;
inline constexpr int kScoreMaxRows = 9;

struct TScoreColumnRec {
    std::int32_t X = 0;
    std::string Title;
    std::uint8_t Kind = 0; // 0 absent, 1 text, 2 picture
};

class TCtrlScoreFormat {
public:
    TCtrlScoreFormat(int titleTop, int valueFontHeight, int titleFontHeight, int rowHeight, int titleHeight);
    void SetColumn(int slot, const TScoreColumnRec& column);
    const TScoreColumnRec& GetColumn(int slot) const;
    void ClearColumn(int slot);

    int TitleTop, ValueFontHeight, TitleFontHeight, RowHeight, TitleHeight;

private:
    std::array<TScoreColumnRec, kScoreColumns> m_columns{};
};

class TCtrlScore : public dsk::TQuorObject {
public:
    // The host must sit on the form (it parents every control the table makes).
    TCtrlScore(plat::gui::TComponent* form, plat::gui::TWinControl* host);
    ~TCtrlScore() override;
    const char* ClassName() const override { return "TCtrlScore"; }

    // The background control shows the picture; the host takes its size.
    void SetBackground(TTarga* picture);
    // 1 to 9 rows.
    void CreateList(int rows, const TCtrlScoreFormat& format);
    void SetScore(int row, int slot, const std::string& value);
    void SetScore(int row, int slot, std::int64_t value);
    void EnableScore(int row);
    void DisableScore(int row);

    int Rows() const { return m_rows; }
    TGDILabel* TitleLabel(int slot) const { return m_titles.at(static_cast<std::size_t>(slot)); }
    TGDILabel* ValueLabel(int row, int slot) const;
    TGDIGraphic* ValuePicture(int row, int slot) const;
    TGDIGraphic* Background() const { return m_background; }

protected:
    // The text of a language text id's name; empty when the value names no id.
    static std::string TitleText(const std::string& idName);
    // Reads the five vertical keys of a layout section.
    static TCtrlScoreFormat ReadFormat(TSafeIniFile& ini, const std::string& section);

private:
    TGDILabel* PlaceLabel(TGDILabel*& place, int x, int y, const std::string& text, int fontHeight);
    void PlacePicture(TGDIGraphic*& place, int x, int y);
    void CheckRow(int row, const char* what) const;
    void ShowRow(int row, bool visible);

    plat::gui::TComponent* m_form;
    plat::gui::TWinControl* m_host;
    int m_rows = 0;
    TGDIGraphic* m_background = nullptr;
    std::unique_ptr<TTarga> m_work1, m_work2;
    std::array<std::uint8_t, kScoreColumns> m_kinds{};
    std::array<TGDILabel*, kScoreColumns> m_titles{};
    std::array<std::array<TGDILabel*, 11>, kScoreColumns> m_labels{};
    std::array<std::array<TGDIGraphic*, 11>, kScoreColumns> m_pictures{};
};

class TCtrlGameScore : public TCtrlScore {
public:
    TCtrlGameScore(plat::gui::TComponent* form, plat::gui::TWinControl* host);
    const char* ClassName() const override { return "TCtrlGameScore"; }
    // Game type 2 only.
    void ShowAdventure(int gameType);
    // Car types 0 to 2.
    void ShowChampionship(int carType);
};

class TCtrlTrackScore : public TCtrlScore {
public:
    TCtrlTrackScore(plat::gui::TComponent* form, plat::gui::TWinControl* host);
    const char* ClassName() const override { return "TCtrlTrackScore"; }
    // Regions 0 to 2.
    void ShowLapTimes(int region);
    void ShowTrackTimes(int region);

private:
    void ShowGroup(int region, bool laps);
};

// The standings of the current series in standings order (the clubs' places): name,
// points, club label, total time; 5 rows. A place outside 0..4 or taken twice leaves a
// row empty (hidden).
class TCtrlEndRanking : public TCtrlScore {
public:
    TCtrlEndRanking(plat::gui::TComponent* form, plat::gui::TWinControl* host);
    const char* ClassName() const override { return "TCtrlEndRanking"; }
};

// The player's club and the four rivals by points, highest first (equal points keep that
// order): name, points, club label; 5 rows.
class TCtrlStatusRanking : public TCtrlScore {
public:
    TCtrlStatusRanking(plat::gui::TComponent* form, plat::gui::TWinControl* host);
    const char* ClassName() const override { return "TCtrlStatusRanking"; }
};

// The imported race result by place, first first (the player before an opponent of the
// same place): name and race time; one row per racer.
class TCtrlGameResults : public TCtrlScore {
public:
    TCtrlGameResults(plat::gui::TComponent* form, plat::gui::TWinControl* host);
    const char* ClassName() const override { return "TCtrlGameResults"; }
};

} // namespace menu
