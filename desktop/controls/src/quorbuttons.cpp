/*
 * Draws and runs two picture buttons: a push button that can take the focus, and a speed button, a
 * graphic control, that can stay down as one of a group. Both can take their glyph and other
 * settings from a standard kind, and Kind() falls back to bkCustom once those settings no longer
 * match. The speed button keeps its look in m_state: the mouse handlers and SetDown set it,
 * NotifyGroup passes changes to its siblings, and Paint draws it. Speed buttons share one
 * checkered pattern for the latched look, freed with the last of them.
 */
#include "desktop/quorbuttons.hpp"

#include <cmath>

#include "desktop/cp1252.hpp"
#include "desktop/quordraw.hpp"

namespace dsk {
namespace {

constexpr plat::TColor kSystemFrame[5] = {plat::clBtnFace, plat::clBtnHighlight, plat::clBtnShadow, plat::cl3DLight,
                                          plat::cl3DDkShadow};

plat::PixRect shrunk(const plat::PixRect& r, int by)
{
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The caption's accelerator character (upper case), or 0.
char acceleratorOf(const std::string& caption)
{
    // The bound passes over an empty caption and a lone & at the end. A double && is a literal
    // ampersand and is skipped as a pair: in "R&&D &Save" the search goes on behind it and gives
    // S.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] != '&')
                return AnsiUpperChar(caption[i + 1]);
            ++i;
        }
    return 0;
}

int g_speedButtons = 0;
std::unique_ptr<plat::PixelBuffer> g_exclusivePattern;

} // namespace

// ---------------------------------------------------------------------------------------
// TQuorButton

TQuorButton::TQuorButton(TComponent* owner) : TButton(owner)
{
    m_glyph.OnChange = [this] { Invalidate(); };
    plat::FontSpec f = Font();
    f.color = plat::clBtnText;
    f.height = static_cast<int>(std::lround(8.0 * Screen().PixelsPerInch() / 72.0));
    SetFont(f);
    SetBounds(Left(), Top(), 104, 24);
}

// Reading the kind also checks it. If Default, Cancel, ModalResult or the glyph no longer fits,
// the stored kind becomes bkCustom for good: after SetKind(bkOK), setting Cancel to true makes the
// next call return bkCustom, and resetting Cancel later does not bring bkOK back. The caption is
// not compared.
TQuorButtonKind TQuorButton::Kind()
{
    if (m_kind != bkCustom) {
        const TQuorKindInfo& k = KindInfo(m_kind);
        if (Default() != (m_kind == bkOK) || Cancel != (m_kind == bkCancel) || ModalResult != k.ModalResult ||
            m_modifiedGlyph)
            m_kind = bkCustom;
    }
    return m_kind;
}

void TQuorButton::SetKind(TQuorButtonKind kind)
{
    if (kind == m_kind)
        return;
    // Choosing bkCustom changes only the stored kind; caption, glyph, Default, Cancel and
    // ModalResult keep their values.
    if (kind != bkCustom) {
        const TQuorKindInfo& k = KindInfo(kind);
        SetDefault(kind == bkOK);
        Cancel = kind == bkCancel;
        // A caption already read while the form is loading wins over the kind's own, and a kind
        // without a caption leaves the present one.
        if ((!Loading() || Caption().empty()) && *k.Caption)
            SetCaption(k.Caption);
        ModalResult = k.ModalResult;
        // Goes to m_glyph directly, because the button's own SetGlyph would mark the glyph as
        // modified and Kind() would then report bkCustom.
        m_glyph.SetGlyph(GetKindGlyph(kind));
        m_glyph.SetNumGlyphs(2);
        m_modifiedGlyph = false;
    }
    m_kind = kind;
    Invalidate();
}

void TQuorButton::SetGlyph(const TBitmap& bitmap)
{
    m_glyph.SetGlyph(bitmap);
    m_modifiedGlyph = true;
    Invalidate();
}

void TQuorButton::SetNumGlyphs(int n)
{
    // More than four images are cut to four before the comparison, so asking for 6 when there are
    // 4 changes nothing.
    n = std::min(n, 4);
    if (n != m_glyph.NumGlyphs()) {
        m_glyph.SetNumGlyphs(n);
        Invalidate();
    }
}

void TQuorButton::SetLayout(TQuorButtonLayout l)
{
    if (l != m_layout) {
        m_layout = l;
        Invalidate();
    }
}

void TQuorButton::SetMargin(int m)
{
    // -1 is the lowest margin accepted; a lower value is ignored and the old margin stays.
    if (m != m_margin && m >= -1) {
        m_margin = m;
        Invalidate();
    }
}

void TQuorButton::SetSpacing(int s)
{
    if (s != m_spacing) {
        m_spacing = s;
        Invalidate();
    }
}

void TQuorButton::SetStyle(TQuorButtonStyle s)
{
    if (s != m_style) {
        m_style = s;
        Invalidate();
    }
}

void TQuorButton::Click()
{
    // Asks Kind() rather than m_kind, so a help button whose settings were changed clicks
    // normally. Otherwise the nearest nonzero help context, from the button outwards through its
    // parents, is opened in place of the click.
    if (Kind() == bkHelp) {
        for (TControl* c = this; c; c = c->Parent())
            if (c->HelpContext != 0) {
                Application().HelpContext(c->HelpContext);
                return;
            }
    }
    TButton::Click();
}

void TQuorButton::ActiveDefaultChanged(bool active)
{
    if (active == m_defaultLook)
        return;
    m_defaultLook = active;
    Repaint();
}

void TQuorButton::EnabledChanged()
{
    m_glyph.StateImage(Enabled() ? bstUp : bstDisabled);
    Invalidate();
}

void TQuorButton::Paint(plat::Canvas& canvas)
{
    const plat::PixRect client{0, 0, Width(), Height()};
    plat::PixRect r = client;
    const bool pressed = Pressed();
    const bool focused = Focused();
    const TQuorButtonState state = !Enabled() ? bstDisabled : pressed ? bstDown : bstUp;
    if (pressed) {
        canvas.PenColor = plat::clBtnShadow;
        canvas.BrushColor = plat::clBtnFace;
        canvas.BrushClear = false;
        canvas.Rectangle(r);
        r = shrunk(r, 1);
    } else {
        // The push-button frame: raised, the face inside.
        QuorDrawFrame(canvas, r, kSystemFrame, frRaised);
        r = shrunk(r, 2);
    }
    // The default look starts again from the whole client area. An unpressed default button of 104
    // x 24 gets r = {1, 1, 103, 23}, a highlight line at x = 1 and a shadow line at x = 101, and
    // leaves {2, 1, 102, 23} for glyph and caption.
    if (m_defaultLook)
        r = shrunk(client, 1);
    if ((m_defaultLook || focused) && !pressed) {
        canvas.PenColor = plat::clBtnHighlight;
        canvas.MoveTo(r.left, r.top);
        canvas.LineTo(r.left, r.bottom);
        canvas.PenColor = plat::clBtnShadow;
        canvas.MoveTo(r.right - 2, r.top);
        canvas.LineTo(r.right - 2, r.bottom);
        ++r.left;
        --r.right;
    }
    canvas.Font = Font();
    if (pressed)
        r = plat::Offset(r, 1, 1);
    // The offsets are 0 because r itself has already moved for a pressed button; the speed button
    // does it the other way round, keeping r and passing the offset.
    m_glyph.PaintGlyphAndText(canvas, r, 0, 0, Caption(), m_layout, m_margin, m_spacing, state, false, true);
    if (m_defaultLook && focused)
        canvas.DrawFocusRect(shrunk(client, 4));
}

plat::PixelBuffer TQuorButton::PaintToBuffer()
{
    plat::PixelBuffer buffer(std::max(Width(), 1), std::max(Height(), 1), 4);
    plat::Canvas canvas(buffer.View());
    canvas.Font = Font();
    canvas.BrushColor = Color();
    canvas.FillRect({0, 0, Width(), Height()});
    Paint(canvas);
    return buffer;
}

// ---------------------------------------------------------------------------------------
// TQuorSpeedButton

TQuorSpeedButton::TQuorSpeedButton(TComponent* owner) : TGraphicControl(owner), m_colors(this)
{
    SetBounds(0, 0, 25, 25);
    m_glyph.OnChange = [this] { Invalidate(); };
    ++g_speedButtons;
}

TQuorSpeedButton::~TQuorSpeedButton()
{
    if (--g_speedButtons == 0)
        g_exclusivePattern.reset();
}

int TQuorSpeedButton::InstanceCount()
{
    return g_speedButtons;
}

const plat::PixelBuffer* TQuorSpeedButton::ExclusivePattern()
{
    return g_exclusivePattern.get();
}

void TQuorSpeedButton::CreateExclusivePattern()
{
    // The colour of the nearest parent that paints its background; every pixel with x and
    // y both even or both odd in the highlight colour.
    plat::TColor back = plat::clBtnFace;
    if (Parent())
        back = Parent()->Color();
    // Shared by the speed buttons and made by Paint only when there is none, so its background
    // colour comes from the parent of the button that needed it first.
    g_exclusivePattern = std::make_unique<plat::PixelBuffer>(8, 8, 4);
    plat::Canvas c(g_exclusivePattern->View());
    c.BrushColor = back;
    c.FillRect({0, 0, 8, 8});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x % 2 == y % 2)
                c.SetPixel(x, y, plat::clBtnHighlight);
}

void TQuorSpeedButton::Paint(plat::Canvas& canvas)
{
    // Brings m_state in line with Enabled before drawing. Disabling also ends a press in progress;
    // enabling again gives back the latched look only to a button that is down in a group.
    if (!Enabled()) {
        m_state = bstDisabled;
        m_dragging = false;
    } else if (m_state == bstDisabled) {
        m_state = m_down && m_groupIndex != 0 ? bstExclusive : bstUp;
    }
    canvas.Font = Font();
    plat::PixRect r{0, 0, Width(), Height()};
    plat::TColor colours[5];
    m_colors.FrameColors(colours);
    const bool sunken = m_state == bstDown || m_state == bstExclusive;
    if (!m_flat) {
        QuorDrawFrame(canvas, r, colours, sunken ? frSunken : frRaised);
    } else {
        if (sunken || (m_mouseInControl && m_state != bstDisabled)) {
            QuorDrawFrame(canvas, r, colours, sunken ? frThinSunken : frThinRaised);
        } else if (!m_transparentWhenFlat) {
            canvas.BrushClear = false;
            canvas.BrushColor = m_colors.BtnFace();
            canvas.FillRect(r);
        }
        r = shrunk(r, 1);
    }
    // A flat latched button loses the pattern while the mouse is over it, which serves as its
    // hover mark.
    if (m_state == bstExclusive && (!m_flat || !m_mouseInControl)) {
        if (!g_exclusivePattern)
            CreateExclusivePattern();
        canvas.BrushClear = false;
        canvas.BrushPattern = g_exclusivePattern.get();
        canvas.FillRect(r);
        // The canvas holds a plain pointer to the shared pattern; clearing it keeps later fills
        // from using it.
        canvas.BrushPattern = nullptr;
    }
    const int offset = sunken ? 1 : 0;
    m_glyph.PaintGlyphAndText(canvas, r, offset, offset, Caption(), m_layout, m_margin, m_spacing, m_state, true,
                              m_showCaption);
}

void TQuorSpeedButton::Loaded()
{
    TGraphicControl::Loaded();
    m_glyph.StateImage(Enabled() ? bstUp : bstDisabled);
}

void TQuorSpeedButton::MouseDown(int button, unsigned, int, int)
{
    if (button != 0 || !Enabled())
        return;
    // A latched button already looks pressed, so only the drag begins; MouseMove and MouseUp
    // ignore the mouse without m_dragging.
    if (!m_down) {
        m_state = bstDown;
        Repaint();
    }
    m_dragging = true;
}

// While the button is held its look follows the pointer: down inside, up outside. A latched button
// shows bstExclusive in both places.
void TQuorSpeedButton::MouseMove(unsigned, int x, int y)
{
    if (!m_dragging)
        return;
    TQuorButtonState now = m_down ? bstExclusive : bstUp;
    if (x >= 0 && x < Width() && y >= 0 && y <= Height())
        now = m_down ? bstExclusive : bstDown;
    if (now != m_state) {
        m_state = now;
        Invalidate();
    }
}

void TQuorSpeedButton::MouseUp(int button, unsigned, int x, int y)
{
    if (button != 0 || !m_dragging)
        return;
    // Must be cleared before SyncHotState runs, since MouseLeave keeps the hover mark during a
    // drag.
    m_dragging = false;
    const bool click = x >= 0 && x < Width() && y >= 0 && y <= Height();
    if (m_groupIndex == 0) {
        m_state = bstUp;
        m_mouseInControl = false;
        if (click)
            Invalidate();
    } else if (click) {
        SetDown(!m_down);
        // SetDown invalidates only when it latches from bstUp, and here the state is normally
        // bstDown from the press, so the new look is painted here. This also covers a latched
        // button that SetDown refused to release.
        if (m_down)
            Repaint();
    } else {
        if (m_down)
            m_state = bstExclusive;
        Repaint();
    }
    // Comes after the latch has changed, so a click handler reads the new state of the button.
    if (click)
        Click();
    SyncHotState();
}

void TQuorSpeedButton::SyncHotState()
{
    if (!m_flat || !Enabled())
        return;
    // Marked as the opposite of where the mouse is, so the notification below puts the
    // mark right and repaints.
    m_mouseInControl = MouseControl() != this;
    // With the mouse over the button the mark has just become false, and MouseEnter sets it to
    // true and repaints. The mouse events fire on this path too, even when the pointer has not
    // crossed the edge.
    if (m_mouseInControl)
        MouseLeave();
    else
        MouseEnter();
}

void TQuorSpeedButton::DoMouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQuorSpeedButton::DoMouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// The event is told in every case; only a flat, enabled button also changes its look.
void TQuorSpeedButton::MouseEnter()
{
    DoMouseEnter();
    if (m_flat && !m_mouseInControl && Enabled()) {
        m_mouseInControl = true;
        Repaint();
    }
}

void TQuorSpeedButton::MouseLeave()
{
    DoMouseLeave();
    // A drag keeps the hover mark when the pointer leaves; MouseUp settles it afterwards through
    // SyncHotState.
    if (m_flat && m_mouseInControl && Enabled() && !m_dragging) {
        m_mouseInControl = false;
        Repaint();
    }
}

void TQuorSpeedButton::DblClick()
{
    if (m_down)
        TGraphicControl::DblClick();
}

// Looks at the button and each parent below the form, so a button on a hidden or disabled panel
// does not answer Enter or Escape. Without a form the answer is false.
bool TQuorSpeedButton::ShowingAndEnabled() const
{
    const TCustomForm* form = Form();
    if (!form)
        return false;
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

// Enter clicks a Default button and Escape a Cancel button, but not together with Shift, Ctrl or
// Alt. True means the key was used.
bool TQuorSpeedButton::DialogKey(int key, unsigned shift)
{
    const bool mine = (key == VK_RETURN && Default) || (key == VK_ESCAPE && Cancel);
    if (!mine || (shift & (ssShift | ssCtrl | ssAlt)) || !ShowingAndEnabled())
        return false;
    Click();
    return true;
}

bool TQuorSpeedButton::DialogChar(int key)
{
    const char accel = acceleratorOf(Caption());
    // The accelerator is in upper case and compared as it is, so for "&Save" the key has to be
    // 'S', not 's'. The test for 0 keeps a caption without accelerator from matching key 0.
    if (accel == 0 || accel != key || !Enabled() || !Showing())
        return false;
    Click();
    return true;
}

void TQuorSpeedButton::EnabledChanged()
{
    m_glyph.StateImage(Enabled() ? bstUp : bstDisabled);
    // The hover mark is not updated while the button is disabled, so enabling reads the mouse
    // position anew; on disabling this call returns at once.
    SyncHotState();
    Invalidate();
}

void TQuorSpeedButton::SysColorChange()
{
    m_glyph.ReleaseImages();
    m_glyph.StateImage(m_state);
    Invalidate();
}

// A missing list or an index outside it leaves the glyph alone. The picture does not set
// m_modifiedGlyph, so the button keeps its kind.
void TQuorSpeedButton::ActionChange(const std::vector<TBitmap>* imageList, int imageIndex)
{
    if (!imageList || imageIndex < 0 || imageIndex >= static_cast<int>(imageList->size()))
        return;
    m_glyph.ReceivePicture((*imageList)[static_cast<std::size_t>(imageIndex)]);
}

// Outside a group the button cannot stay down, as v is forced to false. In a group without
// AllowAllUp a latched button refuses to come up here; it is released by ButtonPressed when a
// sibling latches.
void TQuorSpeedButton::SetDown(bool v)
{
    if (m_groupIndex == 0)
        v = false;
    if (v == m_down || (m_down && !m_allowAllUp))
        return;
    m_down = v;
    if (v) {
        if (m_state == bstUp)
            Invalidate();
        m_state = bstExclusive;
        // m_down has to be set first, because the siblings read it from the sender to decide
        // whether to come up.
        NotifyGroup();
    } else {
        m_state = bstUp;
        Repaint();
    }
}

void TQuorSpeedButton::SetGroupIndex(int v)
{
    if (v != m_groupIndex) {
        m_groupIndex = v;
        NotifyGroup();
    }
}

void TQuorSpeedButton::SetAllowAllUp(bool v)
{
    if (v != m_allowAllUp) {
        m_allowAllUp = v;
        NotifyGroup();
    }
}

// Reaches only buttons placed directly on the same parent, so equal group numbers on two panels
// are separate groups. Group 0 means no group and tells nobody.
void TQuorSpeedButton::NotifyGroup()
{
    if (m_groupIndex == 0 || !Parent())
        return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TQuorSpeedButton*>(parent->Control(i)))
            other->ButtonPressed(m_groupIndex, this);
}

// Writes the fields directly: SetDown would refuse the release when AllowAllUp is false, and
// SetAllowAllUp would start another round of notices. The sender's AllowAllUp is taken over even
// when nothing is released, which keeps the group's setting the same.
void TQuorSpeedButton::ButtonPressed(int group, TQuorSpeedButton* sender)
{
    if (group != m_groupIndex || sender == this)
        return;
    if (sender->m_down && m_down) {
        m_down = false;
        m_state = bstUp;
        Invalidate();
    }
    m_allowAllUp = sender->m_allowAllUp;
}

void TQuorSpeedButton::SetFlat(bool v)
{
    if (v != m_flat) {
        m_flat = v;
        Invalidate();
    }
}

void TQuorSpeedButton::SetTransparentWhenFlat(bool v)
{
    if (v != m_transparentWhenFlat) {
        m_transparentWhenFlat = v;
        Invalidate();
    }
}

void TQuorSpeedButton::SetShowCaption(bool v)
{
    if (v != m_showCaption) {
        m_showCaption = v;
        Invalidate();
    }
}

// Unlike the push button, only a changed glyph turns the kind into bkCustom; caption and hint do
// not count.
TQuorButtonKind TQuorSpeedButton::Kind()
{
    if (m_kind != bkCustom && m_modifiedGlyph)
        m_kind = bkCustom;
    return m_kind;
}

void TQuorSpeedButton::SetKind(TQuorButtonKind kind)
{
    if (kind == m_kind)
        return;
    if (kind != bkCustom) {
        const TQuorKindInfo& k = KindInfo(kind);
        // A standard kind shows its glyph without text, so the caption is emptied, except for one
        // that was read while the form is loading.
        if (!Loading() || Caption().empty())
            SetCaption("");
        // The kind's hint fills only an empty one, and hints are switched on only in that case; a
        // hint set earlier stays.
        if (*k.Hint && Hint().empty()) {
            SetHint(k.Hint);
            ShowHint = true;
        }
        m_glyph.SetGlyph(GetKindGlyph(kind));
        m_glyph.SetNumGlyphs(2);
        m_modifiedGlyph = false;
    }
    m_kind = kind;
    Invalidate();
}

void TQuorSpeedButton::SetGlyph(const TBitmap& bitmap)
{
    m_glyph.SetGlyph(bitmap);
    m_modifiedGlyph = true;
    Invalidate();
}

void TQuorSpeedButton::SetNumGlyphs(int n)
{
    n = std::min(n, 4);
    if (n != m_glyph.NumGlyphs()) {
        m_glyph.SetNumGlyphs(n);
        Invalidate();
    }
}

void TQuorSpeedButton::SetLayout(TQuorButtonLayout l)
{
    if (l != m_layout) {
        m_layout = l;
        Invalidate();
    }
}

void TQuorSpeedButton::SetMargin(int m)
{
    if (m != m_margin && m >= -1) {
        m_margin = m;
        Invalidate();
    }
}

void TQuorSpeedButton::SetSpacing(int s)
{
    if (s != m_spacing) {
        m_spacing = s;
        Invalidate();
    }
}

} // namespace dsk
