#pragma once
// The hint control: shows a button's hint inside the button's form above every other
// control, drawn with the definition's hint picture and font (or a pale-yellow box).
#include <string>

#include "menu/gdicontrol.hpp"

namespace menu {

// What the hint takes from the button definition: its picture (none: the pale-yellow box),
// font and blending.
class IHintDefinition {
public:
    virtual ~IHintDefinition() = default;
    virtual const TDIB* HintPicture() const = 0;
    virtual plat::FontSpec HintFont() const = 0;
    virtual bool Translucent() const = 0;
    virtual int TranslucencyFactor() const = 0;
    virtual bool IsTransparent() const = 0;
};

class TGDIHint : public TGDIControl {
public:
    // Owned and parented by the form, ZValue 65535.
    explicit TGDIHint(TGDIForm* form);
    const char* ClassName() const override { return "TGDIHint"; }
    void SetDefinition(const IHintDefinition* definition);
    bool IsTransparent() const override { return m_definition && m_definition->IsTransparent(); }

    // The text's rectangle for a hint at most `maxWidth` wide: the picture's width when
    // the definition has one; the text measured with word breaks, grown by 6 and 2.
    plat::PixRect CalcHintRect(int maxWidth, const std::string& text);
    // Places the hint (a rectangle in screen coordinates) on the form: bottom + 4, kept 20
    // pixels inside the right and bottom edges and at or right of / below 0.
    void Place(const plat::PixRect& screenRect, const std::string& text);
    // The caption changes the size to the text + 6 wide and + 4 high, unless placing.
    void SetCaption(const std::string& c) override;

protected:
    void Paint() override;

private:
    const IHintDefinition* m_definition = nullptr;
    bool m_placing = false;
};

} // namespace menu
