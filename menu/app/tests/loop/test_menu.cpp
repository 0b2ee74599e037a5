// A test build of the menu: the real start-up and shut-down with two test screens in
// place of the real ones (the main window shows the flow's first screen when it is
// first activated). Each run appends its parameters to ../runs.txt.
//
// TTestRaceScreen hands the race over as the race screen does (export, then the end of
// the menu); TTestFlowScreen writes the flow state and index to flow.txt and ends it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu/gamemenu.hpp"
#include "menu/menumanager.hpp"

namespace {

class TestScreen : public plat::gui::TForm, public menu::TWizardScreen {
public:
    using TForm::TForm;
};

class TTestRaceScreen : public TestScreen {
public:
    using TestScreen::TestScreen;
    void ShowWizard() override
    {
        menu::GlobalMenuManager->GameInterfaceModule()->ExportRace();
        plat::gui::Application().Terminate();
    }
};

class TTestFlowScreen : public TestScreen {
public:
    using TestScreen::TestScreen;
    void ShowWizard() override
    {
        const menu::TFlowMatrix& m = menu::GlobalMenuManager->WizardModule()->FlowMatrix();
        std::ofstream("flow.txt") << menu::TFlowMatrix::GetStateName(m.GetState()) << " " << m.GetIndex() << "\n";
        plat::gui::Application().Terminate();
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> params(argv + 1, argv + argc);
    {
        std::ofstream runs("../runs.txt", std::ios::app);
        runs << "menu";
        for (const auto& p : params)
            runs << " " << p;
        runs << "\n";
    }
    auto& app = plat::gui::Application();
    app.RegisterFormClass("TTestRaceScreen", [](plat::gui::TComponent* o) { return new TTestRaceScreen(o); });
    app.RegisterFormClass("TTestFlowScreen", [](plat::gui::TComponent* o) { return new TTestFlowScreen(o); });
    const menu::MenuRunOptions options;
    return menu::RunGameMenu(std::filesystem::canonical("/proc/self/exe").string(), params, options);
}
