#pragma once
// The agent classes of the table: the eight racer classes over CAIOpponent, the local and
// European cops over CAICop, the super cop and traffic. Each names its agent type; the
// racers' and cops' driving comes with their own code; traffic's is traffic.hpp's.
#include "game/ai/ai_object.hpp"

class CAIOpponent : public CAIObject {
public:
    explicit CAIOpponent(const char* agentTypeName) : CAIObject(agentTypeName, true) {}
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
