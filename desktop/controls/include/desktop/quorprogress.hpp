#pragma once
// `TQuorProgressBar`: a windowless progress indicator drawn as a row of separate blocks,
// those up to the position in one colour and the rest in another, the parent showing
// through the gaps (and everywhere else while transparent).
#include <string>

#include "desktop/widgets.hpp"

namespace dsk {

class TQuorProgressBar : public TGraphicControl {
public:
    explicit TQuorProgressBar(TComponent* owner);
    const char* ClassName() const override { return "TQuorProgressBar"; }

    int BarWidth() const { return m_barWidth; }
    // At least 1 (smaller values become 1).
    void SetBarWidth(int v);
    int SeperatorWidth() const { return m_seperatorWidth; }
    // At least 0 (smaller values become 0).
    void SetSeperatorWidth(int v);
    plat::TColor ColorComplete() const { return m_colorComplete; }
    void SetColorComplete(plat::TColor c);
    plat::TColor ColorUncomplete() const { return m_colorUncomplete; }
    void SetColorUncomplete(plat::TColor c);
    int Min() const { return m_min; }
    // Above Max fails an assertion and changes nothing; pulls Position up (no event).
    void SetMin(int v);
    int Max() const { return m_max; }
    // Below Min fails an assertion and changes nothing; pulls Position down (no event).
    void SetMax(int v);
    int Step() const { return m_step; }
    void SetStep(int v) { m_step = v; }
    int Position() const { return m_position; }
    // Kept within [Min, Max]; fires OnPositionChange for every value other than the
    // current one, also one that is clamped back to it.
    void SetPosition(int v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    // Opaque bars fill their rectangle with the parent's colour while ParentColor is set,
    // else with Color.
    bool ParentColor = true;
    TNotify OnPositionChange;

    // The blocks the client width holds, and the complete ones among them.
    int BlockCount() const;
    int CompleteBlocks() const;

protected:
    void Paint(plat::Canvas& canvas) override;

private:
    int m_barWidth = 3;
    int m_seperatorWidth = 1;
    plat::TColor m_colorComplete = 0x80000002;   // clActiveCaption
    plat::TColor m_colorUncomplete = 0x80000009; // clCaptionText
    int m_min = 0;
    int m_max = 100;
    int m_step = 10;
    int m_position = 0;
    bool m_transparent = true;
};

} // namespace dsk
