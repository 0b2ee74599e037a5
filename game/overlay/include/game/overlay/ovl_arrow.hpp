#pragma once
// The blinking arrow in the middle of the race screen: the turn-around arrow while the
// player's car faces the wrong way along the road, and for six seconds the left, right,
// both-ways or zigzag arrow that a track trigger announces (events 0 to 3). Every arrow is
// visible in the first 0.4 s of each second since it began.
#include "game/overlay/ovl_element.hpp"

class COvlArrow : public COvlElement {
public:
    enum State : int { AS_TURN = 0, AS_LEFT = 1, AS_RIGHT = 2, AS_BOTH = 3, AS_ZIGZAG = 4, AS_NONE = 5 };

    explicit COvlArrow(CHudManager* manager) : COvlElement(manager) {}

    void Init() override;
    void Release() override {}
    // The state is not used: the arrow blinks as long as the overlay renders.
    void Update(int state) override;
    // Event 0..3 while the car faces forward shows its arrow for six seconds; ignored while
    // it faces the wrong way; another number is an assertion "Unknown event".
    void HandleEvent(int event);

    CHudElement* GetArrow(int state) const;
    int GetState() const { return m_State; }
    float GetStartTime() const { return m_StartTime; }

private:
    void Show(int state);
    void Blink();
    void UpdateEventArrow();

    static constexpr int m_StateToArrowMapSize = 5;
    static constexpr int m_StateToArrowMap[m_StateToArrowMapSize] = {0, 1, 2, 3, 4};

    CHudElement* m_Arrow[5] = {};
    int m_State = AS_NONE;
    float m_StartTime = 0.0f;
};
