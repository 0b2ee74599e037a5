#pragma once
// The quick race's screens: the race type, the car, the difficulty or the duel opponent,
// the track; after the race the win and the lose screens. Every choice is written at
// once, through editors, into the current player's quick-race settings. A time trial
// skips the screen after the type screen and the one before the track screen.
#include <memory>
#include <string>
#include <vector>

#include "menu/basescreens.hpp"
#include "menu/carouseleditors.hpp"
#include "menu/gdimultiprogressbar.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/simpleeditors.hpp"

namespace menu {

// A quick-race screen: the screen's content text formatted with the race type's text,
// and the editors it made, freed with it.
class TQuickRaceScreen : public TBaseFrmWizard {
public:
    using TBaseFrmWizard::TBaseFrmWizard;
    const char* ClassName() const override { return "TQuickRaceScreen"; }
    void Cleanup() override;
    // The text of the current race type (empty past the four quick-race types).
    static std::string RaceTypeText();

protected:
    // The text used as a format with the race type's text.
    void SetRaceTypeContent(int textId);
    template <class T, class... A>
    T* Editor(A&&... args)
    {
        T* e = NewEditor<T>(std::forward<A>(args)...);
        m_editors.push_back(e);
        return e;
    }
    TGDIRadioButton* Radio(int number, const std::string& caption);

private:
    std::vector<TMenuEditor*> m_editors;
};

class TFrmQRSelectType : public TQuickRaceScreen {
public:
    explicit TFrmQRSelectType(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRSelectType"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BgE"); }
    int GetHelpId() const override { return 24; }
    // A time trial skips the screen after this one.
    void GoNext() override;

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDIRadioButton* BtnRadio4 = nullptr;
    TGDILabel* TxtInfo = nullptr;
};

class TFrmQRSelectCar : public TQuickRaceScreen {
public:
    explicit TFrmQRSelectCar(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRSelectCar"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BgQRC"); }
    int GetHelpId() const override { return 14; }

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDIRadioButton* BtnRadio4 = nullptr;
    TGDIGraphic* ImgCarPrev = nullptr;
    TGDIGraphic* ImgCarCur = nullptr;
    TGDIGraphic* ImgCarNext = nullptr;
    TGDIButton* BtnCarPrev = nullptr;
    TGDIButton* BtnCarNext = nullptr;
    TGDILabel* TxtInfo = nullptr;
    TGDILabel* TxtRadio4Sub = nullptr;
    TGDIMultiProgressBar* MpbCarProperties = nullptr;
    TGDIGraphic* ImgProperties = nullptr;

protected:
    // The carousel and the bars follow the settings once the layout is applied.
    void DoShow() override;
};

class TFrmQRSelectDifficulty : public TQuickRaceScreen {
public:
    explicit TFrmQRSelectDifficulty(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRSelectDifficulty"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BgQR2"); }
    int GetHelpId() const override { return 9; }

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDIGraphic* ImgDifficulty = nullptr;
    TGDILabel* TxtInfo = nullptr;

private:
    std::unique_ptr<TTarga> m_pictures[3];
};

class TFrmQRSelectOpponent : public TQuickRaceScreen {
public:
    explicit TFrmQRSelectOpponent(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRSelectOpponent"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BgQRC2"); }
    int GetHelpId() const override { return 17; }

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIGraphic* ImgRacerPrev = nullptr;
    TGDIGraphic* ImgRacerCur = nullptr;
    TGDIGraphic* ImgRacerNext = nullptr;
    TGDIButton* BtnRacerPrev = nullptr;
    TGDIButton* BtnRacerNext = nullptr;
    TGDILabel* TxtInfo = nullptr;
};

class TFrmQRSelectTrack : public TQuickRaceScreen {
public:
    explicit TFrmQRSelectTrack(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRSelectTrack"; }
    void AfterConstruction() override;
    // The region labels over their buttons, listing the region's tracks.
    void PrepareForm() override;
    void TranslateForm() override { SetBackground("BgQRC2"); }
    int GetHelpId() const override { return 16; }
    // A time trial skips the screen before this one.
    void GoPrevious() override;

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDIRadioButton* BtnRadio4 = nullptr;
    TGDIGraphic* ImgTrackPrev = nullptr;
    TGDIGraphic* ImgTrackCur = nullptr;
    TGDIGraphic* ImgTrackNext = nullptr;
    TGDIButton* BtnTrackPrev = nullptr;
    TGDIButton* BtnTrackNext = nullptr;
    TGDILabel* lblTrackName = nullptr;
    TGDILabel* TxtInfo = nullptr;
    TGDILabel* TxtRadio4Sub = nullptr;
    TGDILabel* lblTracksWest = nullptr;
    TGDILabel* lblTracksMiddle = nullptr;
    TGDILabel* lblTracksSouth = nullptr;
};

// The winner of a finished quick race: the content text and the winner's picture name
// (empty when the result names no winning opponent). `winner` is the race interface's
// GetWinner.
struct TQRWinner {
    std::string Text;
    std::string Picture;
};
TQRWinner FindQRWinner(const TRaceResults& results, int winner, int raceType, int opponentType);

class TFrmQRResultWin : public TQuickRaceScreen {
public:
    explicit TFrmQRResultWin(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRResultWin"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BgQual"); }
    // Submits the lap and track records of a finished race.
    void WizardShown() override;
    void GoNext() override;
    void Quit() override { AskQuitFlow(); }

    TGDIGraphic* WinnerImage = nullptr;
    TGDIButton* btnTryAgain = nullptr;

private:
    std::unique_ptr<TTarga> m_winner;
};

class TFrmQRResultLoose : public TQuickRaceScreen {
public:
    explicit TFrmQRResultLoose(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmQRResultLoose"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BGQRR"); }
    void GoNext() override;
};

} // namespace menu
