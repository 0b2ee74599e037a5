#pragma once
// The wizard module: owns the flow matrix, reads the flows from the menu INI while the
// framework initialises, and picks the start flow while it analyses: "/FIRSTTIME" the
// first-start flow, "/DEFAULT" the post-race flow from the imported race result, else
// the main flow. Screens ask it to re-choose the flow of the current game type before
// they move on.
#include <memory>

#include "menu/basemanager.hpp"
#include "menu/flowmatrix.hpp"

namespace menu {

class TWizardModule : public TModule {
public:
    const char* ClassName() const override { return "TWizardModule"; }

    TFlowMatrix& FlowMatrix() const;
    // By the flow mode of the player database: 1 the game flow, 2 the end flow, 0 none.
    void UpdateFlow();
    // The flow of the current game type around the current screen.
    void ChooseGameFlow();
    // The end of a series: FS_CHWIN or FS_ADWIN around the current screen.
    void ChooseEndFlow();
    // Imports the race result, then the flow it leads to, at its first screen.
    void ChoosePostRaceFlow();
    // True when the screen after the current one is the race screen.
    bool IsNextRace() const;

protected:
    void DoCreated() override;
    void DoDestroying() override;
    void DoInitialize() override;
    void DoAnalize() override;
    void DoFinalize() override;

private:
    std::unique_ptr<TFlowMatrix> m_matrix;
};

} // namespace menu
