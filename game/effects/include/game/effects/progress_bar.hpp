#pragma once
// The loading progress bar: counts the steps of a race's loading and moves the race
// overlay's wait screen along. RACER.INI [PROGRESS] chooses the mode:
// - normal (`CALCULATE` 0): each step shows the percentage stored for its number
//   (`percent<n>`, clamped to 0..100; a step at or beyond `COUNT` shows the last stored
//   value, 0 when none is stored) and draws one frame of the overlay;
// - calibration (`CALCULATE` non-zero): each step only notes the milliseconds since
//   `Start`; `End` turns them into percentages of the whole load and writes `COUNT` and the
//   table back (every step 100 when no time passed).
#include <array>

#include "shared/singleton.hpp"

class CProgressBar : public Singleton<CProgressBar, true> {
public:
    static constexpr int MAX_NR_TIMES = 1000;

    ~CProgressBar() override = default;

    // Begins a run: reads the mode and the table (a `COUNT` outside 0..1000 is fatal).
    void Start();
    // One loading step (the 1001st of a run is an assertion).
    void Handle();
    // Ends the run (an assertion without Start); a calibration run writes the table.
    void End();
    int GetPercent() const { return m_Percent; }

    bool IsInited() const { return m_Inited; }
    bool IsEnded() const { return m_Ended; }
    bool IsCalculating() const { return m_Calculate; }
    int GetNrTimesCalled() const { return m_NrTimesCalled; }

private:
    friend class Singleton<CProgressBar, true>;
    CProgressBar() = default;

    void DrawStep();

    int m_Percent = 0;
    unsigned m_StartTime = 0;
    bool m_Inited = false;
    int m_NrTimesCalled = 0;
    bool m_Calculate = false;
    int m_Count = 0;
    std::array<int, MAX_NR_TIMES> m_StepTimes{};
    std::array<int, MAX_NR_TIMES> m_Percents{};
    bool m_Ended = false;
};

// One step of the progress bar: what the stage loader calls.
void handle_progress_bar();

// What a drawn step calls of the program above the effects: the race overlay's render
// (inside the step's scene) and the screen update that shows the frame. Unset ones do
// nothing.
struct ProgressBarHooks {
    void (*render_overlay)() = nullptr;
    void (*show_frame)() = nullptr;
};
// Connects the progress bar at start-up: the stage loader's steps reach handle_progress_bar
// and each drawn step calls the hooks. (The overlay's wait screen reads GetPercent.)
void install_progress_bar_hooks(const ProgressBarHooks& hooks);
