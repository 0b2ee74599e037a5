/*
 * A memo that can hide its vertical scroll bar while the text fits, by comparing the displayed
 * line count with the number of lines that fit the inner height.
 */
#include "desktop/quormemo.hpp"

namespace dsk {

TQuorCustomMemo::TQuorCustomMemo(TComponent* owner) : TMemo(owner)
{
    // The window exists from the start.
    CalcVisibleLines();
    UpdateScrollBar();
}

void TQuorCustomMemo::SetHideScrollBar(bool v)
{
    if (v == m_hideScrollBar)
        return;
    m_hideScrollBar = v;
    if (v)
        UpdateScrollBar();
    else
        ShowVerticalScrollBar(true);
}

void TQuorCustomMemo::CalcVisibleLines()
{
    const int h = TextHeight("Xy");
    // Only whole lines count: 50 pixels at 16 a line give 3.
    m_visibleLines = h > 0 ? InnerHeight() / h : 0;
}

void TQuorCustomMemo::UpdateScrollBar()
{
    if (!m_hideScrollBar || (ScrollBars() != ssVertical && ScrollBars() != ssBoth))
        return;
    ShowVerticalScrollBar(m_visibleLines < DisplayLineCount());
}

void TQuorCustomMemo::Resized()
{
    CalcVisibleLines();
}

void TQuorCustomMemo::Change()
{
    UpdateScrollBar();
    TMemo::Change();
}

} // namespace dsk
