#pragma once
// A form showing both glyph buttons in every state that matters: the push button up,
// pressed, disabled and the focused default one; the speed button up, held in its group,
// disabled, pressed, and flat idle, under the mouse and pressed; the kind glyphs.
#include "desktop/quorbuttons.hpp"

namespace controls_test {

struct Gallery {
    dsk::TForm* form = nullptr;
    std::vector<dsk::TQuorButton*> buttons;
    std::vector<dsk::TQuorSpeedButton*> speedButtons;
};

// Builds the form (not yet shown).
Gallery BuildGallery(dsk::TComponent* owner);
// Shows the form and puts the buttons into their states (presses, focus, the mouse).
void PoseGallery(Gallery& g);

} // namespace controls_test
