/*
 * Owns the single input manager, which creates the devices, numbers their commands and answers
 * queries by command or by action. Init registers the creators, then adds devices of each type
 * until one is not attached; Update must then run once per frame to refresh the values. A
 * command's id is its position in m_Commands, and actions store those positions, so queries go
 * from an action to an entry, then to its device and the value there. Values above the previous
 * frame's read as a press, values below as a release.
 */
#include "input/input_manager.hpp"

#include <new>

#include "input/directinput_device.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"

CInputManager* CInputManager::s_Instance = nullptr;

CInputManager* CInputManager::Instance()
{
    // Created on first use; after Exit has cleared the pointer, the next call makes a new manager
    // that needs its own Init.
    if (!s_Instance) {
        s_Instance = new (std::nothrow) CInputManager;
        if (!s_Instance)
            INPUT_THROW("Not enough memory for CInputManager!");
    }
    return s_Instance;
}

CInputManager::CInputManager()
{
    m_Creators[0] = std::make_unique<CommonCreator<CInputDevice, CKeyboardDevice>>();
    m_Creators[1] = std::make_unique<CommonCreator<CInputDevice, CMouseDevice>>();
    m_Creators[2] = std::make_unique<CommonCreator<CInputDevice, CJoystickDevice>>();
    m_Creators[0]->SetTypeName("Keyboard");
    m_Creators[1]->SetTypeName("Mouse");
    m_Creators[2]->SetTypeName("Joystick");
}

CInputManager::~CInputManager() = default;

void CInputManager::CheckInit() const
{
    if (!m_Initted)
        INPUT_THROW("InputManager not initted yet! Call CInputManager::Init first!");
}

// Turns the factory's exception into an input exception, so callers have one type to catch;
// CreateDevice and DeleteDevice do the same.
void CInputManager::AddCreator(CBaseCreator<CInputDevice>* creator)
{
    try {
        m_Factory.AddCreator(creator);
    } catch (const CFacManException& e) {
        INPUT_THROW("Could not register creator:\n%s", e.what());
    }
}

void CInputManager::Init(void* instance, void* window)
{
    m_Instance = instance;
    m_Window = window;
    for (auto& creator : m_Creators)
        AddCreator(creator.get());
    AddAllDevices();
    // Set last, so if adding a device throws, the manager still counts as not initialised and
    // CheckInit keeps refusing queries.
    m_Initted = true;
}

void CInputManager::Update()
{
    CheckInit();
    for (int i = 0; i < GetNumDevices(); ++i)
        GetDevice(i)->Update();
}

// Destroys the manager itself, so it must have been made with new, and no pointer to it, its
// devices or its commands may be used afterwards.
void CInputManager::Exit()
{
    for (int i = 0; i < GetNumDevices(); ++i)
        GetDevice(i)->Release();
    if (s_Instance == this)
        s_Instance = nullptr;
    delete this;
}

void CInputManager::AddAllDevices()
{
    // Names run Keyboard0, Keyboard1 and so on. The inner loop ends when AddDevice returns false,
    // so a device type's Init has to return false for some ordinal.
    for (const char* type : {"Keyboard", "Mouse", "Joystick"})
        for (int n = 0; AddDevice(type, n, FormatString("%s%d", type, n)); ++n) {
        }
}

CInputDevice* CInputManager::CreateDevice(const std::string& typeName)
{
    try {
        return m_Factory.Create(typeName);
    } catch (const CFacManException& e) {
        INPUT_THROW("Could not create device using creator %s!\n%s", typeName.c_str(), e.what());
    }
}

void CInputManager::DeleteDevice(int index)
{
    try {
        m_Factory.RemoveObject(index);
    } catch (const CFacManException& e) {
        INPUT_THROW("Could not delete device %d!\n%s", index, e.what());
    }
}

// Creates the device first and tries to attach it second, so a failed attempt has to be undone.
// Returns false when nothing is attached at this ordinal and throws on a duplicate name or a
// failed set-up.
bool CInputManager::AddDevice(const std::string& typeName, int ordinal, const std::string& deviceName)
{
    if (HasDevice(deviceName))
        INPUT_THROW("Device %s already exists!", deviceName.c_str());
    CInputDevice* device = CreateDevice(typeName);
    // The new device is taken to be the last one in the factory, so deleting it after a failure
    // leaves the indices of the earlier devices as they were.
    const int index = GetNumDevices() - 1;
    bool attached = false;
    try {
        attached = device->Init(m_Instance, m_Window, ordinal);
    } catch (...) {
        // A device that fails its set-up is not kept.
        device->Release();
        DeleteDevice(index);
        throw;
    }
    if (!attached) {
        device->Release();
        DeleteDevice(index);
        return false;
    }
    device->SetName(deviceName);
    for (CInputCommand& command : device->GetCommands()) {
        // The id is the size of m_Commands before the entry is added, which makes it the entry's
        // position. If a first device has 3 commands, they get 0 to 2 and the next device starts
        // at 3.
        command.SetId(static_cast<int>(m_Commands.size()));
        // The entry keeps a pointer into the device's own command list, so that list must not grow
        // from here on.
        m_Commands.emplace_back(index, &command);
    }
    return true;
}

int CInputManager::GetDeviceIndex(const std::string& deviceName) const
{
    for (int i = 0; i < GetNumDevices(); ++i)
        if (plat::iequals(GetDevice(i)->GetName(), deviceName))
            return i;
    return -1;
}

CInputDevice* CInputManager::GetDevice(const std::string& deviceName) const
{
    const int i = GetDeviceIndex(deviceName);
    if (i < 0)
        INPUT_THROW("Device %s does not exist!", deviceName.c_str());
    return GetDevice(i);
}

// Compares the device as well as the name, ignoring case, because two devices of one type have
// commands with the same names. The position returned is also the command's id.
int CInputManager::FindEntry(int deviceIndex, const std::string& command) const
{
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
        if (m_Commands[i].GetDeviceIndex() == deviceIndex &&
            plat::iequals(m_Commands[i].GetCommand().GetName(), command))
            return static_cast<int>(i);
    return -1;
}

// An unknown device or command gives -1 here, where GetCommandValue throws.
int CInputManager::GetCommandId(const std::string& command, const std::string& device) const
{
    CheckInit();
    const int d = GetDeviceIndex(device);
    return d < 0 ? -1 : FindEntry(d, command);
}

float CInputManager::GetCommandValue(const std::string& command, const std::string& device, float* previous) const
{
    CheckInit();
    const int d = GetDeviceIndex(device);
    if (d < 0)
        INPUT_THROW("Device %s does not exist!", device.c_str());
    const int id = FindEntry(d, command);
    if (id < 0)
        INPUT_THROW("Command %s of device %s does not exist!", command.c_str(), device.c_str());
    CInputDevice* dev = GetDevice(d);
    if (previous)
        *previous = dev->GetPreviousValue(id);
    return dev->GetValue(id);
}

// An id outside the list gives -1.0 and leaves *previous untouched, so a caller should set that
// variable first.
float CInputManager::GetCommandValueById(int id, float* previous) const
{
    if (id < 0 || id >= static_cast<int>(m_Commands.size()))
        return -1.0f;
    CInputDevice* dev = GetDevice(m_Commands[static_cast<std::size_t>(id)].GetDeviceIndex());
    if (previous)
        *previous = dev->GetPreviousValue(id);
    return dev->GetValue(id);
}

// True when the value rose since the previous frame. A held button reads 1 against 1 and gives
// false, while a ramping command gives true in each frame it climbs.
bool CInputManager::IsCommandActive(const std::string& command, const std::string& device) const
{
    float previous = 0.0f;
    const float value = GetCommandValue(command, device, &previous);
    return value > previous;
}

int CInputManager::BindCommand(const std::string& action, const std::string& command, const std::string& device)
{
    CheckInit();
    const int d = GetDeviceIndex(device);
    if (d < 0)
        INPUT_THROW("Device %s does not exist!", device.c_str());
    const int entry = FindEntry(d, command);
    if (entry < 0)
        INPUT_THROW("Command %s of device %s does not exist!", command.c_str(), device.c_str());
    const int a = GetActionIndex(action);
    // Binding again to the same action adds an alternative, not a second command to hold down
    // together with the first.
    if (a >= 0)
        return m_Actions[static_cast<std::size_t>(a)].AddCombination(entry);
    m_Actions.emplace_back(action, entry);
    return 0;
}

int CInputManager::GetActionIndex(const std::string& action) const
{
    for (std::size_t i = 0; i < m_Actions.size(); ++i)
        if (plat::iequals(m_Actions[i].GetName(), action))
            return static_cast<int>(i);
    return -1;
}

const CBindedAction& CInputManager::GetAction(const std::string& action) const
{
    const int a = GetActionIndex(action);
    if (a < 0)
        INPUT_THROW("Action %s does not exist!", action.c_str());
    return m_Actions[static_cast<std::size_t>(a)];
}

// Averages the values of a combination, or gives 0 unless each of them is above 0. Values 0.5 and
// 1.0 give 0.75, while 0 and 1.0 give 0. An axis therefore counts just on its positive side. The
// previous frame is judged separately by the same rule.
float CInputManager::GetCombinationValue(const std::vector<int>& combination, float* previous) const
{
    float sum = 0.0f, previousSum = 0.0f;
    bool all = true, allPrevious = true;
    for (int entry : combination) {
        const CInputCommandRef& ref = m_Commands.at(static_cast<std::size_t>(entry));
        if (ref.GetDeviceIndex() < 0 || ref.GetDeviceIndex() >= GetNumDevices())
            INPUT_THROW("Illegal device index: %d\n Current nrDevices:%d", ref.GetDeviceIndex(), GetNumDevices());
        CInputDevice* dev = GetDevice(ref.GetDeviceIndex());
        const int id = ref.GetCommand().GetId();
        const float value = dev->GetValue(id);
        all = all && value > 0.0f;
        sum += value;
        if (previous) {
            const float p = dev->GetPreviousValue(id);
            allPrevious = allPrevious && p > 0.0f;
            previousSum += p;
        }
    }
    // An empty combination leaves both flags true, so the test on n is what prevents a division by
    // zero and gives 0.
    const float n = static_cast<float>(combination.size());
    if (previous)
        *previous = allPrevious && n > 0 ? previousSum / n : 0.0f;
    return all && n > 0 ? sum / n : 0.0f;
}

float CInputManager::GetActionValue(const std::string& action, float* previous) const
{
    CheckInit();
    const CBindedAction& a = GetAction(action);
    // The previous value of an action that is not active now is that of its first
    // combination active in the previous frame, so the release of any of its
    // combinations reads as a falling edge.
    float released = 0.0f;
    // The first combination that is active now wins, and the previous value is taken from that
    // same combination. If one key is let go in the frame in which an alternative is pressed, the
    // result is the new key's value against 0, which reads as a fresh press.
    for (int c = 0; c < a.GetNrCombinations(); ++c) {
        float p = 0.0f;
        const float value = GetCombinationValue(a.GetCombination(c), previous ? &p : nullptr);
        if (value > 0.0f) {
            if (previous)
                *previous = p;
            return value;
        }
        if (released <= 0.0f)
            released = p;
    }
    if (previous)
        *previous = released;
    return 0.0f;
}

bool CInputManager::IsActionActive(const std::string& action) const
{
    float previous = 0.0f;
    return GetActionValue(action, &previous) > previous;
}

// True when the value fell since the previous frame. An action that has been idle for two frames
// gives 0 against 0, so it is false here and in IsActionActive alike.
bool CInputManager::IsActionInactive(const std::string& action) const
{
    float previous = 0.0f;
    return GetActionValue(action, &previous) < previous;
}

// The rates belong to the commands, not to the action, so another action bound to the same command
// changes with it. Commands bound to this action later do not get these rates.
void CInputManager::SetActionRates(const std::string& action, float upRate, float downRate, bool analog)
{
    const CBindedAction& a = GetAction(action);
    for (int c = 0; c < a.GetNrCombinations(); ++c)
        for (int entry : a.GetCombination(c))
            m_Commands[static_cast<std::size_t>(entry)].GetCommand().SetRates(upRate, downRate, analog);
}
