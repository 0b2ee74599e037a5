/*
 * Owns the AI's agents in one list, where an agent's place is its index: eight racers, then the
 * local cops, the euro cops, the supercop and the traffic. The constructor fills the list in that
 * order, since AddObject appends and checks that the place matches the index. Other code reaches
 * an agent by index through GetObject, or from a car by first asking GetFSMIndex.
 * ReadBehaviorSettings loads the agent types and behaviours, then lets the current track choose
 * another behaviour for a type. handle_ai_agent runs one agent for a frame.
 */
#include "game/ai/ai_manager.hpp"

#include <strings.h>

#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kBehaviorFile = "BEHAVIOR.INI";
constexpr const char* kBehaviorDescription = "AI Behavior Settings";
// Kept outside the instance so that Exists() can answer without touching Instance().
bool g_ManagerExists = false;

// Tests against the fixed number of slots, not against how many agents have been added; GetObject
// checks the list's size as well.
bool IsValidObjectIndex(int a_Index)
{
    return a_Index >= 0 && a_Index < AI_NUM_FSM_ENTRIES;
}

bool same_without_case(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The new agent belongs to the caller. A country outside 0 to 7 gives null.
CAIObject* make_racer(int country)
{
    switch (country) {
    case 0:
        return new AI_AmericanRacer;
    case 1:
        return new AI_JapaneseRacer;
    case 2:
        return new AI_RussianRacer;
    case 3:
        return new AI_GermanRacer;
    case 4:
        return new AI_EnglishRacer;
    case 5:
        return new AI_FrenchRacer;
    case 6:
        return new AI_ItalianRacer;
    case 7:
        return new AI_DutchRacer;
    default:
        return nullptr;
    }
}

} // namespace

CAIManager::CAIManager()
{
    g_ManagerExists = true;
    const int opponents = get_nr_opponents();
    // With 3 opponents, slots 0 to 2 get the racer of their country and 3 to 7 a Dutch racer as
    // filler, so the cops start at the same index whatever the number of opponents.
    for (int i = 0; i < 8; ++i) {
        CAIObject* agent = nullptr;
        if (i < opponents) {
            agent = make_racer(ai_seam_racer_country(i));
            if (agent == nullptr) {
                QUOR_ASSERT_MSG(false, "Racer of unknown country");
                continue;
            }
        } else {
            agent = new AI_DutchRacer;
        }
        AddObject(i, agent);
    }
    for (int i = AI_FIRST_LOCALCOP; i < AI_FIRST_EUROCOP; ++i)
        AddObject(i, new AI_LocalCop);
    for (int i = AI_FIRST_EUROCOP; i < AI_SUPERCOP; ++i)
        AddObject(i, new AI_EuroCop);
    AddObject(AI_SUPERCOP, new CAISuperCop);
    for (int i = AI_FIRST_TRAFFIC; i < AI_NUM_FSM_ENTRIES; ++i)
        AddObject(i, new AI_Traffic);
    AI_ASSERT(static_cast<int>(m_Objects.size()) == AI_NUM_FSM_ENTRIES, "m_Objects.Count() == AI_NUM_FSM_ENTRIES",
              std::string());
}

CAIManager::~CAIManager()
{
    // Agents go from the back, the last added first, while those before them are still in the
    // list.
    while (!m_Objects.empty())
        m_Objects.pop_back();
    m_AgentTypes.clear();
    m_Behaviors.clear();
    g_ManagerExists = false;
}

bool CAIManager::Exists()
{
    return g_ManagerExists;
}

void CAIManager::AddObject(int a_MgrIndex, CAIObject* a_AIObject)
{
    QUOR_ASSERT(a_AIObject != 0);
    if (a_AIObject == nullptr)
        return;
    std::unique_ptr<CAIObject> owned(a_AIObject);
    AI_ASSERT(static_cast<int>(m_Objects.size()) == a_MgrIndex, "m_Objects.Count() == a_MgrIndex", std::string());
    // This index must equal the place in the list: SetObjectIndex copies it into the car's main
    // object, and GetFSMIndex reads it back to find the agent here.
    a_AIObject->m_FSMIndex = a_MgrIndex;
    m_Objects.push_back(std::move(owned));
}

CAIObject* CAIManager::GetObject(int a_Index) const
{
    AI_ASSERT(IsValidObjectIndex(a_Index), "IsValidObjectIndex(a_Index)",
              FormatString("Invalid object index (%d)", a_Index));
    // The second test catches an index that is a legal slot but has not been filled yet.
    if (!IsValidObjectIndex(a_Index) || a_Index >= static_cast<int>(m_Objects.size()))
        fatal_error("%s(%d) : Invalid object index (%d)", __FILE__, __LINE__, a_Index);
    return m_Objects[static_cast<std::size_t>(a_Index)].get();
}

int CAIManager::GetFSMIndex(int object)
{
    if (object < 0 || main_objects.status() == 0 || object >= main_objects.size())
        return -1;
    return main_objects[object].m_ai_index;
}

int CAIManager::GetTrafficIndex(int object) const
{
    // Without this test, -1 would match the first traffic agent that has no car, as such an agent
    // holds -1 too.
    if (object < 0)
        return -1;
    for (int i = AI_FIRST_TRAFFIC; i < static_cast<int>(m_Objects.size()); ++i)
        if (m_Objects[static_cast<std::size_t>(i)]->GetObjectIndex() == object)
            return i;
    return -1;
}

int CAIManager::GetAgentTypeIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < m_AgentTypes.size(); ++i)
        if (same_without_case(m_AgentTypes[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const CAIBehavior& CAIManager::GetBehavior(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Behaviors.size()))
        fatal_error("%s(%d) : Invalid object index (%d)", __FILE__, __LINE__, index);
    return m_Behaviors[static_cast<std::size_t>(index)];
}

void CAIManager::ReadBehaviorSettings()
{
    config_files().Register(kBehaviorFile, kBehaviorDescription);
    // The file must be selected before the lists and the track's section are read, as the reads
    // take the selected file.
    select_config_file(kBehaviorDescription);
    read_behavior_lists(m_AgentTypes, m_Behaviors);

    const int track = g_RaceInfo.etappe;
    // On track 3 the section is "Track 3 Behaviors", with the agent type's name as key. A type
    // with no entry there keeps the behaviour it already has.
    const std::string section = FormatString("Track %d Behaviors", track);
    for (auto& type : m_AgentTypes) {
        const std::string value = ReadIniString(section, type.name);
        if (value.empty())
            continue;
        int found = -1;
        // Ends at the first match, so the earlier of two behaviours with the same name wins.
        for (std::size_t j = 0; j < m_Behaviors.size() && found < 0; ++j)
            if (same_without_case(m_Behaviors[j].name, value))
                found = static_cast<int>(j);
        if (found < 0)
            fatal_error("%s(%d) : Track %d, agent type '%s' : Behavior '%s' not found", __FILE__, __LINE__, track,
                        type.name.c_str(), value.c_str());
        type.behaviorIndex = found;
    }
}

void handle_ai_agent(int entry)
{
    const FrameSectionScope timing(kFrameSectionAi);
    CAIManager::Instance().GetObject(entry)->HandleFrame();
}
