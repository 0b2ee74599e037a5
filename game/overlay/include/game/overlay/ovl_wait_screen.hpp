#pragma once
// The loading screen of a race: eleven progress lamps, the speaker's portrait and the logo,
// the track name, the race type and up to seven word-wrapped lines of one event that fits
// the race. In OS_FADE_OUT a black layer fades in over two seconds; then the overlay goes
// on to OS_START_SEQUENCE.
#include <string>

#include "game/overlay/ovl_element.hpp"
#include "game/overlay/ovl_events.hpp"

class COvlProgress {
public:
    static constexpr int NUM_ELEMENTS = 11;

    void Init(CHudManager* manager);
    // Lamps 0 to (p + 5) / 10 lit, the others dark.
    void SetPercentage(int a_Percentage);
    CHudElement* GetElement(int a_Index) const;
    CHudElement* GetBackGround() const;
    int GetStep() const { return m_Step; }

private:
    int m_Step = 0;
    CHudElement* m_Element[NUM_ELEMENTS] = {};
    CHudElement* m_BackGround = nullptr;
};

class COvlWaitScreen : public COvlElement {
public:
    static constexpr int MAX_LINES = 7;

    explicit COvlWaitScreen(CHudManager* manager) : COvlElement(manager) {}

    void Init() override;
    void Release() override {}
    void Update(int state) override;
    void SetVisible(bool visible);

    // Fills the lines from the top; a line breaks at its last blank within its length.
    void WrapText(const std::string& text);
    const OvlEvent& ChooseEvent();

    CHudString* GetLine(int a_Index) const;
    CHudPicture* GetPortrait() const;
    CHudPicture* GetLogo() const;
    CHudString* GetTrackName() const;
    CHudString* GetRaceType() const;
    CHudElement* GetFadeOutElement() const;
    const COvlProgress& GetProgress() const { return m_Progress; }

private:
    CHudString* m_Lines[MAX_LINES] = {};
    COvlProgress m_Progress;
    int m_FadeStarted = 0;
    float m_FadeStartTime = 0.0f;
    CHudPicture* m_Portrait = nullptr;
    CHudPicture* m_Logo = nullptr;
    CHudString* m_TrackName = nullptr;
    CHudString* m_RaceType = nullptr;
    CHudElement* m_FadeOutElement = nullptr;
};

// The race's facts from GAME.INI, the race set-up and the opponents' countries.
void FillMatchInfo(MatchInfo& info);
