#pragma once
// The agents' finite-state machine: the fixed tables of states and decisions, and the
// machine that fires at most one transition a frame and runs the current state's handler.
// Which state follows which is data: each agent type's section of statetable.ini.
#include <memory>
#include <string>
#include <vector>

class CAIObject;

enum AIState {
    NO_STATE = -1,
    RACING = 0,
    INIT_BASHING,
    BASHING,
    CHASING,
    STOP_RACER,
    UNDER_ARREST,
    KILL_COP,
    FINISHED,
    BREAK_FREE,
    FAR_AHEAD,
    FAR_BEHIND,
    FAR_BEHIND_CHEAT,
    WAIT_FOR_RACER,
    GIVE_UP,
    FOLLOW_GHOST,
    MAKE_SPACE,
    HANDBRAKE_TURN,
    FOLLOW_PATH,
    IRRITATING,
    AGGRESSIVE,
    PUSHING_LEFT,
    PUSHING_RIGHT,
    COP_WAIT,
    SPEED_UP,
    FOLLOW_TACTIC,
    ACT_LIKE_TRAFFIC,
    ROADBLOCK,
    TOTAL_LOSS,
    PENALTY_BONUS,
    PATROL,
    CHASE,
    ATTACK,
    PERFORM_ATTACK,
    BASH_INACTIVE_TARGET,
    SUPERCOP_BREAK_FREE,
    SUPERCOP_TOTAL_LOSS,
    SUPERCOP_ROLLED_OVER,
    SUPERCOP_INACTIVE,
    BEHAVIOR_01,
    BEHAVIOR_02,
    BEHAVIOR_03,
    BEHAVIOR_04,
    DRIVING,
    REDLIGHT,
    END_OF_ROAD,
    COLLISION,
    PATH_CROSS,
    INVOEGEN,
    AFSLAG,
    AVOID_RACER_LEFT,
    AVOID_RACER_RIGHT,
    CHANGE_LANE_LEFT,
    CHANGE_LANE_RIGHT,
    AI_NUM_STATES,
    STATE_ANY = 998,
    STATE_LAST = 999,
};

enum AIDecision {
    ADF_NONE = -1,
    ADF_AlwaysTrue = 0,
    ADF_ArrestReady,
    ADF_BreakTimeElapsed,
    ADF_CharacterConditionActive,
    ADF_CharacterConditionStillActive,
    ADF_NewTargetFound,
    ADF_DistanceTooBig,
    ADF_TargetIsFarEnough,
    ADF_GotSpeedOfTarget,
    ADF_IsCopStuck,
    ADF_IsTotalLoss,
    ADF_ObjectStuck,
    ADF_PenaltyBonusActive,
    ADF_PlayerOutOfView,
    ADF_TacticNoLongerValid,
    ADF_TargetObjectStopped,
    ADF_Supercop_Cond_XToBehavior04,
    ADF_Supercop_IsLastStageFinished,
    ADF_Supercop_IsPlayerTotalLoss,
    ADF_Supercop_IsReadyToChase,
    ADF_Supercop_IsRolledOver,
    ADF_Supercop_IsStuck,
    ADF_Supercop_IsTargetActive,
    ADF_Supercop_IsTargetInactive,
    ADF_Supercop_IsTooFarFromTarget,
    ADF_Supercop_IsTotalLoss,
    AI_NUM_DECISIONS,
};

using AIStateFunc = void (CAIObject::*)();
using AIDecisionFunc = int (CAIObject::*)();

struct AIStateRecord {
    int number;
    const char* name;
    AIStateFunc handler; // null: none
    AIStateFunc enter;   // null: none
};

struct AIDecisionRecord {
    int number;
    const char* name;
    AIDecisionFunc func;
};

// The record of a state 0..52; null for any other value.
const AIStateRecord* ai_state_record(int state);
const AIDecisionRecord* ai_decision_record(int decision);
// Exact names: a state number, 998 for "ANY", 999 for "LAST", -1 for none.
int ai_state_by_name(const std::string& name);
int ai_decision_by_name(const std::string& name);
// The state's name, "?" for none.
const char* ai_state_name(int state);

struct CAITransition {
    virtual ~CAITransition() = default;
    int from;
    int to;
    int expected;
    int decision;
};

class CAIFiniteStateMachine {
public:
    explicit CAIFiniteStateMachine(CAIObject* owner) : m_Owner(owner) {}
    virtual ~CAIFiniteStateMachine() = default;
    CAIFiniteStateMachine(const CAIFiniteStateMachine&) = delete;
    CAIFiniteStateMachine& operator=(const CAIFiniteStateMachine&) = delete;

    // The start state (-1 asserts); loads the owner's transitions.
    void SetState(int state);
    // Returns the old current state. A value other than -1 and 0..52 asserts.
    int ChangeState(int state);
    void Transition();
    void Handle();
    void LoadTransitions();

    int GetCurrentState() const { return m_Current; }
    int GetPreviousState() const { return m_Previous; }
    const AIStateRecord* GetCurrentStateRecord() const { return ai_state_record(m_Current); }
    const AIStateRecord* GetPreviousStateRecord() const { return ai_state_record(m_Previous); }
    float GetTimeInState() const { return m_TimeInState; }
    bool IsEntered() const { return m_Entered != 0; }
    const std::vector<std::unique_ptr<CAITransition>>& GetTransitions() const { return m_Transitions; }

private:
    CAIObject* m_Owner;
    int m_Current = NO_STATE;
    int m_Previous = NO_STATE;
    float m_TimeInState = 0;
    unsigned char m_Entered = 1;
    std::vector<std::unique_ptr<CAITransition>> m_Transitions;
};
