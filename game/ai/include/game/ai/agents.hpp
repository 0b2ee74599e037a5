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

class CAICop : public CAIObject {
public:
    explicit CAICop(const char* agentTypeName) : CAIObject(agentTypeName, false) {}
};

class AI_LocalCop : public CAICop {
public:
    AI_LocalCop() : CAICop("AI_LocalCop") {}
};

class AI_EuroCop : public CAICop {
public:
    AI_EuroCop() : CAICop("AI_EuroCop") {}
};

class CAISuperCop : public CAICop {
public:
    CAISuperCop() : CAICop("AI_SuperCop") {}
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
