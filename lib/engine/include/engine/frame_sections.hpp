#pragma once
// A hook that a benchmark (timing the sections) or a test (looking at the race after each
// physics step) installs: the parts of a race frame report where they start and end.
// Without a hook a section costs one test.
enum FrameSection : int {
    kFrameSectionAi = 0,       // an agent's step, a traffic or path handler, the traffic placement
    kFrameSectionDynamics = 1, // a car's dynamics step or simple-car forces
    kFrameSectionPhysics = 2,  // the physics world's step
};
using FrameSectionHook = void (*)(int section, bool begin);
void set_frame_section_hook(FrameSectionHook hook);
FrameSectionHook frame_section_hook();

// Reports the section's start on construction and its end on destruction.
class FrameSectionScope {
public:
    explicit FrameSectionScope(int section) : m_Section(section), m_Hook(frame_section_hook())
    {
        if (m_Hook != nullptr)
            m_Hook(m_Section, true);
    }
    ~FrameSectionScope()
    {
        if (m_Hook != nullptr)
            m_Hook(m_Section, false);
    }
    FrameSectionScope(const FrameSectionScope&) = delete;
    FrameSectionScope& operator=(const FrameSectionScope&) = delete;

private:
    int m_Section;
    FrameSectionHook m_Hook;
};
