#pragma once
// A memo that, when asked to, shows its vertical scroll bar only while the text has more
// lines than fit into it (lines as shown: a wrapped line counts for each of its rows).
#include "desktop/stdctrls.hpp"

namespace dsk {

class TQuorCustomMemo : public TMemo {
public:
    explicit TQuorCustomMemo(TComponent* owner);
    const char* ClassName() const override { return "TQuorCustomMemo"; }
    bool HideScrollBar() const { return m_hideScrollBar; }
    void SetHideScrollBar(bool v);
    // How many lines fit (the height inside the frame over the height of "Xy").
    int VisibleLines() const { return m_visibleLines; }
    void CalcVisibleLines();
    void UpdateScrollBar();
    void Change() override;

protected:
    void Resized() override;

private:
    bool m_hideScrollBar = false;
    int m_visibleLines = 0;
};

class TQuorMemo : public TQuorCustomMemo {
public:
    explicit TQuorMemo(TComponent* owner) : TQuorCustomMemo(owner) {}
    const char* ClassName() const override { return "TQuorMemo"; }
};

} // namespace dsk
