// The overlay element base and the race-time text; see ovl_element.hpp.
#include "game/overlay/ovl_element.hpp"

#include "hud/hud_element.hpp"
#include "hud/hud_manager.hpp"
#include "ovl_assert.hpp"
#include "quorsupport/debuglog.hpp"

// Looks up HUD items by name through the element's manager, fades a layer and formats race times.
// The three lookups store the manager's answer in out even when it is null, then report a null
// through OVL_CHECK.
void COvlElement::GetElement(const std::string& name, CHudElement*& out) const
{
    out = m_Manager->FindElement(name);
    OVL_CHECK(out != nullptr, "a_Element != NULL", "Element " + name + " not found in overlay");
}

void COvlElement::GetPicture(const std::string& name, CHudPicture*& out) const
{
    out = m_Manager->FindPicture(name);
    OVL_CHECK(out != nullptr, "a_Picture != NULL", "Element " + name + " not found in overlay");
}

void COvlElement::GetString(const std::string& name, CHudString*& out) const
{
    out = m_Manager->FindString(name);
    OVL_CHECK(out != nullptr, "a_String != NULL", "Element " + name + " not found in overlay");
}

bool COvlElement::Blends() const
{
    return m_Manager->GetTransparency() && m_Manager->GetAlphaBlending();
}

void COvlElement::SetLayerAlpha(CHudElement* layer, int alpha) const
{
    // The low 24 bits, the colour, stay as they are. Alpha is cut to eight bits, so 256 would wrap
    // to 0.
    layer->SetRGBA((layer->GetRGBA() & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha & 0xFF) << 24));
    // Without blending a layer cannot fade, so it is switched instead: 128 shows it, 127 hides it.
    if (!Blends())
        layer->SetVisible(alpha >= 128);
}

std::string FormatRaceTime(int ms)
{
    const int minutes = ms / 60000;
    const int rest = ms - minutes * 60000;
    const int seconds = rest / 1000;
    // Hundredths are cut, not rounded: 83456 ms leaves 456 ms after 1 minute 23 seconds and reads
    // 01:23:45.
    const int hundredths = (rest - seconds * 1000) / 10;
    return FormatString("%02d:%02d:%02d", minutes, seconds, hundredths).substr(0, 11);
}
