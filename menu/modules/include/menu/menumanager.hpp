#pragma once
// The menu's one manager: creates its sixteen modules in a fixed order, which is also
// the order of loading, initialising, analysing, saving and freeing (finalising runs in
// reverse).
#include "menu/basemanager.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlformdef.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlplatform.hpp"
#include "menu/mdlscancodes.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdlsound.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/xvgastream.hpp"

#include <string>

namespace menu {

class TMenuManager : public TManager {
public:
    const char* ClassName() const override { return "TMenuManager"; }

    THelpModule* HelpModule() const { return m_help; }
    TFormDefModule* FormDefModule() const { return m_formDef; }
    TCarInfoModule* CarInfoModule() const { return m_carInfo; }
    TClubInfoModule* ClubInfoModule() const { return m_clubInfo; }
    TTrackInfoModule* TrackInfoModule() const { return m_trackInfo; }
    TDatabaseModule* DatabaseModule() const { return m_database; }
    TDisplayModule* DisplayModule() const { return m_display; }
    TGameInterfaceModule* GameInterfaceModule() const { return m_gameInterface; }
    TGraphicsModule* GraphicsModule() const { return m_graphics; }
    TScanCodesModule* ScanCodesModule() const { return m_scanCodes; }
    TSoundModule* SoundModule() const { return m_sound; }
    TTranslationModule* TranslationModule() const { return m_translation; }
    TWizardModule* WizardModule() const { return m_wizard; }
    TXVGAModule* XVGAModule() const { return m_xvga; }
    TDirectXInfoModule* DirectXInfoModule() const { return m_directXInfo; }
    TScoresModule* ScoresModule() const { return m_scores; }

protected:
    void DoCreateModules() override;

private:
    THelpModule* m_help = nullptr;
    TFormDefModule* m_formDef = nullptr;
    TCarInfoModule* m_carInfo = nullptr;
    TClubInfoModule* m_clubInfo = nullptr;
    TTrackInfoModule* m_trackInfo = nullptr;
    TDatabaseModule* m_database = nullptr;
    TDisplayModule* m_display = nullptr;
    TGameInterfaceModule* m_gameInterface = nullptr;
    TGraphicsModule* m_graphics = nullptr;
    TScanCodesModule* m_scanCodes = nullptr;
    TSoundModule* m_sound = nullptr;
    TTranslationModule* m_translation = nullptr;
    TWizardModule* m_wizard = nullptr;
    TXVGAModule* m_xvga = nullptr;
    TDirectXInfoModule* m_directXInfo = nullptr;
    TScoresModule* m_scores = nullptr;
};

// The program's one manager (null before it exists and while it is destroyed).
extern TMenuManager* GlobalMenuManager;

// A text of the menu in the current language; the text's name while no translation module
// is loaded (tests that build a screen alone).
std::string MenuText(int id);

// A text used as a format with one text argument; a text with other placeholders shows as
// it stands.
std::string MenuTextFormat(int id, const std::string& arg);

} // namespace menu
