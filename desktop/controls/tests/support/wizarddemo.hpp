#pragma once
// A wizard of three pages, "Welkom", "Gegevens" and "Klaar", the first with an edit, as a
// service tool's wizard is designed: a page control with its tab sheets on a wizard form.
#include "desktop/quorwizard.hpp"

namespace controls_test {

struct WizardDemo {
    dsk::TQuorWizardForm* form = nullptr;
    dsk::TPageControl* pages = nullptr;
    dsk::TTabSheet* a = nullptr;
    dsk::TTabSheet* b = nullptr;
    dsk::TTabSheet* c = nullptr;
    dsk::TEdit* edit = nullptr;
};

// Builds the form (not yet shown) with pages of the given size.
WizardDemo BuildWizard(dsk::TComponent* owner, int pageWidth = 400, int pageHeight = 200);

} // namespace controls_test
