#pragma once
// The main screen's high-score dialog (tabs for the adventure, the three championship
// classes, lap and race records; the record tabs with region tabs below them) and its
// internet dialog (look for downloads or visit the product pages; Yes to the question ends
// the menu with the matching result for the launcher).
#include "menu/dialogs.hpp"
#include "menu/gdipanel.hpp"

namespace menu {

class TGameScorePageEditor;
class TTrackScorePageEditor;

class TFrmHighscore : public TFrmDialog {
public:
    explicit TFrmHighscore(plat::gui::TComponent* owner);
    ~TFrmHighscore() override;
    const char* ClassName() const override { return "TFrmHighscore"; }
    void TranslateForm() override;
    // The base layout, then the tabs of each row side by side, touching, at the first
    // one's top.
    void LayoutControls() override;

    TGDIRadioButton* BtnTab[6] = {};
    TGDIRadioButton* Pg5Region[3] = {};
    TGDIPanel* PnPage1 = nullptr;
    TGDIPanel* PnPage5 = nullptr;
    TGDIPanel* Pg5Page1 = nullptr;
    TGameScorePageEditor* GameEditor() const { return m_game; }
    TTrackScorePageEditor* TrackEditor() const { return m_track; }

protected:
    // The page editors, once the form definitions placed the controls.
    void PrepareForm() override;
    void BeforeDestruction() override;

private:
    TGameScorePageEditor* m_game = nullptr;
    TTrackScorePageEditor* m_track = nullptr;
};

class TFrmInternet : public TFrmDialog {
public:
    explicit TFrmInternet(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmInternet"; }
    void TranslateForm() override;

    TGDIRadioButton* optCheckDownloads = nullptr;
    TGDIRadioButton* optVisitProductPages = nullptr;
    TGDILabel* lblDownloadInfo = nullptr;
    TGDILabel* lblProductPagesInfo = nullptr;

protected:
    // The question for the choice; Yes: OK, the exit action, and the menu ends.
    void BtnOkClick() override;
    // Cancels, like Cancel.
    void BtnQuitClick() override;
};

} // namespace menu
