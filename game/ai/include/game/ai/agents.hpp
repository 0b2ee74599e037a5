#pragma once
// The agent classes of the table: the eight racer classes over CAIOpponent, the local and
// European cops over CAICop, the super cop and traffic. Each names its agent type; the
// racers' driving is racer_agents.hpp's and opponent_tactics.cpp's; traffic's is
// traffic.hpp's.
#include "game/ai/ai_object.hpp"
#include "game/ai/bonus_set.hpp"
#include "plat/d3dtypes.hpp"

// A computer racer: the agent base with a bonus cursor per kind (repair, money, turbo) and
// its tactics in each state of the racers' state table.
class CAIOpponent : public CAIObject {
public:
    // Needs the AI bonus set (made at start-up).
    explicit CAIOpponent(const char* agentTypeName);
    ~CAIOpponent() override = default;

    void HandleStateFollowPath() override;
    void HandleStateRacing() override;
    void HandleStateIrritating() override;
    void HandleStateAggressive() override;
    void HandleStatePushing() override;
    void HandleStateTotalLoss() override;
    void HandleStateUnderArrest() override;
    void HandleStatePenaltyBonus() override;
    void HandleStateFinished() override;
    void HandleStateBreakFree() override;

    // Races along the lane of the lane choice.
    void DriveOnLane();
    // Aims at the target car's position plus `offset` turned by the target's heading, at the
    // target's forward speed plus `speedOffset`.
    void DriveToOffset(int target, const D3DVECTOR& offset, float speedOffset);
    // The racer's voice, event 1.
    void Speak();
    // Revenge on m_TargetObject: bump it from behind, get in front and slow down, cut in.
    void BashCar();
    void HinderCar();
    void CutOff();
    // The lane preference (0 stay, 1 towards the lower, 2 towards the higher lane number)
    // and the aim towards bonus object `bonus`; returns whether the walk back from the
    // bonus's waypoint reached the racer's chunk.
    bool RouteToBonus(int& lane, D3DVECTOR& point, int bonus);

    CAIBonusCursor& GetBonusCursor(CAIBonusSet::Kind kind) { return m_BonusCursors[kind]; }

private:
    CAIBonusCursor m_BonusCursors[3];
};

#define RUZI_AI_RACER(cls)                                                                                             \
    class cls : public CAIOpponent {                                                                                   \
    public:                                                                                                            \
        cls() : CAIOpponent(#cls) {}                                                                                   \
    }
RUZI_AI_RACER(AI_AmericanRacer);
RUZI_AI_RACER(AI_JapaneseRacer);
RUZI_AI_RACER(AI_RussianRacer);
RUZI_AI_RACER(AI_GermanRacer);
RUZI_AI_RACER(AI_EnglishRacer);
RUZI_AI_RACER(AI_FrenchRacer);
RUZI_AI_RACER(AI_ItalianRacer);
RUZI_AI_RACER(AI_DutchRacer);
#undef RUZI_AI_RACER

// A police agent: the slot it holds around its target (cop_agents.hpp), its state
// handlers and the ten tactic stages that FOLLOW_TACTIC runs.
class CAICop : public CAIObject {
public:
    explicit CAICop(const char* agentTypeName) : CAIObject(agentTypeName, false) {}
    ~CAICop() override;

    // The slot's offset in the target's axes, from the table of the cop's kind.
    D3DVECTOR GetRelativePosition(int slot) const;
    // The occupation record of a car: the player's own, or that of the agent driving it.
    static CAIRelativePositions& GetOccupation(int a_ObjectIndex);
    // Gives the held slot back in the target's record; all three fields -1.
    void ReleaseSlot();
    void ResetCopBookkeeping() override { ReleaseSlot(); }
    // One frame of driving to a slot around the target (chosen when the target or the
    // stage changed, from `preferredSlot` on), within the chunk window.
    void DriveToSlot(int preferredSlot, float scale, float speedFactor, int minChunk, int maxChunk);

    void HandleStateTotalLoss() override;
    // A police car handed over with its path: along the path's points at the path's pace
    // with its siren on; at the last point the siren stops and the car brakes to a stop.
    void HandleStateFollowPath() override;
    void HandleStateCopWait() override;
    void HandleStateSpeedUp() override;
    void HandleStateFollowTactic() override;
    void HandleStateGiveUp() override;
    void HandleStateActLikeTraffic() override;
    void HandleStateRoadblock() override;
    void HandleStateFinished() override;
    void HandleStateBreakFree() override;
    void HandleStateKillCop() override;
    void HandleStateHandbrakeTurn() override;

    virtual void StageFront();
    virtual void StageBeside();
    virtual void StageMegaphone();
    virtual void StageInto();
    virtual void StageHandbrake();
    virtual void StagePushing();
    virtual void StageCutoff();
    virtual void StageFishbone();
    virtual void StageBoxing();
    virtual void StageBoxingPush();

    int m_Slot = -1;
    int m_SlotTarget = -1;
    int m_SlotStage = -1;
    // ACT_LIKE_TRAFFIC took the car out of the simulation.
    bool m_OutOfSimulation = false;

private:
    // The cop's position in the target's axes.
    D3DVECTOR TargetFrameOffset() const;
    // The side slot (2 right, 6 left) on the side of the target where the cop already is.
    int BesideSlot() const;
    // Drives along the road towards the target by the lane choice.
    void DriveAlongRoad();
    void EndStageFrame();
};

class AI_LocalCop : public CAICop {
public:
    AI_LocalCop();
    ~AI_LocalCop() override = default;
};

class AI_EuroCop : public CAICop {
public:
    AI_EuroCop();
    ~AI_EuroCop() override = default;
};

// The super cop (entry 26): a single stronger pursuer of the player's car with a behaviour
// engine of its own (supercop.hpp): each state runs small stages, its values come from the
// behaviour BEHAVIOR.INI gives its agent type ("Supercop0").
class CAISuperCop : public CAICop {
public:
    CAISuperCop() : CAICop("AI_SuperCop") {}
    ~CAISuperCop() override = default;

    void EnterStatePatrol() override;
    void HandleStatePatrol() override;
    void EnterStateChase() override;
    void HandleStateChase() override;
    void EnterStateBashInactiveTarget() override;
    void HandleStateBashInactiveTarget() override;
    void EnterStateSupercopBreakFree() override;
    void HandleStateSupercopBreakFree() override;
    void EnterStateSupercopTotalLoss() override;
    void HandleStateSupercopTotalLoss() override;
    void EnterStateSupercopRolledOver() override;
    void HandleStateSupercopRolledOver() override;
    void EnterStateSupercopInactive() override;
    void HandleStateSupercopInactive() override;
    void EnterStateBehavior01() override;
    void HandleStateBehavior01() override;
    void EnterStateBehavior02() override;
    void HandleStateBehavior02() override;
    void EnterStateBehavior03() override;
    void HandleStateBehavior03() override;
    void EnterStateBehavior04() override;
    void HandleStateBehavior04() override;

    // The end of every state handler: timers, damage, the target relation, the drive values
    // into the car's controls, the car step, the countdowns and the overlay's view (the car's
    // handler then moves its wheels and lights).
    void FrameStep();
    // Chunk distance, offsets, lanes, position, curve angle and limit, road direction and
    // standing timer from the cars as they stand.
    void UpdateTargetRelation();

    // Relation to the target (the player's car); m_SuperCopStageKind holds the position
    // (0 unknown, 1 in front of the target, 2 behind it), m_SuperCopTargetGap the chunk
    // distance (target chunk - own chunk) and m_SuperCopStageTarget the target.
    D3DVECTOR m_Goal{0, 0, 0};
    D3DVECTOR m_PrevGoal{0, 0, 0};
    int m_PrevChunkDistance = 0;
    float m_GoalDistance = 0;
    float m_PrevGoalDistance = 0;
    float m_Lateral = 0;      // to the right of the target (positive)
    float m_Longitudinal = 0; // ahead of the target (positive)
    int m_TargetLane = 0;
    int m_OwnLane = 0;
    float m_CurveAngle = 0;  // 0 .. 500
    float m_CornerLimit = 0; // m/s; the largest float for none
    D3DVECTOR m_RoadDirection{0, 0, 1};
    float m_StandingTime = 0;
    // Drive values: steer -100..100, gas and brake 0..100.
    float m_Steer = 0;
    float m_Gas = 0;
    float m_Brake = 0;
    bool m_Handbrake = false;
    bool m_Turbo = false;
    // Behaviour stages.
    int m_Stage = -1;
    int m_NextStage = -1;
    float m_Countdown = 0;
    float m_TimeInStage = 0;
    float m_Countdown2 = 0;
    int m_RepeatCounter = 0;
    float m_RandomSteerFactor = 0;
    float m_SteerValue = 0;
    int m_ChosenBehaviour = -1;
    bool m_MegaphoneSaid = false;
    bool m_Turned = false;

private:
    void SteerToNextWaypoint();
    void SetStage(int stage, float countdown);
    void Finish() { m_SuperCopLastStageFinished = 1; }
    void Stop();
};

// A civilian car of the traffic pool (traffic.hpp).
class AI_Traffic : public CAIObject {
public:
    AI_Traffic() : CAIObject("AI_Traffic", false) {}
    ~AI_Traffic() override = default;

    void HandleStateAfslag() override;
    void HandleStateInvoegen() override;
    void HandleStatePathCross() override;
    void HandleStateCollision() override;
    void HandleStateEndOfRoad() override;
    void HandleStateRedLight() override;
    void HandleStateAvoidRacer() override;
    void HandleStateChangeLane() override;
    void HandleStateDriving() override;
};
