#pragma once
// `TNotifyEvent`: a method of an object that takes the sender, as a value. Two events are
// equal when both the method and the object are. The event keeps a weak handle to its
// object and the object's class name, so a caller can tell that the object is gone and
// say which class it was.
#include <string>
#include <type_traits>

#include "desktop/quorobj.hpp"

namespace dsk {

class TNotifyEvent {
public:
    using Method = void (TObject::*)(TObject* sender);

    TNotifyEvent() = default;
    template <typename T>
    TNotifyEvent(T* object, void (T::*method)(TObject*))
        : m_object(object), m_method(static_cast<Method>(method)), m_handle(object),
          m_className(object ? object->ClassName() : "")
    {
        static_assert(std::is_base_of_v<TObject, T>);
    }

    bool Assigned() const { return m_object != nullptr && m_method != nullptr; }
    TObject* Object() const { return m_object; }
    // False once the object was freed.
    bool ObjectAlive() const { return m_handle.Alive(); }
    // The class name read when the event was made.
    const std::string& ObjectClassName() const { return m_className; }
    // Calls the method; the caller checks that the object is alive.
    void operator()(TObject* sender) const { (m_object->*m_method)(sender); }

    bool operator==(const TNotifyEvent& other) const
    {
        return m_object == other.m_object && m_method == other.m_method;
    }

private:
    TObject* m_object = nullptr;
    Method m_method = nullptr;
    TWeakHandle m_handle;
    std::string m_className;
};

} // namespace dsk
