// The small lookups the screens of menu_screens share: the menu manager's modules as the
// screens reach them, and the hiding of an inherited control. Private to the library.
#pragma once

#include "menu/mdlwizard.hpp"
#include "menu/menumanager.hpp"
#include "plat/gui.hpp"

namespace menu {

// The player database, or null without a menu manager or database.
inline TDatabaseModule* database_or_null()
{
    return GlobalMenuManager ? GlobalMenuManager->DatabaseModule() : nullptr;
}

// The flow of the screens, or null without a menu manager or wizard module.
inline TFlowMatrix* flow_matrix()
{
    return GlobalMenuManager && GlobalMenuManager->WizardModule() ? &GlobalMenuManager->WizardModule()->FlowMatrix()
                                                                  : nullptr;
}

// Brings the flow up to date with the player database (nothing without a wizard module).
inline void update_flow()
{
    if (GlobalMenuManager && GlobalMenuManager->WizardModule())
        GlobalMenuManager->WizardModule()->UpdateFlow();
}

// Hides an inherited control the screen does not show; `disable` disables it too.
inline void hide_control(plat::gui::TControl* c, bool disable = false)
{
    c->SetVisible(false);
    if (disable)
        c->SetEnabled(false);
}

} // namespace menu
