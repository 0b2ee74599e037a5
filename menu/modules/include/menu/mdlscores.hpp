#pragma once
// The high-score module: the five best series of the adventure and of each championship
// class, and per track the best lap and race times, held as one block read whole from
// "<program>.HS" while the framework loads and written whole (atomically) while it saves.
// Without a file the tables come from the [SCORE_*] sections of the menu INI.
//
// A file of another version gives empty tables with the message "database incorrect
// version."; a file that is no high-score file at all gives a first start's tables. A file
// cut short keeps every entry and record group that lies whole in it; an entry (or a
// record group) cut off, or with a name, club, car type or count out of range, starts
// again as on a first start, and one message names what started again. Whenever loading
// changes what the file held, the file as it was is kept beside it ("<file>.damaged").
#include "menu/basemanager.hpp"
#include "menu/dbfiles.hpp"

namespace menu {

class TScoresModule : public TModule {
public:
    const char* ClassName() const override { return "TScoresModule"; }

    TScoresBlock& Block() { return m_block; }

    TGameScore& GetAdventureScore(int i);
    TGameScore& GetATVScore(int i);
    TGameScore& GetSportScore(int i);
    TGameScore& GetStandardScore(int i);
    TRecordGroup& GetLapRecords(int region);
    TRecordGroup& GetTrackRecords(int region);

    // 0: the candidate did not enter the table; 1: it entered; 2: it became first.
    int SubmitAdventureScore(const TGameScore& entry);
    int SubmitATVScore(const TGameScore& entry);
    int SubmitSportScore(const TGameScore& entry);
    int SubmitStandardScore(const TGameScore& entry);
    // Replaces the track's entries whose time is greater (unsigned) than the record's;
    // true when one was. A track without an entry gets none.
    bool SubmitLapTime(int track, const TTrackRecord& record);
    bool SubmitTrackTime(int track, const TTrackRecord& record);

    void ResetScores();
    void LoadDefaults();

    // The series order: points descending, place descending, time ascending (unsigned),
    // date descending; true when a sorts before b.
    static bool ScoreBefore(const TGameScore& a, const TGameScore& b);
    static int Submit(TScoreTable& table, const TGameScore& entry);
    static void ResetTable(TScoreTable& table);
    static void ResetGroup(TRecordGroup& group);

protected:
    void DoLoad() override;
    void DoSave() override;

private:
    // DoLoad's reading and mending of the file.
    void LoadFile();
    bool SubmitRecord(std::array<TRecordGroup, 4>& groups, int track, const TTrackRecord& record);
    // The tables and record groups of a first start (from the menu INI) into `block`.
    void FillDefaults(TScoresBlock& block);
    TScoresBlock m_block{};
    bool m_unreadable = false;            // the file could not be read: it is left alone
    std::vector<std::uint8_t> m_asLoaded; // the file's bytes as the load left the block
};

} // namespace menu
