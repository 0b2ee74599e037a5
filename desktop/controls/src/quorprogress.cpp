/*
 * Draws progress as a row of equal blocks, the first of them in the complete colour in proportion
 * to where the position lies between minimum and maximum. Moving a limit past the position pulls
 * the position along without calling OnPositionChange. Paint works out both block counts anew, so
 * the setters only store a value and invalidate.
 */
#include "desktop/quorprogress.hpp"

#include <algorithm>
#include <cstdint>

namespace dsk {

TQuorProgressBar::TQuorProgressBar(TComponent* owner) : TGraphicControl(owner)
{
    SetColor(plat::clWindow);
    SetBounds(Left(), Top(), 79, 14);
}

void TQuorProgressBar::SetBarWidth(int v)
{
    // At least 1, which keeps the pitch that BlockCount divides by above zero.
    v = std::max(v, 1);
    if (v != m_barWidth) {
        m_barWidth = v;
        Invalidate();
    }
}

void TQuorProgressBar::SetSeperatorWidth(int v)
{
    v = std::max(v, 0);
    if (v != m_seperatorWidth) {
        m_seperatorWidth = v;
        Invalidate();
    }
}

void TQuorProgressBar::SetColorComplete(plat::TColor c)
{
    if (c != m_colorComplete) {
        m_colorComplete = c;
        Invalidate();
    }
}

void TQuorProgressBar::SetColorUncomplete(plat::TColor c)
{
    if (c != m_colorUncomplete) {
        m_colorUncomplete = c;
        Invalidate();
    }
}

void TQuorProgressBar::SetMin(int v)
{
    if (v == m_min)
        return;
    Assert(v <= m_max, std::string(ClassName()) + ".SetMin:  Parameter 'aValue'has an illegal value");
    m_min = v;
    if (m_position < v)
        m_position = v;
    Invalidate();
}

void TQuorProgressBar::SetMax(int v)
{
    if (v == m_max)
        return;
    Assert(v >= m_min, std::string(ClassName()) + ".SetMax:  Parameter 'aValue'has an illegal value");
    m_max = v;
    if (m_position > v)
        m_position = v;
    Invalidate();
}

void TQuorProgressBar::SetPosition(int v)
{
    if (v == m_position)
        return;
    m_position = std::clamp(v, m_min, m_max);
    Invalidate();
    // Called after the position is stored, so a handler reads the new value.
    if (OnPositionChange)
        OnPositionChange(this);
}

void TQuorProgressBar::SetTransparent(bool v)
{
    if (v != m_transparent) {
        m_transparent = v;
        Invalidate();
    }
}

int TQuorProgressBar::BlockCount() const
{
    const int pitch = m_barWidth + m_seperatorWidth;
    const int w = std::max(ClientWidth(), 0);
    // The last block needs no gap after it: 79 pixels with bars of 8 and gaps of 2 hold 7 full
    // pitches, and the remaining 9 pixels fit an eighth bar.
    return w / pitch + (w % pitch >= m_barWidth ? 1 : 0);
}

int TQuorProgressBar::CompleteBlocks() const
{
    // An empty range shows no complete block and would otherwise divide by zero.
    if (m_max <= m_min)
        return 0;
    // In 64 bits: the product overflows 32 bits for wide ranges.
    const std::int64_t done = static_cast<std::int64_t>(m_position) - m_min;
    const std::int64_t range = static_cast<std::int64_t>(m_max) - m_min;
    // The division truncates, so a block turns complete only when its whole share is reached: 99
    // of 0 to 100 with 8 blocks gives 7.
    return static_cast<int>(done * BlockCount() / range);
}

void TQuorProgressBar::Paint(plat::Canvas& canvas)
{
    const int n = BlockCount();
    const int complete = CompleteBlocks();
    const int h = ClientHeight();
    canvas.BrushClear = false;
    if (!m_transparent) {
        canvas.BrushColor = ParentColor && Parent() ? Parent()->Color() : Color();
        canvas.FillRect({0, 0, ClientWidth(), h});
    }
    int x = 0;
    for (int i = 0; i < n; ++i) {
        canvas.BrushColor = i < complete ? m_colorComplete : m_colorUncomplete;
        canvas.FillRect({x, 0, x + m_barWidth, h});
        x += m_barWidth + m_seperatorWidth;
    }
}

} // namespace dsk
