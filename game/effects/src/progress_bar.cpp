// The loading progress bar; see progress_bar.hpp.
#include "game/effects/progress_bar.hpp"

#include <algorithm>
#include <string>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "engine/engine_seams.hpp"
#include "game/race/config_files.hpp"
#include "plat/clock.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

// Turns a count of loading steps into a percentage, using a table kept in the system settings.
// Start resets the state and reads the table, Handle runs once per step, and End closes the run.
// In calculate mode Handle records times without drawing and End writes a new table from them;
// otherwise Handle looks up the stored percentage and draws a frame through the installed hooks.
constexpr const char* kProgressSection = "PROGRESS";

// Either hook may be null; DrawStep tests them separately before calling.
ProgressBarHooks g_ProgressHooks;

// A percentage brought into 0..100 and truncated.
int clamp_percent(double value)
{
    // Clamping comes before the cast, so huge values cannot overflow the int. 99.9 becomes 99.
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

// Start reads and End writes with the same keys, from percent0 up, so a change here orphans tables
// already saved.
std::string percent_key(int step)
{
    return "percent" + std::to_string(step);
}

} // namespace

void CProgressBar::Start()
{
    m_Inited = true;
    m_Ended = false;
    m_StartTime = plat::tick_count();
    m_NrTimesCalled = 0;
    m_Percent = 0;
    m_StepTimes.fill(0);
    m_Percents.fill(0);
    select_config_file(kSystemSettings);
    m_Calculate = read_ini_value_setting(kProgressSection, "CALCULATE") != 0;
    const int n = read_ini_value_setting(kProgressSection, "COUNT");
    // The count bounds the loop that fills m_Percents, so it has to be checked first. A count of 0
    // is accepted and leaves the table empty.
    if (n < 0 || n > MAX_NR_TIMES)
        fatal_error("%s (%d) nr_percents read incorrect: %d!", __FILE__, __LINE__, n);
    m_Count = n;
    for (int i = 0; i < n; ++i)
        m_Percents[static_cast<std::size_t>(i)] = read_ini_value_setting(kProgressSection, percent_key(i).c_str());
}

void CProgressBar::Handle()
{
    if (m_NrTimesCalled < 0 || m_NrTimesCalled >= MAX_NR_TIMES) {
        GetAssertHandler()("m_NrTimesCalled >= 0 && m_NrTimesCalled < MAX_NR_TIMES", __FILE__, __LINE__,
                           FormatString("%s (%d) m_NrTimesCalled incorrect: %d!", __FILE__, __LINE__, m_NrTimesCalled));
        return;
    }
    const auto step = static_cast<std::size_t>(m_NrTimesCalled);
    if (m_Calculate) {
        // This is the time since Start, not the length of the step, so End can turn it straight
        // into a share of the total.
        m_StepTimes[step] = static_cast<int>(plat::tick_count() - m_StartTime);
    } else {
        // A step beyond the stored table keeps showing its last value.
        int stored = 0;
        // With a count of 3, steps 0 to 2 use their own entry and step 7 uses entry 2. An empty
        // table gives 0.
        if (m_NrTimesCalled < m_Count)
            stored = m_Percents[step];
        else if (m_Count > 0)
            stored = m_Percents[static_cast<std::size_t>(m_Count - 1)];
        m_Percent = clamp_percent(stored);
        DrawStep();
    }
    ++m_NrTimesCalled;
}

// The overlay hook is called between begin_scene and end_scene because Direct3D expects drawing
// there; the frame is shown once the scene is closed. Handle sets m_Percent first, as the hooks
// get no arguments.
void CProgressBar::DrawStep()
{
    plat::HRESULT r = d3d_device.begin_scene();
    if (r != plat::D3D_OK)
        fatal_error(" %s(%d) : D3DError Begin Scene : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    if (g_ProgressHooks.render_overlay != nullptr)
        g_ProgressHooks.render_overlay();
    r = d3d_device.end_scene();
    if (r != plat::D3D_OK)
        fatal_error(" %s(%d) : D3DError End Scene : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    if (g_ProgressHooks.show_frame != nullptr)
        g_ProgressHooks.show_frame();
}

void CProgressBar::End()
{
    if (!m_Inited) {
        GetAssertHandler()("m_Inited", __FILE__, __LINE__,
                           FormatString("%s (%d) Progress clock wasn't inited!", __FILE__, __LINE__));
        return;
    }
    if (m_Calculate) {
        if (m_NrTimesCalled <= 0 || m_NrTimesCalled >= MAX_NR_TIMES) {
            GetAssertHandler()(
                "(m_NrTimesCalled > 0) && (m_NrTimesCalled < MAX_NR_TIMES)", __FILE__, __LINE__,
                FormatString("%s (%d) g_nr_times_called incorrect: %d!", __FILE__, __LINE__, m_NrTimesCalled));
            return;
        }
        // A step recorded at 500 in a total of 2000 gives 500 * (100 / 2000) = 25.
        const unsigned total = plat::tick_count() - m_StartTime;
        for (int i = 0; i < m_NrTimesCalled; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // A load that took no measurable time finished every step at once.
            m_Percents[k] = total == 0 ? 100 : clamp_percent(static_cast<double>(m_StepTimes[k]) * (100.0 / total));
        }
        // Selected again because the writes go to the currently chosen file, which may have
        // changed since Start.
        select_config_file(kSystemSettings);
        // The next Start reads this many entries. CALCULATE is not written, so later loads keep
        // measuring until that setting is changed.
        write_ini_value_setting(kProgressSection, "COUNT", m_NrTimesCalled);
        for (int i = 0; i < m_NrTimesCalled; ++i)
            write_ini_value_setting(kProgressSection, percent_key(i).c_str(), m_Percents[static_cast<std::size_t>(i)]);
    }
    m_Inited = false;
    m_Ended = true;
}

void handle_progress_bar()
{
    CProgressBar::Instance().Handle();
}

void install_progress_bar_hooks(const ProgressBarHooks& hooks)
{
    // Keeps a copy of the hooks and registers the handler through which the engine reports steps.
    g_ProgressHooks = hooks;
    rceng_set_progress_handler(&handle_progress_bar);
}
