#pragma once
// The HUD's component tree: the placement a composite hands to its children, the
// component base and the composite. Names are unique in one manager's tree; a composite
// (and every string) answers a lookup without regard to case, an element or a picture only
// to its exact name.
#include <memory>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

class CHudElement;
class CHudPicture;
class CHudComposite;

// The placement of a composite in HUD space (the view space of the HUD camera).
struct CHudFrame {
    float x = 0, y = 0, z = 0;
    float w = 1;                      // 1.0 at the root, passed through unchanged; strings read it
    float unit_x = 1, unit_y = 0.75f; // turn a child's position into HUD space
    float scale_x = 1, scale_y = 1, scale_z = 1;
    float rotation_x = 0, rotation_y = 0, rotation_z = 0; // 4096 units a turn
};

class CHudComponent {
public:
    CHudComponent(std::string name, bool visible);
    virtual ~CHudComponent();
    CHudComponent(const CHudComponent&) = delete;
    CHudComponent& operator=(const CHudComponent&) = delete;

    virtual void DoRender(const CHudFrame& parent) = 0;
    // Itself when the name equals without regard to case, else null.
    virtual CHudComponent* MatchName(const std::string& name);
    // Itself when the name equals exactly, else null.
    virtual CHudComponent* FindComponent(const std::string& name);
    virtual CHudElement* GetElement() { return nullptr; }
    virtual CHudPicture* GetPicture() { return nullptr; }
    virtual CHudComposite* GetComposite() { return nullptr; }
    virtual void SetScale(const D3DVECTOR& scale) { m_Scale = scale; }
    // Stores the colour, but only while the process-wide colour switch is on.
    virtual void SetRGBA(D3DCOLOR colour);
    virtual void Dump() = 0;

    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    const std::string& GetName() const { return m_Name; }
    const D3DVECTOR& GetPosition() const { return m_Position; }
    void SetPosition(const D3DVECTOR& position) { m_Position = position; }
    const D3DVECTOR& GetScale() const { return m_Scale; }
    const D3DVECTOR& GetRotation() const { return m_Rotation; }
    void SetRotation(const D3DVECTOR& rotation) { m_Rotation = rotation; }
    D3DCOLOR GetRGBA() const { return m_Colour; }
    void Render(const CHudFrame& parent) { DoRender(parent); }
    // A component on top is left out where its composite draws its children and drawn in the
    // manager's pass over the top (CHudManager::RenderOnTop), after everything else.
    bool IsOnTop() const { return m_OnTop; }
    void SetOnTop(bool on_top) { m_OnTop = on_top; }

    // Off at start; set by CHudManager::SetTransparency.
    static void SetColourSwitch(bool on);
    static bool GetColourSwitch();

protected:
    D3DVECTOR m_Position{0, 0, 0};
    D3DVECTOR m_Scale{1, 1, 1};
    D3DVECTOR m_Rotation{0, 0, 0};
    D3DCOLOR m_Colour = 0xFFFFFFFFu;
    bool m_Visible;
    bool m_OnTop = false;
    std::string m_Name;
};

// A group of children placed from its own frame; owns its children.
class CHudComposite : public CHudComponent {
public:
    explicit CHudComposite(std::string name);
    ~CHudComposite() override;

    // Draws the children that are not on top.
    void DoRender(const CHudFrame& parent) override;
    // While it is visible, draws its children on top, each from the frame the last DoRender
    // placed it in, and those of its composites.
    void RenderOnTop();
    // Itself when the name equals exactly, else the first child that finds it.
    CHudComponent* MatchName(const std::string& name) override;
    // Itself when the name equals without regard to case, else the first child that finds it.
    CHudComponent* FindComponent(const std::string& name) override;
    CHudComposite* GetComposite() override { return this; }
    // While the colour switch is on: every child's colour, then its own.
    void SetRGBA(D3DCOLOR colour) override;
    void Dump() override;
    virtual void ComputeFrame(const CHudFrame& parent);
    virtual void SetWidthFactor(float factor) { m_WidthFactor = factor; }
    virtual void SetHeightFactor(float factor) { m_HeightFactor = factor; }

    // Appends a child; a child that bears (or holds) the composite's own name raises
    // "Invalid Add: Component <child> contains <composite>".
    void Add(std::unique_ptr<CHudComponent> child);
    const std::vector<std::unique_ptr<CHudComponent>>& GetChildren() const { return m_Children; }
    const CHudFrame& GetFrame() const { return m_Frame; }
    float GetWidthFactor() const { return m_WidthFactor; }
    float GetHeightFactor() const { return m_HeightFactor; }

protected:
    std::vector<std::unique_ptr<CHudComponent>> m_Children;
    CHudFrame m_Frame;
    float m_WidthFactor = 1.0f;
    float m_HeightFactor = 1.0f;
};
