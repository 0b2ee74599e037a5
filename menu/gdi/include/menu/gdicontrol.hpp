#pragma once
// The base of every menu screen and of its windowless controls. A GDI control is a child
// window of the application layer (focus, keys, mouse and hit testing come from there)
// that never draws straight onto the screen: it keeps a 32-bit image of itself composed
// over what lies beneath it (the form's background and the controls of lower ZValue), and
// the form paints its background and its controls' images through one work picture.
// Controls stack by ZValue (higher on top; equal values in creation order, the later on
// top), not by window order.
#include <cstdint>
#include <string>
#include <vector>

#include "menu/dib.hpp"
#include "plat/canvas.hpp"
#include "plat/gui.hpp"

namespace menu {

class TGDIControl;

// A non-windowed control (a picture) that has no image of its own: its host, the form's
// background or the image of the GDI control it sits in, paints it at x, y of its image.
class INonWindowedPainter {
public:
    virtual ~INonWindowedPainter() = default;
    virtual void PaintInto(TDIB& host, int x, int y) = 0;
};
// Paints the visible non-windowed children of `host` that are INonWindowedPainter into
// its image, in window order.
void PaintNonWindowedChildren(plat::gui::TWinControl& host, TDIB& image);

// A canvas over a 24- or 32-bit picture's own pixels (the picture gets its own copy).
plat::PixelView ViewOf(TDIB& picture);
// Copies `from` (in the source's coordinates) of a 24- or 32-bit picture to x, y of a
// 32-bit one.
void CopyDIBRect(TDIB& target, int x, int y, const TDIB& source, const plat::PixRect& from);

class TGDIForm : public plat::gui::TForm {
public:
    explicit TGDIForm(plat::gui::TComponent* owner);
    ~TGDIForm() override;
    const char* ClassName() const override { return "TGDIForm"; }

    // The next paint rebuilds the background.
    void InvalidateBackground() { m_backgroundValid = false; }
    bool BackgroundValid() const { return m_backgroundValid; }
    // The background, made valid first.
    TDIB& Background();

    void AddControl(TGDIControl* control);
    void RemoveControl(TGDIControl* control);
    int GDIControlCount() const { return static_cast<int>(m_controls.size()); }
    // The control at that place in Z order (an assertion outside 0..count-1).
    TGDIControl* GetControl(int index) const;
    // Orders two controls by ZValue, then by creation (the earlier lower).
    static bool CompareControls(const TGDIControl* a, const TGDIControl* b);

    // Called by TGDIControl::SetZValue only.
    void ZValueChanged(TGDIControl* control, int oldValue, int newValue);
    // Sorts the list and makes each parent's window order follow it.
    void ReorderControls();
    void RepaintAbove(TGDIControl* control);
    // Controls overlapping `control`: transparent ones above z redraw, the others only
    // invalidate.
    void RepaintFrom(TGDIControl* control, int z);
    // What lies beneath a control into its image: the background at its place, then the
    // showing controls of lower ZValue that overlap it.
    void PaintBackground(TGDIControl* control, TDIB& image);

    // The background and the showing GDI children of the form over it, at dx, dy of the
    // target (a form owned by this one starts from this picture).
    void PaintFormTo(TDIB& target, int dx, int dy);
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

protected:
    void DoShow() override;
    // Non-windowed controls paint into the background here (its INonWindowedPainter
    // children by default).
    virtual void PaintNonWindowed(TDIB& background) { PaintNonWindowedChildren(*this, background); }

private:
    void PaintGDIControls(TDIB& work, const plat::PixRect& update);
    std::vector<TGDIControl*> m_controls;
    TDIB m_background;
    bool m_backgroundValid = false;
    bool m_destroying = false;
};

class TGDIControl : public plat::gui::TWinControl {
public:
    // The owner must be a TGDIForm.
    explicit TGDIControl(plat::gui::TComponent* owner);
    ~TGDIControl() override;
    const char* ClassName() const override { return "TGDIControl"; }

    int ZValue() const { return m_zValue; }
    void SetZValue(int value);
    // Rises with each control created: the order of controls of equal ZValue.
    std::uint64_t CreationNumber() const { return m_creationNumber; }
    // Only the owning form calls it: the control goes to the top of its parent's windows.
    void ApplyZOrder(TGDIForm* caller);
    // The window order is the form's business: BringToFront and SendToBack fail.
    void SetZOrder(bool topMost) override;
    TGDIForm* Form() const { return m_form; }

    // True when what lies beneath must be painted into the image first.
    virtual bool IsTransparent() const = 0;
    // Marks the image invalid (redrawing the transparent controls above) and invalidates
    // the window.
    virtual void Redraw();
    // Brings the image up to date and copies `from` (control coordinates) to x, y.
    void PaintTo(TDIB& target, const plat::PixRect& from, int x, int y);
    TDIB& Image() { return m_image; }
    bool ImageValid() const { return m_imageValid; }

    bool ShowingOnForm() const;
    // The bounds in form coordinates (through GDI controls that are parents).
    plat::PixRect GetFormBounds() const;
    static bool IsTrueTypeFont(const plat::FontSpec& font) { return plat::IsTrueTypeFont(font); }

    // Text in the font colour, or embossed for a disabled control (button highlight one
    // pixel right and down, then button shadow in place).
    void DrawEnabledText(plat::Canvas& canvas, const std::string& text, unsigned flags, plat::PixRect rect);
    // The same at anti-aliased quality.
    void DrawAntiAliasedText(plat::Canvas& canvas, const std::string& text, unsigned flags, plat::PixRect rect);
    // The look of `text` drawn by DrawEnabledText with `font` and `flags` into `room`: the
    // font colour (the shadow colour of the embossed text when disabled) and the size
    // the whole text needs there.
    plat::gui::TTextLook MeasureTextLook(const plat::FontSpec& font, const std::string& text, unsigned flags,
                                         const plat::PixRect& room) const;

    void SetVisible(bool v) override;
    void SetEnabled(bool e) override;
    void BoundsChanged() override;
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;

    plat::FontSpec Font;
    // Test counters: how often the image was painted and how often Redraw invalidated it.
    int PaintCount = 0;
    int RedrawCount = 0;

protected:
    // The control's own look, drawn into Image() (which holds what lies beneath when the
    // control is transparent); only for controls without child controls.
    virtual void Paint() {}
    plat::Canvas ImageCanvas() { return plat::Canvas(ViewOf(m_image)); }
    void BeforeDestruction() override;

private:
    void UpdateImage();
    TGDIForm* m_form = nullptr;
    int m_zValue = 1;
    std::uint64_t m_creationNumber = 0;
    TDIB m_image;
    bool m_imageValid = false;
    bool m_destroying = false;
};

} // namespace menu
