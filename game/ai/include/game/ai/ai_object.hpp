#pragma once
// The agent base: ties an agent to the car it drives, holds the car's input record that
// the AI fills, its state machine, goals, hit memory and personality; the per-frame step,
// the base of every state operation, the decisions the state table calls, stuck
// detection, hit registration and the driving services shared by cops and racers.
#include <cstdint>
#include <memory>
#include <string>

#include "game/ai/curve_data.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/goals.hpp"
#include "game/race/car_controls.hpp"
#include "plat/d3dtypes.hpp"

class CAIShortTerm;
class CAICopTactics;

// The eight positions around a target that chasing cops take.
class CAIRelativePositions {
public:
    virtual ~CAIRelativePositions() = default;
    void Occupy(int position);
    void Release(int position);
    bool IsTaken(int position) const;
    // The first free position from `start` on, wrapping after 7; -1 when all are taken.
    int FindFree(int start) const;
    void SetReached(int position);
    void ClearReached(int position);
    bool IsReached(int position) const;

private:
    static bool valid(int p) { return p >= 0 && p < 8; }
    std::uint8_t m_Taken[8] = {};
    std::uint8_t m_Reached[8] = {};
};

// Agent kinds.
enum { AI_KIND_TRAFFIC = 0, AI_KIND_RACER = 1, AI_KIND_LOCALCOP = 2, AI_KIND_EUROCOP = 3, AI_KIND_SUPERCOP = 4 };

class CAIObject {
public:
    // `wantsCollisionID`: the car takes a collision bit of its own.
    CAIObject(const std::string& agentTypeName, bool wantsCollisionID);
    virtual ~CAIObject();
    CAIObject(const CAIObject&) = delete;
    CAIObject& operator=(const CAIObject&) = delete;

    void CreateFSM(int startState);
    void SetVehicle(int vehicleIndex);
    void SetObjectIndex(int object);
    int ChangeState(int state);
    void HandleFrame();
    // An agent's car (not the super cop's, which waits in its own state) on its side or roof
    // (its up axis more than 60 degrees from straight up) for more than 3 s is set back on
    // its wheels: a racer's or cop's on the road by reposition_on_road; a traffic car where it
    // lies on the road, or, off the road, on an exit or merging path or out of the player's
    // sight (more than 2 chunks behind or beyond the drawn chunks), taken out of play. Run by HandleFrame; true when
    // the car left play.
    bool RecoverRolledOverCar();
    void RegisterHit(int object);
    int GetMostHittingObject(int& count) const;
    void DriveToPoint(const D3DVECTOR& goal, const D3DVECTOR& direction, float speedOffset, float goalSpeed);
    // The point of the followed path (m_PathIndex) to drive to this frame: point k of the
    // path point counter (at least 1, the first segment gives the length), and the next one
    // once the car is within a third of the segment ending at k. False once the counter has
    // passed the last point: the path is done.
    bool AimAlongPath(D3DVECTOR& aim);
    float GetSlowdownFactor() const;
    CAIGoalManager* GetGoalManager() const;
    // The short-term avoidance of racers and cops (short_term.hpp); its correction mixed
    // into the steering by m_ShortTermBlend while it is active.
    void CreateShortTerm();
    void ApplyShortTermSteer();
    CAIShortTerm* GetShortTerm() const { return m_ShortTerm.get(); }
    // A cop taken out of play resets its own bookkeeping (the cop classes fill it).
    virtual void ResetCopBookkeeping() {}

    int GetFSMIndex() const { return m_FSMIndex; }
    int GetObjectIndex() const { return m_ObjectIndex; }
    const std::string& GetAgentTypeName() const { return m_AgentTypeName; }
    CAIFiniteStateMachine* GetFSM() const { return m_FSM.get(); }
    const CAIPersonality& GetPersonality() const { return m_Personality; }
    CAIPersonality& GetPersonality() { return m_Personality; }
    bool IsRacer() const { return m_FSMIndex >= 0 && m_FSMIndex <= 7; }
    bool IsCop() const { return m_FSMIndex >= 8 && m_FSMIndex <= 26; }
    // "Racer", "LocalCop", "EuroCop", "Supercop" (traffic: "Traffic").
    const char* GetAgentKindName() const;

    // Tactic-set access for cops: the stage of the current stage record (-1 without a
    // set or past the tactic's last stage), and a random tactic of the set.
    virtual int GetTacticStageEntry();
    // The seconds the current tactic stage lasts; 0 without a stage.
    int GetTacticStageSeconds() const;
    virtual int ChooseRandomTactic();

    // State operations: the base reports the state as not handled by this class.
    virtual void HandleStateAfslag();
    virtual void HandleStateInvoegen();
    virtual void HandleStatePathCross();
    virtual void HandleStateCollision();
    virtual void HandleStateEndOfRoad();
    virtual void HandleStateRedLight();
    virtual void HandleStateAvoidRacer();
    virtual void HandleStateChangeLane();
    virtual void HandleStateDriving();
    virtual void HandleStateFollowPath();
    virtual void HandleStateRacing();
    virtual void HandleStateIrritating();
    virtual void HandleStateAggressive();
    virtual void HandleStatePushing();
    virtual void HandleStateTotalLoss();
    virtual void HandleStateUnderArrest();
    virtual void HandleStatePenaltyBonus();
    virtual void HandleStateCopWait();
    virtual void HandleStateSpeedUp();
    virtual void HandleStateFollowTactic();
    virtual void HandleStateGiveUp();
    virtual void HandleStateActLikeTraffic();
    virtual void HandleStateRoadblock();
    virtual void HandleStateFinished();
    virtual void HandleStateBreakFree();
    virtual void HandleStateKillCop();
    virtual void HandleStateHandbrakeTurn();
    virtual void EnterStatePatrol();
    virtual void HandleStatePatrol();
    virtual void EnterStateChase();
    virtual void HandleStateChase();
    virtual void EnterStateBashInactiveTarget();
    virtual void HandleStateBashInactiveTarget();
    virtual void EnterStateSupercopBreakFree();
    virtual void HandleStateSupercopBreakFree();
    virtual void EnterStateSupercopTotalLoss();
    virtual void HandleStateSupercopTotalLoss();
    virtual void EnterStateSupercopRolledOver();
    virtual void HandleStateSupercopRolledOver();
    virtual void EnterStateSupercopInactive();
    virtual void HandleStateSupercopInactive();
    virtual void EnterStateBehavior01();
    virtual void HandleStateBehavior01();
    virtual void EnterStateBehavior02();
    virtual void HandleStateBehavior02();
    virtual void EnterStateBehavior03();
    virtual void HandleStateBehavior03();
    virtual void EnterStateBehavior04();
    virtual void HandleStateBehavior04();

    // Decisions (1 true, 0 false unless told).
    virtual int ArrestReady();
    virtual int ObjectStuck();
    virtual int AlwaysTrue();
    virtual int BreakTimeElapsed();
    virtual int CharacterConditionActive();
    virtual int CharacterConditionStillActive();
    virtual int NewTargetFound();
    virtual int DistanceTooBig();
    virtual int TacticNoLongerValid();
    virtual int PlayerOutOfView();
    virtual int TargetIsFarEnough();
    virtual int GotSpeedOfTarget();
    virtual int IsCopStuck();
    virtual int IsTotalLoss();
    virtual int PenaltyBonusActive();
    virtual int TargetObjectStopped();
    virtual int Supercop_IsStuck();
    virtual int Supercop_IsReadyToChase();
    virtual int Supercop_IsTooFarFromTarget();
    virtual int Supercop_IsTotalLoss();
    virtual int Supercop_IsRolledOver();
    virtual int Supercop_IsTargetInactive();
    virtual int Supercop_IsTargetActive();
    virtual int Supercop_IsLastStageFinished();
    virtual int Supercop_IsPlayerTotalLoss();
    virtual int Supercop_Cond_XToBehavior04();

    CAIHitMemory m_HitMemory;
    float m_ShortTermBlend = 0.5f;
    std::uint32_t m_CollisionID = 0;
    int m_VehicleIndex = -1;
    CAIRelativePositions m_RelativePositions;
    int m_FSMIndex = -1;
    int m_ObjectIndex = -1;
    int m_OwnObject = -1;
    std::string m_AgentTypeName;
    int m_TacticStage = 0;
    float m_StageTimer = 0;
    int m_TacticIndex = 0;
    int m_TargetPositions[10] = {};
    int m_TargetObject = -1;
    int m_Distance = 0;
    int m_Laps = 0;
    D3DVECTOR m_StartPosition{0, 0, 0};
    int m_PathIndex = 0;
    int m_TargetRelation = 0;
    int m_SuperCopDamage = 0;
    int m_TurboUnits = 100;
    // Racers: the nitro and invulnerability of the bonuses.
    int m_Nitro = 0;
    int m_Invulnerable = 0;
    unsigned m_InvulnerableStart = 0;
    float m_InvulnerableTime = 0;
    float m_ArrestTimer = 0;
    float m_StateTimer = 0;
    float m_SlowTime = 0;
    float m_CopChanceTime = 0;
    int m_CharacterFlags = 0;
    struct PathState {
        int pathPoint = 0, chunk = 0, previousChunk = 0, lapTrigger = 0;
        float speedLimit = 0;
    } m_PathState;
    CCarControls m_Controls;
    float m_RandomOffset = 0;
    int m_TrafficChunk = -1;
    int m_TrafficFlags = 0;
    float m_TrafficTime = 0;
    int m_TrafficSide = 0;
    int m_PathPoint = 0;
    float m_CruiseSpeed = 0;
    // Traffic: steer, gas 0..100, brake 0..100 for the simple force model.
    float m_TrafficControl[3] = {};
    std::uint8_t m_ReallyStuck = 0;
    std::uint8_t m_Stuck = 0;
    D3DVECTOR m_LastPosition{0, 0, 0};
    float m_StuckTime = 0;
    // How long the racer has stood with its nose against another car.
    float m_AgainstCarTime = 0;
    int m_BreakFreeAttempts = 0;
    float m_BreakFreeTime = 0;
    std::uint8_t m_TargetBehind = 0;
    // How long a racer's point has stayed behind it (turned round, it reverses): put back
    // on the road facing its way after a while.
    float m_BehindTime = 0;
    float m_SpinTimer = 0;
    // A police car on its path: how long it has stood (its siren ends when it cannot go on).
    float m_PathStandTime = 0;
    // How long the car has lain on its side or roof.
    float m_RolledOverTime = 0;
    int m_AgentKind = AI_KIND_RACER;
    // A finished racer: the lane (of its side's lanes) it comes to rest in once the player's
    // race is over, fixed when it first sees his car stand; -1 until then.
    int m_RestLane = -1;
    int m_BehaviorIndex = 0;
    // Super cop: its target gap (chunks), target-slow timer, stage kind and last-stage flag.
    int m_SuperCopTargetGap = 0;
    float m_SuperCopTargetSlowTime = 0;
    int m_SuperCopStageKind = 0;
    int m_SuperCopStageTarget = -1;
    int m_SuperCopLastStageFinished = 0;

protected:
    // The base's answer to a state operation it does not handle.
    void BaseStateFailure();
    void SetCopTactics(CAICopTactics* tactics) { m_CopTactics = tactics; }
    const CAICopTactics* GetCopTactics() const { return m_CopTactics; }

private:
    std::unique_ptr<CAIGoalManager> m_GoalManager;
    CAIPersonality m_Personality;
    CAICopTactics* m_CopTactics = nullptr;
    std::unique_ptr<CAIFiniteStateMachine> m_FSM;
    std::unique_ptr<CAIShortTerm> m_ShortTerm;
};

// Whether the car is out of the player's sight: more than 2 chunks behind his car or further
// ahead than he sees, and its chunk among none drawn (after his finish the camera may show the
// road behind him). A car may leave play there unseen.
bool ai_out_of_player_sight(int object);
