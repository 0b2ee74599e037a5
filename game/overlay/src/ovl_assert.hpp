#pragma once
// The overlay's checks: the expression text as the report shows it, the condition, the message.
#include "quorsupport/assert.hpp"

#define OVL_CHECK(ok, expression, message)                                                                             \
    do {                                                                                                               \
        if (!(ok))                                                                                                     \
            GetAssertHandler()(expression, __FILE__, __LINE__, (message));                                             \
    } while (0)
