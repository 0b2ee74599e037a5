#pragma once
// How fast and how boldly an agent drives: the curve speeds per AI car class and bucket
// (curvedata.ini) and an agent type's personality (persons.ini and its curve ratios).
#include <string>

#include "shared/singleton.hpp"

inline constexpr int AI_NUM_CAR_CLASSES = 5;
inline constexpr int MAX_CURVERATIOS = 11;

// "NONE", "ATV", "SPORTS", "STANDARD", "CLASSIC".
const char* ai_car_class_name(int carClass);

class CAICurveData : public Singleton<CAICurveData, true> {
public:
    // All speeds 0, then the five class sections read again.
    void Init();
    void ReadCarClass(int carClass);
    // km/h; 0 = no speed given. A bucket outside 0..10 asserts.
    int GetCurveSpeed(int carClass, int bucket) const;

private:
    friend class Singleton<CAICurveData, true>;
    CAICurveData() = default;
    int m_Speeds[AI_NUM_CAR_CLASSES][MAX_CURVERATIOS] = {};
};

class CAIPersonality {
public:
    explicit CAIPersonality(const std::string& agentTypeName);
    // The character values from persons.ini and the five ratio lines from curvedata.ini.
    void Read();
    // A bucket outside 0..10 asserts.
    float GetCurveStyleFactor(int carClass, int bucket) const;
    const std::string& GetName() const { return m_Name; }

    float DesireToWin = 0;
    float TurboPickupTreshHold = 0;
    float RepairPickupTreshHold = 0;
    float RiskFactor = 1.0f;
    float MoneyHungry = 0;
    float IrritationTreshHold = 0;
    float DamageBehaviour = 0;
    float TurboDesire = 0;

private:
    std::string m_Name;
    float m_Ratios[AI_NUM_CAR_CLASSES][MAX_CURVERATIOS] = {};
};
