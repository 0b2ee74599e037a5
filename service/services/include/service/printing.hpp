#pragma once
// Printing rich-text lines through a hidden rich edit, the default printer's page
// rectangle, and the checks of required fields on bound controls.
#include <string>
#include <vector>

#include "desktop/widgets.hpp"

namespace dsk {
class TAppProp;
class TOAEdit;
class TOAComboBox;
} // namespace dsk

namespace svc {

// The default printer's page in its pixels: left and top half an inch (or the physical
// offset when larger), right and bottom from the printable area; all 0 without a printer.
dsk::TRect PrinterPageRect();
// Saves the lines as "PRINT.RTF" in the tool's temporary folder, loads them into a hidden
// rich edit and prints one job per copy, then deletes the file. On failure: the warning
// "Er is een fout opgetreden bij het afdrukken.", the file stays and the result is false.
// When the pages chosen in the print dialog lie outside the text nothing is printed: the
// warning says so, the file goes and the result is false.
bool PrintLines(const std::vector<std::string>& lines, int copies);
// Makes PrintLines the help-desk report's printer.
void InstallReportPrinter();

// True when the property holds a non-empty value; otherwise the warning "Het veld %s moet
// ingevuld worden." with its label and false.
bool CheckRequiredProperty(const dsk::TAppProp* prop);
// The check on the control's property; a failing control gets the focus.
bool CheckRequiredEdit(dsk::TOAEdit* edit);
bool CheckRequiredCombo(dsk::TOAComboBox* combo);

} // namespace svc
