#pragma once
// The game's own texts in six languages, from LANGUAGE.INI.

enum Language { DUTCH = 0, ENGLISH = 1, GERMAN = 2, FRENCH = 3, SPANISH = 4, ITALIAN = 5, NUM_LANGUAGES = 6 };

inline constexpr int kMaxLanguageTexts = 200;
inline constexpr int kLanguageTextSlot = 256; // a text holds at most 255 characters

// The text table: slot i holds text i of the current language.
extern char LanguageTexts[kMaxLanguageTexts][kLanguageTextSlot];

// Registers LANGUAGE.INI as "Language Settings" and loads the texts of the chosen
// language; every check is fatal.
void init_language();
// The index when 0 <= index < texts read; fatal otherwise.
int check_text_index(int index);
// The confirm key of the current language (J, Y, J, O, S, S).
int get_language_confirm_key();
// Y in every language.
int get_default_confirm_key();

int get_current_language();
int get_language_text_count();
bool language_texts_loaded();
