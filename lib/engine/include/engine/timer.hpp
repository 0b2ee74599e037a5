#pragma once
// The frame clock: once a frame UpdateTimes takes the time from the clock seam
// (plat::clock()'s counter and frequency), keeps the last four raw frame times and
// blends them into the game's time step.
#include "dx3d_core/t_array.hpp"

class c_timer {
public:
    // Fills the ring of raw frame times with 0.1 and takes the first time.
    void init();
    // Once a frame, first thing in the game step.
    void UpdateTimes();
    // After a pause: the time since the last update is dropped and the step is 0.1
    // until the next UpdateTimes.
    void reset();
    // Seconds since the clock's origin, as taken last.
    float get_time() const { return m_time; }
    // The game's time step: 0.1 when the smoothed value is exactly 0 or above 0.1.
    float get_frame_time() const
    {
        if (m_frame_time == 0.0f || static_cast<double>(m_frame_time) > 0.1)
            return 0.1f;
        return m_frame_time;
    }

    int m_hires = 0;
    float m_frequency = 0.0f;
    float m_time = 0.0f;
    float m_frame_time = 0.0f;

private:
    float take_time();
};

extern c_timer g_timer;
// The ring of the last four raw frame times.
extern T_ARRAY<float> g_elapsed_buffer;
