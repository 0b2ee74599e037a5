#pragma once
// HUD texts: a string is a composite holding one character element per slot; each slot
// shows the font's object for its character. Fixed strings give every slot the same
// width; proportional strings advance by each character's own width.
#include <string>
#include <vector>

#include "hud/hud_component.hpp"

class CHudElement;
class CHudFont;
class CHudManager;

class CHudString : public CHudComposite {
public:
    enum : int { kLeft = 0, kCenter = 1, kRight = 2 };

    // A length below 1 raises "Empty string <name>".
    CHudString(std::string name, int length, CHudFont* font, int alignment);

    // The width factor follows the scale's x.
    void SetScale(const D3DVECTOR& scale) override;
    void ComputeFrame(const CHudFrame& parent) override;
    // The characters are drawn unfiltered, whatever the HUD's filtering: a font's strokes and
    // gaps, each two texels, then keep their pixels at every size the HUD is drawn at (at a
    // size between whole multiples the filter blurs a gap away, a P loses its bowl).
    void DoRender(const CHudFrame& parent) override;
    // The character width becomes total * 2 / length; then the layout.
    virtual void SetWidth(float total);
    virtual void Layout() = 0;
    virtual void SetAlignment(int alignment);
    // One visible element per slot, named after the string and the slot number; then the
    // string itself is hidden.
    virtual void CreateCharacters(CHudManager& manager);
    virtual void SetText(const std::string& text) = 0;
    // Where the glyphs of the text shown lie along x, in the string's own units (those of its
    // slots' places, before the string's place, scale and text scale): from the left edge of
    // the first glyph to the right edge of the last, each glyph as wide as the font has it at
    // the string's character width. False when no character of the text is shown.
    bool TextSpan(float& left, float& right) const;

    CHudFont* GetFont() const { return m_Font; }
    int GetAlignment() const { return m_Alignment; }
    const std::vector<CHudElement*>& GetCharacters() const { return m_Characters; }
    const std::string& GetText() const { return m_Text; }
    float GetCharWidth() const { return m_CharWidth; }
    int GetLength() const { return m_Length; }

protected:
    CHudElement* Slot(int i) const;
    // The slot that shows the text's first character (the text's leading blanks by alignment).
    virtual int FirstTextSlot(int shown) const = 0;

    std::vector<CHudElement*> m_Characters;
    CHudFont* m_Font;
    int m_Alignment;
    float m_CharWidth = 1.0f;
    int m_Length;
    std::string m_Text;
};

class CHudFixedString : public CHudString {
public:
    CHudFixedString(std::string name, int length, CHudFont* font) : CHudString(std::move(name), length, font, kRight) {}
    void Layout() override;
    void SetText(const std::string& text) override;

protected:
    int FirstTextSlot(int shown) const override;
};

class CHudPropString : public CHudString {
public:
    CHudPropString(std::string name, int length, CHudFont* font) : CHudString(std::move(name), length, font, kLeft) {}
    void Layout() override;
    void SetText(const std::string& text) override;

protected:
    int FirstTextSlot(int) const override { return 0; }
};
