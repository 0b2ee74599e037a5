/*
 * Decides what a computer racer goes for next, by scoring a small tree of goals. CreateGoals
 * builds the leaf goals first and then the composites that point to them, with the main goal on
 * top. About every 0.2 seconds the main goal clears the racer's target and evaluates its branches;
 * the kind of the winning leaf travels up through m_Chosen to the manager, where the racing state
 * reads it. The hit memory keeps a count for each object and remembers which count is highest.
 * Weights come from the goals file, looked up by sub-goal name and agent type.
 */
#include "game/ai/goals.hpp"

#include <cstdlib>
#include <vector>

#include "engine/obj_main.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {
constexpr const char* kGoalsFile = "aigoals.ini";

int chunk_of(int object)
{
    return object >= 0 && main_objects.status() != 0 && object < main_objects.size() ? main_objects[object].m_chunk
                                                                                     : -1;
}

float speed_of(int object)
{
    return object >= 0 && main_objects.status() != 0 && object < main_objects.size() ? main_objects[object].m_velocity.z
                                                                                     : 0.0f;
}
} // namespace

// The position in the table is the sub-goal kind, and ReadFromFile uses the name as its settings
// key, so changing the order or the spelling changes which weights a goal loads. Kinds outside 1
// to 9 give an empty string.
const char* GetSubGoalName(int kind)
{
    static const char* const names[] = {
        "",         "PICKUPBONUS", "PICKUPTURBO", "PICKUPREPAIR", "PICKUPMONEY", "OVERTAKECAR",
        "ANNOYING", "BASHCAR",     "HINDERCAR",   "CUTOFF"};
    return kind >= 1 && kind <= 9 ? names[kind] : "";
}

// ---- hit memory ----

void CAIHitMemory::Reset()
{
    for (int i = 0; i < kSlots; ++i) {
        m_Objects[i] = -1;
        m_Counts[i] = 0;
    }
    m_HighestIndex = -1;
}

// An object already listed gains one hit; a new one takes the free slot with the highest index,
// since the scan keeps overwriting free_slot. With every slot held by other objects the hit is not
// recorded.
void CAIHitMemory::IncreaseHitCount(int object)
{
    int free_slot = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (m_Objects[i] == object) {
            m_Counts[i] += 1;
            UpdateHitInfo();
            return;
        }
        if (m_Objects[i] == -1)
            free_slot = i;
    }
    if (free_slot >= 0) {
        m_Objects[free_slot] = object;
        m_Counts[free_slot] += 1;
    }
    UpdateHitInfo();
}

// The count stops at zero and the object keeps its slot, so a later hit goes on counting in the
// same place.
void CAIHitMemory::DecreaseHitCount(int object)
{
    for (int i = 0; i < kSlots; ++i)
        if (m_Objects[i] == object) {
            m_Counts[i] -= 1;
            if (m_Counts[i] < 0)
                m_Counts[i] = 0;
        }
    UpdateHitInfo();
}

// Only counts above zero qualify, and on a tie the lower slot wins: counts 2, 3, 3 give index 1.
// With no positive count the index stays -1, which GetHighest reports as object -1 with count 0.
void CAIHitMemory::UpdateHitInfo()
{
    float best = 0;
    m_HighestIndex = -1;
    for (int i = 0; i < kSlots; ++i)
        if (m_Counts[i] > best) {
            m_HighestIndex = i;
            best = m_Counts[i];
        }
    if (ai_debug_on())
        write_debug_log("UpdateHitInfo : new highestindex = %d with %f\n", m_HighestIndex, static_cast<double>(best));
}

int CAIHitMemory::GetHighest(float& count) const
{
    if (m_HighestIndex < 0) {
        count = 0;
        return -1;
    }
    count = m_Counts[m_HighestIndex];
    return m_Objects[m_HighestIndex];
}

// ---- goals ----

void CAIGoal::SetSubGoal(int kind)
{
    // Clearing takes effect at once, but any other kind is accepted only on a call where Tick
    // fires; otherwise the request is dropped and the old choice stays.
    if (kind == 0)
        m_Chosen = 0;
    else if (Tick())
        m_Chosen = kind;
}

bool CAIGoal::Tick()
{
    s_TickSum += ai_frame_time();
    // The sum restarts from zero, not from the remainder: 0.19 plus a frame of 0.03 fires at 0.22
    // and the extra 0.02 is lost.
    if (s_TickSum > 0.2f) {
        s_TickSum = 0;
        return true;
    }
    return false;
}

void CAIGoal::ReadFromFile()
{
    const char* key = GetSubGoalName(m_Kind);
    CQuorSettings line(key, m_Owner->GetAgentTypeName(), "", kGoalsFile);
    const std::string curLine = line.GetString();
    AI_ASSERT(curLine.length() > 0, "curLine.length() > 0", FormatString("Empty line at key %s", key));
    if (curLine.empty())
        return;
    std::vector<std::string> parsedLine;
    CString::Tokenize(curLine, ", ", parsedLine);
    AI_ASSERT(parsedLine.size() == 2, "parsedLine.Count() == 2",
              FormatString("CAIGoal::ReadFromFile - Not enough arguments at key %s", key));
    // Returning here, as for an empty line, leaves both m_Weight and m_Second as they were.
    if (parsedLine.size() != 2)
        return;
    m_Weight = static_cast<float>(std::strtod(parsedLine[0].c_str(), nullptr));
    m_Second = static_cast<float>(std::strtod(parsedLine[1].c_str(), nullptr));
}

// Every sub-goal is evaluated, even after a good score, so side effects such as setting the target
// happen in losing branches too. The comparison is strict, so the earlier sub-goal wins a tie. If
// none scores above zero, the choice is taken from the first one, which is 0 when its own
// evaluation cleared it.
float CAIGoal::EvalFunction(CAIObject* a_Caller)
{
    AI_ASSERT(a_Caller != nullptr, "a_Caller != NULL", "CAIGoal::EvalFunction : a_Caller == NULL");
    m_Chosen = 0;
    float best = 0;
    std::size_t index = 0;
    if (m_SubGoals.empty() || a_Caller == nullptr)
        return 0;
    for (std::size_t i = 0; i < m_SubGoals.size(); ++i) {
        const float x = m_SubGoals[i]->EvalFunction(a_Caller);
        if (x > best) {
            best = x;
            index = i;
        }
    }
    m_Chosen = m_SubGoals[index]->GetSubGoal();
    return best;
}

float CAIGoalPickupTurbo::EvalFunction(CAIObject*)
{
    m_Chosen = 0;
    if (static_cast<float>(m_Owner->m_TurboUnits) <= m_Owner->GetPersonality().TurboPickupTreshHold) {
        m_Chosen = m_Kind;
        return m_Weight;
    }
    return 0;
}

float CAIGoalPickupMoney::EvalFunction(CAIObject* a_Caller)
{
    m_Chosen = 0;
    // The threshold is cut to a whole number before the comparison, so 40.9 counts as 40 and a
    // random offset of 40.5 does not pass.
    if (m_Owner->IsRacer() && a_Caller != nullptr &&
        static_cast<float>(static_cast<int>(m_Owner->GetPersonality().MoneyHungry)) > a_Caller->m_RandomOffset) {
        m_Chosen = m_Kind;
        return m_Weight;
    }
    return 0;
}

float CAIGoalPickupRepair::EvalFunction(CAIObject* a_Caller)
{
    m_Chosen = 0;
    if (g_RaceStopped != 0 || a_Caller == nullptr || !a_Caller->IsRacer() ||
        ai_seam_racer_finished(a_Caller->GetFSMIndex()))
        return 0;
    const int damage = ai_seam_car_damage(m_Owner->GetObjectIndex());
    if (ai_debug_on())
        write_debug_log("car %s has damage %d\n", a_Caller->GetAgentTypeName().c_str(), damage);
    if (static_cast<float>(damage) > m_Owner->GetPersonality().RepairPickupTreshHold) {
        m_Chosen = m_Kind;
        return m_Weight;
    }
    return 0;
}

// Scores only when the caller's most frequent hitter is one of the racers 0 to 7 or the player,
// and speed, chunk distance and number of hits all fit the limits set for this goal.
float CAIGoalRevenge::EvalFunction(CAIObject* a_Caller)
{
    m_Chosen = 0;
    if (a_Caller == nullptr || !a_Caller->IsRacer())
        return 0;
    int n = 0;
    const int H = a_Caller->GetMostHittingObject(n);
    if (H < 0)
        return 0;
    const int hitter = CAIManager::GetFSMIndex(H);
    if (!((hitter >= 0 && hitter <= 7) || H == player_info.object))
        return 0;
    const float b = speed_of(H);
    const float c = speed_of(a_Caller->GetObjectIndex());
    const bool fast_enough = m_MinInclusive ? c >= m_MinSpeed : c > m_MinSpeed;
    const int d = signed_chunk_difference(chunk_of(a_Caller->GetObjectIndex()), chunk_of(H));
    // The hitter's speed must lie within m_Window of the caller's, ends included: at 30 with a
    // window of 5, from 25 to 35. The chunk difference is signed, so the limits also tell ahead
    // from behind.
    if (c - m_Window <= b && b <= c + m_Window && fast_enough && d >= m_MinDiff && d <= m_MaxDiff &&
        static_cast<float>(n) >= a_Caller->GetPersonality().IrritationTreshHold) {
        // The target is written as soon as the conditions hold, even if another goal then
        // outscores this one.
        a_Caller->m_TargetObject = H;
        m_Chosen = m_Kind;
        return m_Weight;
    }
    return 0;
}

void CAIGoalComposite::Build()
{
    ReadFromFile();
    for (CAIGoal* g : m_Parts)
        m_SubGoals.push_back(g);
}

float CAIGoalComposite::EvalFunction(CAIObject* a_Caller)
{
    const float r = CAIGoal::EvalFunction(a_Caller);
    // The children's scores only rank them against each other; the parent sees this goal's own
    // weight. With weight 3 and children scoring 5 and 8, it returns 3 and keeps the choice of the
    // child that scored 8.
    return r > 0 && m_Chosen != 0 ? m_Weight : 0.0f;
}

void CAIMainGoal::ReadFromFile()
{
    CQuorSettings value("MAINGOAL", m_Owner->GetAgentTypeName(), 0, kGoalsFile);
    m_MainValue = value.GetInt();
}

void CAIMainGoal::Build()
{
    ReadFromFile();
    for (CAIGoal* g : m_Parts)
        m_SubGoals.push_back(g);
}

void CAIMainGoal::Update()
{
    if (Tick()) {
        // Cleared before evaluating, so that a target from an earlier tick does not outlive the
        // conditions that set it. Between ticks both target and choice stay as they are.
        m_Owner->m_TargetObject = -1;
        EvalFunction(m_Owner);
    }
}

void CAIGoalManager::CreateGoals()
{
    m_Goals.clear();
    auto add = [this](CAIGoal* g) {
        m_Goals.emplace_back(g);
        g->Build();
        return g;
    };
    // The parts must exist before the composite that takes their pointers, and the composites
    // before the main goal.
    CAIGoal* turbo = add(new CAIGoalPickupTurbo(m_Owner));
    CAIGoal* repair = add(new CAIGoalPickupRepair(m_Owner));
    CAIGoal* money = add(new CAIGoalPickupMoney(m_Owner));
    CAIGoal* bonus = add(new CAIGoalComposite(m_Owner, TSG_PICKUPBONUS, "PickupBonus", turbo, money, repair));
    CAIGoal* bash = add(new CAIGoalBashcar(m_Owner));
    CAIGoal* hinder = add(new CAIGoalHindercar(m_Owner));
    CAIGoal* cutoff = add(new CAIGoalCutoff(m_Owner));
    CAIGoal* annoying = add(new CAIGoalComposite(m_Owner, TSG_ANNOYING, "Annoying", bash, hinder, cutoff));
    CAIGoal* overtake = add(new CAIGoalOvertake(m_Owner));
    add(new CAIMainGoal(m_Owner, bonus, annoying, overtake));
}

void CAIGoalManager::Update()
{
    GetMainGoal()->Update();
    m_Chosen = GetMainGoal()->GetSubGoal();
}
