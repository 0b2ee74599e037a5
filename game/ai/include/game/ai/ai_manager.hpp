#pragma once
// The AI manager: the table of the 52 agents of a race (racers 0-7, local cops 8-21,
// European cops 22-25, the super cop 26, traffic 27-51), the agent types and behaviours
// of BEHAVIOR.INI and the behaviour each agent type uses on the current track.
#include <memory>
#include <string>
#include <vector>

#include "game/ai/behavior.hpp"
#include "shared/singleton.hpp"

class CAIObject;

inline constexpr int AI_NUM_FSM_ENTRIES = 52;
inline constexpr int AI_FIRST_LOCALCOP = 8;
inline constexpr int AI_FIRST_EUROCOP = 22;
inline constexpr int AI_SUPERCOP = 26;
inline constexpr int AI_FIRST_TRAFFIC = 27;

class CAIManager : public Singleton<CAIManager> {
public:
    ~CAIManager() override;

    CAIObject* GetObject(int a_Index) const;
    static int GetFSMIndex(int object);
    int GetTrafficIndex(int object) const;
    int GetAgentTypeIndex(const std::string& name) const;
    void ReadBehaviorSettings();
    const CAIBehavior& GetBehavior(int index) const;

    int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
    const std::vector<CAIAgentType>& GetAgentTypes() const { return m_AgentTypes; }
    int GetBehaviorCount() const { return static_cast<int>(m_Behaviors.size()); }

    // The manager exists (tests and the race's shut-down).
    static bool Exists();

private:
    friend class Singleton<CAIManager>;
    CAIManager();
    void AddObject(int a_MgrIndex, CAIObject* a_AIObject);

    std::vector<std::unique_ptr<CAIObject>> m_Objects;
    std::vector<CAIAgentType> m_AgentTypes;
    std::vector<CAIBehavior> m_Behaviors;
};

// Runs one agent's per-frame step.
void handle_ai_agent(int entry);

// Puts the AI behind the calls the lower game libraries make of it (the cars' vehicle,
// collision group, dynamics type, agent and camera-watch lookups).
void install_ai_links();

// The race load's step: installs the links, then CAIManager::CreateInstance.
void create_ai_manager();

// The main object of entry `entry` when the camera watch may follow it: an agent linked to
// an active object, a racer entry only below the number of opponents; -1 otherwise (also
// before the manager exists).
int ai_watch_object(int entry);
