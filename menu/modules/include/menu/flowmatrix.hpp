#pragma once
// Screen flows: every full-screen page of the menu belongs to a flow, an ordered list of
// screen class names read from the menu INI. There are 19 flows, one per TFlowState;
// the matrix holds them all with the current state and the index of the current screen,
// and makes the current screen by class name through the application's class registry.
//
// Menu INI: [FS_Definition] keys "0", "1", ... (up to the first missing or empty one)
// name the flow sections in state order; each flow section lists its screen class names
// the same way.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/quorobj.hpp"
#include "plat/gui.hpp"

namespace menu {

enum TFlowState : std::uint8_t {
    FS_DEFAULT,
    FS_QRSTANDARD,
    FS_QRDUEL,
    FS_QRWIN,
    FS_QRLOOSE,
    FS_CHSTANDARD,
    FS_CHNEW,
    FS_CHDISQUALIFIED,
    FS_CHQUALIFIED,
    FS_CHWIN,
    FS_ADNEW,
    FS_ADSTANDARD,
    FS_ADDISQUALIFIED,
    FS_ADQUALIFIED,
    FS_ADWIN,
    FS_FIRSTTIME,
    FS_QRESC,
    FS_CHESC,
    FS_ADESC,
};

inline constexpr int FlowStateCount = 19;
extern const std::array<std::string_view, FlowStateCount> kFlowStateNames;

// What a flow screen offers the matrix: the base wizard screen implements it.
class TWizardScreen {
public:
    virtual ~TWizardScreen() = default;
    virtual void ShowWizard() = 0;
};

class TFlow : public dsk::TQuorObject {
public:
    // Reads the section's screen names from the file.
    TFlow(const std::string& iniFileName, const std::string& section);
    const char* ClassName() const override { return "TFlow"; }

    const std::string& Name() const { return m_name; }
    // The index of a class name (without case); -1 when absent.
    int FindIndexWizard(const std::string& className) const;
    // The index; the assertion "[TFlow.GetIndexWizard] Could not find wizard [<name>]!".
    int GetIndexWizard(const std::string& className) const;
    // The name; the assertion "[TFlow.GetNameWizard] Illegal position <i> given!".
    const std::string& GetNameWizard(int index) const;
    int GetCount() const;

private:
    std::string m_name;
    std::unique_ptr<std::vector<std::string>> m_list;
};

class TFlowMatrix : public dsk::TQuorObject {
public:
    TFlowMatrix();
    ~TFlowMatrix() override;
    const char* ClassName() const override { return "TFlowMatrix"; }

    // Reads the flows; "[TFlowMatrix.Init] Not all states found, only <n> of 19" unless
    // there are exactly 19. Then state FS_DEFAULT, index 0.
    void Init(const std::string& iniFileName);

    // Makes the screen of the current state and index (the class registry's error for an
    // unknown name), remembers it and shows it.
    void ShowWizard();
    void ShowNextWizard();
    void ShowPreviousWizard();
    // Index + n, held inside the flow, then ShowWizard.
    void SkipWizards(int n);
    // Another flow around the same screen: the index becomes that screen's position in
    // the new flow (the flow's assertion when it does not list it).
    void ChangeFlow(TFlowState state);
    void SetFlowAndIndex(TFlowState state, int index);
    void SetFlowAndWizard(TFlowState state, const std::string& className);
    // Releases the shown screen (freed when the loop next runs) and forgets it.
    void ReleaseWizard();
    bool IsFirstWizard() const { return m_index == 0; }
    bool IsLastWizard() const;
    void ResetIndex() { m_index = 0; }
    void ResetFlow() { m_state = FS_DEFAULT; }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    TFlowState GetState() const { return m_state; }
    void SetState(TFlowState state) { m_state = state; }
    TFlow& GetFlow(TFlowState state) const;
    static std::string GetStateName(TFlowState state);
    // The screen shown last (null when none or released).
    plat::gui::TCustomForm* ShownWizard() const { return m_shown; }

private:
    std::unique_ptr<std::vector<std::unique_ptr<TFlow>>> m_flows;
    TFlowState m_state = FS_DEFAULT;
    int m_index = 0;
    plat::gui::TCustomForm* m_shown = nullptr;
};

} // namespace menu
