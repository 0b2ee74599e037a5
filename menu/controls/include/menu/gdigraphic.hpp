#pragma once
// The picture control of the windowless set: a non-windowed control that shows the
// picture of its linked graphic inside its host's image (the form's background, or the
// image of the GDI panel it sits in), always at the picture's size.
#include "menu/formdefinable.hpp"
#include "menu/gdicontrol.hpp"
#include "menu/linkedgraphic.hpp"

namespace menu {

class TCustomGDIGraphic : public plat::gui::TControl, public INonWindowedPainter, public IFormDefinable {
public:
    // The owner must be a TGDIForm (an assertion otherwise).
    explicit TCustomGDIGraphic(plat::gui::TComponent* owner);
    ~TCustomGDIGraphic() override;
    const char* ClassName() const override { return "TCustomGDIGraphic"; }

    TQuorLinkedGraphic& LinkedGraphic() { return m_linked; }
    // Assigns the holder into the own one (the size follows the picture).
    void SetLinkedGraphic(const TQuorLinkedGraphic& g);
    TDIB& Graphic() { return m_linked.Graphic(); }

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    TDIB::TTransparentMode TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TDIB::TTransparentMode m);
    std::uint32_t TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(std::uint32_t c);
    bool Translucent() const { return m_translucent; }
    void SetTranslucent(bool v);
    int TranslucencyFactor() const { return m_factor; }
    void SetTranslucencyFactor(int f);

    // The host's image is stale: the panel the control sits in redraws, or the form
    // rebuilds its background (and the transparent controls over the place redraw).
    void HostChanged();
    // The form the control belongs to.
    TGDIForm* Form() const { return m_form; }

    void SetVisible(bool v) override;
    // The size is the picture's, or 100 x 50 without one, whatever was asked.
    void BoundsChanged() override;
    void PaintInto(TDIB& host, int x, int y) override;

    TFormDefKind FormDefKind() const override { return TFormDefKind::Graphic; }

private:
    void FitSize();
    TGDIForm* m_form = nullptr;
    TQuorLinkedGraphic m_linked;
    TDIB m_work;
    bool m_transparent = false;
    TDIB::TTransparentMode m_transparentMode = TDIB::tmAuto;
    std::uint32_t m_transparentColor = 0;
    bool m_translucent = false;
    int m_factor = 255;
    bool m_sizing = false;
};

class TGDIGraphic : public TCustomGDIGraphic {
public:
    using TCustomGDIGraphic::TCustomGDIGraphic;
    const char* ClassName() const override { return "TGDIGraphic"; }
};

} // namespace menu
