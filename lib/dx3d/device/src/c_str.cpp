/*
 * Holds an owned heap copy of a C string, with status telling whether text is allocated (1) or not
 * (0).
 */
#include "dx3d/c_str.hpp"

#include <cstring>

#include "quorsupport/debuglog.hpp"

void c_str::assign(const char* s)
{
    const long length = s ? static_cast<long>(std::strlen(s)) : -1;
    const long n = length + 1;
    // Null gives n = 0 and fails here; an empty string gives 1 and passes.
    if (n <= 0)
        fatal_error(" %s(%d) : assignment to a nul size string\n", __FILE__, __LINE__);
    if (status != 0 && status != 1)
        fatal_error(" %s(%d) : unknown string status\n", __FILE__, __LINE__);
    free();
    // The zero-filled buffer supplies the terminator that memcpy leaves out: "abc" copies 3 bytes
    // into 4, and size becomes 4.
    text = new char[static_cast<std::size_t>(n)]();
    std::memcpy(text, s, static_cast<std::size_t>(length));
    size = static_cast<int>(n);
    status = 1;
}

void c_str::free()
{
    if (status == 1) {
        delete[] text;
        text = nullptr;
        status = 0;
        size = 0;
    }
}

const char* c_str::get() const
{
    if (status != 1 || !text)
        fatal_error(" %s(%d) : string is not initialised\n", __FILE__, __LINE__);
    return text;
}
