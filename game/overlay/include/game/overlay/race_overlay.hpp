#pragma once
// The race's head-up display: one HUD manager per loaded overlay file, the overlay elements
// that animate their items, and the overlay state (the race's phase as the HUD shows it,
// game/race/overlay_state.hpp). One object for the whole run, freed by the singleton killer.
#include <memory>
#include <string>
#include <vector>

#include "game/race/overlay_state.hpp"
#include "shared/singleton.hpp"

class CHudFontTable;
class CHudManager;
class COvlArrow;
class COvlDashboard;
class COvlElement;
class COvlRequestors;
class COvlStart;
class COvlStatistics;
class COvlTimeline;
class COvlWaitScreen;

inline constexpr int g_MaxDetailLevel = 1;

class CRaceOverlay : public Singleton<CRaceOverlay, true> {
public:
    ~CRaceOverlay() override;

    // Loads the fonts of "ovl_font.ini", then sets the state.
    void Init(int state);
    // Loads "ovl_wait.ini" and creates the wait screen.
    void LoadWaitScreen();
    // Loads "ovl_gen.ini" with its elements, then the statistics file that fits the race.
    void LoadRaceOverlays();
    // Once per drawn frame: every element's Update, then every manager's Render (nothing at
    // detail level 0).
    void Render();
    void SetState(int state);
    int GetState() const { return m_OverlayState; }
    // A track trigger's direction event (0 left, 1 right, 2 both ways, 3 zigzag) for the arrow.
    void SendMessage(int event);
    void ToggleDetailLevel();
    // Frees every manager, then every element.
    void Release();

    int GetDetailLevel() const { return m_DetailLevel; }
    const std::vector<std::unique_ptr<CHudManager>>& GetManagers() const { return m_Managers; }
    const std::vector<std::unique_ptr<COvlElement>>& GetElements() const { return m_Elements; }
    COvlWaitScreen* GetWaitScreen() const { return m_WaitScreen; }
    COvlStart* GetStartSequence() const { return m_StartSequence; }
    COvlDashboard* GetDashboard() const { return m_Dashboard; }
    COvlTimeline* GetTimeline() const { return m_Timeline; }
    COvlRequestors* GetRequestors() const { return m_Requestors; }
    COvlArrow* GetArrow() const { return m_Arrow; }
    // The statistics of the race's kind; null when the race has none.
    COvlStatistics* GetStatistics() const { return m_Statistics; }

    // The element's manager is the last one created; the element is initialised and kept.
    template <class T>
    T* CreateElement(CHudManager* manager)
    {
        auto element = std::make_unique<T>(manager);
        T* raw = element.get();
        raw->Init();
        m_Elements.push_back(std::move(element));
        return raw;
    }

private:
    friend class Singleton<CRaceOverlay, true>;
    CRaceOverlay();

    CHudManager* CreateManager(const std::string& file);
    void LoadGeneralOverlay();
    void LoadTimeTrialOverlay();
    void LoadQuickRaceOverlay();
    void LoadOtherOverlay();
    void UpdateElements();
    void RenderManagers();
    void ReleaseManagers();
    void ReleaseElements();

    std::unique_ptr<CHudFontTable> m_Fonts;
    std::vector<std::unique_ptr<CHudManager>> m_Managers;
    std::vector<std::unique_ptr<COvlElement>> m_Elements;
    COvlWaitScreen* m_WaitScreen = nullptr;
    COvlStart* m_StartSequence = nullptr;
    COvlDashboard* m_Dashboard = nullptr;
    COvlTimeline* m_Timeline = nullptr;
    COvlRequestors* m_Requestors = nullptr;
    COvlArrow* m_Arrow = nullptr;
    COvlStatistics* m_Statistics = nullptr;
    int m_OverlayState = OS_GAME_INIT;
    int m_DetailLevel = 0;
};

// "Overlay::OS_GAME_INIT" .. "Overlay::OS_TIME_UP" for 0 to 9, else "Invalid state".
std::string GetOverlayStateName(int state);

// Installs the overlay as the race's overlay link (game/race/overlay_link.hpp).
void link_race_overlay();
