#include <gtest/gtest.h>

#include "desktop/quorstring.hpp"

namespace {

TEST(RemoveSingleChars, RemovesAcceleratorMarks)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"&Open", "Open"},
        {"A && B", "A & B"},
        {"x&", "x"},
        {"&", ""},
        {"&&", "&"},
        {"", ""},
        {"&&&", "&&"},
        {"a&&&b", "a&&b"},
        {"Achter&naam", "Achternaam"},
        {"&&x&", "&x"},
        {"no marks", "no marks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dsk::RemoveSingleChars('&', c.in), c.out) << c.in;
    EXPECT_EQ(dsk::RemoveSingleChars('%', "50%% %d"), "50% d");
}

} // namespace
