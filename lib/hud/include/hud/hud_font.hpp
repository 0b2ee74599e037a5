#pragma once
// Fonts of the HUD: each of the 256 byte codes maps to the 3D object that draws it (a
// textured quad) and its width in texture pixels. The font table holds the fonts by name
// (case matters) and owns them.
#include <map>
#include <memory>
#include <string>

class CHudFont {
public:
    explicit CHudFont(std::string name);

    int GetCharObject(int code) const;
    float GetCharWidth(int code) const;
    float GetMaxCharWidth() const { return m_MaxWidth; }
    // How high the tallest character's quad stands (texels, as units at scale 1), for
    // whoever keeps texts of the font apart.
    float GetMaxCharHeight() const { return m_MaxHeight; }
    float GetDistance() const { return m_Distance; }
    // A negative width raises "Negative value <w> for character <c>".
    void SetChar(int code, int object, float width);
    void SetCharHeight(int code, float height);
    // How far a character's quad reaches under the line (texels: its base).
    float GetCharBase(int code) const;
    void SetCharBase(int code, float base);
    void SetDistance(float distance) { m_Distance = distance; }
    // Lower-case letters without an object take their capital's object and width.
    void CopyUpperToLower();
    const std::string& GetName() const { return m_Name; }

private:
    struct Char {
        int object = -1;
        float width = 0.0f;
        float height = 0.0f;
        float base = 0.0f;
    };
    Char m_Chars[256];
    float m_Distance = 0.0f;
    float m_MaxWidth = 0.0f;
    float m_MaxHeight = 0.0f;
    std::string m_Name;
};

class CHudFontTable {
public:
    // A new empty font; a name already present raises
    // "Trying to add font with duplicate name <name>".
    CHudFont* CreateFont(const std::string& name);
    // The font of exactly that name, or null.
    CHudFont* Find(const std::string& name) const;
    std::size_t Count() const { return m_Fonts.size(); }

private:
    std::map<std::string, std::unique_ptr<CHudFont>> m_Fonts;
};
