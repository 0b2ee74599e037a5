#pragma once
// Goals: a small tree of weighted goals chooses what a racer does next (collect a bonus,
// take revenge on the car that hit it most); the hit memory behind the revenge goals.
#include <memory>
#include <string>
#include <vector>

class CAIObject;

enum {
    TSG_NOSUBGOAL = 0,
    TSG_PICKUPBONUS = 1,
    TSG_PICKUPTURBO = 2,
    TSG_PICKUPREPAIR = 3,
    TSG_PICKUPMONEY = 4,
    TSG_OVERTAKECAR = 5,
    TSG_ANNOYING = 6,
    TSG_BASHCAR = 7,
    TSG_HINDERCAR = 8,
    TSG_CUTOFF = 9,
};

// "PICKUPBONUS" .. "CUTOFF" for 1..9, "" otherwise.
const char* GetSubGoalName(int kind);

class CAIHitMemory {
public:
    static constexpr int kSlots = 8;
    CAIHitMemory() { Reset(); }
    void Reset();
    // Counts a hit; a new hitter takes the highest free slot, none left: not recorded.
    void IncreaseHitCount(int object);
    void DecreaseHitCount(int object);
    void UpdateHitInfo();
    // The object with the highest count (-1 and 0 when none).
    int GetHighest(float& count) const;

    int m_Objects[kSlots];
    float m_Counts[kSlots];
    int m_HighestIndex;
};

class CAIGoal {
public:
    CAIGoal(CAIObject* owner, int kind, const char* name) : m_Owner(owner), m_Kind(kind), m_Name(name) {}
    virtual ~CAIGoal() = default;
    CAIGoal(const CAIGoal&) = delete;
    CAIGoal& operator=(const CAIGoal&) = delete;

    void ClearSubGoals() { m_SubGoals.clear(); }
    void SetSubGoal(int kind);
    // The gate shared by every goal of every agent: true once every 0.2 s of summed
    // frame time.
    static bool Tick();
    static void ResetTick() { s_TickSum = 0; }
    virtual void ReadFromFile();
    virtual float EvalFunction(CAIObject* a_Caller);
    virtual void Build() = 0;
    int GetSubGoal() const { return m_Chosen; }

    int GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetSecondValue() const { return m_Second; }

protected:
    CAIObject* m_Owner;
    int m_MainValue = 0;
    int m_Kind;
    int m_Chosen = 0;
    std::string m_Name;
    float m_Weight = 0;
    float m_Second = 0;
    std::vector<CAIGoal*> m_SubGoals;

private:
    static inline float s_TickSum = 0;
};

class CAIGoalLeaf : public CAIGoal {
public:
    using CAIGoal::CAIGoal;
    void Build() override { ReadFromFile(); }
};

class CAIGoalPickupTurbo : public CAIGoalLeaf {
public:
    explicit CAIGoalPickupTurbo(CAIObject* o) : CAIGoalLeaf(o, TSG_PICKUPTURBO, "PickupTurbo") {}
    float EvalFunction(CAIObject* a_Caller) override;
};
class CAIGoalPickupRepair : public CAIGoalLeaf {
public:
    explicit CAIGoalPickupRepair(CAIObject* o) : CAIGoalLeaf(o, TSG_PICKUPREPAIR, "PickupRepair") {}
    float EvalFunction(CAIObject* a_Caller) override;
};
class CAIGoalPickupMoney : public CAIGoalLeaf {
public:
    explicit CAIGoalPickupMoney(CAIObject* o) : CAIGoalLeaf(o, TSG_PICKUPMONEY, "PickupMoney") {}
    float EvalFunction(CAIObject* a_Caller) override;
};
// Bash, hinder and cut-off share one test with their own speed window and chunk range.
class CAIGoalRevenge : public CAIGoalLeaf {
public:
    CAIGoalRevenge(CAIObject* o, int kind, const char* name, float window, float minSpeed, bool minInclusive,
                   int minDiff, int maxDiff)
        : CAIGoalLeaf(o, kind, name), m_Window(window), m_MinSpeed(minSpeed), m_MinInclusive(minInclusive),
          m_MinDiff(minDiff), m_MaxDiff(maxDiff)
    {
    }
    float EvalFunction(CAIObject* a_Caller) override;

private:
    float m_Window, m_MinSpeed;
    bool m_MinInclusive;
    int m_MinDiff, m_MaxDiff;
};
class CAIGoalBashcar : public CAIGoalRevenge {
public:
    explicit CAIGoalBashcar(CAIObject* o) : CAIGoalRevenge(o, TSG_BASHCAR, "Bashcar", 10, 10, false, -1000000, -1) {}
};
class CAIGoalHindercar : public CAIGoalRevenge {
public:
    explicit CAIGoalHindercar(CAIObject* o) : CAIGoalRevenge(o, TSG_HINDERCAR, "Hindercar", 17, 10, true, 0, 1000000) {}
};
class CAIGoalCutoff : public CAIGoalRevenge {
public:
    explicit CAIGoalCutoff(CAIObject* o) : CAIGoalRevenge(o, TSG_CUTOFF, "Cutoff", 4, 14, true, -1, 1) {}
};
class CAIGoalOvertake : public CAIGoalLeaf {
public:
    explicit CAIGoalOvertake(CAIObject* o) : CAIGoalLeaf(o, TSG_OVERTAKECAR, "Overtake") {}
    float EvalFunction(CAIObject*) override
    {
        m_Chosen = 0;
        return 0;
    }
};
// A goal choosing among three others; scores its own weight when one of them fires.
class CAIGoalComposite : public CAIGoal {
public:
    CAIGoalComposite(CAIObject* o, int kind, const char* name, CAIGoal* a, CAIGoal* b, CAIGoal* c)
        : CAIGoal(o, kind, name), m_Parts{a, b, c}
    {
    }
    void Build() override;
    float EvalFunction(CAIObject* a_Caller) override;

private:
    CAIGoal* m_Parts[3];
};
class CAIMainGoal : public CAIGoal {
public:
    CAIMainGoal(CAIObject* o, CAIGoal* bonus, CAIGoal* annoying, CAIGoal* overtake)
        : CAIGoal(o, 0, ""), m_Parts{bonus, annoying, overtake}
    {
    }
    void ReadFromFile() override;
    void Build() override;
    virtual void Update();
    int GetMainValue() const { return m_MainValue; }

private:
    CAIGoal* m_Parts[3];
};

class CAIGoalManager {
public:
    explicit CAIGoalManager(CAIObject* owner) : m_Owner(owner) {}
    virtual ~CAIGoalManager() = default;
    void CreateGoals();
    void Update();
    int GetSubGoal() const { return m_Chosen; }
    // Tests: the chosen sub-goal until the next Update.
    void SetSubGoalForTests(int kind) { m_Chosen = kind; }

    CAIGoal* GetPickupTurbo() const { return m_Goals[0].get(); }
    CAIGoal* GetPickupRepair() const { return m_Goals[1].get(); }
    CAIGoal* GetPickupMoney() const { return m_Goals[2].get(); }
    CAIGoal* GetPickupBonus() const { return m_Goals[3].get(); }
    CAIGoal* GetBashcar() const { return m_Goals[4].get(); }
    CAIGoal* GetHindercar() const { return m_Goals[5].get(); }
    CAIGoal* GetCutoff() const { return m_Goals[6].get(); }
    CAIGoal* GetAnnoying() const { return m_Goals[7].get(); }
    CAIGoal* GetOvertake() const { return m_Goals[8].get(); }
    CAIMainGoal* GetMainGoal() const { return static_cast<CAIMainGoal*>(m_Goals[9].get()); }

private:
    CAIObject* m_Owner;
    std::vector<std::unique_ptr<CAIGoal>> m_Goals;
    int m_Chosen = 0;
};
