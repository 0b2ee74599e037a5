#pragma once
// The readers of the HUD's INI files, on the 2D layer's current INI file: the fonts of
// the font file into a font table, and the pictures, composites, elements and strings of
// one overlay file into a manager. Every format error raises CHudException.
#include <string>

#include "plat/d3dtypes.hpp"

class CHudFontTable;
class CHudFont;
class CHudManager;
class CHudComponent;

class CHudFontFiller {
public:
    CHudFontFiller(CHudFontTable* table, std::string file) : m_Table(table), m_File(std::move(file)) {}
    virtual ~CHudFontFiller() = default;
    virtual void Fill();

private:
    void DefineChar(CHudFont& font, int code, const std::string& line);

    CHudFontTable* m_Table;
    std::string m_File;
};

// A reader that fills one manager.
class CHudFiller {
public:
    explicit CHudFiller(CHudManager* manager) : m_Manager(manager) {}
    virtual ~CHudFiller() = default;
    virtual void Fill() = 0;

protected:
    CHudManager* m_Manager;
};

// The longest string an overlay file may ask for (its Length): a string makes a character
// element for each place, each looked up by name in the whole tree as it is added. A
// longer one raises, naming the file, the section and the key.
inline constexpr int kMaxHudStringLength = 256;

class CHudIniFiller : public CHudFiller {
public:
    CHudIniFiller(CHudManager* manager, std::string file) : CHudFiller(manager), m_File(std::move(file)) {}
    void Fill() override;

private:
    void ReadPicture(const std::string& name);
    void ReadComposite(const std::string& name);
    void ReadElement(const std::string& name);
    void ReadString(const std::string& name);
    class CHudComposite* ReadParent(const std::string& name);
    // Position by the composite rule (2X/640, -2Y/480, Z/640).
    void ReadCompositePosition(CHudComponent& c, const std::string& name);
    // Position by the element rule; `always` sets 0;0;0 for an absent key.
    void ReadElementPosition(CHudComponent& c, const std::string& name, bool always);
    void ReadRotation(CHudComponent& c, const std::string& name);
    void ReadVisible(CHudComponent& c, const std::string& name);
    void ReadColour(CHudComponent& c, const std::string& name);
    D3DVECTOR ReadScale(const std::string& name);

    std::string m_File;
    float m_Width = 640.0f;
    float m_Height = 480.0f;
};

// "X;Y" or "X;Y;Z" (commas or semicolons, runs counting as one) as three floats; two
// pieces give z 0.0. Raises on another piece count or a piece without a number.
D3DVECTOR ReadXYZ(const std::string& value);
