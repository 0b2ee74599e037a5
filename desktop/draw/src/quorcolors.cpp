/*
 * Keeps a button's seven colours and tells the owner whenever they are set. Each setter stores its
 * value and then calls Changed, which notifies the owner given at construction. Assign copies all
 * seven from another object but keeps its own owner, and FrameColors hands out the five that the
 * frame drawing needs.
 */
#include "desktop/quorcolors.hpp"

#include "desktop/quorobj.hpp"

namespace dsk {

TQuorColors::TQuorColors(IColorsOwner* owner) : m_owner(owner)
{
    DSK_ASSERT(owner != nullptr, "TQuorColors.Create: aControl must be assigned");
}

void TQuorColors::Changed()
{
    m_owner->ColorsChanged();
}

void TQuorColors::SetBtnFace(plat::TColor c)
{
    m_face = c;
    Changed();
}
void TQuorColors::SetBtnShadow(plat::TColor c)
{
    m_shadow = c;
    Changed();
}
void TQuorColors::SetBtnHighlight(plat::TColor c)
{
    m_highlight = c;
    Changed();
}
void TQuorColors::SetBtn3DLight(plat::TColor c)
{
    m_light = c;
    Changed();
}
void TQuorColors::SetBtn3DDkShadow(plat::TColor c)
{
    m_dkShadow = c;
    Changed();
}
void TQuorColors::SetBtnDisabledLight(plat::TColor c)
{
    m_disabledLight = c;
    Changed();
}
void TQuorColors::SetBtnDisabledShadow(plat::TColor c)
{
    m_disabledShadow = c;
    Changed();
}

void TQuorColors::Assign(const TQuorColors* source)
{
    DSK_ASSERT(source != nullptr, "TQuorColors.Assign: aSource not assigned.");
    m_face = source->m_face;
    m_shadow = source->m_shadow;
    m_highlight = source->m_highlight;
    m_light = source->m_light;
    m_dkShadow = source->m_dkShadow;
    m_disabledLight = source->m_disabledLight;
    m_disabledShadow = source->m_disabledShadow;
    // Notifies once, after the last field, so the owner does not see a half-copied set.
    Changed();
}

// The order is a contract with the frame drawing, which picks colours by index: highlight comes
// before shadow here.
void TQuorColors::FrameColors(plat::TColor (&out)[5]) const
{
    out[0] = m_face;
    out[1] = m_highlight;
    out[2] = m_shadow;
    out[3] = m_light;
    out[4] = m_dkShadow;
}

} // namespace dsk
