#pragma once
// Frame-call objects: a CObject registers with the object manager when it is made; after
// start-up the game locks the manager, which initialises every object once, calls every
// object once per main-loop pass and deletes them all when it is deleted itself.
#include <vector>

#include "shared/singleton.hpp"

class CObject {
public:
    // Registers with CObjectManager::Instance(), which must exist and not be locked.
    CObject();
    // Does not unregister: a registered object is only deleted by the manager.
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual void DoOnInit() = 0;
    virtual void DoOnFrameCall() = 0;

    bool IsInitialized() const { return m_Initialized; }

private:
    friend class CObjectManager;
    bool m_Initialized = false;
};

// Made by CObjectManager::CreateInstance() at start-up, deleted by the singleton killer.
// Owns every registered object.
class CObjectManager : public Singleton<CObjectManager> {
public:
    ~CObjectManager() override;

    void Add(CObject* a_Object);
    // Freezes the list; Init and FrameCall need it.
    void Lock();
    // DoOnInit of every object, in registration order, once.
    void Init();
    // DoOnFrameCall of every object, in registration order.
    void FrameCall();

    int Count() const { return static_cast<int>(m_ObjectList.size()); }
    bool IsLocked() const { return m_Locked; }

    // Where the manager reads its debug switch: non-zero turns on the frame-call and
    // delete log lines. By default (and after SetDebugSwitch(nullptr)) it is the
    // DebugObjectManager setting of DEBUG.INI.
    using DebugSwitch = int (*)();
    static void SetDebugSwitch(DebugSwitch a_Switch);

private:
    friend class Singleton<CObjectManager>;
    CObjectManager() = default;

    std::vector<CObject*> m_ObjectList;
    bool m_Locked = false;
};
