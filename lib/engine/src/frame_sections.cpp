// The frame sections' timing hook; see frame_sections.hpp.
#include "engine/frame_sections.hpp"

namespace {
FrameSectionHook g_FrameSectionHook = nullptr;
} // namespace

void set_frame_section_hook(FrameSectionHook hook)
{
    g_FrameSectionHook = hook;
}

FrameSectionHook frame_section_hook()
{
    return g_FrameSectionHook;
}
