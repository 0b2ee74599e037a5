/*
 * Keeps a device's named commands with their current and previous values, and the bindings that
 * group command references under an action name. A device's update starts with BeginUpdate, which
 * saves the current values and empties the active list; the setters then store new values and list
 * the commands they touch. GetValue looks just through that list, so a command not set since
 * BeginUpdate reads 0, while GetPreviousValue searches the whole set.
 */
#include "input/input_command.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "input/input_exception.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"

void ThrowInputException(const char* file, int line, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    char reason[2048];
    // A reason longer than the buffer is cut, not overrun. It is appended after the prefix has
    // been formatted, so percent signs in it are not interpreted again.
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    throw CInputException(FormatString("Input exception in: %s (%d)\n", file, line) + reason);
}

// The id stays -1 until CInputManager::AddDevice assigns one, so asking earlier throws.
int CInputCommand::GetId() const
{
    if (m_Id == -1)
        INPUT_THROW("Trying to get an uninitted command ID!");
    return m_Id;
}

CInputCommand& CInputCommandRef::GetCommand() const
{
    if (!m_InputCommand)
        INPUT_THROW("m_InputCommand == NULL");
    return *m_InputCommand;
}

bool CInputDevice::Init(void*, void*, int)
{
    return true;
}

// The active list grows along with the commands, which leaves room to list each command once per
// frame. Adding may move the commands in memory, so it has to be finished before the manager takes
// pointers to them in AddDevice.
void CInputDevice::AddCommand(const std::string& name)
{
    m_Commands.emplace_back(name);
    m_ActiveCommands.resize(m_Commands.size());
}

float CInputDevice::GetValue(int id)
{
    for (int i = 0; i < m_NrCommands; ++i) {
        const CInputCommand& c = m_Commands[static_cast<std::size_t>(m_ActiveCommands[static_cast<std::size_t>(i)])];
        if (c.GetId() == id)
            return c.m_Value;
    }
    return 0.0f;
}

float CInputDevice::GetPreviousValue(int id)
{
    for (const CInputCommand& c : m_Commands)
        if (c.GetId() == id)
            return c.m_PreviousValue;
    return 0.0f;
}

// Call this once per frame before any setter: a second call would copy the new values over the
// previous ones and hide the change between frames.
void CInputDevice::BeginUpdate()
{
    for (CInputCommand& c : m_Commands)
        c.m_PreviousValue = c.m_Value;
    m_NrCommands = 0;
}

void CInputDevice::CheckRoom() const
{
    const int room = static_cast<int>(m_ActiveCommands.size());
    if (m_NrCommands < 0 || m_NrCommands >= room)
        INPUT_THROW("Illegal index m_NrCommands. Buffer overflow?m_NrCommands: %d, max: %d", m_NrCommands, room);
}

int CInputDevice::PrepareSet(const std::string& name)
{
    CheckRoom();
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
        if (plat::iequals(m_Commands[i].GetName(), name))
            return static_cast<int>(i);
    INPUT_THROW("Trying to add a command that does not exist in this device!\nCommand: %s", name.c_str());
}

// Does no range check itself; the setters here run CheckRoom first.
void CInputDevice::Activate(int index)
{
    m_ActiveCommands[static_cast<std::size_t>(m_NrCommands)] = index;
    ++m_NrCommands;
}

float CInputDevice::SetCommandState(const std::string& name, bool pressed)
{
    return SetCommandStateAt(PrepareSet(name), pressed);
}

float CInputDevice::SetCommandStateAt(int index, bool pressed)
{
    CheckRoom();
    if (index < 0 || index >= static_cast<int>(m_Commands.size()))
        INPUT_THROW("Command position %d outside the %d commands of this device!", index,
                    static_cast<int>(m_Commands.size()));
    CInputCommand& c = m_Commands[static_cast<std::size_t>(index)];
    float v;
    if (c.IsAnalog()) {
        // The ramp starts from the previous frame's value, so setting a command twice in a frame
        // does not add up. With an up rate of 0.25, a held command goes 0.25, 0.5, 0.75, 1.
        v = pressed ? c.m_PreviousValue + c.GetUpRate() : c.m_PreviousValue - c.GetDownRate();
        // Written as a negated test so that NaN, for which each comparison is false, also becomes
        // 0.
        if (!(v >= 0.0f))
            v = 0.0f;
        if (v > 1.0f)
            v = 1.0f;
    } else {
        v = pressed ? 1.0f : 0.0f;
    }
    c.m_Value = v;
    // A released ramp still above 0 is listed too, so GetValue can report it on its way down.
    if (v > 0.0f)
        Activate(index);
    return v;
}

// Stores the value without a clamp, which lets axes be negative. Even a 0 takes a place in the
// active list, and the number of places used is returned.
int CInputDevice::SetCommandValue(const std::string& name, float value)
{
    const int index = PrepareSet(name);
    m_Commands[static_cast<std::size_t>(index)].m_Value = value;
    Activate(index);
    return m_NrCommands;
}

CBindedAction::CBindedAction(std::string name, int commandRef) : m_Name(std::move(name))
{
    AddCombination(commandRef);
}

// Starts a new combination holding this one command and returns its index. The constructor takes
// index 0, which is why BindCommand returns 0 for a new action.
int CBindedAction::AddCombination(int commandRef)
{
    const int i = m_NrCmdCombinations;
    if (i < 0 || i >= kMaxCombinations)
        INPUT_THROW("Illegal index m_NrCmdCombinations. Buffer overflow?m_NrCmdCombinations: %d, max: %d", i,
                    kMaxCombinations);
    m_Combinations[i].push_back(commandRef);
    ++m_NrCmdCombinations;
    return i;
}

const std::vector<int>& CBindedAction::GetCombination(int index) const
{
    if (index < 0 || index >= m_NrCmdCombinations)
        INPUT_THROW("Input group does not exist!\na_Combination: %d, m_NrCmdCombinations: %d", index,
                    m_NrCmdCombinations);
    return m_Combinations[index];
}
