#pragma once
// What the sound layer's recording backend was asked, counted.
#include <algorithm>
#include <string>

#include "plat/sound_recording.hpp"

namespace soundtest {

// The recorded calls that start with `prefix`.
inline int CountCalls(const plat::SoundRecorder& rec, const std::string& prefix)
{
    return static_cast<int>(std::count_if(rec.lines().begin(), rec.lines().end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Sample handles taken minus handles given back.
inline int HeldHandles(const plat::SoundRecorder& rec)
{
    int held = 0;
    for (const std::string& l : rec.lines()) {
        const bool failed = l.size() > 4 && l.compare(l.size() - 4, 4, " = 0") == 0;
        if ((l.rfind("allocate_sample ", 0) == 0 || l.rfind("allocate_3d_sample ", 0) == 0) && !failed)
            ++held;
        if (l.rfind("release_sample ", 0) == 0 || l.rfind("release_3d_sample ", 0) == 0)
            --held;
    }
    return held;
}

} // namespace soundtest
