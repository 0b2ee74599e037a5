// The sanitizer builds' tests run with AddressSanitizer's fill of new heap blocks on (its
// default: the first 4 KiB of each block set to 0xbe): a field of a new block that no one set
// then holds a value no constructor would leave, and UBSan reports a bool or an enum of it as
// it is read. Without the fill a fresh block holds the zeros of a fresh page, a valid false,
// and the read passed unnoticed.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)

// Present when the program has UBSan's runtime (a weak reference: null without it).
extern "C" __attribute__((weak)) void __ubsan_get_current_report_data(const char**, const char**, const char**,
                                                                      unsigned*, unsigned*, char**);

namespace {

struct Settings {
    int count;
    bool enabled; // set by no constructor
};

} // namespace

TEST(HeapFillDeathTest, ABoolOfANewHeapBlockThatWasNeverSetIsReported)
{
    const bool ubsan = __ubsan_get_current_report_data != nullptr;
    ASSERT_TRUE(ubsan) << "the sanitizer builds carry UBSan beside AddressSanitizer";
    EXPECT_DEATH(
        {
            auto* settings = new Settings;
            volatile bool enabled = settings->enabled;
            static_cast<void>(enabled);
            delete settings;
        },
        "load of value 190, which is not a valid value for type 'bool'");
}

#endif
