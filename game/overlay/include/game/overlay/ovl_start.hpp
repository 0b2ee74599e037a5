#pragma once
// The count-down before the race: the fade-in layer clears over one second, then 3, 2, 1 and
// GO each grow from their size to nine times it while they fade, 0.9 s each; when GO has run
// the overlay goes to OS_GAME_PLAYING. The stage entered last is g_StartSequenceStep
// (game/cars/car_subobjects.hpp), which the wheels read.
#include "game/overlay/ovl_element.hpp"

class COvlStart : public COvlElement {
public:
    explicit COvlStart(CHudManager* manager) : COvlElement(manager) {}

    void Init() override;
    void Release() override {}
    // The animation, only while active; the state is not used.
    void Update(int state) override;

    // Showing makes the fade-in layer visible; hiding hides every item. The stage and its
    // time stay.
    void SetActive(bool active);
    void SetStage(int stage);

    int GetStage() const { return m_Stage; }
    float GetTime() const { return m_Time; }
    bool IsActive() const { return m_Active; }
    CHudElement* GetFadeInElement() const;
    // Digit 1, 2 or 3.
    CHudElement* GetDigit(int digit) const;
    CHudElement* GetGo() const;

private:
    CHudElement* StageItem(int stage) const;
    void GrowAndFade(CHudElement* item, float t);

    int m_Stage = 0; // 0 fade-in, 1 digit 3, 2 digit 2, 3 digit 1, 4 GO
    CHudElement* m_Digit1Obj = nullptr;
    CHudElement* m_Digit2Obj = nullptr;
    CHudElement* m_Digit3Obj = nullptr;
    CHudElement* m_GoObj = nullptr;
    CHudElement* m_FadeInElement = nullptr;
    float m_Time = 0.0f; // seconds of frame time since the stage began
    bool m_Active = false;
};
