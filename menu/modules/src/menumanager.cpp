/*
 * Creates the menu's modules and offers free functions that fetch display texts through the global
 * manager. MenuText prefers the translated text and falls back to the text's own name when there
 * is no manager or translation module, so it can be called before either exists.
 */
#include "menu/menumanager.hpp"

#include "desktop/format.hpp"
#include "menu/languagetext.hpp"
#include "menu/mdltranslation.hpp"

namespace menu {

TMenuManager* GlobalMenuManager = nullptr;

std::string MenuText(int id)
{
    if (GlobalMenuManager && GlobalMenuManager->TranslationModule())
        return GlobalMenuManager->TranslationModule()->Text(static_cast<TLanguageText>(id));
    return std::string(LanguageTextName(static_cast<TLanguageText>(id)));
}

std::string MenuTextFormat(int id, const std::string& arg)
{
    const std::string format = MenuText(id);
    // A text whose placeholders do not fit the argument is shown unformatted, so a bad translation
    // does not stop the menu.
    try {
        return dsk::Format(format, {arg});
    } catch (const dsk::Exception&) {
        return format;
    }
}

void TMenuManager::DoCreateModules()
{
    // TWizardModule finds the database and game interface through this manager and asserts that
    // both exist, so they must be present before its flows are chosen.
    m_help = CreateModule<THelpModule>();
    m_formDef = CreateModule<TFormDefModule>();
    m_carInfo = CreateModule<TCarInfoModule>();
    m_clubInfo = CreateModule<TClubInfoModule>();
    m_trackInfo = CreateModule<TTrackInfoModule>();
    m_database = CreateModule<TDatabaseModule>();
    m_display = CreateModule<TDisplayModule>();
    m_gameInterface = CreateModule<TGameInterfaceModule>();
    m_graphics = CreateModule<TGraphicsModule>();
    m_scanCodes = CreateModule<TScanCodesModule>();
    m_sound = CreateModule<TSoundModule>();
    m_translation = CreateModule<TTranslationModule>();
    m_wizard = CreateModule<TWizardModule>();
    m_xvga = CreateModule<TXVGAModule>();
    m_directXInfo = CreateModule<TDirectXInfoModule>();
    m_scores = CreateModule<TScoresModule>();
}

} // namespace menu
