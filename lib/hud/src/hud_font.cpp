// Fonts and the font table.
#include "hud/hud_font.hpp"

#include <algorithm>

#include "hud/hud_exception.hpp"
#include "shared/utils.hpp"

CHudFont::CHudFont(std::string name) : m_Name(std::move(name))
{
}

int CHudFont::GetCharObject(int code) const
{
    CheckRange(code, 0, 255, __FILE__, __LINE__);
    return m_Chars[code].object;
}

float CHudFont::GetCharWidth(int code) const
{
    CheckRange(code, 0, 255, __FILE__, __LINE__);
    return m_Chars[code].width;
}

void CHudFont::SetChar(int code, int object, float width)
{
    // The code indexes m_Chars directly, so it has to lie in 0 to 255 before anything is read or
    // written; a plain char above 127 must be turned into an unsigned value by the caller.
    CheckRange(code, 0, 255, __FILE__, __LINE__);
    if (width < 0.0f)
        HUD_RAISE("Negative value " + FloatToString(width) + " for character " +
                  std::string(1, static_cast<char>(code)));
    m_Chars[code].object = object;
    m_Chars[code].width = width;
    // Rebuilt from the whole table, so that narrowing the widest character lowers the maximum:
    // with widths 8 and 6, setting the 8 to 5 gives 6.
    m_MaxWidth = 0.0f;
    for (const Char& c : m_Chars)
        m_MaxWidth = std::max(m_MaxWidth, c.width);
}

void CHudFont::SetCharHeight(int code, float height)
{
    CheckRange(code, 0, 255, __FILE__, __LINE__);
    m_Chars[code].height = height;
    m_MaxHeight = std::max(m_MaxHeight, height);
}

float CHudFont::GetCharBase(int code) const
{
    CheckRange(code, 0, 255, __FILE__, __LINE__);
    return m_Chars[code].base;
}

void CHudFont::SetCharBase(int code, float base)
{
    CheckRange(code, 0, 255, __FILE__, __LINE__);
    m_Chars[code].base = base;
}

void CHudFont::CopyUpperToLower()
{
    // Copies the whole capital's entry, its measures included, and only where no object is set, so
    // it must run after the font's own characters are in.
    for (int c = 'a'; c <= 'z'; ++c)
        if (m_Chars[c].object == -1)
            m_Chars[c] = m_Chars[c - 'a' + 'A'];
}

CHudFont* CHudFontTable::CreateFont(const std::string& name)
{
    if (m_Fonts.count(name) != 0)
        HUD_RAISE("Trying to add font with duplicate name " + name);
    auto font = std::make_unique<CHudFont>(name);
    // Taken before the move, which leaves font empty; the table keeps ownership and callers only
    // borrow the pointer.
    CHudFont* raw = font.get();
    m_Fonts.emplace(name, std::move(font));
    return raw;
}

CHudFont* CHudFontTable::Find(const std::string& name) const
{
    const auto it = m_Fonts.find(name);
    return it == m_Fonts.end() ? nullptr : it->second.get();
}
