#pragma once
// What the 2D layer's front surface (focus 0) shows as text: each character cell of a line
// compared with the cells the font draws for the printable characters, in the colours of
// print_text. Cells never written and blank cells read as spaces.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plat/text.hpp"
#include "vezaroz/gfx.hpp"

namespace tweaktest {

class ScreenText {
public:
    ScreenText()
    {
        m_metrics = plat::text_metrics();
        const int n = 127 - 32;
        std::shared_ptr<plat::DDSurface> s = create_plain_surface(m_metrics.width * n, m_metrics.height);
        std::string all;
        for (int c = 32; c < 127; ++c)
            all += static_cast<char>(c);
        plat::text_out(*s, 0, 0, all, 0x00FFFF, 0xFF0000);
        for (int i = 0; i < n; ++i)
            m_glyphs.push_back(Cell(*s, i * m_metrics.width, 0));
    }

    // The text of the line whose cells start at (x, y), trailing blanks removed.
    std::string Line(int x, int y, int cells = 64) const
    {
        plat::DDSurface& screen = *xvga_focus_surface(0);
        std::string out;
        for (int i = 0; i < cells && x + (i + 1) * m_metrics.width <= screen.width(); ++i) {
            const std::vector<std::uint16_t> cell = Cell(screen, x + i * m_metrics.width, y);
            char c = '?';
            bool untouched = true;
            for (std::uint16_t p : cell)
                untouched = untouched && p == 0;
            if (untouched)
                c = ' ';
            for (std::size_t g = 0; g < m_glyphs.size() && c == '?'; ++g)
                if (m_glyphs[g] == cell)
                    c = static_cast<char>(32 + g);
            out += c;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    }

    // The raw pixels of a band of the screen (to see whether it changed).
    static std::vector<std::uint8_t> Band(int y, int height)
    {
        plat::DDSurface& screen = *xvga_focus_surface(0);
        const std::uint8_t* p = screen.pixels() + y * screen.pitch();
        return {p, p + static_cast<std::size_t>(height * screen.pitch())};
    }

    int CellWidth() const { return m_metrics.width; }

private:
    std::vector<std::uint16_t> Cell(const plat::DDSurface& s, int x, int y) const
    {
        std::vector<std::uint16_t> cell;
        for (int row = y; row < y + m_metrics.height && row < s.height(); ++row) {
            const std::uint8_t* p = s.pixels() + row * s.pitch() + 2 * x;
            for (int col = 0; col < m_metrics.width; ++col)
                cell.push_back(static_cast<std::uint16_t>(p[2 * col] | (p[2 * col + 1] << 8)));
        }
        return cell;
    }

    plat::TextMetrics m_metrics;
    std::vector<std::vector<std::uint16_t>> m_glyphs;
};

} // namespace tweaktest
