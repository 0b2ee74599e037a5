/*
 * Loads the texts of one language from an ini file into a fixed table of slots and answers queries
 * about the current language. init_language has to run first: it picks the language, checks the
 * text count and fills LanguageTexts from index 0 upwards. The number of texts read is then the
 * bound that check_text_index holds an index to. Until that call the language is English and no
 * text index is valid.
 */
#include "game/race/language.hpp"

#include <array>
#include <cstring>
#include <string>

#include "game/race/config_files.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

char LanguageTexts[kMaxLanguageTexts][kLanguageTextSlot];

namespace {

constexpr std::array<const char*, NUM_LANGUAGES> kLanguageNames = {"DUTCH",  "ENGLISH", "GERMAN",
                                                                   "FRENCH", "SPANISH", "ITALIAN"};
// Indexed by the language number like kLanguageNames, so both lists must keep the same order:
// FRENCH pairs with 'O'.
constexpr std::array<int, NUM_LANGUAGES> kConfirmKeys = {'J', 'Y', 'J', 'O', 'S', 'S'};

int g_CurrentLanguage = ENGLISH;
int g_TextsRead = 0;
bool g_TextsLoaded = false;

} // namespace

void init_language()
{
    config_files().Register("LANGUAGE.INI", kLanguageSettings);
    select_config_file(kLanguageSettings);

    int language = read_ini_value_setting("SETTINGS", "language");
    // Checked before the number is used as an index into the name and key tables; a bad value
    // becomes English.
    if (language < DUTCH || language >= NUM_LANGUAGES) {
        QUOR_ASSERT_MSG(language >= DUTCH && language < NUM_LANGUAGES, FormatString("Invalid language %d", language));
        language = ENGLISH;
    }
    g_CurrentLanguage = language;
    QUOR_ASSERT_MSG((g_CurrentLanguage < NUM_LANGUAGES) && (g_CurrentLanguage >= 0),
                    FormatString("Unknown language in %s (%d)", __FILE__, __LINE__));

    const int count = read_ini_value_setting("SETTINGS", "text_count");
    if (count < 0 || count > kMaxLanguageTexts)
        fatal_error("%s (%d) Illegal value for nr. of texts! Value was: %d", __FILE__, __LINE__, count);

    g_TextsRead = 0;
    const char* section = kLanguageNames[static_cast<std::size_t>(g_CurrentLanguage)];
    for (int i = 0; i < count; ++i) {
        char text[kLanguageTextSlot] = {};
        read_ini_string_setting(section, std::to_string(i).c_str(), text, kLanguageTextSlot);
        if (text[0] == '\0')
            fatal_error("%s (%d) Couldn't find text for index %d, language: %s", __FILE__, __LINE__, i, section);
        std::memcpy(LanguageTexts[i], text, kLanguageTextSlot);
        // Ends the slot with a zero even if the text fills it completely.
        LanguageTexts[i][kLanguageTextSlot - 1] = '\0';
        // Raised per text, so the count covers only slots that are already filled.
        g_TextsRead = i + 1;
    }
    g_TextsLoaded = true;
}

int check_text_index(int index)
{
    if (index < 0 || index >= g_TextsRead)
        fatal_error("%s (%d) Text index incorrect! \nIndex :%d, texts read: %d", __FILE__, __LINE__, index,
                    g_TextsRead);
    return index;
}

int get_language_confirm_key()
{
    return kConfirmKeys[static_cast<std::size_t>(g_CurrentLanguage)];
}

int get_default_confirm_key()
{
    return 'Y';
}

int get_current_language()
{
    return g_CurrentLanguage;
}

int get_language_text_count()
{
    return g_TextsRead;
}

bool language_texts_loaded()
{
    return g_TextsLoaded;
}
