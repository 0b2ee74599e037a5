/*
 * Owns the input devices through a factory and gives access to them by name or by index. Device
 * commands are read by name or by global id, or through named actions bound to them. The command
 * table joins the two sides: an entry pairs a device index with a command, and an action's
 * combinations hold table indexes, not pointers. The constructor and destructor are private, so
 * the object is reached through Instance() and ended by Exit().
 */
#pragma once
// The one owner of every input device: global command ids and named actions bound to
// device commands.
#include <memory>
#include <string>
#include <vector>

#include "input/input_command.hpp"
#include "input/input_exception.hpp"
#include "shared/factory.hpp"

class CInputManager {
public:
    // The single instance, made on first use.
    static CInputManager* Instance();

    void SetForceFeedback(bool on) { m_ForceFeedback = on; }
    bool HasForceFeedback() const { return m_ForceFeedback; }

    // Registers the device kinds and adds every attached device.
    void Init(void* instance, void* window);
    void Update();
    // Releases every device and deletes the manager.
    void Exit();

    void AddAllDevices();
    bool AddDevice(const std::string& typeName, int ordinal, const std::string& deviceName);
    int GetDeviceIndex(const std::string& deviceName) const;
    // Relies on GetDeviceIndex giving a negative number for a name that no device has.
    bool HasDevice(const std::string& deviceName) const { return GetDeviceIndex(deviceName) >= 0; }
    CInputDevice* GetDevice(const std::string& deviceName) const;
    int GetNumDevices() const { return m_Factory.Objects().Count(); }
    // The index is the position in the factory's object list, 0 .. GetNumDevices() - 1; it is not
    // checked here.
    CInputDevice* GetDevice(int index) const { return m_Factory.Objects()[index]; }

    int GetCommandId(const std::string& command, const std::string& device) const;
    float GetCommandValue(const std::string& command, const std::string& device, float* previous = nullptr) const;
    float GetCommandValueById(int id, float* previous = nullptr) const;
    bool IsCommandActive(const std::string& command, const std::string& device) const;

    int BindCommand(const std::string& action, const std::string& command, const std::string& device);
    int GetActionIndex(const std::string& action) const;
    float GetActionValue(const std::string& action, float* previous = nullptr) const;
    float GetCombinationValue(const std::vector<int>& combination, float* previous = nullptr) const;
    bool IsActionActive(const std::string& action) const;
    bool IsActionInactive(const std::string& action) const;
    // CInputCommand stores the rates and CBindedAction has no field for them, so actions bound to
    // the same command share them.
    void SetActionRates(const std::string& action, float upRate, float downRate, bool analog);

    void* GetAppInstance() const { return m_Instance; }
    void* GetWindow() const { return m_Window; }

private:
    CInputManager();
    ~CInputManager();
    void CheckInit() const;
    void AddCreator(CBaseCreator<CInputDevice>* creator);
    CInputDevice* CreateDevice(const std::string& typeName);
    void DeleteDevice(int index);
    // The table entry of the device's command with that name; -1 when none.
    int FindEntry(int deviceIndex, const std::string& command) const;
    const CBindedAction& GetAction(const std::string& action) const;

    static CInputManager* s_Instance;

    FactoryManager<CInputDevice> m_Factory;
    std::unique_ptr<CBaseCreator<CInputDevice>> m_Creators[3];
    // Entries hold raw pointers, so a command must outlive its entry and must not move while it is
    // listed.
    std::vector<CInputCommandRef> m_Commands;
    std::vector<CBindedAction> m_Actions;
    bool m_Initted = false;
    bool m_ForceFeedback = false;
    void* m_Instance = nullptr;
    void* m_Window = nullptr;
};
