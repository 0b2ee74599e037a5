#pragma once
// A form with one of each kind of control, for the layer's tests and the test program.
#include <string>
#include <vector>

#include "desktop/stdctrls.hpp"

namespace widgets_test {

// A windowed control drawn by the layer: bands of colour and a text.
class Swatch : public dsk::TCustomControl {
public:
    explicit Swatch(dsk::TComponent* owner) : TCustomControl(owner) {}
    const char* ClassName() const override { return "Swatch"; }

protected:
    void Paint(plat::Canvas& c) override;
};

// A windowless control that paints only its left half.
class HalfPlate : public dsk::TGraphicControl {
public:
    explicit HalfPlate(dsk::TComponent* owner) : TGraphicControl(owner) {}
    const char* ClassName() const override { return "HalfPlate"; }

protected:
    void Paint(plat::Canvas& c) override;
};

class TestForm : public dsk::TForm {
public:
    explicit TestForm(dsk::TComponent* owner);
    const char* ClassName() const override { return "TTestForm"; }

    dsk::TLabel* NameLabel;
    dsk::TEdit* Edit1;
    dsk::TEdit* Edit2;
    dsk::TMaskEdit* MaskEdit1;
    dsk::TMemo* Memo1;
    dsk::TCheckBox* Check1;
    dsk::TComboBox* Combo1;
    dsk::TPageControl* Pages;
    dsk::TTabSheet* Sheet1;
    dsk::TTabSheet* Sheet2;
    dsk::TEdit* PageEdit;
    dsk::TPanel* Panel1;
    Swatch* Swatch1;
    HalfPlate* Plate1;
    dsk::TButton* OK;
    dsk::TButton* Cancel;
    // "enter X", "exit X", "click X" as they happen.
    std::vector<std::string> Log;
};

} // namespace widgets_test
