// The recording display and the headless backend tests drive.
#include "plat/gui.hpp"

#include <algorithm>

#include "plat/clock.hpp"

#include "gui_internal.hpp"

namespace plat::gui {

// --- RecordingDisplay ---------------------------------------------------------------

bool RecordingDisplay::EnumMode(int index, DisplayMode& mode)
{
    // A negative or too large index ends an enumeration by returning false and leaves the caller's
    // mode untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= modes.size())
        return false;
    mode = modes[static_cast<std::size_t>(index)];
    return true;
}

bool RecordingDisplay::ChangeMode(const DisplayMode& mode)
{
    // Every request is recorded, refused ones included, so a test can see the order in which modes
    // were tried.
    tries.push_back(mode);
    const bool listed = std::find(modes.begin(), modes.end(), mode) != modes.end();
    // Stays true once a listed mode was accepted; a later refusal does not clear it.
    full_screen = full_screen || listed;
    return listed;
}

// --- HeadlessBackend ----------------------------------------------------------------

bool HeadlessBackend::Poll(GuiEvent& e)
{
    if (m_queue.empty())
        return false;
    e = m_queue.front();
    m_queue.pop_front();
    return true;
}

void HeadlessBackend::Wait(std::uint64_t ms)
{
    if (!m_queue.empty() || ms == 0)
        return;
    // Adds the full wait, even where the sleep below is capped to 32 bits.
    waited_ms += ms;
    plat::clock().sleep_ms(static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0xFFFFFFFFu)));
}

} // namespace plat::gui
