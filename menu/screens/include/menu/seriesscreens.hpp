#pragma once
// The championship's and the adventure's screens. A championship is a series of races in
// one car class, the adventure one series through the classes; both are driven for a
// chosen club against four rivals. Before a race: the class (championship) or the car
// (adventure), the club, the difficulty, the next stage's track, the standings and the
// garage. After a race: the qualified or disqualified screen, the race's result table,
// the standings (where the race is booked, once) and, after the last stage, the win
// screen that enters the high scores and resets the series. Every choice is written at
// once through editors into the current series record of the player database; the rules
// are menu/seriesrules.hpp.
//
// The championship's and the adventure's screens of the same kind share one class that
// knows which series it serves; the registered classes differ by name, background, help
// id and texts.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "menu/basescreens.hpp"
#include "menu/carouseleditors.hpp"
#include "menu/gdimultiprogressbar.hpp"
#include "menu/gdipanel.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/scorecontrols.hpp"
#include "menu/simpleeditors.hpp"

namespace menu {

// A series screen: background, club logo and music by its kind, the editors and pictures
// it made, freed with it.
class TSeriesScreen : public TBaseFrmWizard {
public:
    // Music: SNDCB_NORMAL, the club's, or none.
    enum TMusic { MusicNormal, MusicClub, MusicNone };
    TSeriesScreen(plat::gui::TComponent* owner, bool adventure, const char* background, bool logo, int helpId,
                  TMusic music);
    const char* ClassName() const override { return "TSeriesScreen"; }
    void AfterConstruction() override;
    void TranslateForm() override;
    int GetHelpId() const override { return m_helpId; }
    void Cleanup() override;
    bool Adventure() const { return m_adventure; }

protected:
    template <class T, class... A>
    T* Editor(A&&... args)
    {
        T* e = NewEditor<T>(std::forward<A>(args)...);
        m_editors.push_back(e);
        return e;
    }
    TGDIRadioButton* Radio(int number, const std::string& caption);
    // A picture of the screen's own, loaded through the graphics module.
    TTarga* Picture(const std::string& name);
    // The picture shown in the graphic (a picture of the screen's own).
    void ShowPicture(TGDIGraphic* graphic, const std::string& name);
    // The quit requester of the result screens: 1 ends the program, 2 stays, 4 goes back
    // to the main flow's first screen.
    void AskQuitToMain();
    // The next screen unless this is the last; `skip` screens are passed over.
    void NextScreen(int skip = 0);

private:
    bool m_adventure;
    const char* m_background;
    bool m_logo;
    int m_helpId;
    TMusic m_music;
    std::vector<TMenuEditor*> m_editors;
    std::vector<std::unique_ptr<TTarga>> m_pictures;
};

// --- before a race ------------------------------------------------------------------

class TFrmCHSelectType : public TSeriesScreen {
public:
    explicit TFrmCHSelectType(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmCHSelectType"; }
    void AfterConstruction() override;

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDILabel* TxtInfo = nullptr;
};

// The club: eight buttons with the club's picture, driver and description; Next plays the
// club's music and welcomes the player.
class TSeriesSelectClub : public TSeriesScreen {
public:
    TSeriesSelectClub(plat::gui::TComponent* owner, bool adventure, int helpId);
    const char* ClassName() const override { return "TSeriesSelectClub"; }
    void AfterConstruction() override;

    TGDIGraphic* ImgClub = nullptr;
    TGDIGraphic* ImgDriver = nullptr;
    std::array<TGDIRadioButton*, 8> BtnRadio{};
    TGDILabel* TxtInfo = nullptr;

protected:
    void BtnNextClick() override;
};

class TFrmCHSelectClub : public TSeriesSelectClub {
public:
    explicit TFrmCHSelectClub(plat::gui::TComponent* owner) : TSeriesSelectClub(owner, false, 11) {}
    const char* ClassName() const override { return "TFrmCHSelectClub"; }
};

class TFrmADSelectClub : public TSeriesSelectClub {
public:
    explicit TFrmADSelectClub(plat::gui::TComponent* owner) : TSeriesSelectClub(owner, true, 10) {}
    const char* ClassName() const override { return "TFrmADSelectClub"; }
};

// The difficulty; Previous moves back two screens.
class TSeriesSelectDifficulty : public TSeriesScreen {
public:
    TSeriesSelectDifficulty(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesSelectDifficulty"; }
    void AfterConstruction() override;
    void GoPrevious() override;

    TGDIRadioButton* BtnRadio1 = nullptr;
    TGDIRadioButton* BtnRadio2 = nullptr;
    TGDIRadioButton* BtnRadio3 = nullptr;
    TGDIGraphic* ImgDifficulty = nullptr;
    TGDILabel* TxtInfo = nullptr;
};

class TFrmCHSelectDifficulty : public TSeriesSelectDifficulty {
public:
    explicit TFrmCHSelectDifficulty(plat::gui::TComponent* owner) : TSeriesSelectDifficulty(owner, false) {}
    const char* ClassName() const override { return "TFrmCHSelectDifficulty"; }
};

class TFrmADSelectDifficulty : public TSeriesSelectDifficulty {
public:
    explicit TFrmADSelectDifficulty(plat::gui::TComponent* owner) : TSeriesSelectDifficulty(owner, true) {}
    const char* ClassName() const override { return "TFrmADSelectDifficulty"; }
};

// The next stage: the track's series text (in the adventure with its class after an empty
// line) and its landmark.
class TSeriesShowTrack : public TSeriesScreen {
public:
    TSeriesShowTrack(plat::gui::TComponent* owner, bool adventure, int helpId);
    const char* ClassName() const override { return "TSeriesShowTrack"; }
    void AfterConstruction() override;

    TGDIGraphic* LandMarkImg = nullptr;
};

class TFrmCHShowTrack : public TSeriesShowTrack {
public:
    explicit TFrmCHShowTrack(plat::gui::TComponent* owner) : TSeriesShowTrack(owner, false, 13) {}
    const char* ClassName() const override { return "TFrmCHShowTrack"; }
};

class TFrmADShowTrack : public TSeriesShowTrack {
public:
    explicit TFrmADShowTrack(plat::gui::TComponent* owner) : TSeriesShowTrack(owner, true, 12) {}
    const char* ClassName() const override { return "TFrmADShowTrack"; }
};

// The standings before a race, the stages left and the restart of the series.
class TSeriesShowStatus : public TSeriesScreen {
public:
    TSeriesShowStatus(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesShowStatus"; }
    void AfterConstruction() override;
    void Cleanup() override;

    TGDIGraphic* ImgClub = nullptr;
    TGDIButton* BtnRestart = nullptr;
    TGDILabel* TxtInfo = nullptr;
    TGDIPanel* PnlRanking = nullptr;
    TCtrlStatusRanking* Ranking() const { return m_ranking.get(); }

private:
    void Restart();
    std::unique_ptr<TCtrlStatusRanking> m_ranking;
};

class TFrmCHShowStatus : public TSeriesShowStatus {
public:
    explicit TFrmCHShowStatus(plat::gui::TComponent* owner) : TSeriesShowStatus(owner, false) {}
    const char* ClassName() const override { return "TFrmCHShowStatus"; }
};

class TFrmADShowStatus : public TSeriesShowStatus {
public:
    explicit TFrmADShowStatus(plat::gui::TComponent* owner) : TSeriesShowStatus(owner, true) {}
    const char* ClassName() const override { return "TFrmADShowStatus"; }
};

// The garage: the chosen item starts at the upgrade whenever the screen opens.
class TSeriesGarage : public TSeriesScreen {
public:
    TSeriesGarage(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesGarage"; }
    void AfterConstruction() override;
    std::int32_t Item() const { return m_item; }

    TGDIGraphic* ImgCarPrev = nullptr;
    TGDIGraphic* ImgCarCur = nullptr;
    TGDIGraphic* ImgCarNext = nullptr;
    TGDIButton* BtnCarPrev = nullptr;
    TGDIButton* BtnCarNext = nullptr;
    TGDILabel* lblUpgradeCost = nullptr;
    TGDILabel* TxtInfo = nullptr;
    TGDIButton* BtnBuy = nullptr;
    TGDIGraphic* ImgClub = nullptr;
    TGDIMultiProgressBar* MpbCarProperties = nullptr;
    TGDIGraphic* ImgProperties = nullptr;

protected:
    void DoShow() override;

private:
    std::int32_t m_item = 2;
};

class TFrmCHGarage : public TSeriesGarage {
public:
    explicit TFrmCHGarage(plat::gui::TComponent* owner) : TSeriesGarage(owner, false) {}
    const char* ClassName() const override { return "TFrmCHGarage"; }
};

class TFrmADGarage : public TSeriesGarage {
public:
    explicit TFrmADGarage(plat::gui::TComponent* owner) : TSeriesGarage(owner, true) {}
    const char* ClassName() const override { return "TFrmADGarage"; }
};

// The adventure's car: the stage's class is unlocked (and chosen) when it was not yet.
class TFrmADSelectCar : public TSeriesScreen {
public:
    explicit TFrmADSelectCar(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmADSelectCar"; }
    void AfterConstruction() override;

    TGDIGraphic* ImgCarPrev = nullptr;
    TGDIGraphic* ImgCarCur = nullptr;
    TGDIGraphic* ImgCarNext = nullptr;
    TGDIButton* BtnCarPrev = nullptr;
    TGDIButton* BtnCarNext = nullptr;
    TGDILabel* TxtInfo = nullptr;
    TGDIMultiProgressBar* MpbCarProperties = nullptr;
    TGDIGraphic* ImgProperties = nullptr;
    TADCarCarouselEditor* Carousel() const { return m_carousel; }

protected:
    void DoShow() override;

private:
    TADCarCarouselEditor* m_carousel = nullptr;
};

// --- after a race -------------------------------------------------------------------

// The winner of a series race: the player (place 0) or the first opponent placed 0.
struct TSeriesWinner {
    bool Player = false;
    int Club = -1; // the winning opponent's club; -1 for none
};
TSeriesWinner FindSeriesWinner(const TRaceResults& results);

// A finished race that qualified, or a chase: who won; the lap and track records; a chase
// skips the screen after this one.
class TSeriesResultQualified : public TSeriesScreen {
public:
    TSeriesResultQualified(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesResultQualified"; }
    void AfterConstruction() override;
    void WizardShown() override;
    void GoNext() override;
    void Quit() override { AskQuitToMain(); }
    const std::string& WinnerPicture() const { return m_picture; }

    TGDIGraphic* WinnerImage = nullptr;

private:
    std::string m_picture;
};

class TFrmCHResultQualified : public TSeriesResultQualified {
public:
    explicit TFrmCHResultQualified(plat::gui::TComponent* owner) : TSeriesResultQualified(owner, false) {}
    const char* ClassName() const override { return "TFrmCHResultQualified"; }
};

class TFrmADResultQualified : public TSeriesResultQualified {
public:
    explicit TFrmADResultQualified(plat::gui::TComponent* owner) : TSeriesResultQualified(owner, true) {}
    const char* ClassName() const override { return "TFrmADResultQualified"; }
};

// A finished race that did not qualify: who won; try again runs the same stage.
class TSeriesResultDisqualified : public TSeriesScreen {
public:
    TSeriesResultDisqualified(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesResultDisqualified"; }
    void AfterConstruction() override;
    void WizardShown() override;
    void GoNext() override { NextScreen(); }
    void Quit() override { AskQuitToMain(); }
    const std::string& WinnerPicture() const { return m_picture; }

    TGDIGraphic* WinnerImage = nullptr;
    TGDIButton* btnTryAgain = nullptr;

private:
    std::string m_picture;
};

class TFrmCHResultDisqualified : public TSeriesResultDisqualified {
public:
    explicit TFrmCHResultDisqualified(plat::gui::TComponent* owner) : TSeriesResultDisqualified(owner, false) {}
    const char* ClassName() const override { return "TFrmCHResultDisqualified"; }
};

class TFrmADResultDisqualified : public TSeriesResultDisqualified {
public:
    explicit TFrmADResultDisqualified(plat::gui::TComponent* owner) : TSeriesResultDisqualified(owner, true) {}
    const char* ClassName() const override { return "TFrmADResultDisqualified"; }
};

// The race result table and the race's winner.
class TSeriesResults : public TSeriesScreen {
public:
    TSeriesResults(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesResults"; }
    void AfterConstruction() override;
    void Cleanup() override;
    void GoNext() override { NextScreen(); }
    void Quit() override { AskQuitFlow(); }
    TCtrlGameResults* Table() const { return m_table.get(); }
    const std::string& WinnerPicture() const { return m_picture; }

    TGDIGraphic* WinnerImage = nullptr;
    TGDIPanel* PnlRanking = nullptr;

private:
    std::unique_ptr<TCtrlGameResults> m_table;
    std::string m_picture;
};

class TFrmCHResults : public TSeriesResults {
public:
    explicit TFrmCHResults(plat::gui::TComponent* owner) : TSeriesResults(owner, false) {}
    const char* ClassName() const override { return "TFrmCHResults"; }
};

class TFrmADResults : public TSeriesResults {
public:
    explicit TFrmADResults(plat::gui::TComponent* owner) : TSeriesResults(owner, true) {}
    const char* ClassName() const override { return "TFrmADResults"; }
};

// Books the race when it is made, then shows the standings and the leader; Next advances
// to the next stage, or after the last one switches to the series' end.
class TSeriesResultRanking : public TSeriesScreen {
public:
    TSeriesResultRanking(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesResultRanking"; }
    void AfterConstruction() override;
    void Cleanup() override;
    void GoNext() override;
    void Quit() override { AskQuitFlow(); }
    TCtrlEndRanking* Table() const { return m_table.get(); }
    const std::string& LeaderPicture() const { return m_picture; }

    TGDIGraphic* WinnerImage = nullptr;
    TGDIPanel* PnlRanking = nullptr;

private:
    std::unique_ptr<TCtrlEndRanking> m_table;
    std::string m_picture;
};

class TFrmCHResultRanking : public TSeriesResultRanking {
public:
    explicit TFrmCHResultRanking(plat::gui::TComponent* owner) : TSeriesResultRanking(owner, false) {}
    const char* ClassName() const override { return "TFrmCHResultRanking"; }
};

class TFrmADResultRanking : public TSeriesResultRanking {
public:
    explicit TFrmADResultRanking(plat::gui::TComponent* owner) : TSeriesResultRanking(owner, true) {}
    const char* ClassName() const override { return "TFrmADResultRanking"; }
};

// The end of the series: the high-score entry (and its message when it made the table),
// the series reset, and on at once.
class TSeriesResultWin : public TSeriesScreen {
public:
    TSeriesResultWin(plat::gui::TComponent* owner, bool adventure);
    const char* ClassName() const override { return "TSeriesResultWin"; }
    void WizardShown() override;
    void GoNext() override { NextScreen(); }
    void ShowCover() override {}
    void HideCover() override {}
};

class TFrmCHResultWin : public TSeriesResultWin {
public:
    explicit TFrmCHResultWin(plat::gui::TComponent* owner) : TSeriesResultWin(owner, false) {}
    const char* ClassName() const override { return "TFrmCHResultWin"; }
};

class TFrmADResultWin : public TSeriesResultWin {
public:
    explicit TFrmADResultWin(plat::gui::TComponent* owner) : TSeriesResultWin(owner, true) {}
    const char* ClassName() const override { return "TFrmADResultWin"; }
};

} // namespace menu
