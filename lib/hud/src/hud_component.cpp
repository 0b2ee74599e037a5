// The component base and the composite.
#include "hud/hud_component.hpp"

#include "hud/hud_exception.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Shared by the whole process and off at start. A colour set while it is off is dropped, not kept
// for later, so turning it on does not bring that colour back.
bool g_ColourSwitch = false;

} // namespace

CHudComponent::CHudComponent(std::string name, bool visible) : m_Visible(visible), m_Name(std::move(name))
{
}

CHudComponent::~CHudComponent() = default;

CHudComponent* CHudComponent::MatchName(const std::string& name)
{
    return plat::iequals(m_Name, name) ? this : nullptr;
}

// Compares in exact case, while the composite's override ignores case for its own name, so how a
// search compares depends on the component it reaches.
CHudComponent* CHudComponent::FindComponent(const std::string& name)
{
    return m_Name == name ? this : nullptr;
}

void CHudComponent::SetRGBA(D3DCOLOR colour)
{
    if (g_ColourSwitch)
        m_Colour = colour;
}

void CHudComponent::SetColourSwitch(bool on)
{
    g_ColourSwitch = on;
}

bool CHudComponent::GetColourSwitch()
{
    return g_ColourSwitch;
}

CHudComposite::CHudComposite(std::string name) : CHudComponent(std::move(name), true)
{
}

CHudComposite::~CHudComposite() = default;

// Positions count in the parent's units, except z, which is simply added. The width and height
// factors shape the units children are placed by, and the scale is passed on apart from them. With
// parent x 0.5, unit_x 2 and position 0.25, x becomes 0.25 * 2 + 0.5 = 1.0.
void CHudComposite::ComputeFrame(const CHudFrame& p)
{
    m_Frame.x = m_Position.x * p.unit_x + p.x;
    m_Frame.y = m_Position.y * p.unit_y + p.y;
    m_Frame.z = m_Position.z + p.z;
    m_Frame.w = p.w;
    m_Frame.unit_x = m_WidthFactor * p.unit_x;
    m_Frame.unit_y = m_HeightFactor * p.unit_y;
    m_Frame.scale_x = p.scale_x * m_Scale.x;
    m_Frame.scale_y = p.scale_y * m_Scale.y;
    m_Frame.scale_z = p.scale_z * m_Scale.z;
    m_Frame.rotation_x = p.rotation_x + m_Rotation.x;
    m_Frame.rotation_y = p.rotation_y + m_Rotation.y;
    m_Frame.rotation_z = p.rotation_z + m_Rotation.z;
}

void CHudComposite::DoRender(const CHudFrame& parent)
{
    if (!m_Visible)
        return;
    ComputeFrame(parent);
    // The check's message is made only for a missing child.
    for (const auto& child : m_Children) {
        CHudComponent* c =
            child ? child.get()
                  : CheckNotNull(child.get(), "NULL Component in Child Component list " + m_Name, __FILE__, __LINE__);
        if (!c->IsOnTop())
            c->Render(m_Frame);
    }
}

// Computes no frame: m_Frame is what the last DoRender left, so that has to run first. A hidden
// composite hides its components on top too.
void CHudComposite::RenderOnTop()
{
    if (!m_Visible)
        return;
    for (const auto& child : m_Children) {
        if (!child)
            continue;
        if (child->IsOnTop())
            child->Render(m_Frame);
        else if (CHudComposite* composite = child->GetComposite())
            composite->RenderOnTop();
    }
}

CHudComponent* CHudComposite::MatchName(const std::string& name)
{
    if (m_Name == name)
        return this;
    for (const auto& child : m_Children)
        if (CHudComponent* found = child->FindComponent(name))
            return found;
    return nullptr;
}

CHudComponent* CHudComposite::FindComponent(const std::string& name)
{
    if (plat::iequals(m_Name, name))
        return this;
    // Depth first in the order children were added, so the first match wins.
    for (const auto& child : m_Children)
        if (CHudComponent* found = child->FindComponent(name))
            return found;
    return nullptr;
}

void CHudComposite::SetRGBA(D3DCOLOR colour)
{
    if (!GetColourSwitch())
        return;
    for (const auto& child : m_Children)
        child->SetRGBA(colour);
    CHudComponent::SetRGBA(colour);
}

void CHudComposite::Dump()
{
    write_debug_log("Name = %s (Composite)\n", m_Name.c_str());
    for (const auto& child : m_Children)
        child->Dump();
}

void CHudComposite::Add(std::unique_ptr<CHudComponent> child)
{
    // Refuses a child whose subtree already holds this composite's name, which keeps the tree from
    // looping back on itself. The test goes by name, not by pointer.
    if (child->FindComponent(m_Name))
        throw CHudException("Invalid Add: Component " + child->GetName() + " contains " + m_Name);
    m_Children.push_back(std::move(child));
}
