#pragma once
// The player's instruments on the race screen: the rev needle over its dial, the speed
// figure, and two bars with their backgrounds, damage (blinking white when the car is nearly
// wrecked) and turbo (blinking while a fast forward is pending or running). Everything is
// hidden while the race loads, fades out and after the finish.
#include <list>

#include "game/overlay/ovl_element.hpp"
#include "plat/d3dtypes.hpp"

class CHudComponent;

// A horizontal bar over its background: the value 0..1 sets the bar's length, which shrinks
// toward the full bar's left edge.
class COvlMeter {
public:
    // Binds the two items (a missing one is an assertion), takes the bar's colour and size
    // and measures its extent at full length from its mesh (or every frame's mesh).
    void Init(CHudManager* manager, const char* bar, const char* background);
    void SetValue(float value);
    void SetRGBA(D3DCOLOR colour);
    void SetVisible(bool visible);

    float GetValue() const { return m_Value; }
    D3DCOLOR GetBoundRGBA() const { return m_RGBA; }
    float GetMinX() const { return m_MinX; }
    float GetMaxX() const { return m_MaxX; }
    CHudElement* GetMeter() const { return m_Meter; }
    CHudElement* GetBackground() const { return m_BackGround; }

private:
    void Measure();

    CHudElement* m_Meter = nullptr;
    CHudElement* m_BackGround = nullptr;
    float m_Value = 0.0f;
    D3DVECTOR m_Scale{1, 1, 1}; // the bar's size as its overlay file gives it
    D3DCOLOR m_RGBA = 0xFFFFFFFFu;
    float m_MinX = 0.0f;
    float m_MaxX = 0.0f;
};

class COvlDashboard : public COvlElement {
public:
    explicit COvlDashboard(CHudManager* manager) : COvlElement(manager) {}

    void Init() override;
    void Release() override {}
    void Update(int state) override;

    // The needle's rotation for the player's engine revolutions (clamped to 0..10000):
    // -120 degrees at rest to +80 degrees at 10000, about z, in the HUD's units.
    D3DVECTOR GetNeedleRotation() const;

    const COvlMeter& GetDamageMeter() const { return m_DamageMeter; }
    const COvlMeter& GetTurboMeter() const { return m_TurboMeter; }
    CHudElement* GetNeedle() const { return m_Needle; }
    CHudString* GetSpeedString() const { return m_SpeedString; }
    const std::list<CHudComponent*>& GetComponents() const { return m_Components; }

private:
    void InitLabels();
    void SetVisible(bool visible);

    COvlMeter m_DamageMeter;
    COvlMeter m_TurboMeter;
    CHudElement* m_Needle = nullptr;
    CHudString* m_SpeedString = nullptr;
    std::list<CHudComponent*> m_Components;
    float m_NeedleStart = 0.0f;
    float m_NeedleRange = 0.0f;
};
