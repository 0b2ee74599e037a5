#pragma once
// The tagged value of the script runtime: what natives, built-ins, immediate operands and
// the interpreter pass around. A kind and a payload, copied by value; a text value owns
// its text.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The kind of a value and, with the same numbers, the type code of symbols and stack slots.
enum ScriptType : std::int32_t {
    ST_VOID = 0,
    ST_DOUBLE = 1,
    ST_INT = 2,
    ST_STRING = 3,
    ST_OBJECT = 4,
};

// A native object handle (kept apart from integers so the constructors cannot mix them).
struct ObjectHandle {
    std::uint32_t value = 0;
};

// "Void", "Double", "Int", "String", "Class" (codes outside 0..4 print as "Class" too).
const char* TypeName(std::int32_t type);

class ScriptValue {
public:
    ScriptValue() noexcept = default;
    explicit ScriptValue(double d) noexcept : m_kind(ST_DOUBLE), m_bits(std::bit_cast<std::uint64_t>(d)) {}
    explicit ScriptValue(std::int32_t i) noexcept : m_kind(ST_INT), m_bits(static_cast<std::uint32_t>(i)) {}
    explicit ScriptValue(ObjectHandle h) noexcept : m_kind(ST_OBJECT), m_bits(h.value) {}
    explicit ScriptValue(std::string text) : m_kind(ST_STRING), m_text(std::move(text)) {}
    // From a C string: the text runs to its first zero byte.
    explicit ScriptValue(const char* text) : m_kind(ST_STRING), m_text(text ? text : "") {}

    ScriptValue(const ScriptValue& o) : m_kind(o.m_kind), m_bits(o.m_bits)
    {
        if (m_kind == ST_STRING)
            m_text = o.m_text;
    }
    ScriptValue(ScriptValue&& o) noexcept : m_kind(o.m_kind), m_bits(o.m_bits)
    {
        if (m_kind == ST_STRING)
            m_text = std::move(o.m_text);
    }
    ScriptValue& operator=(const ScriptValue& o)
    {
        if (this != &o) {
            m_kind = o.m_kind;
            m_bits = o.m_bits;
            if (m_kind == ST_STRING)
                m_text = o.m_text;
            else
                m_text.clear();
        }
        return *this;
    }
    ScriptValue& operator=(ScriptValue&& o) noexcept
    {
        if (this != &o) {
            m_kind = o.m_kind;
            m_bits = o.m_bits;
            if (m_kind == ST_STRING)
                m_text = std::move(o.m_text);
            else
                m_text.clear();
        }
        return *this;
    }
    virtual ~ScriptValue() = default;

    ScriptType kind() const { return m_kind; }

    // Payload reads for callers that know the kind; they do not check it.
    double AsDouble() const { return std::bit_cast<double>(m_bits); }
    std::int32_t AsInt() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_bits)); }
    std::uint32_t AsObject() const { return static_cast<std::uint32_t>(m_bits); }

    // A copy of the text of a string value. Any other kind raises 3014 "invalid operation":
    // no payload is ever read as a text.
    std::string GetString() const;
    // The same without a copy.
    const std::string& Text() const;

    // Setters that keep the object (the interpreter's hot paths).
    void SetInt(std::int32_t i)
    {
        m_kind = ST_INT;
        m_bits = static_cast<std::uint32_t>(i);
    }
    void SetDouble(double d)
    {
        m_kind = ST_DOUBLE;
        m_bits = std::bit_cast<std::uint64_t>(d);
    }
    void SetObject(std::uint32_t h)
    {
        m_kind = ST_OBJECT;
        m_bits = h;
    }
    void SetText(std::string_view s)
    {
        m_kind = ST_STRING;
        m_text.assign(s.data(), s.size());
    }

private:
    ScriptType m_kind = ST_VOID;
    std::uint64_t m_bits = 0;
    std::string m_text;
};

// The argument list of natives and built-ins. Element access is bounds-checked with the
// out-of-range error "invalid vector<T> subscript".
class ScriptArgs {
public:
    ScriptArgs() = default;
    ScriptArgs(std::initializer_list<ScriptValue> v) : m_values(v) {}
    const ScriptValue& at(std::size_t i) const;
    const ScriptValue& operator[](std::size_t i) const { return at(i); }
    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    void push_back(ScriptValue v) { m_values.push_back(std::move(v)); }
    void reserve(std::size_t n) { m_values.reserve(n); }
    void clear() { m_values.clear(); }

private:
    std::vector<ScriptValue> m_values;
};

} // namespace qs
