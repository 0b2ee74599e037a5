/*
 * Keeps a run-time record per class, linked to its parent's record, so that a class can be found
 * by name, created, tested for ancestry and asked for a method. Constructing a record enters it in
 * one shared table, which the lookup by name reads. Ancestry and method searches leave that table
 * alone and walk the parent links upwards.
 */
#include "desktop/classrec.hpp"

#include <unordered_map>

namespace dsk {
namespace {

// The local static is built on first use, so records constructed during static initialisation
// elsewhere find the table ready. Its keys only view the names, whose characters must outlive the
// entries.
std::unordered_map<std::string_view, const TClassRec*>& registry()
{
    static std::unordered_map<std::string_view, const TClassRec*> classes;
    return classes;
}

} // namespace

TClassRec::TClassRec(const char* name, const TClassRec* parent, Factory factory)
    : m_name(name), m_parent(parent), m_factory(factory)
{
    auto [it, added] = registry().emplace(std::string_view(name), this);
    DSK_ASSERT(added, std::string("TClassRec.Create: class ") + name + " is registered twice");
}

bool TClassRec::InheritsFrom(const TClassRec& other) const
{
    for (const TClassRec* c = this; c; c = c->m_parent)
        if (c == &other)
            return true;
    return false;
}

TObject* TClassRec::Create() const
{
    DSK_ASSERT(m_factory, std::string("TClassRec.Create: class ") + m_name + " is abstract");
    return m_factory();
}

void TClassRec::SetMethod(const std::string& key, ClassMethod fn)
{
    m_methods[key] = fn;
}

TClassRec::ClassMethod TClassRec::FindMethod(const std::string& key) const
{
    // The nearest class wins: a key set on a descendant hides the same key of its ancestors.
    for (const TClassRec* c = this; c; c = c->m_parent) {
        auto it = c->m_methods.find(key);
        if (it != c->m_methods.end())
            return it->second;
    }
    return nullptr;
}

const TClassRec* TClassRec::Find(std::string_view name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

TClassRec& TObject::StaticClass()
{
    static TClassRec record("TObject", nullptr, nullptr);
    return record;
}

const TClassRec& TObject::ClassType() const
{
    return StaticClass();
}

const char* TObject::ClassName() const
{
    return ClassType().Name();
}

TClassRec& TQuorObject::StaticClass()
{
    static TClassRec record("TQuorObject", &TObject::StaticClass(), nullptr);
    return record;
}

const TClassRec& TQuorObject::ClassType() const
{
    return StaticClass();
}

bool TObject::InheritsFrom(const TClassRec& cls) const
{
    return ClassType().InheritsFrom(cls);
}

} // namespace dsk
