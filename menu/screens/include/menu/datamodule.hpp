#pragma once
// The data module `Data`: the button definitions every screen shares (filled from their
// pictures by the graphics module when it is made), a picture loader and the choice of
// the control-key pictures. Made once at start-up, after the modules and before the
// first screen; it lives until the application goes.
#include <memory>
#include <string>
#include <vector>

#include "menu/gdibutton.hpp"
#include "menu/targa.hpp"
#include "plat/gui.hpp"

namespace menu {

class TData : public plat::gui::TComponent {
public:
    // Seeds the random generator, loads the definitions and sets the radio buttons'
    // caption margins; becomes the program's Data.
    explicit TData(plat::gui::TComponent* owner);
    ~TData() override;
    const char* ClassName() const override { return "TData"; }

    // Each definition from its picture base (five or two states).
    void LoadDefinitions();
    // The caption of the four radio definitions from x 35 to the full width.
    void SetRadioCaptionMargins();
    // A new Targa in `picture` (the old one freed) with the named picture loaded; empty
    // when neither the picture folder nor the containers hold it.
    static void PreLoadImage(std::unique_ptr<TTarga>& picture, const std::string& name);
    // 1..4 keyboard left, right, up, down; 5..8 joystick left, right, up, down; 9
    // joystick normal; anything else keyboard normal.
    TGDIButtonDefinition* GetControlKeyDefinition(int kind) const;
    // A definition by name ("gdfBtnNext"); an assertion for an unknown one.
    TGDIButtonDefinition* Definition(const std::string& name) const;

    // The table of definitions: name, picture base, five states or two.
    struct Entry {
        const char* name;
        const char* base;
        bool fiveStates;
    };
    static const std::vector<Entry>& Table();

private:
    std::vector<TGDIButtonDefinition*> m_definitions;
};

// The program's data module (null before it is made and after it goes).
TData* Data();

} // namespace menu
