#pragma once
// A factory of objects by type name: creators registered under names compared without
// case, and the list of the objects created, which the factory owns.
//
// The input library's own copy until the shared support library has one; the names and
// texts are those the shared one keeps, so swapping is a matter of the namespace.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "plat/crt.hpp"

namespace inputfac {

class CFacManException : public std::exception {
public:
    explicit CFacManException(std::string text) : m_Text(std::move(text)) {}
    const char* what() const noexcept override { return m_Text.c_str(); }

private:
    std::string m_Text;
};

// "FacMan exception in: <file> (<line>)\n" followed by the message.
[[noreturn]] void ThrowFacMan(const char* file, int line, const std::string& message);

template <class T>
class CCreator {
public:
    explicit CCreator(std::string typeName) : m_TypeName(std::move(typeName)) {}
    virtual ~CCreator() = default;
    virtual T* Create() = 0;
    const std::string& GetTypeName() const { return m_TypeName; }

private:
    std::string m_TypeName;
};

// Creates a U (a T) under a type name.
template <class T, class U>
class CommonCreator : public CCreator<T> {
public:
    explicit CommonCreator(std::string typeName) : CCreator<T>(std::move(typeName)) {}
    T* Create() override
    {
        T* object = new (std::nothrow) U;
        if (!object)
            ThrowFacMan(__FILE__, __LINE__, "Unable to create object of type:" + this->GetTypeName());
        return object;
    }
};

template <class T>
class FactoryManager {
public:
    FactoryManager() = default;
    FactoryManager(const FactoryManager&) = delete;
    FactoryManager& operator=(const FactoryManager&) = delete;
    ~FactoryManager()
    {
        for (T* object : m_Objects)
            delete object;
    }

    // The creator is not owned.
    void AddCreator(CCreator<T>* creator)
    {
        if (!creator)
            ThrowFacMan(__FILE__, __LINE__, "NULL-pointer passed as a creator");
        if (FindCreator(creator->GetTypeName()) >= 0)
            ThrowFacMan(__FILE__, __LINE__, "Trying to add creator that already exists!");
        m_Creators.push_back(creator);
    }
    int FindCreator(const std::string& typeName) const
    {
        for (std::size_t i = 0; i < m_Creators.size(); ++i)
            if (plat::iequals(m_Creators[i]->GetTypeName(), typeName))
                return static_cast<int>(i);
        return -1;
    }
    // Creates an object of the type and appends it to the object list.
    T* Create(const std::string& typeName)
    {
        const int i = FindCreator(typeName);
        if (i < 0)
            ThrowFacMan(__FILE__, __LINE__, "Unable to find typecreator :" + typeName);
        T* object = m_Creators[static_cast<std::size_t>(i)]->Create();
        m_Objects.push_back(object);
        return object;
    }
    // Deletes the object at the index; the others keep their order.
    void RemoveObject(int index)
    {
        if (index < 0 || index >= GetNumObjects())
            ThrowFacMan(__FILE__, __LINE__, "Illegal object-index to remove : " + std::to_string(index));
        delete m_Objects[static_cast<std::size_t>(index)];
        m_Objects.erase(m_Objects.begin() + index);
    }
    int GetNumObjects() const { return static_cast<int>(m_Objects.size()); }
    T* GetObject(int index) const { return m_Objects[static_cast<std::size_t>(index)]; }

private:
    std::vector<CCreator<T>*> m_Creators;
    std::vector<T*> m_Objects;
};

} // namespace inputfac
