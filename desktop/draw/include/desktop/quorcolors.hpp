#pragma once
// The seven colours of a button, defaulting to the system colours; a change repaints the
// control that owns the set.
#include "plat/canvas.hpp"

namespace dsk {

// What a colour set needs of its owner: a repaint.
class IColorsOwner {
public:
    virtual ~IColorsOwner() = default;
    virtual void ColorsChanged() = 0;
};

class TQuorColors {
public:
    // The owner must be given ("TQuorColors.Create: aControl must be assigned").
    explicit TQuorColors(IColorsOwner* owner);
    TQuorColors(const TQuorColors&) = delete;
    TQuorColors& operator=(const TQuorColors&) = delete;

    plat::TColor BtnFace() const { return m_face; }
    plat::TColor BtnShadow() const { return m_shadow; }
    plat::TColor BtnHighlight() const { return m_highlight; }
    plat::TColor Btn3DLight() const { return m_light; }
    plat::TColor Btn3DDkShadow() const { return m_dkShadow; }
    plat::TColor BtnDisabledLight() const { return m_disabledLight; }
    plat::TColor BtnDisabledShadow() const { return m_disabledShadow; }
    // Each setter repaints the owner, also for an unchanged value.
    void SetBtnFace(plat::TColor c);
    void SetBtnShadow(plat::TColor c);
    void SetBtnHighlight(plat::TColor c);
    void SetBtn3DLight(plat::TColor c);
    void SetBtn3DDkShadow(plat::TColor c);
    void SetBtnDisabledLight(plat::TColor c);
    void SetBtnDisabledShadow(plat::TColor c);
    // Copies the seven colours and repaints once; a missing source fails an assertion.
    void Assign(const TQuorColors* source);
    // The five frame colours: face, highlight, shadow, 3D light, 3D dark shadow.
    void FrameColors(plat::TColor (&out)[5]) const;

private:
    void Changed();
    IColorsOwner* m_owner;
    plat::TColor m_face = plat::clBtnFace, m_shadow = plat::clBtnShadow, m_highlight = plat::clBtnHighlight,
                 m_light = plat::cl3DLight, m_dkShadow = plat::cl3DDkShadow, m_disabledLight = plat::cl3DLight,
                 m_disabledShadow = plat::clBtnShadow;
};

} // namespace dsk
