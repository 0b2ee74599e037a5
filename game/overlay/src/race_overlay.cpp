// The race overlay; see race_overlay.hpp.
#include "game/overlay/race_overlay.hpp"

#include "game/overlay/ovl_arrow.hpp"
#include "game/overlay/ovl_dashboard.hpp"
#include "game/overlay/ovl_element.hpp"
#include "game/overlay/ovl_requestors.hpp"
#include "game/overlay/ovl_start.hpp"
#include "game/overlay/ovl_statistics.hpp"
#include "game/overlay/ovl_timeline.hpp"
#include "game/overlay/ovl_wait_screen.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/race_setup.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_filler.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_manager.hpp"
#include "ovl_assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

// Owns the HUD of a race and drives it by one overlay state. Init fills the fonts, then the load
// methods build a HUD manager for each overlay file and put the elements for the loading screen,
// the race and its statistics on them. In a frame, Render first updates the elements with the
// current state and then draws the managers. SetState switches the loading screen and the start
// sequence, and the race code reaches the overlay through the functions that link_race_overlay
// hands over. The fonts are shared by the managers, so they have to be there before the first one
// and go after the last.
bool overlay_debug()
{
    return GetDebugOverlay().GetInt() != 0;
}

} // namespace

CRaceOverlay::CRaceOverlay() : m_Fonts(std::make_unique<CHudFontTable>())
{
    // The level starts from the graphics options and should lie between 0, at which Render does
    // nothing, and g_MaxDetailLevel.
    const int a_Level = g_GfxOptions.overlay_detail;
    OVL_CHECK(a_Level <= g_MaxDetailLevel, "a_Level <= g_MaxDetailLevel", std::string());
    m_DetailLevel = a_Level;
}

CRaceOverlay::~CRaceOverlay()
{
    ReleaseManagers();
    ReleaseElements();
    // The managers were built with a plain pointer to this table, so it is freed only after they
    // are gone.
    m_Fonts.reset();
}

void CRaceOverlay::Init(int state)
{
    // The font table is filled before any state is set, so the fonts are ready for whatever is
    // drawn in that state.
    CHudFontFiller filler(m_Fonts.get(), "ovl_font.ini");
    filler.Fill();
    SetState(state);
}

CHudManager* CRaceOverlay::CreateManager(const std::string& file)
{
    auto manager = std::make_unique<CHudManager>(m_Fonts.get());
    manager->CreateTop();
    manager->SetTransparency(g_HiColourMode);
    manager->SetAlphaBlending(HudAlphaBlendingOption());
    // The 256-colour modes draw the HUD unfiltered: there each picture is squeezed into a
    // cell of its texture page, and a font's strokes, filtered, blend into the greys of a
    // smudge; unfiltered they keep the fonts' white ink.
    manager->SetFiltering(g_HiColourMode);
    CHudIniFiller filler(manager.get(), file);
    filler.Fill();
    m_Managers.push_back(std::move(manager));
    // The vector holds owning pointers, so the address returned stays good when later managers
    // make the vector grow; it ends with ReleaseManagers.
    return m_Managers.back().get();
}

void CRaceOverlay::LoadWaitScreen()
{
    CHudManager* manager = CreateManager("ovl_wait.ini");
    m_WaitScreen = CreateElement<COvlWaitScreen>(manager);
    OVL_CHECK(m_WaitScreen != nullptr, "m_WaitScreen != 0", std::string());
}

void CRaceOverlay::LoadGeneralOverlay()
{
    // The five elements share this one manager, so its file has to hold the items of them all.
    CHudManager* manager = CreateManager("ovl_gen.ini");
    // The dashboard and the timeline first, the requesters before the start sequence, the
    // arrow after it.
    m_Dashboard = CreateElement<COvlDashboard>(manager);
    m_Timeline = CreateElement<COvlTimeline>(manager);
    m_Requestors = CreateElement<COvlRequestors>(manager);
    m_StartSequence = CreateElement<COvlStart>(manager);
    m_Arrow = CreateElement<COvlArrow>(manager);
}

// The statistics overlays: the file's manager; its statistics element joins it.
void CRaceOverlay::LoadQuickRaceOverlay()
{
    m_Statistics = CreateElement<COvlQuickRaceStatistics>(CreateManager("ovl_qrac.ini"));
}

void CRaceOverlay::LoadTimeTrialOverlay()
{
    m_Statistics = CreateElement<COvlTimeTrialStatistics>(CreateManager("ovl_time.ini"));
}

void CRaceOverlay::LoadOtherOverlay()
{
    m_Statistics = CreateElement<COvlOtherStatistics>(CreateManager("ovl_othr.ini"));
}

void CRaceOverlay::LoadRaceOverlays()
{
    LoadGeneralOverlay();
    // The general overlay is loaded for every race; the statistics depend on its type. In game
    // type 0 the race modes 0, 1 and 3 take the quick race file and mode 2 the time trial file,
    // while types 1 and 2 take the other file whatever the mode. A combination not listed loads no
    // statistics.
    switch (g_RaceInfo.game_type) {
    case 0:
        switch (g_RaceInfo.race_mode) {
        case 0:
        case 1:
        case 3:
            LoadQuickRaceOverlay();
            break;
        case 2:
            LoadTimeTrialOverlay();
            break;
        default:
            break;
        }
        break;
    case 1:
    case 2:
        LoadOtherOverlay();
        break;
    default:
        break;
    }
}

void CRaceOverlay::UpdateElements()
{
    // The state is read afresh for each element: when one changes it, as the loading screen does
    // at the end of its fade, those after it already get the new state in the same pass. An Update
    // must not release the overlay, which would empty the list being walked.
    for (const auto& element : m_Elements) {
        OVL_CHECK(element != nullptr, "element != NULL", "Invalid element in element array");
        if (element)
            element->Update(m_OverlayState);
    }
}

// Every manager's tree, then every manager's items on top (the count-down's figures), so
// that those lie over all the HUD's other items, whichever file holds them.
void CRaceOverlay::RenderManagers()
{
    for (const auto& manager : m_Managers) {
        OVL_CHECK(manager != nullptr, "manager != NULL", "Invalid manager in manager array");
        if (manager)
            manager->Render();
    }
    for (const auto& manager : m_Managers)
        if (manager)
            manager->RenderOnTop();
}

void CRaceOverlay::Render()
{
    // At level 0 the elements are not updated either, so the steps they take from Update, such as
    // the end of the loading screen's fade, wait until the level is raised.
    if (m_DetailLevel == 0)
        return;
    UpdateElements();
    RenderManagers();
}

void CRaceOverlay::SetState(int state)
{
    // Setting the current state again does nothing, so the elements are not shown or activated a
    // second time.
    if (state == m_OverlayState)
        return;
    if (overlay_debug())
        LogDebugString("Setting overlay state to " + GetOverlayStateName(state));
    if (state > OS_TIME_UP) {
        OVL_CHECK(false, "false", "Unknown overlay state");
        return;
    }
    // The wait screen and the start sequence exist by the first change, which comes after
    // both loads; the checks keep a change before them (a test's) from touching nothing.
    if (state >= OS_GAME_INIT) {
        // The loading screen stays up through its own fade. The change from OS_FADE_OUT to
        // OS_START_SEQUENCE hides it and activates the start sequence in one call.
        const bool waiting = state == OS_GAME_INIT || state == OS_FADE_OUT;
        if (m_WaitScreen)
            m_WaitScreen->SetVisible(waiting);
        if (m_StartSequence)
            m_StartSequence->SetActive(state == OS_START_SEQUENCE);
    }
    // The state is stored last, so GetState still gives the old one while the two elements react.
    m_OverlayState = state;
}

void CRaceOverlay::SendMessage(int event)
{
    OVL_CHECK(m_Arrow != nullptr, "m_Arrow != 0", std::string());
    // The events are 0 to 3, one less than the arrow's own states: event 0 shows AS_LEFT, which is
    // state 1. Others are reported and dropped before they reach the arrow.
    if (event < 0 || event > 3) {
        OVL_CHECK(false, "false", "Invalid event in CRaceOverlay::SendMessage");
        return;
    }
    if (m_Arrow)
        m_Arrow->HandleEvent(event);
}

void CRaceOverlay::ToggleDetailLevel()
{
    // Steps up and wraps to 0, which turns the overlay off: with a maximum of 2 the levels run 0,
    // 1, 2, 0.
    ++m_DetailLevel;
    if (m_DetailLevel > g_MaxDetailLevel)
        m_DetailLevel = 0;
}

void CRaceOverlay::ReleaseManagers()
{
    for (const auto& manager : m_Managers)
        OVL_CHECK(manager != nullptr, "manager != NULL", "Invalid manager in manager array");
    m_Managers.clear();
}

void CRaceOverlay::ReleaseElements()
{
    for (const auto& element : m_Elements) {
        OVL_CHECK(element != nullptr, "element != NULL", "Invalid element in element array");
        if (element)
            element->Release();
    }
    m_Elements.clear();
    // These pointers are cleared with the list because SetState and SendMessage test them before
    // use; after a release both then pass over the missing elements.
    m_WaitScreen = nullptr;
    m_StartSequence = nullptr;
    m_Dashboard = nullptr;
    m_Timeline = nullptr;
    m_Requestors = nullptr;
    m_Arrow = nullptr;
    m_Statistics = nullptr;
}

// The fonts, the detail level and the current state stay as they are; only the managers and
// elements go.
void CRaceOverlay::Release()
{
    ReleaseManagers();
    ReleaseElements();
}

std::string GetOverlayStateName(int state)
{
    // The state is the index, so the names have to stand in the order of the state values, with
    // OS_TIME_UP last.
    static constexpr const char* kNames[] = {
        "Overlay::OS_GAME_INIT",  "Overlay::OS_FADE_OUT",  "Overlay::OS_START_SEQUENCE", "Overlay::OS_GAME_PLAYING",
        "Overlay::OS_GAME_PAUSE", "Overlay::OS_GAME_QUIT", "Overlay::OS_GAME_FROZEN",    "Overlay::OS_GAME_FINISHED",
        "Overlay::OS_TOTAL_LOSS", "Overlay::OS_TIME_UP",
    };
    if (state < 0 || state > OS_TIME_UP)
        return "Invalid state";
    return kNames[state];
}

void link_race_overlay()
{
    RaceOverlayLink link;
    // The functions capture nothing and ask for the instance at each call, so the link holds no
    // pointer to the overlay. Setting an empty RaceOverlayLink undoes it.
    link.set_state = [](int state) { CRaceOverlay::Instance().SetState(state); };
    link.get_state = [] { return CRaceOverlay::Instance().GetState(); };
    link.send_message = [](int event) { CRaceOverlay::Instance().SendMessage(event); };
    set_race_overlay_link(link);
}
