#pragma once
// Class records: what a class is at run time (name, parent, a factory that makes an
// object of it without knowing the class at compile time) and class-level functions that
// a subclass may replace, found along the parent chain.
//
// A class takes its record with `DSK_CLASS(TName)` in its body and
// `DSK_REGISTER_CLASS(TName, TParent)` in one source file (inside the class's namespace).
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "desktop/quorobj.hpp"

namespace dsk {

struct TClassRec {
    using Factory = TObject* (*)();
    using ClassMethod = void (*)();

    TClassRec(const char* name, const TClassRec* parent, Factory factory);
    TClassRec(const TClassRec&) = delete;
    TClassRec& operator=(const TClassRec&) = delete;

    const char* Name() const { return m_name; }
    const TClassRec* Parent() const { return m_parent; }
    // True for this class and every class derived from it.
    bool InheritsFrom(const TClassRec& other) const;
    bool CanCreate() const { return m_factory != nullptr; }
    // A new object of the class, after its creation step (`AfterConstruction`) when it
    // has one; an abstract class (no factory) is an assertion failure.
    TObject* Create() const;

    // Sets the class-level function `key` of this class (and of subclasses that do not
    // set their own).
    void SetMethod(const std::string& key, ClassMethod fn);
    // The function of the nearest class in the chain that set one, or nullptr.
    ClassMethod FindMethod(const std::string& key) const;
    template <typename F>
    F Method(const std::string& key) const
    {
        return reinterpret_cast<F>(FindMethod(key));
    }

    // The registered class of that name (exact case), or nullptr.
    static const TClassRec* Find(std::string_view name);

private:
    const char* m_name;
    const TClassRec* m_parent;
    Factory m_factory;
    std::map<std::string, ClassMethod> m_methods;
};

namespace detail {
template <typename T>
constexpr TClassRec::Factory factory_of()
{
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return []() -> TObject* {
            T* object = new T();
            // A class with a creation step runs it once the object is complete, so the
            // step sees the final class (a constructor cannot).
            if constexpr (requires(T * t) { t->AfterConstruction(); }) {
                try {
                    object->AfterConstruction();
                } catch (...) {
                    delete object;
                    throw;
                }
            }
            return object;
        };
    else
        return nullptr;
}
} // namespace detail

} // namespace dsk

// In the class body (public section follows).
#define DSK_CLASS(Class)                                                                                               \
public:                                                                                                                \
    static ::dsk::TClassRec& StaticClass();                                                                            \
    const ::dsk::TClassRec& ClassType() const override                                                                 \
    {                                                                                                                  \
        return Class::StaticClass();                                                                                   \
    }                                                                                                                  \
    const char* ClassName() const override                                                                             \
    {                                                                                                                  \
        return #Class;                                                                                                 \
    }

// In one source file, in the namespace of the class.
#define DSK_REGISTER_CLASS(Class, Parent)                                                                              \
    ::dsk::TClassRec& Class::StaticClass()                                                                             \
    {                                                                                                                  \
        static ::dsk::TClassRec record(#Class, &Parent::StaticClass(), ::dsk::detail::factory_of<Class>());            \
        return record;                                                                                                 \
    }                                                                                                                  \
    [[maybe_unused]] static const ::dsk::TClassRec& dsk_class_record_##Class = Class::StaticClass();

// Sets a class-level function of a class, in one source file.
#define DSK_CLASS_METHOD(Class, key, fn)                                                                               \
    [[maybe_unused]] static const bool dsk_class_method_##Class##_##fn =                                               \
        (Class::StaticClass().SetMethod((key), reinterpret_cast<::dsk::TClassRec::ClassMethod>(fn)), true);
