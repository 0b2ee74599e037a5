#pragma once
// The cops' tactics: timed sequences of stages (drive beside the target, get in front, box
// it in, ...) read from COPS.INI, one set for the local cops and one for the European
// cops, and the chunk distance at which a cop gives up its target.

// The tactic stages, by the words COPS.INI uses; TS_NO_STAGE ends a tactic.
enum TacticStage {
    TS_NO_STAGE = -1,
    TS_BESIDE = 0,
    TS_INTO,
    TS_MEGAPHONE,
    TS_HANDBRAKE,
    TS_FRONT,
    TS_PUSHING,
    TS_CUTOFF,
    TS_FISHBONE,
    TS_BOXING,
    TS_BOXINGPUSH,
};

struct CopTacticStage {
    int stage = TS_NO_STAGE;
    int seconds = 0;
};

// One set of at most 30 tactics of at most 19 stages (and their terminator).
class CAICopTactics {
public:
    static constexpr int kMaxTactics = 30;
    static constexpr int kMaxEntries = 20;

    // Reads the section of COPS.INI: COUNT tactics, key i holding "STAGE,seconds,..." pairs.
    // A missing section, a COUNT of 0 or above 30, a line of more than 19 pairs and an
    // unknown (case-sensitive) stage name are assertions naming the section.
    void Load(const char* section);
    int GetNrTactics() const { return m_NrTactics; }
    // Entry [tactic][stage]; indexes outside the table give the terminator.
    const CopTacticStage& GetEntry(int tactic, int stage) const;

private:
    int m_NrTactics = 0;
    CopTacticStage m_Tactics[kMaxTactics][kMaxEntries];
};

// The local cops' set and the European cops' set.
CAICopTactics& local_cop_tactics();
CAICopTactics& euro_cop_tactics();
// The stage's word; asserts for TS_NO_STAGE.
const char* get_tactic_stage_name(int stage);
// "Cop AI" giveUpChunkDistance of COPS.INI (20 without it), read on first use.
int get_give_up_chunk_distance();

// Tests: the give-up distance is read again on its next use.
void reset_give_up_chunk_distance_for_tests();
