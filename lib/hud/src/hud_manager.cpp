// The HUD manager: one tree, its lookups and its render.
#include "hud/hud_manager.hpp"

#include <new>
#include <numbers>

#include "dx3d/device.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "hud/hud_exception.hpp"
#include "plat/crt.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// new, with a failed allocation raising the given text.
template <class T, class... Args>
std::unique_ptr<T> Make(const std::string& failure, Args&&... args)
{
    // Only a failed allocation is translated. An exception raised by the constructor itself, such
    // as the one of a string with a length of 0, passes through with its own text.
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        HUD_RAISE(failure);
    }
}

// Whether a visible component of the composite's tree is on top (the frames without one draw
// nothing more).
bool holds_on_top(const CHudComposite& composite)
{
    // Goes down depth first and stops at the first match. The visibility of the composites passed
    // on the way is not tested, only that of the component which is on top.
    for (const auto& child : composite.GetChildren())
        if (child && ((child->IsOnTop() && child->IsVisible()) ||
                      (child->GetComposite() && holds_on_top(*child->GetComposite()))))
            return true;
    return false;
}

} // namespace

CHudManager::CHudManager(CHudFontTable* fonts) : m_Fonts(fonts)
{
}

CHudManager::~CHudManager() = default;

void CHudManager::CreateTop()
{
    // A failed allocation leaves the pointer null, so that the check below reports it with the
    // overlay's own text. m_Top is replaced only after that check.
    std::unique_ptr<CHudComposite> top;
    try {
        top = std::make_unique<CHudComposite>("Screen");
    } catch (const std::bad_alloc&) {
    }
    CheckNotNull(top.get(), "Unable to create overlay top", __FILE__, __LINE__);
    m_Top = std::move(top);
    // Starts from a default frame so that nothing of an earlier screen stays in it. A screen of
    // 640 x 400 puts the top at 0.625; a width or height still at zero takes 0.75 and avoids the
    // division.
    m_RootFrame = CHudFrame{};
    m_RootFrame.x = -1.0f;
    // The reference screen's top is the top of the viewport's clip volume (height / width:
    // 0.75 on a screen of 4:3), so that on a wider screen (320 x 200) the HUD's top rows stay
    // on the screen; the positions read from the overlay files go down by the screen's shape.
    m_RootFrame.y = xvga_screen_width > 0 && xvga_screen_height > 0
                        ? static_cast<float>(xvga_screen_height) / static_cast<float>(xvga_screen_width)
                        : 0.75f;
    m_RootFrame.z = 0.0f;
    m_RootFrame.w = 1.0f;
    m_RootFrame.unit_x = 1.0f;
    // One unit of y is 0.75 on every screen shape, while the top above follows the shape. On 640 x
    // 480 a child at y -0.5 therefore lands at 0.75 - 0.375 = 0.375.
    m_RootFrame.unit_y = 0.75f;
    d3d_projection_matrix(m_Projection, 0.99f, 10000.0f, std::numbers::pi_v<float> / 2.0f);
}

void CHudManager::SetTransparency(bool on)
{
    // The flag has two uses: RenderWith blends only when it is set, and the components' switch
    // decides whether SetRGBA takes a colour at all. That switch is static, so it holds for the
    // components of every manager.
    m_Transparency = on;
    CHudComponent::SetColourSwitch(on);
}

CHudComposite* CHudManager::CreateComposite(CHudComposite* parent, const std::string& name)
{
    auto c = Make<CHudComposite>("Unable to create CHudComposite " + name, name);
    // Kept because the parent takes ownership in the next call. If AddComponent raises, the
    // component is freed with its unique_ptr; otherwise the returned pointer is valid as long as
    // the tree holds the component.
    CHudComposite* raw = c.get();
    AddComponent(parent, std::move(c));
    return raw;
}

CHudElement* CHudManager::CreateElement(CHudComposite* parent, const std::string& name)
{
    auto e = Make<CHudElement>("Unable to create CHudElement " + name, name);
    CHudElement* raw = e.get();
    AddComponent(parent, std::move(e));
    return raw;
}

CHudElement* CHudManager::CreateAnimElement(CHudComposite* parent, const std::string& animation,
                                            const std::string& name)
{
    // The element joins the tree first, so it already has its parent's colour when SetAnim gives
    // it an object.
    CHudElement* e = CreateElement(parent, name);
    e->SetAnim(animation);
    return e;
}

CHudPicture* CHudManager::CreatePicture(CHudComposite* parent, const std::string& name)
{
    auto p = Make<CHudPicture>("Unable to create CHudPicture " + name, name);
    CHudPicture* raw = p.get();
    AddComponent(parent, std::move(p));
    return raw;
}

CHudString* CHudManager::CreateString(CHudComposite* parent, const std::string& name, int length, CHudFont* font,
                                      int type)
{
    // String names are compared without regard to case, so "Text" and "TEXT" count as duplicates
    // here.
    if (FindString(name))
        HUD_RAISE("Trying to add string with duplicate name " + name);
    std::unique_ptr<CHudString> s;
    const std::string failure = "Unable to create new overlay string " + name;
    if (type == kFixedString)
        s = Make<CHudFixedString>(failure, name, length, font);
    else if (type == kPropString)
        s = Make<CHudPropString>(failure, name, length, font);
    else
        HUD_RAISE("Unknown string type for " + name);
    CHudString* raw = s.get();
    AddComponent(parent, std::move(s));
    // The characters are added through CreateElement, which needs the string to be in the tree
    // already. They are named by the string's name and slot number, Text0 and Text1 for a length
    // of 2, and those names must be free too.
    raw->CreateCharacters(*this);
    // Registered last, so that FindString never returns a string whose characters could not be
    // made.
    m_Strings.push_back(raw);
    return raw;
}

void CHudManager::AddComponent(CHudComposite* parent, std::unique_ptr<CHudComponent> component)
{
    CheckNotNull(m_Top.get(), "Invalid element m_Top in overlay", __FILE__, __LINE__);
    // The search starts at the top and not at the parent, because the Find methods look names up
    // from there. The parent itself is used unchecked and must not be null.
    if (m_Top->FindComponent(component->GetName()))
        HUD_RAISE("Component name already exists: " + component->GetName());
    // The parent's colour is taken once, at the time of adding.
    component->SetRGBA(parent->GetRGBA());
    parent->Add(std::move(component));
}

CHudComponent* CHudManager::FindComponent(const std::string& name) const
{
    return m_Top ? m_Top->FindComponent(name) : nullptr;
}

CHudElement* CHudManager::FindElement(const std::string& name) const
{
    CHudComponent* c = FindComponent(name);
    return c ? c->GetElement() : nullptr;
}

CHudPicture* CHudManager::FindPicture(const std::string& name) const
{
    CHudComponent* c = FindComponent(name);
    return c ? c->GetPicture() : nullptr;
}

CHudComposite* CHudManager::FindComposite(const std::string& name) const
{
    CHudComponent* c = FindComponent(name);
    return c ? c->GetComposite() : nullptr;
}

CHudString* CHudManager::FindString(const std::string& name) const
{
    // Searches the manager's own list and not the tree, so it finds just the strings that
    // CreateString completed.
    for (CHudString* s : m_Strings) {
        CheckNotNull(s, "Invalid string while looking for " + name, __FILE__, __LINE__);
        if (plat::iequals(s->GetName(), name))
            return s;
    }
    return nullptr;
}

CHudFont* CHudManager::FindFont(const std::string& name) const
{
    return m_Fonts ? m_Fonts->Find(name) : nullptr;
}

template <class Draw>
void CHudManager::RenderWith(Draw draw)
{
    // Kept as on or off only: any nonzero mode comes back as 1 at the end.
    m_SavedFiltering = d3d_device.filtering != 0;
    d3d_set_filter_mode(m_Filtering ? 1 : 0);
    // Both switches have to be on. Blending is turned off again below only if it was turned on
    // here, and it is then left off whatever it was before.
    const bool blend = m_Transparency && m_AlphaBlending;
    if (blend) {
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA);
    }
    // Copies, since the setters that follow replace the device's matrices. The HUD is placed in
    // view space, so the scene's camera must not act on it.
    const D3DMATRIX view = d3d_device.view;
    d3d_device.set_view_transform(d3d_identity());
    const D3DMATRIX projection = d3d_device.projection;
    d3d_device.set_projection_transform(m_Projection);

    draw(*CheckNotNull(m_Top.get(), "Uninitialized overlay", __FILE__, __LINE__));

    d3d_device.set_view_transform(view);
    d3d_device.set_projection_transform(projection);
    // Depth testing is left on after the HUD, whatever its state was before the call.
    d3d_device.set_zbuffer_enable(1);
    if (blend)
        d3d_device.set_alpha_blending(0);
    d3d_set_filter_mode(m_SavedFiltering ? 1 : 0);
}

void CHudManager::Render()
{
    // The root frame enters the tree here, and each composite derives its children's frames from
    // it; the pass for components on top is given no frame.
    RenderWith([this](CHudComposite& top) { top.Render(m_RootFrame); });
}

void CHudManager::RenderOnTop()
{
    // Leaves before any device state is touched when nothing is on top. A tree not yet created is
    // accepted here, whereas RenderWith checks for it.
    if (!m_Top || !holds_on_top(*m_Top))
        return;
    RenderWith([](CHudComposite& top) { top.RenderOnTop(); });
}
