#pragma once
// Device commands, the device base with its command list and the per-frame active list,
// the command-table entry and the bound action.
#include <string>
#include <vector>

// One named command of a device: this frame's value, the previous frame's, and the ramp
// that pressed and released states follow when the command is analog.
class CInputCommand {
public:
    explicit CInputCommand(std::string name) : m_Name(std::move(name)) {}

    const std::string& GetName() const { return m_Name; }
    // The global id; throws while the manager has not numbered the command.
    int GetId() const;
    void SetId(int id) { m_Id = id; }
    void SetRates(float upRate, float downRate, bool analog)
    {
        m_UpRate = upRate;
        m_DownRate = downRate;
        m_Analog = analog;
    }
    float GetUpRate() const { return m_UpRate; }
    float GetDownRate() const { return m_DownRate; }
    bool IsAnalog() const { return m_Analog; }

    float m_PreviousValue = 0.0f;
    float m_Value = 0.0f;

private:
    std::string m_Name;
    int m_Id = -1;
    float m_UpRate = 0.1f;
    float m_DownRate = 0.1f;
    bool m_Analog = false;
};

// An entry of the manager's command table: the device's index and its command.
class CInputCommandRef {
public:
    CInputCommandRef(int deviceIndex, CInputCommand* command) : m_DeviceIndex(deviceIndex), m_InputCommand(command) {}
    int GetDeviceIndex() const { return m_DeviceIndex; }
    // Throws for a null command.
    CInputCommand& GetCommand() const;

private:
    int m_DeviceIndex;
    CInputCommand* m_InputCommand;
};

class CInputDevice {
public:
    CInputDevice() = default;
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;
    virtual ~CInputDevice() = default;

    // Opens the ordinal-th attached device of the kind; false when there is none.
    virtual bool Init(void* instance, void* window, int ordinal);
    virtual void Release() {}
    // Reads the device and sets this frame's command values.
    virtual void Update() = 0;
    // This frame's value of the command with the id: 0 unless the command was set.
    virtual float GetValue(int id);
    // The previous frame's value of the command with the id; 0 for an unknown id.
    virtual float GetPreviousValue(int id);

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    std::vector<CInputCommand>& GetCommands() { return m_Commands; }
    const std::vector<CInputCommand>& GetCommands() const { return m_Commands; }

    // Start of a frame: every value becomes the previous value; the active list empties.
    void BeginUpdate();
    // Sets a key-like command from its pressed state; returns the value.
    float SetCommandState(const std::string& name, bool pressed);
    // The same for the command at a position of the command list (no name lookup);
    // throws for a position outside the list.
    float SetCommandStateAt(int index, bool pressed);
    // Sets an axis-like command to a value; returns the number of active commands.
    int SetCommandValue(const std::string& name, float value);

    // The commands set this frame, as positions in the command list, in setting order.
    // It holds as many as the device has commands.
    std::vector<int> m_ActiveCommands;
    int m_NrCommands = 0;

protected:
    void AddCommand(const std::string& name);

private:
    // Checks the active list's room and finds the command; throws otherwise.
    int PrepareSet(const std::string& name);
    // Checks the active list's room; throws when it is full.
    void CheckRoom() const;
    void Activate(int index);

    std::string m_Name;
    std::vector<CInputCommand> m_Commands;
};

// A named action bound to up to five combinations of command-table entries (by index).
class CBindedAction {
public:
    static constexpr int kMaxCombinations = 5;

    CBindedAction(std::string name, int commandRef);
    const std::string& GetName() const { return m_Name; }
    // Opens a new combination with the entry; returns its index.
    int AddCombination(int commandRef);
    const std::vector<int>& GetCombination(int index) const;
    int GetNrCombinations() const { return m_NrCmdCombinations; }

private:
    std::vector<int> m_Combinations[kMaxCombinations];
    std::string m_Name;
    int m_NrCmdCombinations = 0;
};
