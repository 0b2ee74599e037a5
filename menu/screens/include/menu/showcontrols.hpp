#pragma once
// The controls overview shown before a race when the player wants it: the keyboard keys
// of the fourteen actions (whatever the player steers with) and a check box that says
// whether the overview comes again. OK stores the box; quitting changes nothing.
#include <array>
#include <cstdint>

#include "menu/basescreens.hpp"
#include "menu/simpleeditors.hpp"

namespace menu {

class TFrmShowControls : public TBaseFrmPopUpWindow {
public:
    explicit TFrmShowControls(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmShowControls"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BgSet"); }
    int GetHelpId() const override { return 18; }

    // The key buttons in action order (accelerate .. overlay).
    std::array<TGDIButton*, 14> KeyButtons{};
    TGDICheckBox* chkShowControlsAtStartup = nullptr;
    TGDILabel* lblShowControlsAtStartup = nullptr;
    // The box's value (1 or 0), stored as the player's setting on OK.
    std::int32_t ShowControls = 0;

protected:
    void BeforeDestruction() override;
    void BtnOkClick() override;
    void BtnQuitClick() override;

private:
    TCheckBoxEditor* m_editor = nullptr;
};

} // namespace menu
