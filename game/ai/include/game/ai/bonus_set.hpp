#pragma once
// The AI's knowledge of the stage's bonus items: the settings of "Bonus.ini" [General]
// (how far ahead a racer looks for a bonus, within how many chunks it aims straight at
// one, how far from the driver map an item may lie for the AI to use it), the usable bonus
// objects of the repair, money and turbo kinds, and a cursor per racer and kind that yields
// the next bonus ahead of the racer.
#include <string>
#include <utility>
#include <vector>

#include "shared/singleton.hpp"

// One kind: the object names of its section of "Bonus.ini" and the stage's usable objects
// of those names, in increasing main-object index.
class CAIBonus {
public:
    explicit CAIBonus(const std::string& kind);
    // A kind with the given object names (tests).
    CAIBonus(const std::string& kind, std::vector<std::string> names) : m_Kind(kind), m_Names(std::move(names)) {}
    virtual ~CAIBonus() = default;

    // Collects the active main objects of the kind's names that lie closer than
    // `maxDistance` to their nearest driver-map waypoint on side 1.
    void GetBonusesFromTrack(float maxDistance);

    const std::string& GetKind() const { return m_Kind; }
    const std::vector<std::string>& GetNames() const { return m_Names; }
    const std::vector<int>& GetObjects() const { return m_Objects; }
    bool GotBonusesFromTrack() const { return m_GotBonusesFromTrack; }

private:
    std::string m_Kind;
    std::vector<std::string> m_Names;
    std::vector<int> m_Objects;
    bool m_GotBonusesFromTrack = false;
};

class CAIBonusSet : public Singleton<CAIBonusSet> {
public:
    enum Kind { REPAIR = 0, MONEY = 1, TURBO = 2 };

    // Collects the objects of every kind (repair, money, turbo) once the stage is loaded.
    void Reset();
    CAIBonus& GetBonus(Kind kind) { return m_Bonuses[kind]; }
    int GetLookAhead() const { return m_LookAhead; }
    int GetPickupRange() const { return m_PickupRange; }
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    friend class Singleton<CAIBonusSet>;
    CAIBonusSet();
    CAIBonus m_Bonuses[3];
    int m_LookAhead = 20;
    int m_PickupRange = 5;
    float m_MaxDistance = 100.0f;
};

// A racer's walk over one kind's objects.
class CAIBonusCursor {
public:
    explicit CAIBonusCursor(CAIBonus* bonus) : m_Bonus(bonus) {}
    virtual ~CAIBonusCursor() = default;
    // The next object of the kind beyond `chunk` (its chunk not at or behind `chunk`),
    // wrapping to the first after the last; -1 when the kind has no usable object. The
    // cursor only moves forward (or wraps), so it is asked with the racer's own chunk.
    int NextBonus(int chunk);
    int GetPosition() const { return m_Position; }

private:
    CAIBonus* m_Bonus;
    int m_Position = 0;
};
