/*
 * Holds the native functions, members and methods that scripts can link to, in the order they were
 * added, and finds them by kind and name. The Add methods append without looking for duplicates.
 * Both finders walk from the front, so the earliest entry whose name matches decides the outcome.
 * A failed lookup records a link error and then returns null.
 */
#include "script/link.hpp"

#include "plat/crt.hpp"
#include "script/errors.hpp"

namespace qs {

const std::string& LinkItem::GetClassName() const
{
    // The caller gets a reference, so the string has to outlive the call.
    static const std::string empty;
    return empty;
}

LinkTable::LinkTable(const LinkTable& o) : nil_handle(o.nil_handle)
{
    m_items.reserve(o.m_items.size());
    for (const auto& it : o.m_items)
        m_items.push_back(it->Clone());
}

LinkTable& LinkTable::operator=(const LinkTable& o)
{
    if (this != &o) {
        // Cloning goes into a local first: if a Clone throws, this table still has its old items.
        LinkTable copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void LinkTable::AddFunction(std::string name, NativeFunction fn)
{
    m_items.push_back(std::make_unique<LinkFunction>(std::move(name), std::move(fn)));
}

void LinkTable::AddMember(std::string class_name, std::string member_name, NativeGetter getter, NativeSetter setter)
{
    m_items.push_back(std::make_unique<LinkMember>(std::move(class_name), std::move(member_name), std::move(getter),
                                                   std::move(setter)));
}

void LinkTable::AddMethod(std::string class_name, std::string method_name, NativeMethodFn method)
{
    m_items.push_back(std::make_unique<LinkMethod>(std::move(class_name), std::move(method_name), std::move(method)));
}

const LinkItem* LinkTable::FindClassItem(LinkKind kind, std::string_view class_name, std::string_view name) const
{
    const std::string cls(class_name), nm(name);
    for (const auto& it : m_items) {
        if (plat::iequals(it->GetClassName(), class_name) && plat::iequals(it->Name(), name)) {
            if (it->Kind() == kind)
                return it.get();
            // A name match of another kind ends the search, so a later entry with the same name is
            // not reached.
            RecordLinkError(LE_WRONG_TYPE, FormatText("Item has wrong type: %s.%s", cls.c_str(), nm.c_str()), cls, nm);
            return nullptr;
        }
    }
    RecordLinkError(LE_NOT_FOUND, FormatText("Item not found: %s.%s", cls.c_str(), nm.c_str()), cls, nm);
    return nullptr;
}

const LinkItem* LinkTable::FindItem(LinkKind kind, std::string_view name) const
{
    const std::string nm(name);
    for (const auto& it : m_items) {
        // Items that report a class name are passed over here.
        if (it->GetClassName().empty() && plat::iequals(it->Name(), name)) {
            if (it->Kind() == kind)
                return it.get();
            RecordLinkError(LE_WRONG_TYPE, FormatText("Item has wrong type: %s", nm.c_str()), nm);
            return nullptr;
        }
    }
    RecordLinkError(LE_NOT_FOUND, FormatText("Item not found: %s", nm.c_str()), nm);
    return nullptr;
}

} // namespace qs
