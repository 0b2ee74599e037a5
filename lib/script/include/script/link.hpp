#pragma once
// The native link table: the functions, members and methods the embedding program offers
// to scripts, by (class and) name. Lookups record link errors instead of throwing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.hpp"

namespace qs {

enum LinkKind : std::int32_t {
    LINK_VARIABLE = 0,
    LINK_ARRAY = 1,
    LINK_FUNCTION = 2,
    LINK_MEMBER = 3,
    LINK_MEMBER_ARRAY = 4,
    LINK_METHOD = 5,
    LINK_OBJECT = 6,
};

using NativeFunction = std::function<ScriptValue(const ScriptArgs& args)>;
using NativeGetter = std::function<ScriptValue(std::uint32_t object)>;
using NativeSetter = std::function<void(std::uint32_t object, const ScriptValue& value)>;
using NativeMethodFn = std::function<ScriptValue(std::uint32_t object, const ScriptArgs& args)>;
// Native arrays (no registration makes them; symbols of these kinds never link, but their
// storage is complete for units built in memory).
using NativeArrayGetter = std::function<ScriptValue(std::uint32_t object, const std::vector<std::int32_t>& index)>;
using NativeArraySetter =
    std::function<void(std::uint32_t object, const std::vector<std::int32_t>& index, const ScriptValue& value)>;

class LinkItem {
public:
    LinkItem(std::string name, LinkKind kind) : m_name(std::move(name)), m_kind(kind) {}
    virtual ~LinkItem() = default;
    virtual std::unique_ptr<LinkItem> Clone() const = 0;
    // "" for class-less items.
    virtual const std::string& GetClassName() const;
    const std::string& Name() const { return m_name; }
    LinkKind Kind() const { return m_kind; }

private:
    std::string m_name;
    LinkKind m_kind;
};

class LinkFunction final : public LinkItem {
public:
    LinkFunction(std::string name, NativeFunction fn)
        : LinkItem(std::move(name), LINK_FUNCTION), function(std::move(fn))
    {
    }
    std::unique_ptr<LinkItem> Clone() const override { return std::make_unique<LinkFunction>(*this); }
    NativeFunction function;
};

class LinkClassItem : public LinkItem {
public:
    LinkClassItem(std::string class_name, std::string name, LinkKind kind)
        : LinkItem(std::move(name), kind), m_class(std::move(class_name))
    {
    }
    const std::string& GetClassName() const override { return m_class; }

private:
    std::string m_class;
};

class LinkMember final : public LinkClassItem {
public:
    LinkMember(std::string class_name, std::string name, NativeGetter g, NativeSetter s)
        : LinkClassItem(std::move(class_name), std::move(name), LINK_MEMBER), getter(std::move(g)), setter(std::move(s))
    {
    }
    std::unique_ptr<LinkItem> Clone() const override { return std::make_unique<LinkMember>(*this); }
    NativeGetter getter;
    NativeSetter setter;
};

class LinkMethod final : public LinkClassItem {
public:
    LinkMethod(std::string class_name, std::string name, NativeMethodFn m)
        : LinkClassItem(std::move(class_name), std::move(name), LINK_METHOD), method(std::move(m))
    {
    }
    std::unique_ptr<LinkItem> Clone() const override { return std::make_unique<LinkMethod>(*this); }
    NativeMethodFn method;
};

class LinkTable {
public:
    LinkTable() = default;
    LinkTable(const LinkTable& o);
    LinkTable& operator=(const LinkTable& o);
    LinkTable(LinkTable&&) noexcept = default;
    LinkTable& operator=(LinkTable&&) noexcept = default;
    ~LinkTable() = default;

    // The handle that stands for "no object" (the game uses 0).
    std::uint32_t nil_handle = 0;

    void AddFunction(std::string name, NativeFunction fn);
    void AddMember(std::string class_name, std::string member_name, NativeGetter getter, NativeSetter setter);
    void AddMethod(std::string class_name, std::string method_name, NativeMethodFn method);
    void Add(std::unique_ptr<LinkItem> item) { m_items.push_back(std::move(item)); }

    // The first item whose class and name match (without case) decides: its kind must be
    // `kind`, else 5002 is recorded; no match records 5001. Null on failure.
    const LinkItem* FindClassItem(LinkKind kind, std::string_view class_name, std::string_view name) const;
    // The same over class-less items.
    const LinkItem* FindItem(LinkKind kind, std::string_view name) const;

    std::size_t size() const { return m_items.size(); }
    const LinkItem& item(std::size_t i) const { return *m_items.at(i); }

private:
    std::vector<std::unique_ptr<LinkItem>> m_items;
};

} // namespace qs
