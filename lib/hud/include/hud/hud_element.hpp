#pragma once
// The leaves of a HUD tree: elements show one 3D object of the 3D layer (an animation, or
// a mesh object such as a font character) at the place the tree gives them; pictures blit
// a TGA item of the resource files into the 2D layer's back surface.
#include <memory>

#include "hud/hud_component.hpp"
#include "plat/ddraw.hpp"

// The screen factors of elements from the display size W x H now: unit x K / 320 and
// unit y K * (H / W) / 240, with K = 0.99 * tan(pi / 4).
float HudUnitX();
float HudUnitY();
// How much larger than its size in reference units a string's text is drawn on the current
// screen: 1 where a reference unit (of the 640 x 480 reference screen) is at least 5/6 of a
// pixel both ways; on a smaller screen the factor that makes it so (2 at 320 x 200). A font's
// stroke, two texels wide, then keeps well over a pixel, also after the 256-colour modes'
// texture page has squeezed its sheet by a third.
float HudTextScale();

class c_3dobject;
// The draw handler of every 3D object the HUD makes: the engine's own object pass draws
// nothing of the HUD; the tree draws its elements itself.
void HudObjectNoDraw(c_3dobject*);

class CHudElement : public CHudComponent {
public:
    enum : int { kColourEveryDraw = 1, kColourOnChange = 2 };

    explicit CHudElement(std::string name);

    void DoRender(const CHudFrame& parent) override;
    CHudElement* GetElement() override { return this; }
    // Stores the size; the component scale becomes the size in screen factors.
    void SetScale(const D3DVECTOR& size) override;
    void SetRGBA(D3DCOLOR colour) override;
    void Dump() override;
    virtual const D3DVECTOR& GetSize() const { return m_Size; }

    // Binds an existing 3D object (-1: none, nothing is drawn).
    void SetObject(int object);
    int GetObject() const { return m_Object; }
    // The animation of that name (fatal in the animation system when unknown).
    void SetAnim(const std::string& animation);
    void SetAnimIndex(int animation);
    void SetColourMode(int mode) { m_ColourMode = mode; }
    int GetColourMode() const { return m_ColourMode; }
    // Writes the stored colour into the vertex colours of the object's meshes.
    void ApplyColour();

private:
    D3DVECTOR m_Size{1, 1, 1};
    int m_Object = -1;
    int m_ColourMode = kColourOnChange;
};

class CHudPicture : public CHudComponent {
public:
    explicit CHudPicture(std::string name);

    void DoRender(const CHudFrame& parent) override;
    CHudPicture* GetPicture() override { return this; }
    void Dump() override;
    virtual void Hide() { SetVisible(false); }
    virtual void SetPicture(const std::string& picture) { m_Picture = picture; }
    const std::string& GetPictureName() const { return m_Picture; }

private:
    std::string m_Picture;
    // The picture as last decoded, kept while the name, the pixel format and the screen
    // depth it was decoded for stay the same (a null surface: not drawable).
    struct Decoded {
        std::string name;
        plat::DDPixelFormat format;
        int depth = 0;
        std::shared_ptr<plat::DDSurface> surface;
        int width = 0, height = 0;
        bool valid = false;
    };
    Decoded m_Decoded;
};
