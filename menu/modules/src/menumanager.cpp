#include "menu/menumanager.hpp"

namespace menu {

TMenuManager* GlobalMenuManager = nullptr;

void TMenuManager::DoCreateModules()
{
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
