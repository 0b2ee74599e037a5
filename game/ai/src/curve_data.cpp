/*
 * Loads the numbers that shape how AI cars take curves and serves them by car class and curve
 * index. CAICurveData::Init fills a table of speeds from curvedata.ini, while a CAIPersonality
 * reads its traits from persons.ini and its own table of factors from curvedata.ini as it is
 * constructed. Both tables are cleared before reading, so an entry that is not filled stays 0. The
 * two getters share one index check and also give 0 outside their tables.
 */
#include "game/ai/curve_data.hpp"

#include <cstdlib>
#include <vector>

#include "game/ai/ai_assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {
constexpr const char* kCurveFile = "curvedata.ini";
constexpr const char* kPersonsFile = "persons.ini";

bool IsValidIndex(int a_Index)
{
    return a_Index >= 0 && a_Index < MAX_CURVERATIOS;
}
} // namespace

const char* ai_car_class_name(int carClass)
{
    static const char* const names[AI_NUM_CAR_CLASSES] = {"NONE", "ATV", "SPORTS", "STANDARD", "CLASSIC"};
    // The result serves as section name in ReadCarClass and as key in CAIPersonality::Read, so
    // these spellings must match the ini file.
    return carClass >= 0 && carClass < AI_NUM_CAR_CLASSES ? names[carClass] : "";
}

void CAICurveData::Init()
{
    for (auto& row : m_Speeds)
        for (int& s : row)
            s = 0;
    for (int c = 0; c < AI_NUM_CAR_CLASSES; ++c)
        ReadCarClass(c);
}

// The class is the section and the curve index the key: index 3 of class 2 is key 3 in section
// SPORTS, and 0 if absent.
void CAICurveData::ReadCarClass(int carClass)
{
    if (carClass < 0 || carClass >= AI_NUM_CAR_CLASSES)
        return;
    for (int b = 0; b < MAX_CURVERATIOS; ++b) {
        CQuorSettings speed(IntToString(b), ai_car_class_name(carClass), 0, kCurveFile);
        m_Speeds[carClass][b] = speed.GetInt();
    }
}

int CAICurveData::GetCurveSpeed(int carClass, int a_Index) const
{
    AI_ASSERT(IsValidIndex(a_Index), "IsValidIndex (a_Index)",
              FormatString("%s(%d) CAICurveData::GetCurveSpeed - invalid index %d", __FILE__, __LINE__, a_Index));
    // The assertion covers only the curve index; this test also bounds the class before the table
    // is read.
    if (!IsValidIndex(a_Index) || carClass < 0 || carClass >= AI_NUM_CAR_CLASSES)
        return 0;
    return m_Speeds[carClass][a_Index];
}

CAIPersonality::CAIPersonality(const std::string& agentTypeName) : m_Name(agentTypeName)
{
    Read();
}

void CAIPersonality::Read()
{
    for (auto& row : m_Ratios)
        for (float& r : row)
            r = 0;
    // Paired with keys by position: values[i] receives the setting named keys[i], so both lists
    // must change together.
    float* const values[] = {&DesireToWin, &TurboPickupTreshHold, &RepairPickupTreshHold, &RiskFactor,
                             &MoneyHungry, &IrritationTreshHold,  &DamageBehaviour,       &TurboDesire};
    const char* const keys[] = {"DesireToWin", "TurboPickupTreshHold", "RepairPickupTreshHold", "RiskFactor",
                                "MoneyHungry", "IrritationTreshHold",  "DamageBehaviour",       "TurboDesire"};
    for (int i = 0; i < 8; ++i) {
        CQuorSettings value(keys[i], m_Name, "0.0", kPersonsFile);
        *values[i] = ParseFloat(value.GetString(), nullptr);
    }
    for (int c = 0; c < AI_NUM_CAR_CLASSES; ++c) {
        // Here the personality is the section and the class the key, and one line holds the
        // factors for all curve indexes.
        CQuorSettings line(ai_car_class_name(c), m_Name, "1.0", kCurveFile);
        const std::string curLine = line.GetString();
        AI_ASSERT(curLine.length() > 0, "curLine.length() > 0", FormatString("Empty line at key %d", c));
        if (curLine.empty())
            continue;
        std::vector<std::string> parsedLine;
        CString::Tokenize(curLine, ", ", parsedLine);
        const auto& tokens = parsedLine;
        AI_ASSERT(tokens.size() == MAX_CURVERATIOS, "parsedLine.Count() == MAX_CURVERATIOS",
                  FormatString("Not enough arguments at key %d", c));
        // A row is taken whole or not at all: with too few or too many factors the class keeps its
        // zeros, and the next class is still read.
        if (tokens.size() != MAX_CURVERATIOS)
            continue;
        for (int b = 0; b < MAX_CURVERATIOS; ++b)
            m_Ratios[c][b] = static_cast<float>(std::strtod(tokens[static_cast<std::size_t>(b)].c_str(), nullptr));
    }
}

float CAIPersonality::GetCurveStyleFactor(int carClass, int a_Index) const
{
    AI_ASSERT(
        IsValidIndex(a_Index), "IsValidIndex (a_Index)",
        FormatString("%s(%d) CAIPersonality::GetCurveStyleFactor - invalid index %d", __FILE__, __LINE__, a_Index));
    if (!IsValidIndex(a_Index) || carClass < 0 || carClass >= AI_NUM_CAR_CLASSES)
        return 0;
    return m_Ratios[carClass][a_Index];
}
