#pragma once
// What a control offers the form-definition module: the row of the definition table that
// applies to it (its kind), its caption, anti-aliasing and font; positions and sizes are
// the control's bounds.
#include <cstdint>
#include <string>

namespace menu {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

struct TFontDef {
    std::string Name;
    int Height = 0;
    std::uint32_t Color = 0; // low byte red
    TFontStyles Styles = 0;
    bool operator==(const TFontDef&) const = default;
};

enum class TFormDefKind {
    Label,
    Button,
    RadioButton,
    Graphic,
    Panel,
    CheckBox,
    Edit,
    Slider,
    ComboBox,
    MultiProgressBar
};

class IFormDefinable {
public:
    virtual ~IFormDefinable() = default;
    virtual TFormDefKind FormDefKind() const = 0;
    virtual std::string DefCaption() const { return std::string(); }
    virtual void SetDefCaption(const std::string&) {}
    virtual bool DefAntiAliased() const { return false; }
    virtual void SetDefAntiAliased(bool) {}
    virtual TFontDef DefFont() const { return TFontDef{}; }
    virtual void SetDefFont(const TFontDef&) {}
};

} // namespace menu
