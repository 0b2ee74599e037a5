#pragma once
// An assertion handler that records each failed condition and lets the code go on.
#include <string>
#include <vector>

#include "quorsupport/assert.hpp"

namespace quor_test {

struct SeenAssert {
    std::string expression, file, message;
    int line;
};

// What record_assert saw, oldest first.
inline std::vector<SeenAssert> g_seen;

inline void record_assert(const char* expression, const char* file, int line, const std::string& message)
{
    g_seen.push_back({expression, file, message, line});
}

} // namespace quor_test
