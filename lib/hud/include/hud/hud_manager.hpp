#pragma once
// One HUD tree: the top composite "Screen" and everything below it, the HUD camera's
// projection and the render states the tree is drawn with.
#include <memory>
#include <string>
#include <vector>

#include "hud/hud_component.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_string.hpp"

class CHudManager {
public:
    enum : int { kFixedString = 0, kPropString = 1 };

    explicit CHudManager(CHudFontTable* fonts);
    ~CHudManager();
    CHudManager(const CHudManager&) = delete;
    CHudManager& operator=(const CHudManager&) = delete;

    // The top composite "Screen", the root frame and the HUD projection.
    void CreateTop();
    // Also sets the process-wide colour switch.
    void SetTransparency(bool on);
    void SetAlphaBlending(bool on) { m_AlphaBlending = on; }
    // Whether the render filters the HUD's textures (on unless set off; the game sets it off
    // in the 256-colour modes).
    void SetFiltering(bool on) { m_Filtering = on; }
    bool GetFiltering() const { return m_Filtering; }

    CHudComposite* CreateComposite(CHudComposite* parent, const std::string& name);
    CHudElement* CreateElement(CHudComposite* parent, const std::string& name);
    CHudElement* CreateAnimElement(CHudComposite* parent, const std::string& animation, const std::string& name);
    CHudPicture* CreatePicture(CHudComposite* parent, const std::string& name);
    CHudString* CreateString(CHudComposite* parent, const std::string& name, int length, CHudFont* font, int type);
    // Names the component's name unique in the tree, gives it the parent's colour and adds it.
    void AddComponent(CHudComposite* parent, std::unique_ptr<CHudComponent> component);

    CHudComponent* FindComponent(const std::string& name) const;
    CHudElement* FindElement(const std::string& name) const;
    CHudPicture* FindPicture(const std::string& name) const;
    CHudComposite* FindComposite(const std::string& name) const;
    CHudString* FindString(const std::string& name) const;
    CHudFont* FindFont(const std::string& name) const;

    // Draws the tree but its components on top.
    void Render();
    // Draws the components on top (nothing when none is visible) with the states Render draws
    // with, each where the last Render placed it: called after every manager's Render, so that
    // they lie over all of them.
    void RenderOnTop();

    CHudComposite* GetTop() const { return m_Top.get(); }
    const CHudFrame& GetRootFrame() const { return m_RootFrame; }
    const D3DMATRIX& GetProjection() const { return m_Projection; }
    bool GetTransparency() const { return m_Transparency; }
    bool GetAlphaBlending() const { return m_AlphaBlending; }
    const std::vector<CHudString*>& GetStrings() const { return m_Strings; }

private:
    // Sets the render states and the HUD camera, draws, and restores them.
    template <class Draw>
    void RenderWith(Draw draw);

    CHudFontTable* m_Fonts;
    std::unique_ptr<CHudComposite> m_Top;
    std::vector<CHudString*> m_Strings;
    CHudFrame m_RootFrame;
    D3DMATRIX m_Projection{};
    bool m_Filtering = true;
    bool m_SavedFiltering = false;
    bool m_Transparency = false;
    bool m_AlphaBlending = true;
};
