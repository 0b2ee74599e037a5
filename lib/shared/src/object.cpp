/*
 * Keeps the list of objects and drives them through their life. A CObject enters the list from its
 * own constructor; Lock() then closes the list, Init() runs DoOnInit and FrameCall() runs
 * DoOnFrameCall, both in the order of adding. Init and FrameCall turn back while the list is open,
 * so the order is: make the objects, Lock, Init, then FrameCall. The manager owns the objects and
 * deletes them in its destructor, the last one first.
 */
#include "shared/object.hpp"

#include <cinttypes>
#include <cstdint>

#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

int DebugObjectManagerSetting()
{
    return GetDebugObjectManager().GetInt();
}

CObjectManager::DebugSwitch g_debug_switch = &DebugObjectManagerSetting;

bool DebugOn()
{
    return g_debug_switch() != 0;
}

// An assertion whose text names a field of the object rather than the manager's code.
bool Check(bool condition, const char* text, int line)
{
    if (!condition)
        GetAssertHandler()(text, __FILE__, line, std::string());
    return condition;
}

} // namespace

CObject::CObject()
{
    // The derived part does not exist yet at this point, so Add may store the pointer but must not
    // call the object's virtual methods; that waits for Init.
    CObjectManager::Instance().Add(this);
}

CObject::~CObject() = default;

void CObjectManager::SetDebugSwitch(DebugSwitch a_Switch)
{
    // Null puts the switch read from the settings back in place.
    g_debug_switch = a_Switch ? a_Switch : &DebugObjectManagerSetting;
}

void CObjectManager::Add(CObject* a_Object)
{
    QUOR_ASSERT(!m_Locked);
    QUOR_ASSERT(a_Object != 0);
    // A refused object stays out of the list: once locked nothing would initialise it,
    // and a null or doubled entry would be deleted wrongly.
    if (m_Locked || a_Object == 0)
        return;
    for (std::size_t i = 0; i < m_ObjectList.size(); ++i) {
        QUOR_ASSERT(m_ObjectList[i] != a_Object);
        if (m_ObjectList[i] == a_Object)
            return;
    }
    a_Object->m_Initialized = false;
    m_ObjectList.push_back(a_Object);
}

void CObjectManager::Lock()
{
    QUOR_ASSERT(!m_Locked);
    m_Locked = true;
}

void CObjectManager::Init()
{
    QUOR_ASSERT(m_Locked);
    if (!m_Locked)
        return;
    for (std::size_t i = 0; i < m_ObjectList.size(); ++i) {
        CObject* object = m_ObjectList[i];
        QUOR_ASSERT(m_ObjectList[i] != 0);
        if (object == 0)
            continue;
        if (!Check(!object->m_Initialized, "!m_Initialized", __LINE__))
            continue;
        object->DoOnInit();
        // Set after the call, so the object still counts as uninitialised during its own DoOnInit.
        object->m_Initialized = true;
    }
}

void CObjectManager::FrameCall()
{
    QUOR_ASSERT(m_Locked);
    if (!m_Locked)
        return;
    // The size is read again before every step.
    for (std::size_t i = 0; i < m_ObjectList.size(); ++i) {
        CObject* object = m_ObjectList[i];
        QUOR_ASSERT(m_ObjectList[i] != 0);
        if (object == 0)
            continue;
        if (DebugOn())
            LogDebugString(FormatString("Framecall for %" PRIxPTR, reinterpret_cast<std::uintptr_t>(object)));
        if (!Check(object->m_Initialized, "m_Initialized", __LINE__))
            continue;
        object->DoOnFrameCall();
    }
}

CObjectManager::~CObjectManager()
{
    if (DebugOn())
        LogDebug("Deleting ObjectManager()");
    // The test comes before the decrement: three objects are visited as 2, 1, 0, and an empty list
    // is not entered.
    for (std::size_t i = m_ObjectList.size(); i-- > 0;) {
        QUOR_ASSERT(m_ObjectList[i] != 0);
        delete m_ObjectList[i];
    }
    m_ObjectList.clear();
}
