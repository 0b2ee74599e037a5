#pragma once
// Hint definitions the hint tests share.
#include "menu/gdihint.hpp"

namespace menu::hinttest {

// No hint picture: the pale-yellow box in an 11-pixel black font.
class NoPicture : public IHintDefinition {
public:
    const TDIB* HintPicture() const override { return nullptr; }
    plat::FontSpec HintFont() const override { return {"MS Sans Serif", 11, 0, plat::fqDefault, plat::clBlack}; }
    bool Translucent() const override { return false; }
    int TranslucencyFactor() const override { return 255; }
    bool IsTransparent() const override { return false; }
};

} // namespace menu::hinttest
