#pragma once
// The application layer's edit field as a control of the form definitions (its font).
#include "menu/formdefinable.hpp"
#include "plat/gui.hpp"

namespace menu {

class TMenuEdit : public plat::gui::TEdit, public IFormDefinable {
public:
    using plat::gui::TEdit::TEdit;
    const char* ClassName() const override { return "TMenuEdit"; }
    TFormDefKind FormDefKind() const override { return TFormDefKind::Edit; }
    TFontDef DefFont() const override { return {Font.name, Font.height, plat::ColorToRGB(Font.color), Font.style}; }
    void SetDefFont(const TFontDef& f) override
    {
        Font.name = f.Name;
        Font.height = f.Height;
        Font.color = f.Color;
        Font.style = f.Styles;
        Invalidate();
    }
};

} // namespace menu
