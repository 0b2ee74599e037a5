/*
 * Runs the state machine of an AI object from two constant tables, one of states and one of
 * decisions, and a list of transitions read from statetable.ini. SetState puts the object in its
 * first state and loads the transitions for its agent type. Transition then tests them and may
 * change the current state, and Handle runs the code of whatever state is current. The two are
 * linked by m_Entered: each change sets it, and the next Handle clears it and calls the state's
 * enter function before its handler.
 */
#include "game/ai/fsm.hpp"

#include <vector>

#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/race/game_state.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

constexpr const char* kStateTableFile = "statetable.ini";

// Takes number and name from the same token, so the spelling expected in statetable.ini is the
// enumerator's own.
#define S(n, h, e)                                                                                                     \
    {                                                                                                                  \
        n, #n, h, e                                                                                                    \
    }
// ai_state_record indexes this table by state number, so the rows must stand in the order of the
// enumerators. The second pointer is the handler, run at each Handle; the third is the enter
// function, run once after a change and null where nothing has to be set up. States with a null
// handler can still be named in statetable.ini, but Handle asserts on them and runs nothing.
const AIStateRecord kStates[AI_NUM_STATES] = {
    S(RACING, &CAIObject::HandleStateRacing, nullptr),
    S(INIT_BASHING, nullptr, nullptr),
    S(BASHING, nullptr, nullptr),
    S(CHASING, nullptr, nullptr),
    S(STOP_RACER, nullptr, nullptr),
    S(UNDER_ARREST, &CAIObject::HandleStateUnderArrest, nullptr),
    S(KILL_COP, &CAIObject::HandleStateKillCop, nullptr),
    S(FINISHED, &CAIObject::HandleStateFinished, nullptr),
    S(BREAK_FREE, &CAIObject::HandleStateBreakFree, nullptr),
    S(FAR_AHEAD, nullptr, nullptr),
    S(FAR_BEHIND, nullptr, nullptr),
    S(FAR_BEHIND_CHEAT, nullptr, nullptr),
    S(WAIT_FOR_RACER, nullptr, nullptr),
    S(GIVE_UP, &CAIObject::HandleStateGiveUp, nullptr),
    S(FOLLOW_GHOST, nullptr, nullptr),
    S(MAKE_SPACE, nullptr, nullptr),
    S(HANDBRAKE_TURN, &CAIObject::HandleStateHandbrakeTurn, nullptr),
    S(FOLLOW_PATH, &CAIObject::HandleStateFollowPath, nullptr),
    S(IRRITATING, &CAIObject::HandleStateIrritating, nullptr),
    S(AGGRESSIVE, &CAIObject::HandleStateAggressive, nullptr),
    S(PUSHING_LEFT, &CAIObject::HandleStatePushing, nullptr),
    S(PUSHING_RIGHT, &CAIObject::HandleStatePushing, nullptr),
    S(COP_WAIT, &CAIObject::HandleStateCopWait, nullptr),
    S(SPEED_UP, &CAIObject::HandleStateSpeedUp, nullptr),
    S(FOLLOW_TACTIC, &CAIObject::HandleStateFollowTactic, nullptr),
    S(ACT_LIKE_TRAFFIC, &CAIObject::HandleStateActLikeTraffic, nullptr),
    S(ROADBLOCK, &CAIObject::HandleStateRoadblock, nullptr),
    S(TOTAL_LOSS, &CAIObject::HandleStateTotalLoss, nullptr),
    S(PENALTY_BONUS, &CAIObject::HandleStatePenaltyBonus, nullptr),
    S(PATROL, &CAIObject::HandleStatePatrol, &CAIObject::EnterStatePatrol),
    S(CHASE, &CAIObject::HandleStateChase, &CAIObject::EnterStateChase),
    S(ATTACK, nullptr, nullptr),
    S(PERFORM_ATTACK, nullptr, nullptr),
    S(BASH_INACTIVE_TARGET, &CAIObject::HandleStateBashInactiveTarget, &CAIObject::EnterStateBashInactiveTarget),
    S(SUPERCOP_BREAK_FREE, &CAIObject::HandleStateSupercopBreakFree, &CAIObject::EnterStateSupercopBreakFree),
    S(SUPERCOP_TOTAL_LOSS, &CAIObject::HandleStateSupercopTotalLoss, &CAIObject::EnterStateSupercopTotalLoss),
    S(SUPERCOP_ROLLED_OVER, &CAIObject::HandleStateSupercopRolledOver, &CAIObject::EnterStateSupercopRolledOver),
    S(SUPERCOP_INACTIVE, &CAIObject::HandleStateSupercopInactive, &CAIObject::EnterStateSupercopInactive),
    S(BEHAVIOR_01, &CAIObject::HandleStateBehavior01, &CAIObject::EnterStateBehavior01),
    S(BEHAVIOR_02, &CAIObject::HandleStateBehavior02, &CAIObject::EnterStateBehavior02),
    S(BEHAVIOR_03, &CAIObject::HandleStateBehavior03, &CAIObject::EnterStateBehavior03),
    S(BEHAVIOR_04, &CAIObject::HandleStateBehavior04, &CAIObject::EnterStateBehavior04),
    S(DRIVING, &CAIObject::HandleStateDriving, nullptr),
    S(REDLIGHT, &CAIObject::HandleStateRedLight, nullptr),
    S(END_OF_ROAD, &CAIObject::HandleStateEndOfRoad, nullptr),
    S(COLLISION, &CAIObject::HandleStateCollision, nullptr),
    S(PATH_CROSS, &CAIObject::HandleStatePathCross, nullptr),
    S(INVOEGEN, &CAIObject::HandleStateInvoegen, nullptr),
    S(AFSLAG, &CAIObject::HandleStateAfslag, nullptr),
    S(AVOID_RACER_LEFT, &CAIObject::HandleStateAvoidRacer, nullptr),
    S(AVOID_RACER_RIGHT, &CAIObject::HandleStateAvoidRacer, nullptr),
    S(CHANGE_LANE_LEFT, &CAIObject::HandleStateChangeLane, nullptr),
    S(CHANGE_LANE_RIGHT, &CAIObject::HandleStateChangeLane, nullptr),
};
#undef S

#define D(n)                                                                                                           \
    {                                                                                                                  \
        ADF_##n, #n, &CAIObject::n                                                                                     \
    }
// Transition indexes this table by the ADF_ number without a range check, so the row order must
// follow the enumerators, and LoadTransitions must drop names it cannot resolve.
const AIDecisionRecord kDecisions[AI_NUM_DECISIONS] = {
    D(AlwaysTrue),
    D(ArrestReady),
    D(BreakTimeElapsed),
    D(CharacterConditionActive),
    D(CharacterConditionStillActive),
    D(NewTargetFound),
    D(DistanceTooBig),
    D(TargetIsFarEnough),
    D(GotSpeedOfTarget),
    D(IsCopStuck),
    D(IsTotalLoss),
    D(ObjectStuck),
    D(PenaltyBonusActive),
    D(PlayerOutOfView),
    D(TacticNoLongerValid),
    D(TargetObjectStopped),
    D(Supercop_Cond_XToBehavior04),
    D(Supercop_IsLastStageFinished),
    D(Supercop_IsPlayerTotalLoss),
    D(Supercop_IsReadyToChase),
    D(Supercop_IsRolledOver),
    D(Supercop_IsStuck),
    D(Supercop_IsTargetActive),
    D(Supercop_IsTargetInactive),
    D(Supercop_IsTooFarFromTarget),
    D(Supercop_IsTotalLoss),
};
#undef D

} // namespace

// Gives null for numbers outside the table, NO_STATE among them; callers test for it before using
// the record.
const AIStateRecord* ai_state_record(int state)
{
    return state >= 0 && state < AI_NUM_STATES ? &kStates[state] : nullptr;
}

const AIDecisionRecord* ai_decision_record(int decision)
{
    return decision >= 0 && decision < AI_NUM_DECISIONS ? &kDecisions[decision] : nullptr;
}

// LAST and ANY have no row in the table because they are not states an object can be in: LAST is
// the state before the current one and is valid only as a target, ANY is valid only as a source.
// The match is exact, case included.
int ai_state_by_name(const std::string& name)
{
    if (name == "LAST")
        return STATE_LAST;
    if (name == "ANY")
        return STATE_ANY;
    for (const auto& s : kStates)
        if (name == s.name)
            return s.number;
    return NO_STATE;
}

int ai_decision_by_name(const std::string& name)
{
    for (const auto& d : kDecisions)
        if (name == d.name)
            return d.number;
    return ADF_NONE;
}

const char* ai_state_name(int state)
{
    const AIStateRecord* r = ai_state_record(state);
    return r != nullptr ? r->name : "?";
}

// Sets the starting state. It needs m_Owner in place, because LoadTransitions asks it for the
// agent type. The transitions are appended to the list, so later changes of state go through
// ChangeState, which leaves the list alone.
void CAIFiniteStateMachine::SetState(int a_State)
{
    AI_ASSERT(a_State != NO_STATE, "a_State != NO_STATE", "AIObject must get valid state");
    // With both set alike, a transition to LAST before any other change stays in the starting
    // state.
    m_Current = m_Previous = a_State;
    m_Entered = 1;
    m_TimeInState = 0;
    LoadTransitions();
}

// Forces a change without consulting the transitions and returns the state that was left. Even a
// change to the current state restarts its time and makes the next Handle run the enter function
// again.
int CAIFiniteStateMachine::ChangeState(int state)
{
    // Handle reads the state's record from the 53-record table: any other value would be
    // read past its end.
    AI_ASSERT(state == NO_STATE || (state >= 0 && state < AI_NUM_STATES),
              "state == NO_STATE || (state >= 0 && state < AI_NUM_STATES)", FormatString("Invalid state %d", state));
    const int old = m_Current;
    m_Previous = m_Current;
    m_Current = state;
    m_TimeInState = 0;
    m_Entered = 1;
    return old;
}

// Reads keys 0 to COUNT - 1 from the section named after the agent type. A faulty line is skipped
// and the rest still load; the order of the keys is kept, and it decides which transition wins in
// Transition.
void CAIFiniteStateMachine::LoadTransitions()
{
    const std::string& section = m_Owner->GetAgentTypeName();
    CQuorSettings count("COUNT", section, 0, kStateTableFile);
    const int n = count.GetInt();
    for (int key = 0; key < n; ++key) {
        CQuorSettings line(IntToString(key), section, "", kStateTableFile);
        const std::string curLine = line.GetString();
        AI_ASSERT(curLine.length() > 0, "curLine.length() > 0", FormatString("Empty line at key %d", key));
        if (curLine.empty())
            continue;
        std::vector<std::string> parsedLine;
        // The fields are from-state, to-state, expected result and decision, split at commas or
        // spaces. The line CHASE, PATROL, 1, DistanceTooBig leaves CHASE for PATROL when
        // DistanceTooBig returns 1; with 0 in its place the change happens when the decision
        // returns 0.
        CString::Tokenize(curLine, ", ", parsedLine);
        AI_ASSERT(parsedLine.size() >= 4, "parsedLine.Count() >= 4",
                  FormatString("Not enough arguments at key %d", key));
        if (parsedLine.size() < 4)
            continue;
        const int FromState = ai_state_by_name(parsedLine[0]);
        AI_ASSERT(FromState != NO_STATE && FromState != STATE_LAST, "FromState != NO_STATE && FromState != STATE_LAST",
                  FormatString("Unknown from-state %s at key %d", parsedLine[0].c_str(), key));
        const int ToState = ai_state_by_name(parsedLine[1]);
        AI_ASSERT(ToState != NO_STATE && ToState != STATE_ANY, "ToState != NO_STATE && ToState != STATE_ANY",
                  FormatString("Unknown to-state %s at key %d", parsedLine[1].c_str(), key));
        const int DecisionFunc = ai_decision_by_name(parsedLine[3]);
        AI_ASSERT(DecisionFunc != ADF_NONE, "DecisionFunc != ADF_NONE",
                  FormatString("Unknown function %s at key %d", parsedLine[3].c_str(), key));
        // Repeats the asserted conditions so that a transition with an unresolved name never
        // reaches the list, where its decision number would be used as an index.
        if (FromState == NO_STATE || FromState == STATE_LAST || ToState == NO_STATE || ToState == STATE_ANY ||
            DecisionFunc == ADF_NONE)
            continue;
        auto t = std::make_unique<CAITransition>();
        t->from = FromState;
        t->to = ToState;
        t->expected = std::atoi(parsedLine[2].c_str());
        t->decision = DecisionFunc;
        m_Transitions.push_back(std::move(t));
    }
}

// One step: sound and forced changes by kind of object first, then at most one transition from the
// list. Forced changes come first so that the list is already tested against the new state.
void CAIFiniteStateMachine::Transition()
{
    CAIObject& owner = *m_Owner;
    const int entry = owner.GetFSMIndex();
    const float dt = ai_frame_time();
    // The index from GetFSMIndex selects the kind of object; one outside 0 to 26 gets neither
    // sound nor forced change and goes straight to the transitions.
    if (entry >= 0 && entry <= 7) {
        ai_seam_handle_object_sound(owner.GetObjectIndex(), 1);
        owner.m_CopChanceTime += dt;
    } else if (entry >= 8 && entry <= 26) {
        // Every chase ends with the player's race: the super cop goes out of its chase (and
        // drives on as traffic, SUPERCOP_INACTIVE), a local or European cop that chases, waits
        // or blocks the road drives on as traffic (and leaves play out of the player's view).
        // A cop on its path keeps to it, silent.
        const bool over = ai_player_race_over();
        // The target state is among the exclusions here and in the branch below. Without that,
        // each step after the race would change to it again, resetting its time and running its
        // enter function anew.
        if (over && entry == AI_SUPERCOP && m_Current != SUPERCOP_INACTIVE && m_Current != SUPERCOP_TOTAL_LOSS)
            ChangeState(SUPERCOP_INACTIVE);
        else if (over && entry < AI_SUPERCOP && m_Current != NO_STATE && m_Current != FINISHED &&
                 m_Current != ACT_LIKE_TRAFFIC && m_Current != KILL_COP && m_Current != TOTAL_LOSS &&
                 m_Current != FOLLOW_PATH)
            ChangeState(ACT_LIKE_TRAFFIC);
        // A cop on a path (a police path car) sounds its siren while it drives the path and
        // stops it where it cannot go on: its handler does it, the step neither starts it
        // again. A cop out of the chase (finished, driving on as traffic, the super cop out of
        // its chase or wrecked) is silent, and so is every cop once the player's race is over.
        if (over || m_Current == FINISHED || m_Current == ACT_LIKE_TRAFFIC || m_Current == SUPERCOP_INACTIVE ||
            m_Current == SUPERCOP_TOTAL_LOSS)
            ai_seam_stop_object_sound(owner.GetObjectIndex());
        else if (m_Current != FOLLOW_PATH)
            ai_seam_handle_object_sound(owner.GetObjectIndex(), 1);
        if (g_RaceInfo.texture_copy != 0)
            ai_seam_update_cop_blink(owner.GetObjectIndex());
    }
    // Tested in file order, and the first match ends the loop, so a line placed earlier has
    // priority. Decisions behind the match are not called in this step.
    for (const auto& t : m_Transitions) {
        // An ANY transition is passed over when its target is already current, as it would
        // otherwise re-enter that state at each step its decision holds. A transition that names
        // its from-state is not held back this way and may lead to itself.
        const bool applies = t->from == m_Current || (t->from == STATE_ANY && t->to != m_Current);
        if (!applies)
            continue;
        // The result is compared as a number with the expected field, so a decision has to return
        // exactly the value written in the file, not just something nonzero.
        const int result = (owner.*(kDecisions[t->decision].func))();
        if (result != t->expected)
            continue;
        if (ai_debug_on())
            write_debug_log("AIObject %i changes from state %s", entry, ai_state_name(m_Current));
        // Swapping keeps the way back: with PATROL current and CHASE previous, LAST gives CHASE
        // current and PATROL previous, and a second LAST returns to PATROL.
        if (t->to == STATE_LAST) {
            std::swap(m_Current, m_Previous);
        } else {
            m_Previous = m_Current;
            m_Current = t->to;
        }
        m_TimeInState = 0;
        m_Entered = 1;
        break;
    }
    // Added after a possible reset, so a state entered in this step already counts one frame when
    // the call returns, not 0.
    m_TimeInState += dt;
}

// Runs the current state. The record is fetched once at the start, so if the enter function
// changes the state, the handler called below is still that of the old one.
void CAIFiniteStateMachine::Handle()
{
    const AIStateRecord* record = ai_state_record(m_Current);
    if (m_Entered) {
        // Cleared before the enter function is called: if that function changes the state, the
        // flag it sets survives and the new state is entered at the next Handle.
        m_Entered = 0;
        if (record != nullptr && record->enter != nullptr)
            (m_Owner->*(record->enter))();
    }
    // Covers both a number without a record, such as NO_STATE, and a state listed with a null
    // handler; either way the object does nothing in this step.
    const bool has_handler = record != nullptr && record->handler != nullptr;
    AI_ASSERT(has_handler, "handler != NULL",
              FormatString("current state %d of AI object %d is NULL", m_Current, m_Owner->GetFSMIndex()));
    if (has_handler)
        (m_Owner->*(record->handler))();
}
