// The cops' tactic sets of COPS.INI and the give-up distance; see cop_tactics.hpp.
#include "game/ai/cop_tactics.hpp"

#include <cstdlib>
#include <iterator>
#include <string>

#include "game/ai/ai_assert.hpp"
#include "game/race/config_files.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kCopsFile = "COPS.INI";
constexpr const char* kCopsDescription = "AI Cop Settings";
// A name's position is its stage number: tactic_stage_by_name returns the index and
// get_tactic_stage_name turns it back, so reordering the list changes the numbers stored in loaded
// tactics.
constexpr const char* kStageNames[] = {"BESIDE",  "INTO",   "MEGAPHONE", "HANDBRAKE", "FRONT",
                                       "PUSHING", "CUTOFF", "FISHBONE",  "BOXING",    "BOXINGPUSH"};

// Negative means not read yet; get_give_up_chunk_distance fills it on demand.
int g_GiveUpChunkDistance = -1;

int tactic_stage_by_name(const std::string& name)
{
    for (int s = 0; s < static_cast<int>(std::size(kStageNames)); ++s)
        if (name == kStageNames[s])
            return s;
    return TS_NO_STAGE;
}

} // namespace

// Fills one tactic for each key from 0 to COUNT - 1 of the section. The read calls name no file,
// so COPS.INI has to be registered and selected before the first of them.
void CAICopTactics::Load(const char* section)
{
    config_files().Register(kCopsFile, kCopsDescription);
    select_config_file(kCopsDescription);
    m_NrTactics = read_ini_value_setting(section, "COUNT");
    AI_ASSERT(m_NrTactics > 0, "m_NrTactics > 0",
              FormatString("section '%s' not found, or section has no tactics", section));
    for (int key = 0; key < m_NrTactics; ++key) {
        // The table holds 30 tactics of 19 stages and a terminator; more is refused
        // before anything is written past it.
        AI_ASSERT(key < kMaxTactics, "m_NrTactics <= 30",
                  FormatString("section '%s' key %d: too many tactics or stages", section, key));
        if (key >= kMaxTactics)
            break;
        char value[256] = {};
        read_ini_string_setting(section, std::to_string(key).c_str(), value, sizeof value);
        CopTacticStage* tactic = m_Tactics[key];
        int entry = 0;
        if (value[0] != '\0') {
            const int n = get_ini_arguments_online(value, ",=:");
            // Arguments come in pairs of name and seconds: BESIDE=5,FRONT=3 gives n = 4, so k = 0
            // and k = 2 store {0, 5} and {4, 3}, and the terminator goes into entry 2.
            for (int k = 0; k < n; k += 2) {
                AI_ASSERT(entry < kMaxEntries - 1, "stages <= 19",
                          FormatString("section '%s' key %d: too many tactics or stages", section, key));
                // The last slot stays free for the terminator written after the loop.
                if (entry >= kMaxEntries - 1)
                    break;
                const std::string name = GetIniArgumentString(k).substr(0, 31);
                const int stage = tactic_stage_by_name(name);
                AI_ASSERT(stage != TS_NO_STAGE, "stage != TS_NO_STAGE",
                          FormatString("%s:%d Unrecognized tactic stage %s\n", __FILE__, __LINE__, name.c_str()));
                // A stage name without its seconds is the argument reader's error.
                const int seconds = std::atoi(GetIniArgumentString(k + 1).c_str());
                tactic[entry++] = CopTacticStage{stage, seconds};
            }
        }
        // Ends the tactic; with an empty value it lands in entry 0, which leaves a tactic without
        // stages.
        tactic[entry] = CopTacticStage{};
    }
}

// Numbers outside the table give a default entry, the same value Load writes as terminator, so a
// reader that steps past the last slot sees an end.
const CopTacticStage& CAICopTactics::GetEntry(int tactic, int stage) const
{
    static const CopTacticStage kNone;
    if (tactic < 0 || tactic >= kMaxTactics || stage < 0 || stage >= kMaxEntries)
        return kNone;
    return m_Tactics[tactic][stage];
}

CAICopTactics& local_cop_tactics()
{
    static CAICopTactics set;
    return set;
}

CAICopTactics& euro_cop_tactics()
{
    static CAICopTactics set;
    return set;
}

const char* get_tactic_stage_name(int stage)
{
    AI_ASSERT(stage != TS_NO_STAGE, "a_TacticStage != TS_NO_STAGE", std::string());
    if (stage < 0 || stage >= static_cast<int>(std::size(kStageNames)))
        return "???";
    return kStageNames[stage];
}

// Reads the setting once, with 20 as the default, and keeps it. A negative value in the file
// counts as unread and is looked up again at the next call.
int get_give_up_chunk_distance()
{
    if (g_GiveUpChunkDistance < 0) {
        CQuorSettings distance("giveUpChunkDistance", "Cop AI", 20, kCopsFile);
        g_GiveUpChunkDistance = distance.GetInt();
    }
    return g_GiveUpChunkDistance;
}

void reset_give_up_chunk_distance_for_tests()
{
    g_GiveUpChunkDistance = -1;
}
