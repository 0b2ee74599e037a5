// Language texts from LANGUAGE.INI.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixture.hpp"
#include "game/race/language.hpp"

namespace {

using gametest::GameFolder;

// Filled by record_assert and shared by the tests, so it has to be cleared before the call under
// test or older messages would be counted too.
std::vector<std::string> g_Asserts;
// Keeps the message and returns, so the code that raised the assertion carries on; the
// unknown-language test needs this to see the fallback that follows the report.
void record_assert(const char*, const char*, int, const std::string& message)
{
    g_Asserts.push_back(message);
}

class LanguageTexts_ : public GameFolder {
protected:
    // LANGUAGE.INI with `count` texts "<language> <i>" in every language.
    void write_language(int language, int count, int texts_written = -1)
    {
        new_case();
        // A negative texts_written means as many as count. A smaller number makes the file promise
        // more than it holds: (2, 3, 2) announces 3 texts but writes only keys 0 and 1.
        if (texts_written < 0)
            texts_written = count;
        std::string text =
            "[SETTINGS]\r\nlanguage=" + std::to_string(language) + "\r\ntext_count=" + std::to_string(count) + "\r\n";
        // The sections stand in the order of the language numbers, DUTCH 0 to ITALIAN 5, and each
        // text carries its section's name, so a string shows which section it was read from.
        for (const char* name : {"DUTCH", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN"}) {
            text += std::string("[") + name + "]\r\n";
            for (int i = 0; i < texts_written; ++i)
                text += std::to_string(i) + "=" + name + " " + std::to_string(i) + "\r\n";
        }
        write_ini("LANGUAGE.INI", text);
    }
};
using LanguageTextsDeathTest = LanguageTexts_;

TEST_F(LanguageTexts_, LoadsTheChosenLanguageAndItsConfirmKey)
{
    struct Case {
        int language;
        const char* first_text;
        int confirm;
    };
    // Some languages share a confirm key (0 and 2, 4 and 5), so the key alone would not prove
    // which section was loaded; the first text does.
    for (const Case c : {Case{0, "DUTCH 0", 'J'}, Case{1, "ENGLISH 0", 'Y'}, Case{2, "GERMAN 0", 'J'},
                         Case{3, "FRENCH 0", 'O'}, Case{4, "SPANISH 0", 'S'}, Case{5, "ITALIAN 0", 'S'}}) {
        write_language(c.language, 3);
        init_language();
        EXPECT_EQ(get_current_language(), c.language);
        EXPECT_STREQ(LanguageTexts[check_text_index(0)], c.first_text);
        EXPECT_EQ(get_language_text_count(), 3);
        EXPECT_EQ(get_language_confirm_key(), c.confirm);
        EXPECT_EQ(get_default_confirm_key(), 'Y');
        EXPECT_EQ(config_files().GetFileName("Language Settings"), "LANGUAGE.INI");
    }
}

TEST_F(LanguageTexts_, UnknownLanguageIsReportedAndBecomesEnglish)
{
    write_language(9, 2);
    SetAssertHandler(record_assert);
    g_Asserts.clear();
    init_language();
    // ASSERT stops the test here, since g_Asserts[0] must not be read from an empty vector.
    ASSERT_EQ(g_Asserts.size(), 1u);
    EXPECT_EQ(g_Asserts[0], "Invalid language 9");
    EXPECT_EQ(get_current_language(), ENGLISH);
    EXPECT_STREQ(LanguageTexts[1], "ENGLISH 1");

    // The game's own handler throws, which ends the game through WinMain.
    write_language(-1, 2);
    // With the throwing handler the bad number leaves init_language as an exception instead of
    // falling through to English.
    SetAssertHandler(ThrowAssertion);
    EXPECT_THROW(init_language(), CQuorException);
}

TEST_F(LanguageTexts_, CountLimitsAndLongTexts)
{
    write_language(1, 200);
    init_language();
    EXPECT_EQ(get_language_text_count(), 200);
    EXPECT_EQ(check_text_index(199), 199);

    new_case();
    write_ini("LANGUAGE.INI",
              "[SETTINGS]\r\nlanguage=1\r\ntext_count=1\r\n[ENGLISH]\r\n0=" + std::string(300, 'x') + "\r\n");
    init_language();
    // The 300 characters are cut to 255, which with the terminator fill 256 bytes.
    EXPECT_EQ(std::strlen(LanguageTexts[0]), 255u);
}

TEST_F(LanguageTextsDeathTest, BadCountsAndIndexesAreFatal)
{
    write_language(1, 201);
    EXPECT_EXIT(init_language(), ::testing::ExitedWithCode(1), "Illegal value for nr. of texts! Value was: 201");
    write_language(2, 3, 2);
    EXPECT_EXIT(init_language(), ::testing::ExitedWithCode(1), "Couldn't find text for index 2, language: GERMAN");
    // A count of 0 loads without complaint, but then no index is valid, not even 0. This load runs
    // in the test process itself, because EXPECT_EXIT runs its statement in a child whose changes
    // are lost.
    write_language(1, 0);
    init_language();
    EXPECT_EXIT(check_text_index(0), ::testing::ExitedWithCode(1), "Text index incorrect! \nIndex :0, texts read: 0");
    write_language(1, 5);
    init_language();
    EXPECT_EXIT(check_text_index(5), ::testing::ExitedWithCode(1), "Index :5, texts read: 5");
    EXPECT_EXIT(check_text_index(-1), ::testing::ExitedWithCode(1), "Index :-1, texts read: 5");
}

} // namespace
