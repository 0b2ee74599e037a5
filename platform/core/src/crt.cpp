/*
 * Compares, converts, splits and formats text in the manner of the C runtime, with numbers clamped
 * to their range and overlong output cut to its buffer. Nothing here keeps state between calls.
 * The comparisons without case come down to stricmp, and format_bounded wraps vformat_bounded.
 */
#include "plat/crt.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace plat {

// The shared length decides first and the sizes only on a tie there: "abc" against "ABCD" gives
// -1.
int stricmp(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = ascii_lower(a[i]) - ascii_lower(b[i]);
        if (d != 0)
            return d;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Both lengths are clamped, so n may exceed either text; with n = 3, "track" equals "TRAIN".
int strnicmp(std::string_view a, std::string_view b, std::size_t n)
{
    return stricmp(a.substr(0, std::min(n, a.size())), b.substr(0, std::min(n, b.size())));
}

bool iequals(std::string_view a, std::string_view b)
{
    // Names are mostly asked as spelt: one comparison of the bytes answers those.
    return a.size() == b.size() && (a == b || stricmp(a, b) == 0);
}

std::string to_upper(std::string_view s)
{
    std::string r(s);
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be cast
    // first.
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string to_lower(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

int atoi(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // The cap is 2147483648, one past INT_MAX, so "-2147483648" still negates to exactly
        // INT_MIN, while the same digits without a sign come down to INT_MAX at the return.
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1; // stays past the range, never overflows
    }
    if (negative)
        n = -n;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

std::string itoa(int value, int radix)
{
    if (radix < 2 || radix > 36)
        return {};
    const bool negative = radix == 10 && value < 0;
    // Unsigned subtraction gives INT_MIN its magnitude, 2147483648, which an int cannot hold. A
    // radix other than 10 shows the bits instead: -1 in radix 16 is "ffffffff".
    unsigned int u = negative ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    std::string r;
    do {
        unsigned d = u % static_cast<unsigned>(radix);
        r.push_back(static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        u /= static_cast<unsigned>(radix);
    } while (u != 0);
    if (negative)
        r.push_back('-');
    std::reverse(r.begin(), r.end());
    return r;
}

SplitPath splitpath(std::string_view path)
{
    SplitPath s;
    if (path.size() >= 2 && path[1] == ':') {
        s.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const auto sep = path.find_last_of("/\\");
    std::string_view name = path;
    if (sep != std::string_view::npos) {
        s.dir = std::string(path.substr(0, sep + 1));
        name = path.substr(sep + 1);
    }
    // Only the name is searched, so a dot in a folder starts no extension: "C:\v1.2\a.b.txt"
    // splits into "C:", "\v1.2\", "a.b" and ".txt".
    const auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        s.fname = std::string(name.substr(0, dot));
        s.ext = std::string(name.substr(dot));
    } else {
        s.fname = std::string(name);
    }
    return s;
}

// Returns the characters stored, not the length vsnprintf asked for: 20 characters into a size of
// 8 store and return 7.
int vformat_bounded(char* buf, std::size_t size, const char* fmt, va_list ap)
{
    if (size == 0)
        return 0;
    int n = std::vsnprintf(buf, size, fmt, ap);
    if (n < 0) {
        buf[0] = 0;
        return 0;
    }
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), size - 1));
}

int format_bounded(char* buf, std::size_t size, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = vformat_bounded(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

std::string vformat_string(std::size_t max_chars, const char* fmt, va_list ap)
{
    // The measuring pass uses up its argument list, so it works on a copy and leaves ap for the
    // pass that writes.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(std::min<std::size_t>(static_cast<std::size_t>(n), max_chars));
    return out;
}

void copy_bounded(char* dst, std::size_t size, std::string_view text)
{
    if (!dst || size == 0)
        return;
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

} // namespace plat
