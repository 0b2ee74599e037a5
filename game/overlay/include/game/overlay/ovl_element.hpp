#pragma once
// The base of every element of the race HUD: an element binds named items of the HUD
// manager of its overlay file once, in Init, and changes them every frame in Update.
#include <string>

class CHudElement;
class CHudManager;
class CHudPicture;
class CHudString;

class COvlElement {
public:
    explicit COvlElement(CHudManager* manager) : m_Manager(manager) {}
    virtual ~COvlElement() = default;
    COvlElement(const COvlElement&) = delete;
    COvlElement& operator=(const COvlElement&) = delete;

    // Binds the items by name and sets their starting look; once, right after construction.
    virtual void Init() = 0;
    // Once, just before the element is deleted; the HUD managers are already gone then.
    virtual void Release() = 0;
    // Once per drawn frame with the overlay state, while the overlay's detail level is not 0.
    virtual void Update(int state) = 0;

    CHudManager* GetManager() const { return m_Manager; }

protected:
    // The item of that kind and name (null included) goes into `out`; a missing one is an
    // assertion "Element <name> not found in overlay".
    void GetElement(const std::string& name, CHudElement*& out) const;
    void GetPicture(const std::string& name, CHudPicture*& out) const;
    void GetString(const std::string& name, CHudString*& out) const;
    // Whether this element's HUD blends by the alpha of its items' colours (textured modes
    // with the alpha-blending option on); without, an item is opaque in whatever colour it has.
    bool Blends() const;
    // A layer over the screen at an alpha of 0 (clear) to 255: with blending the alpha of its
    // colour; without, the layer shows whole from half its alpha on and not at all below.
    void SetLayerAlpha(CHudElement* layer, int alpha) const;

    CHudManager* m_Manager;
};

// A race time in milliseconds as "mm:ss:hh" (minutes, seconds, hundredths; parts truncate
// toward zero, so negative times give negative parts), at most 11 characters.
std::string FormatRaceTime(int ms);
