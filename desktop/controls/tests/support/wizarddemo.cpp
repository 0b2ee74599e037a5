/*
 * Assembles a three-page wizard form in which the form owns every control, while the parent chain
 * runs from form to page control to sheet.
 */
#include "support/wizarddemo.hpp"

namespace controls_test {

WizardDemo BuildWizard(dsk::TComponent* owner, int pageWidth, int pageHeight)
{
    WizardDemo w;
    w.form = new dsk::TQuorWizardForm(owner);
    w.form->SetName("Wizard");
    w.form->SetCaption("Probleemoplosser");
    w.pages = new dsk::TPageControl(w.form);
    w.pages->SetName("Pages");
    w.pages->SetParent(w.form);
    // The extra 8 and 28 leave a margin of 4 around a sheet and 24 above it: 400x200 pages give a
    // 408x228 control.
    w.pages->SetBounds(8, 8, pageWidth + 8, pageHeight + 28);
    const char* captions[3] = {"Welkom", "Gegevens", "Klaar"};
    // Addresses of the result's own members, so the loop can fill a, b and c.
    dsk::TTabSheet** sheets[3] = {&w.a, &w.b, &w.c};
    for (int i = 0; i < 3; ++i) {
        auto* sheet = new dsk::TTabSheet(w.form);
        sheet->SetName(std::string("Page") + static_cast<char>('A' + i));
        sheet->SetPageControl(w.pages);
        sheet->SetCaption(captions[i]);
        sheet->SetBounds(4, 24, pageWidth, pageHeight);
        auto* text = new dsk::TLabel(w.form);
        text->SetParent(sheet);
        text->SetBounds(16, 16, 300, 16);
        text->SetCaption(std::string("Stap ") + static_cast<char>('1' + i) + ": " + captions[i]);
        *sheets[i] = sheet;
    }
    w.edit = new dsk::TEdit(w.form);
    w.edit->SetName("Edit");
    w.edit->SetParent(w.a);
    w.edit->SetBounds(16, 48, 200, 21);
    // The form is told its page control only after the sheets are on it.
    w.form->Pages = w.pages;
    w.form->SetActiveControl(w.edit);
    return w;
}

} // namespace controls_test
