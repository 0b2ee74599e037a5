#pragma once
// The race statistics in a corner of the race screen: the current lap of the number of laps
// and the race time (in a chase the remaining chase time, blinking white and red), and by
// race kind the race position, the player's money or three scrolling lap-time rows. Hidden
// while the race loads, fades out and after the finish; once the player crossed the line for
// the last time they show the times the race took there and stay so.
#include "game/overlay/ovl_element.hpp"

class CHudString;

class COvlStatistics : public COvlElement {
public:
    static constexpr int MAX_LAP_TIMES = 3;

    explicit COvlStatistics(CHudManager* manager);

    void Init() override { BindItems(); }
    void Release() override {}
    void Update(int state) override;
    virtual void Refresh() { UpdateValues(); }
    virtual void SetVisible(bool visible);
    virtual void UpdateValues();
    virtual void BindItems();
    // Once the player crossed the line for the last time: the race time (and the time trial's
    // last lap row) as the race took them at the line.
    virtual void ShowFinishTimes();

    int GetCurrentLap() const { return m_CurrentLap; }
    float GetPreviousLapsTime() const { return m_PreviousLapsTime; }

protected:
    int m_CurrentLap;
    float m_PreviousLapsTime = 0.0f;
    CHudString* m_CurLap = nullptr;
    CHudString* m_CurLapValue1 = nullptr;
    CHudString* m_CurLapValue2 = nullptr;
    CHudString* m_RaceTime = nullptr;
    CHudString* m_RaceTimeValue = nullptr;
};

class COvlQuickRaceStatistics : public COvlStatistics {
public:
    explicit COvlQuickRaceStatistics(CHudManager* manager) : COvlStatistics(manager) {}

    void SetVisible(bool visible) override;
    void UpdateValues() override;
    void BindItems() override;

protected:
    CHudString* m_Position = nullptr;
    CHudString* m_PositionValue = nullptr;
    CHudString* m_PositionPostfix = nullptr;
};

class COvlOtherStatistics : public COvlQuickRaceStatistics {
public:
    explicit COvlOtherStatistics(CHudManager* manager) : COvlQuickRaceStatistics(manager) {}

    void SetVisible(bool visible) override;
    void UpdateValues() override;
    void BindItems() override;

private:
    CHudString* m_Euro = nullptr;
    CHudString* m_EuroValue = nullptr;
};

// One lap-time row of the time trial: a heading ("<lap>.") and a value; a scroll moves both
// one row step down over half a second, then the row shows the next lap.
class COvlLapTime {
public:
    explicit COvlLapTime(int index) : m_Index(index) {}

    void Init(CHudManager* manager, float step);
    // True when this call ended the scroll.
    bool Scroll();
    void StartScroll();
    void ShowHeading();
    void ShowValue();
    void SetVisible(bool visible);

    bool IsScrolling() const { return m_Scrolling; }
    int GetIndex() const { return m_Index; }
    CHudString* GetHeading() const { return m_Heading; }
    CHudString* GetValue() const { return m_Value; }

private:
    CHudString* m_Heading = nullptr;
    CHudString* m_Value = nullptr;
    float m_StartY = 0.0f;
    float m_EndY = 0.0f;
    int m_Index;
    bool m_Scrolling = false;
    float m_ScrollStart = 0.0f;
};

class COvlTimeTrialStatistics : public COvlStatistics {
public:
    explicit COvlTimeTrialStatistics(CHudManager* manager);

    void SetVisible(bool visible) override;
    void UpdateValues() override;
    void BindItems() override;
    void ShowFinishTimes() override;

    const COvlLapTime& GetRow(int i) const { return m_Rows[i]; }

private:
    CHudString* m_LapTime = nullptr;
    COvlLapTime m_Rows[MAX_LAP_TIMES];
    int m_ScrollLap;
};

// The time of a completed lap (0-based) in ms; 0 for a lap the result does not hold.
int overlay_lap_time(int lap);
