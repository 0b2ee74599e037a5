#pragma once
// Intrusive reference counting: CQuorRC is the base of counted objects, CQuorRCPtr the
// smart pointer that holds one reference. The last release deletes the object.
#include "quorsupport/assert.hpp"

class CQuorRC {
public:
    CQuorRC() = default;
    CQuorRC(const CQuorRC&) = delete;
    CQuorRC& operator=(const CQuorRC&) = delete;

    void AddRef() { ++m_RefCount; }
    // Takes one reference off; at 0 the object deletes itself. Returns the new count.
    int Release();
    int RefCount() const { return m_RefCount; }

    // Deleting an object that is still referenced asserts "m_RefCount == 0". The
    // destructor may throw, so that a throwing assertion handler reaches the program's
    // top-level catch like any other failed assertion.
    virtual ~CQuorRC() noexcept(false);

private:
    int m_RefCount = 0;
};

template <class T>
class CQuorRCPtr {
public:
    CQuorRCPtr() = default;
    CQuorRCPtr(T* a_Pointer) : m_Pointer(a_Pointer)
    {
        if (m_Pointer)
            m_Pointer->AddRef();
    }
    CQuorRCPtr(const CQuorRCPtr& a_Other) : CQuorRCPtr(a_Other.m_Pointer) {}
    ~CQuorRCPtr() { Reset(); }

    CQuorRCPtr& operator=(const CQuorRCPtr& a_Other) { return *this = a_Other.m_Pointer; }
    CQuorRCPtr& operator=(T* a_Pointer)
    {
        if (a_Pointer == m_Pointer)
            return *this;
        // The new object is referenced before the old one goes, in case the old one is
        // what keeps the new one alive.
        if (a_Pointer)
            a_Pointer->AddRef();
        T* old = m_Pointer;
        m_Pointer = a_Pointer;
        if (old)
            old->Release();
        return *this;
    }

    // Drops the reference and becomes null.
    void Reset()
    {
        T* old = m_Pointer;
        m_Pointer = nullptr;
        if (old)
            old->Release();
    }

    bool IsNotNull() const { return m_Pointer != nullptr; }

    T* operator->() const
    {
        QUOR_ASSERT(m_Pointer);
        return m_Pointer;
    }
    T& operator*() const
    {
        QUOR_ASSERT(m_Pointer);
        return *m_Pointer;
    }

private:
    T* m_Pointer = nullptr;
};
