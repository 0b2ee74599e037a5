#pragma once
// The form-definition module: reads the chain of form-definition files that begins with
// Forms.ini and applies it to each screen when the screen is created: captions, fonts,
// anti-aliasing, positions and sizes of its controls, per form class and control name.
//
// Controls take part through `IFormDefinable`, which says what kind of control they are
// (the row of the definition table that applies) and gives access to caption,
// anti-aliasing and font; positions and sizes are the control's bounds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "menu/basemanager.hpp"
#include "menu/formdefinable.hpp"
#include "menu/inifiles.hpp"
#include "plat/gui.hpp"

namespace menu {

// The font controls fall back to before their definition (the layer substitutes the
// face when it draws).
const TFontDef& ScreenHintFont();

struct TDefaultValues {
    std::string Caption = "<No Value>";
    std::string Hint;
    int Font = 1;
    TFontStyles FontStyles = 0;
    std::string FontName = "Comic Sans MS";
    int FontSize = 10;
    int BtnFontSize = 10;
    std::uint32_t FontColor = 0xFFFFFF;
    std::uint32_t BtnFontColor = 0xFFFFFF;
    std::uint32_t DisabledFontColor = 0xC0C0C0;
    std::array<int, 10> ColWidth{100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
};

// "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut" anywhere in the text.
TFontStyles StylesFromText(const std::string& text);
// The set words in that order, separated by commas.
std::string TextFromStyles(TFontStyles styles);

class TFormDefModule : public TModule {
public:
    const char* ClassName() const override { return "TFormDefModule"; }
    // Applies the definitions of the form's class to its named components.
    void ApplyFormDefinition(plat::gui::TCustomForm& form);
    void ReadText(const std::string& section, const std::string& key, std::string& text, const std::string& def);
    int ReadNumber(const std::string& section, const std::string& key, int def);
    bool ReadFlag(const std::string& section, const std::string& key, bool def);
    const TDefaultValues& Defaults() const { return m_defaults; }

protected:
    void DoCreated() override;
    void DoDestroying() override;

private:
    TMultiIniFile& Chain();
    void ApplyFont(const std::string& section, const std::string& name, IFormDefinable& d, std::uint32_t defaultColor);
    void ApplyBounds(const std::string& section, const std::string& name, plat::gui::TControl& c, bool size);
    std::unique_ptr<TMultiIniFile> m_chain;
    TDefaultValues m_defaults;
};

} // namespace menu
