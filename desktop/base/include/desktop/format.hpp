#pragma once
// The desktop programs' one text formatter, checked: texts from files are format strings, so a
// placeholder without a fitting argument is an assertion, never undefined behaviour.
//
// Placeholders: "%%", and "%" [index ":"] ["-"] [width] ["." precision] type with the
// types d (integer), u, x (hexadecimal, upper case), s (text), f, e, g, n (number with
// thousands separators), m (money, two decimals). Width and precision may be "*" (taken
// from the next argument). d with a precision pads with zeros ("%.2d" of 5 is "05").
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

namespace dsk {

class FormatArg {
public:
    FormatArg(int v) : m_v(std::int64_t(v)) {}
    FormatArg(unsigned v) : m_v(std::int64_t(v)) {}
    FormatArg(long v) : m_v(std::int64_t(v)) {}
    FormatArg(long long v) : m_v(std::int64_t(v)) {}
    FormatArg(double v) : m_v(v) {}
    FormatArg(const char* v) : m_v(std::string(v ? v : "")) {}
    FormatArg(std::string v) : m_v(std::move(v)) {}
    const std::variant<std::int64_t, double, std::string>& value() const { return m_v; }

private:
    std::variant<std::int64_t, double, std::string> m_v;
};

// The text with its placeholders filled. A placeholder past the last argument, of a type
// the argument does not have, or of an unknown type is the assertion
// "Format: placeholder N of "<format>" has no fitting argument" (N counted from 1).
std::string Format(const std::string& format, std::initializer_list<FormatArg> args);

} // namespace dsk
