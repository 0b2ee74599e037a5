#pragma once
// An assertion whose condition is reported with the text the AI's messages use (the
// table's own names, not the C++ expression).
#include <string>

#include "quorsupport/assert.hpp"

#define AI_ASSERT(cond, text, msg)                                                                                     \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GetAssertHandler()((text), __FILE__, __LINE__, (msg));                                                     \
    } while (0)
