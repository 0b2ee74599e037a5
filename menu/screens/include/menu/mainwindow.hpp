#pragma once
// The main screen of the menu's flows: the player chooses the game type (three radio
// buttons bound to the current player's game type, with its description below) and
// reaches the options, the player list, the internet dialog and the high scores. On the
// first start it asks for the first player's name, otherwise it shows the player list.
#include "menu/basescreens.hpp"
#include "menu/simpleeditors.hpp"

namespace menu {

class TFrmMainWindow : public TBaseFrmWizard {
public:
    explicit TFrmMainWindow(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmMainWindow"; }

    void AfterConstruction() override;
    void TranslateForm() override;
    int GetHelpId() const override { return 41; }
    // The four buttons from the left, 2 apart, their bottoms 4 above the form's.
    void LayoutControls() override;
    void WizardShown() override;
    void Cleanup() override;

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDIButton* BtnOption = nullptr;
    TGDIButton* BtnPlayerList = nullptr;
    TGDIButton* BtnInternet = nullptr;
    TGDIButton* BtnHighScore = nullptr;
    TGDILabel* TxtInfo = nullptr;

private:
    // Both editors on the current player's game type again, and every editor refreshed.
    void BindEditors();
    TRadioButtonEditor* m_radioEditor = nullptr;
    TInfoTextEditor* m_infoEditor = nullptr;
    std::int32_t m_noPlayerGameType = 0;
};

} // namespace menu
