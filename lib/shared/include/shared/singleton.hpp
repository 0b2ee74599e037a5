#pragma once
// Singletons: every one registers with the killer when it is made, and
// CSingletonKiller::FreeInstance() deletes them all at shut-down, the last one first.
#include <vector>

#include "quorsupport/assert.hpp"

class CSingleton {
public:
    CSingleton();
    virtual ~CSingleton();
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;
};

// Owns every registered singleton.
class CSingletonKiller {
public:
    // Made at first use.
    static CSingletonKiller& Instance();
    // Deletes every registered singleton, the last registered first, then the killer.
    static void FreeInstance();

    void Add(CSingleton* a_Singleton);
    int Count() const { return m_Count; }
    // A singleton deleted before the killer runs leaves the list (its destructor calls
    // this), so the killer never deletes it twice.
    static void Forget(CSingleton* a_Singleton);

private:
    CSingletonKiller() = default;
    ~CSingletonKiller() = default;

    std::vector<CSingleton*> m_Singletons;
    int m_Count = 0;
    static CSingletonKiller* m_Instance;
};

namespace singleton_detail {
// The instance is missing and the assertion handler let the code go on: there is no
// object to hand out, so this ends the program through the fatal-error path.
[[noreturn]] void MissingInstance(const char* file, int line);
} // namespace singleton_detail

// Base of a singleton class T. With CreateOnFirstUse, Instance() makes the object when
// it does not exist yet; otherwise CreateInstance() must have made it. A class with a
// private constructor declares this template a friend.
template <class T, bool CreateOnFirstUse = false>
class Singleton : public CSingleton {
public:
    static void CreateInstance()
    {
        QUOR_ASSERT(m_Instance == 0);
        if (m_Instance != 0)
            return;
        Store(new T);
        QUOR_ASSERT(m_Instance != 0);
    }

    // Whether the object exists now (never makes it).
    static bool Exists() { return m_Instance != 0; }

    static T& Instance()
    {
        if constexpr (CreateOnFirstUse) {
            if (m_Instance == 0)
                Store(new T);
        }
        QUOR_ASSERT(m_Instance != 0);
        if (m_Instance == 0)
            singleton_detail::MissingInstance(__FILE__, __LINE__);
        return *m_Instance;
    }

protected:
    Singleton() = default;
    // The instance pointer forgets a deleted object, so a late Instance() reports the
    // missing object (or makes a new one) instead of handing out freed memory.
    ~Singleton() override
    {
        if (m_Self == this) {
            m_Instance = 0;
            m_Self = 0;
        }
    }

private:
    static void Store(T* object)
    {
        m_Instance = object;
        m_Self = object;
    }

    static inline T* m_Instance = 0;
    static inline const Singleton* m_Self = 0;
};
