#pragma once
// The screens without controls of their own: TFrmPlayMovie plays the movie or the spoken
// result of the current flow state, then moves on; TfrmIntro2 is the black full-screen
// form that shows a movie; TFrmRace hands the race to the game and ends the menu.
#include <cstdint>
#include <memory>
#include <string>

#include "menu/animloader.hpp"
#include "menu/basescreens.hpp"
#include "menu/quortimer.hpp"

namespace menu {

enum TMovieType { MOV_INTRO, MOV_ADINTRO, MOV_ADWIN, MOV_CHINTRO_STD, MOV_CHINTRO_ATV, MOV_CHINTRO_SPT };
const char* MovieTypeName(TMovieType m);

// The movie's 640x360 picture at y 30 of a 640x480 screen, on the menu's 800x600 screen:
// scaled by 1.25 to 800x450 at y 37, black around it.
inline constexpr plat::PixRect kMovieRect{0, 37, 800, 487};

// Shows the video frames of an AVI through the AVI loader at the video's rate on the
// shared timer; after the last frame, on any key and on any mouse button it closes. A
// movie that cannot be opened closes the form at once.
class TfrmIntro2 : public plat::gui::TForm {
public:
    explicit TfrmIntro2(plat::gui::TComponent* owner);
    ~TfrmIntro2() override;
    const char* ClassName() const override { return "TfrmIntro2"; }
    std::string FileName;
    // The frame shown, -1 before the first.
    int FrameShown() const { return m_frame; }
    // Ends the movie; `key`, when a key ended it (see TApplication::DropTypeAhead).
    void StopAndClose(int key = 0);
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
    void KeyDown(int& key, plat::gui::TShiftState shift) override;
    void MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y) override;

protected:
    void DoShow() override;

private:
    void NextFrame();
    std::unique_ptr<TQuorAVILoader> m_loader;
    std::unique_ptr<TQuorTimer> m_timer;
    TDIB m_picture;
    int m_frame = -1;
};

namespace FormIntro2 {
// Plays one movie modally: the display switched to 640x480 and back, the cursor parked in
// the form's bottom-right corner and put back afterwards.
void PlayIntroMovie(const std::string& fileName);
// Called with the movie form once it is shown (tests look at it).
extern std::function<void(TfrmIntro2*)> OnMovieShown;
} // namespace FormIntro2

class TFrmPlayMovie : public TBaseFrmWizard {
public:
    explicit TFrmPlayMovie(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmPlayMovie"; }
    // The movie of the menu INI's [Movies] key, with sound closed around it.
    void PlayMovie(TMovieType movie);
    // The background of a series' end, by flow state, car type and rank.
    void TranslateForm() override;
    void WizardShown() override;
    // Shown only when it has a background; otherwise it stays hidden while it plays.
    void ShowWizard() override;
    // The background chosen ("" for none).
    const std::string& BackgroundName() const { return m_background; }

protected:
    void PrepareForm() override;

private:
    // The final rank of the player's club in the current championship or adventure.
    int Rank(bool adventure) const;
    // Plays the voice at the police-radio volume and waits until it has ended.
    void SayResult(int voice);
    std::string m_background;
};

class TFrmRace : public TBaseFrmWizard {
public:
    using TBaseFrmWizard::TBaseFrmWizard;
    const char* ClassName() const override { return "TFrmRace"; }
    // Rivals for a new series, the series started, the race set-up written, the menu ends.
    void WizardShown() override;

protected:
    void PrepareForm() override;
};

} // namespace menu
