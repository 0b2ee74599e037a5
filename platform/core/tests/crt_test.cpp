/*
 * Checks the C runtime replacements, the message box and the trim functions, mostly through tables
 * of inputs and expected results. The cases aim at the edges: bytes next to the letters, the ends
 * of the int range, full buffers and text made only of blanks. The message box tests capture
 * stderr around each call and count on message_box() answering by itself, so they need a headless
 * environment or no registered backend.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "plat/crt.hpp"
#include "plat/msgbox.hpp"
#include "plat/trim.hpp"

TEST(Crt, CaseInsensitiveCompare)
{
    EXPECT_EQ(plat::stricmp("Racer.INI", "racer.ini"), 0);
    EXPECT_LT(plat::stricmp("abc", "ABD"), 0);
    // When one text is the start of the other, the longer one sorts after it.
    EXPECT_GT(plat::stricmp("abcd", "ABC"), 0);
    EXPECT_LT(plat::stricmp("", "a"), 0);
    // Five characters cover "GAME." and "game."; the sixth compares 'i' with 't'.
    EXPECT_EQ(plat::strnicmp("GAME.ini", "game.txt", 5), 0);
    EXPECT_NE(plat::strnicmp("GAME.ini", "game.txt", 6), 0);
    EXPECT_TRUE(plat::iequals("Fog", "FOG"));
    EXPECT_FALSE(plat::iequals("Fog", "Fo"));
    // Only A-Z fold; the bytes either side of them and beyond ASCII compare as they are.
    EXPECT_FALSE(plat::iequals("@[`{", "`{@["));
    // These bytes differ only by 0x20, just as 'A' and 'a' do, so folding by that bit without a
    // range check would make them equal.
    EXPECT_FALSE(plat::iequals("\xC4", "\xE4"));
    EXPECT_LT(plat::stricmp("_", "A"), 0) << "letters fold to lower case, which sorts after '_'";
}

TEST(Crt, IntegerToText)
{
    // Only radix 10 is shown with a minus sign; in radix 16, -1 comes out as its unsigned 32-bit
    // pattern. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    struct {
        int value, radix;
        const char* text;
    } cases[] = {
        {0, 10, "0"},
        {-123, 10, "-123"},
        {2147483647, 10, "2147483647"},
        {-2147483647 - 1, 10, "-2147483648"},
        {255, 16, "ff"},
        {-1, 16, "ffffffff"},
        {5, 2, "101"},
        {35, 36, "z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::itoa(c.value, c.radix), c.text) << c.value << " radix " << c.radix;
}

// Text to integer as the Windows runtime reads it: a value past the int range gives the
// range's end (the C function's result is undefined there; glibc's wraps).
TEST(Crt, TextToIntegerSaturates)
{
    // Leading white space and one sign are accepted, but a space after the sign ends the number at
    // 0. 4294967296 is 2^32 and would wrap to 0 in 32 bits, and -4294967297 would wrap to -1, so
    // these rows tell saturation from wrapping.
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {" \t\n-4x", -4},
        {"+7", 7},
        {"", 0},
        {"x9", 0},
        {"- 5", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"4294967296", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-4294967297", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::atoi(c.text), c.value) << c.text;
}

TEST(Crt, SplitPath)
{
    // The separators stay with their parts: the colon with the drive, the last backslash with the
    // folder and the dot with the extension. Joining the four parts gives the path back.
    auto s = plat::splitpath("C:\\Game\\Ini\\RACER.INI");
    EXPECT_EQ(s.drive, "C:");
    EXPECT_EQ(s.dir, "\\Game\\Ini\\");
    EXPECT_EQ(s.fname, "RACER");
    EXPECT_EQ(s.ext, ".INI");
    s = plat::splitpath("file");
    EXPECT_EQ(s.drive, "");
    EXPECT_EQ(s.dir, "");
    EXPECT_EQ(s.fname, "file");
    EXPECT_EQ(s.ext, "");
    // A forward slash separates too. The dot in the folder name is no extension, and of two dots
    // in the file name the last one counts.
    s = plat::splitpath("a.b/c.d.tga");
    EXPECT_EQ(s.dir, "a.b/");
    EXPECT_EQ(s.fname, "c.d");
    EXPECT_EQ(s.ext, ".tga");
}

TEST(Crt, BoundedFormattingCutsAndTerminates)
{
    char buf[8];
    // Filled with 'x' so that a terminator found later must come from the call.
    std::memset(buf, 'x', sizeof buf);
    // The whole text "abcdef-42" has 9 characters; 7 fit beside the terminator. The result is the
    // count stored, where snprintf would return 9.
    EXPECT_EQ(plat::format_bounded(buf, sizeof buf, "%s-%d", "abcdef", 42), 7);
    EXPECT_STREQ(buf, "abcdef-");
    EXPECT_EQ(plat::format_bounded(buf, sizeof buf, "%d", 7), 1);
    EXPECT_STREQ(buf, "7");

    char small[4];
    // Four bytes hold three characters and the terminator.
    plat::copy_bounded(small, sizeof small, "abcdef");
    EXPECT_STREQ(small, "abc");
    plat::copy_bounded(small, sizeof small, "");
    EXPECT_STREQ(small, "");
}

TEST(MessageBox, HeadlessWritesToStderrAndReturnsAtOnce)
{
    testing::internal::CaptureStderr();
    // The icon flag leaves the button bits at zero, which selects the single OK button.
    int r = plat::message_box("Fout", "something broke", plat::MB_ICONERROR);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, plat::IDOK);
    EXPECT_NE(err.find("Fout: something broke"), std::string::npos);
    // Captured again only to keep the message out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box("Q", "sure?", plat::MB_YESNO), plat::IDYES);
    testing::internal::GetCapturedStderr();
}

TEST(MessageBox, SixButtonSetsAndTheirDefaults)
{
    using namespace plat;
    // The order of the results matters, since the default button is an index into the list.
    const struct {
        unsigned flags;
        std::vector<int> results;
        int headless;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
        // A default past the set's last button falls back to the first.
        {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDRETRY},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        for (const auto& b : message_box_buttons(c.flags))
            got.push_back(b.result);
        EXPECT_EQ(got, c.results) << c.flags;
        testing::internal::CaptureStderr();
        EXPECT_EQ(message_box("Q", "t", c.flags), c.headless) << c.flags;
        testing::internal::GetCapturedStderr();
    }
}

TEST(Trim, BothEndsOrOneEndByTheBlanksGiven)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length of literals with zero bytes; a view made from a plain
    // literal would end at the first one. In the row with only a space as blank, the tab stops the
    // trimming although more spaces follow it.
    const struct {
        std::string_view text;
        std::string_view blanks;
        std::string_view both, left, right;
    } cases[] = {
        {"  key = value \t\r\n", plat::kWhiteSpace, "key = value", "key = value \t\r\n", "  key = value"},
        {"\v\fx\f", plat::kWhiteSpace, "x", "x\f", "\v\fx"},
        {" \t\r\n", plat::kWhiteSpace, "", "", ""},
        {"", plat::kWhiteSpace, "", "", ""},
        {" \t 12 \t", " ", "\t 12 \t", "\t 12 \t", " \t 12 \t"}, // spaces only
        {"\t 3.1 \r", " \t", "3.1 \r", "3.1 \r", "\t 3.1 \r"},
        {"\r x \t\r", " \t\r", "x", "x \t\r", "\r x"},
        {" name\0\n\0"sv, " \t\n\r\0"sv, "name", "name\0\n\0"sv, " name"}, // a zero byte is a blank when named
        {"a\0"sv, plat::kWhiteSpace, "a\0"sv, "a\0"sv, "a\0"sv},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::trim(c.text, c.blanks), c.both) << c.text;
        EXPECT_EQ(plat::trim_left(c.text, c.blanks), c.left) << c.text;
        EXPECT_EQ(plat::trim_right(c.text, c.blanks), c.right) << c.text;
    }
    // Evaluated by the compiler, so a wrong result stops the build instead of failing the test.
    static_assert(plat::trim(" x ") == "x");
}
