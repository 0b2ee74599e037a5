#pragma once
// Small C-runtime helpers with the Windows semantics the game relies on.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

namespace detail {
// The byte folded as ascii_lower folds it, by table.
struct AsciiLowerTable {
    unsigned char fold[256];
    constexpr AsciiLowerTable() : fold()
    {
        for (int i = 0; i < 256; ++i)
            fold[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    }
};
inline constexpr AsciiLowerTable kAsciiLower;
} // namespace detail

// The "C" locale's folding, which the programs run under: A-Z only, every other byte as it
// is, without a call into the locale. A table lookup, not a comparison: name lookups
// fold every byte they hash or compare, and a fuzzing build traces every comparison.
inline unsigned char ascii_lower(char c)
{
    return detail::kAsciiLower.fold[static_cast<unsigned char>(c)];
}

// A hash of a name that ignores case as ascii_lower folds it (64-bit FNV-1a of the folded
// bytes), for the case-insensitive name indexes.
inline std::size_t no_case_hash(std::string_view s)
{
    std::size_t h = 14695981039346656037ull;
    for (const char c : s)
        h = (h ^ ascii_lower(c)) * 1099511628211ull;
    return h;
}

// Case-insensitive compare (ASCII), <0, 0, >0 like _stricmp / _strnicmp.
int stricmp(std::string_view a, std::string_view b);
int strnicmp(std::string_view a, std::string_view b, std::size_t n);
bool iequals(std::string_view a, std::string_view b);

std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

// atoi as the Windows runtime reads a number: leading blanks, an optional sign and the
// leading decimal digits (none: 0); a value past the int range gives INT_MAX or INT_MIN,
// where the C function's result is undefined (glibc's wraps: 4294967296 reads 0).
int atoi(std::string_view text);

// _itoa: the value in the radix (2..36); negative values get a '-' only in radix 10,
// other radices show the 32-bit two's complement, as the Windows runtime does.
std::string itoa(int value, int radix = 10);

// _splitpath: drive ("C:" or ""), dir (with its trailing separator), file name without
// extension, extension with its dot. Backslash and slash both separate.
struct SplitPath {
    std::string drive, dir, fname, ext;
};
SplitPath splitpath(std::string_view path);

// _snprintf-like bounded formatting: writes at most size-1 characters and always
// terminates (size > 0). Returns the number of characters written.
int format_bounded(char* buf, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int vformat_bounded(char* buf, std::size_t size, const char* fmt, va_list ap) __attribute__((format(printf, 3, 0)));

// A std::string of at most max_chars characters, cut there.
std::string vformat_string(std::size_t max_chars, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));

// Copies text into a caller's buffer of `size` bytes, cutting it and always terminating.
void copy_bounded(char* dst, std::size_t size, std::string_view text);

} // namespace plat
