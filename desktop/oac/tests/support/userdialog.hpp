#pragma once
// A dialog that edits a user, as the service tool's dialogs are made: labels showing the
// properties' captions, edits, a country combo box, a check box and two time editors, all
// bound to one `TUser`.
#include "desktop/oacontrols.hpp"
#include "fixture.hpp"

namespace oac_test {

struct UserDialog {
    dsk::TForm* form = nullptr;
    dsk::TOALabel* nameLabel = nullptr;
    dsk::TOAEdit* lastName = nullptr;
    dsk::TOALabel* cityLabel = nullptr;
    dsk::TOAEdit* city = nullptr;
    dsk::TOALabel* countryLabel = nullptr;
    dsk::TOAComboBox* country = nullptr;
    dsk::TOALabel* fromLabel = nullptr;
    dsk::TOATimeSpinEdit* from = nullptr;
    dsk::TOALabel* untilLabel = nullptr;
    dsk::TOATimeSpinEdit* until = nullptr;
    dsk::TOACheckBox* internet = nullptr;
};

// The service model ("Quor-Service") for a program without the tests' fixture; freed by
// the finalization registry.
void StartServiceModel();
// A user with a name, a city in lower case, a country, the hours and Internet.
fixture::TUser* SampleUser();
// Builds the form (not yet shown) with every control bound to `user`.
UserDialog BuildUserDialog(dsk::TComponent* owner, fixture::TUser* user);

} // namespace oac_test
