#pragma once
// A factory of objects by type name: creators registered under a name (compared without
// case) and the list of the objects they made, which the factory owns.
#include <exception>
#include <new>
#include <string>

#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/pointerlist.hpp"

// The exception of the factory and its creators: "FacMan exception in: <file> (<line>)\n"
// followed directly by the message.
class CFacManException : public std::exception {
public:
    CFacManException(const char* a_File, int a_Line, const std::string& a_Message)
        : m_Text(FormatString("FacMan exception in: %s (%d)\n", a_File, a_Line) + a_Message)
    {
    }
    const char* what() const noexcept override { return m_Text.c_str(); }

private:
    std::string m_Text;
};

// A creator of objects of one type, seen through the factory's base type.
template <class Base>
class CBaseCreator {
public:
    virtual ~CBaseCreator() = default;
    virtual Base* Create() = 0;

    const std::string& GetTypeName() const { return m_TypeName; }
    void SetTypeName(const std::string& a_Name) { m_TypeName = a_Name; }

private:
    std::string m_TypeName = "CBase";
};

// Creates a new T under its type name.
template <class Base, class T>
class CommonCreator : public CBaseCreator<Base> {
public:
    Base* Create() override
    {
        T* object = new (std::nothrow) T();
        if (!object)
            throw CFacManException("shared/CommonCreator", __LINE__,
                                   "Unable to create object of type:" + this->GetTypeName());
        return object;
    }
};

template <class Base>
class FactoryManager {
public:
    FactoryManager() = default;
    FactoryManager(const FactoryManager&) = delete;
    FactoryManager& operator=(const FactoryManager&) = delete;
    // Deletes every object it made.
    virtual ~FactoryManager()
    {
        while (m_Objects.Count() > 0)
            RemoveObject(0);
        m_Creators.Clear();
    }

    // Registers a creator (not owned). A null creator or a type name registered already
    // throws.
    void AddCreator(CBaseCreator<Base>* a_Creator)
    {
        if (!a_Creator)
            throw CFacManException("shared/FactoryManager", __LINE__, "NULL-pointer passed as a creator");
        if (FindCreator(a_Creator->GetTypeName()) >= 0)
            throw CFacManException("shared/FactoryManager", __LINE__, "Trying to add creator that already exists!");
        m_Creators.Add(a_Creator);
    }

    // Index of the creator of that type name (any case), or -1.
    int FindCreator(const std::string& a_TypeName) const
    {
        for (int i = 0; i < m_Creators.Count(); ++i)
            if (plat::stricmp(m_Creators[i]->GetTypeName(), a_TypeName) == 0)
                return i;
        return -1;
    }

    // A new object of that type, appended to the object list.
    Base* Create(const std::string& a_TypeName)
    {
        int index = FindCreator(a_TypeName);
        if (index < 0)
            throw CFacManException("shared/FactoryManager", __LINE__, "Unable to find typecreator :" + a_TypeName);
        Base* object = m_Creators[index]->Create();
        m_Objects.Add(object);
        return object;
    }

    // Deletes object a_Index and removes its entry, keeping the order of the others.
    void RemoveObject(int a_Index)
    {
        if (a_Index < 0 || a_Index >= m_Objects.Count())
            throw CFacManException("shared/FactoryManager", __LINE__,
                                   FormatString("Illegal object-index to remove : %d", a_Index));
        delete m_Objects[a_Index];
        m_Objects.RemoveAt(a_Index, PointerList<Base>::REMOVE_KEEP_ORDER);
    }

    // Forgets every creator (they are not owned).
    void ClearCreators() { m_Creators.Clear(); }

    PointerList<Base>& Objects() { return m_Objects; }
    const PointerList<Base>& Objects() const { return m_Objects; }
    const PointerList<CBaseCreator<Base>>& Creators() const { return m_Creators; }

private:
    PointerList<Base> m_Objects;
    PointerList<CBaseCreator<Base>> m_Creators;
};
