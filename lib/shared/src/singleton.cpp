/*
 * Keeps a list of live CSingleton objects so they can be deleted together. A constructor adds its
 * object, a destructor takes it out, and FreeInstance deletes the rest, newest first, then the
 * list itself. The list is made on first use, and m_Count changes with each entry added or
 * removed.
 */
#include "shared/singleton.hpp"

#include "quorsupport/debuglog.hpp"

CSingletonKiller* CSingletonKiller::m_Instance = 0;

CSingleton::CSingleton()
{
    CSingletonKiller::Instance().Add(this);
}

CSingleton::~CSingleton()
{
    CSingletonKiller::Forget(this);
}

void CSingletonKiller::Forget(CSingleton* a_Singleton)
{
    // Read directly because Instance() would build a new list for a singleton that dies after
    // FreeInstance.
    CSingletonKiller* killer = m_Instance;
    if (killer == 0)
        return;
    for (auto i = killer->m_Singletons.begin(); i != killer->m_Singletons.end(); ++i) {
        if (*i == a_Singleton) {
            killer->m_Singletons.erase(i);
            --killer->m_Count;
            return;
        }
    }
}

CSingletonKiller& CSingletonKiller::Instance()
{
    if (m_Instance == 0)
        m_Instance = new CSingletonKiller;
    QUOR_ASSERT(m_Instance != 0);
    return *m_Instance;
}

void CSingletonKiller::Add(CSingleton* a_Singleton)
{
    QUOR_ASSERT(a_Singleton != 0);
    if (a_Singleton == 0)
        return;
    for (auto i = m_Singletons.begin(); i != m_Singletons.end(); ++i) {
        QUOR_ASSERT(*i != a_Singleton);
        if (*i == a_Singleton)
            return;
    }
    m_Singletons.push_back(a_Singleton);
    ++m_Count;
}

void CSingletonKiller::FreeInstance()
{
    CSingletonKiller* killer = m_Instance;
    if (killer == 0)
        return;
    // A destructor may register another singleton; it is deleted in the same pass.
    while (killer->m_Count != 0) {
        CSingleton* last = killer->m_Singletons.back();
        // Popped before the delete, so the Forget call from the destructor finds no entry and the
        // count drops only once.
        killer->m_Singletons.pop_back();
        --killer->m_Count;
        if (last != 0)
            delete last;
    }
    delete killer;
    m_Instance = 0;
}

namespace singleton_detail {
void MissingInstance(const char* file, int line)
{
    fatal_error("Assertion fails (%s, %d):\nm_Instance != 0\n", file, line);
}
} // namespace singleton_detail
