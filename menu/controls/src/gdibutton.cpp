/*
 * Draws push buttons, check boxes and radio buttons whose pictures, caption settings and size come
 * from a shared definition. A setter in the definition stores its value and calls Notify, which
 * sends a message to the registered buttons; DefinitionMessage answers by redrawing or taking over
 * the size. Input handlers change the pressed and inside flags and then call Redraw, which settles
 * m_state first, because Paint and HitTest choose their picture by it. When a button joins or
 * leaves a definition, its m_definition pointer has to change before the list does, since the
 * messages sent on the way read that pointer.
 */
#include "menu/gdibutton.hpp"

#include <algorithm>

#include "menu/gdiutils.hpp"

namespace menu {
namespace {

constexpr int VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32;

bool in_range(int index)
{
    return index >= 0 && index < TGDIButtonDefinition::LinkCount;
}

} // namespace

// --- TCaptionRect -----------------------------------------------------------------

void TCaptionRect::SetLeft(int v)
{
    if (v != m_rect.left) {
        m_rect.left = v;
        Changed();
    }
}

void TCaptionRect::SetTop(int v)
{
    if (v != m_rect.top) {
        m_rect.top = v;
        Changed();
    }
}

void TCaptionRect::SetRight(int v)
{
    if (v != m_rect.right) {
        m_rect.right = v;
        Changed();
    }
}

void TCaptionRect::SetBottom(int v)
{
    if (v != m_rect.bottom) {
        m_rect.bottom = v;
        Changed();
    }
}

// Compares and stores the four sides together, so a change of several sides gives one notice,
// where the single setters would give one for each side that differs.
void TCaptionRect::SetRect(const plat::PixRect& r)
{
    if (r != m_rect) {
        m_rect = r;
        Changed();
    }
}

void TCaptionRect::Changed()
{
    // The handler is optional, and the definition's destructor empties it before its last messages
    // go out.
    if (OnCaptionRectChanged)
        OnCaptionRectChanged(this);
}

// --- TGDIButtonDefinition ---------------------------------------------------------

TGDIButtonDefinition::TGDIButtonDefinition(plat::gui::TComponent* owner) : plat::gui::TComponent(owner)
{
    m_font.color = plat::clBlack;
    m_hintFont.color = plat::clBlack;
    m_captionRect.OnCaptionRectChanged = [this](TCaptionRect*) { Notify(cmDefLook); };
    for (int i = 0; i < LinkCount; ++i) {
        m_links[i] = std::make_unique<TQuorLinkedGraphic>();
        // The size is worked out before the message goes, because the buttons read Width and
        // Height while they answer cmDefSize.
        m_links[i]->OnChangeFile = [this](TQuorLinkedGraphic*) {
            UpdateSize();
            Notify(cmDefSize);
        };
        // Links up to DisabledLink are numbered like the button states, so the index sent here can
        // be compared with a button's m_state. A link beyond that reports a change of file and
        // nothing finer.
        if (i <= DisabledLink)
            m_links[i]->SetOnChange([this, i](TQuorLinkedGraphic*) { Notify(cmDefStatePicture, i); });
    }
}

TGDIButtonDefinition::~TGDIButtonDefinition()
{
    // The order matters: the buttons are told while the members still exist, and each drops its
    // pointer in answer, so none of them comes back to unregister later. The link handlers capture
    // this object and are cleared last, before the links themselves go.
    m_captionRect.OnCaptionRectChanged = nullptr;
    Notify(cmDefDestroyed);
    m_buttons.clear();
    for (auto& link : m_links) {
        link->OnChangeFile = nullptr;
        link->SetOnChange(nullptr);
    }
}

TQuorLinkedGraphic& TGDIButtonDefinition::Link(int index)
{
    // The index is checked before the array is read; the valid range is 0 to LinkCount - 1.
    // GetGraphic and SetLink rely on this check and make none of their own.
    dsk::Assert(in_range(index),
                std::string(ClassName()) + ".GetPicture: index " + std::to_string(index) + " out of range");
    return *m_links[index];
}

void TGDIButtonDefinition::SetLink(int index, const TQuorLinkedGraphic& graphic)
{
    Link(index).Assign(graphic);
    UpdateSize();
    Notify(cmDefSize);
}

TDIB& TGDIButtonDefinition::GetGraphic(int index)
{
    TDIB& g = Link(index).Graphic();
    // Brings the picture's flag into line with the definition when it is asked for, so
    // SetTransparent need not walk the links. The handler is taken off meanwhile: Paint and
    // HitTest come through here, and a report from inside them could ask for yet another redraw.
    // Empty pictures are left alone.
    if (!g.Empty() && g.Transparent() != m_transparent) {
        // Only the flag: the picture keeps its own transparent mode and colour.
        auto handler = g.OnChange;
        g.OnChange = nullptr;
        g.SetTransparent(m_transparent);
        g.OnChange = handler;
    }
    return g;
}

// A state without a picture of its own borrows the one at UpLink, so a definition with that single
// picture serves all states. The result can still be empty, and callers test for that.
TDIB& TGDIButtonDefinition::GetStateGraphic(TGDIButtonState state)
{
    TDIB& g = GetGraphic(state);
    return g.Empty() ? GetGraphic(UpLink) : g;
}

void TGDIButtonDefinition::SetWidth(int w)
{
    if (w == m_width)
        return;
    // The pictures overrule the requested width. With a widest picture of 120, a request for 80 is
    // stored and then put back to 120 by UpdateSize; with no pictures loaded the 80 stays.
    m_width = w;
    UpdateSize();
    Notify(cmDefSize);
}

void TGDIButtonDefinition::SetHeight(int h)
{
    if (h == m_height)
        return;
    m_height = h;
    UpdateSize();
    Notify(cmDefSize);
}

// Takes the largest width and the largest height separately, so pictures of 40 by 20 and 30 by 25
// give 40 by 25. The hint picture is left out, as it is not drawn on the button face. It sends no
// message; callers notify afterwards.
void TGDIButtonDefinition::UpdateSize()
{
    int w = 0, h = 0;
    for (int i = 0; i < LinkCount; ++i) {
        if (i == HintLink || m_links[i]->Graphic().Empty())
            continue;
        w = std::max(w, m_links[i]->Graphic().Width());
        h = std::max(h, m_links[i]->Graphic().Height());
    }
    // Zero means that no picture was counted, and then the size set by hand is kept.
    if (w > 0 && w != m_width)
        m_width = w;
    if (h > 0 && h != m_height)
        m_height = h;
}

void TGDIButtonDefinition::SetWordWrap(bool v)
{
    if (v != m_wordWrap) {
        m_wordWrap = v;
        Notify(cmDefLook);
    }
}

void TGDIButtonDefinition::SetLayout(TTextLayout v)
{
    if (v != m_layout) {
        m_layout = v;
        Notify(cmDefLook);
    }
}

void TGDIButtonDefinition::SetAlignment(TAlignment v)
{
    if (v != m_alignment) {
        m_alignment = v;
        Notify(cmDefLook);
    }
}

void TGDIButtonDefinition::SetFont(const plat::FontSpec& f)
{
    // Fonts are not compared, so every assignment redraws the buttons, even one with an equal
    // font.
    m_font = f;
    Notify(cmDefLook);
}

void TGDIButtonDefinition::SetHintFont(const plat::FontSpec& f)
{
    m_hintFont = f;
    Notify(cmDefLook);
}

// Builds the text flags that Paint and TextLook share. Top layout and left alignment add no flag.
// Without word wrap and with both settings centred, the result equals the flags Paint uses for a
// button that has no definition.
unsigned TGDIButtonDefinition::GetTextFlags() const
{
    unsigned flags = m_wordWrap ? plat::DT_WORDBREAK : plat::DT_SINGLELINE;
    if (m_layout == tlCenter)
        flags |= plat::DT_VCENTER;
    else if (m_layout == tlBottom)
        flags |= plat::DT_BOTTOM;
    if (m_alignment == taRightJustify)
        flags |= plat::DT_RIGHT;
    else if (m_alignment == taCenter)
        flags |= plat::DT_CENTER;
    return flags;
}

void TGDIButtonDefinition::SetTransparent(bool v)
{
    if (v != m_transparent) {
        m_transparent = v;
        Notify(cmDefRedraw);
    }
}

void TGDIButtonDefinition::SetTransparentMode(TDIB::TTransparentMode m)
{
    if (m != m_transparentMode) {
        m_transparentMode = m;
        Notify(cmDefRedraw);
    }
}

void TGDIButtonDefinition::SetTransparentColor(std::uint32_t c)
{
    if (c != m_transparentColor) {
        m_transparentColor = c;
        Notify(cmDefRedraw);
    }
}

void TGDIButtonDefinition::SetTranslucent(bool v)
{
    if (v != m_translucent) {
        m_translucent = v;
        Notify(cmDefRedraw);
    }
}

void TGDIButtonDefinition::SetTranslucencyFactor(int f)
{
    // Clamping comes before the comparison, so 300 on top of a stored 255 counts as no change. The
    // factor has no visible effect while translucency is off, hence no redraw in that case.
    f = std::clamp(f, 0, 255);
    if (f == m_factor)
        return;
    m_factor = f;
    if (m_translucent)
        Notify(cmDefRedraw);
}

void TGDIButtonDefinition::DoButtonStateChange(TCustomGDIButton* button, TGDIButtonState oldState,
                                               TGDIButtonState newState)
{
    if (OnButtonStateChange)
        OnButtonStateChange(this, button, oldState, newState);
}

void TGDIButtonDefinition::RegisterButton(TCustomGDIButton* button)
{
    // A second registration of the same button is ignored, so it gets each message once. The
    // cmDefSize answer reads the button's m_definition, which SetDefinition has therefore set
    // before calling.
    if (std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end())
        return;
    m_buttons.push_back(button);
    button->DefinitionMessage(cmDefSize, 0);
}

void TGDIButtonDefinition::UnregisterButton(TCustomGDIButton* button)
{
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (it == m_buttons.end())
        return;
    // The button leaves the list before it is told, so nothing it does in its answer can bring it
    // further messages from here. A button that was not listed gets no message.
    m_buttons.erase(it);
    button->DefinitionMessage(cmDefUnregistered, 0);
}

void TGDIButtonDefinition::Notify(int message, int param)
{
    // The last registered first; a button may leave the list while it is told.
    const std::vector<TCustomGDIButton*> buttons = m_buttons;
    // The loop walks a copy, so changes to m_buttons cannot upset the iterators. The search in the
    // live list skips a button that left during this round, and one that joined meanwhile is not
    // reached. The farewell message goes to the whole copy without a search.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        if (message == cmDefDestroyed || std::find(m_buttons.begin(), m_buttons.end(), *it) != m_buttons.end())
            (*it)->DefinitionMessage(message, param);
}

void TGDIButtonDefinition::SetSize(int width, int height)
{
    SetWidth(width);
    SetHeight(height);
}

void TGDIButtonDefinition::AssignState(TGDIButtonState state, const TDIB& picture)
{
    // Sends no message itself; what the buttons hear comes from the handlers the constructor put
    // on the link.
    Link(state).Assign(&picture);
}

void TGDIButtonDefinition::SetCaptionRect(const plat::gui::TRect& rect)
{
    m_captionRect.SetRect({rect.left, rect.top, rect.right, rect.bottom});
}

const TDIB* TGDIButtonDefinition::HintPicture() const
{
    const TDIB& g = m_links[HintLink]->Graphic();
    return g.Empty() ? nullptr : &g;
}

// --- TCustomGDIButton -------------------------------------------------------------

TCustomGDIButton::TCustomGDIButton(plat::gui::TComponent* owner) : TGDIControl(owner)
{
    m_events = new plat::gui::TApplicationEvents(this);
    SetBounds(Left(), Top(), 100, 50);
}

TCustomGDIButton::~TCustomGDIButton() = default;

void TCustomGDIButton::BeforeDestruction()
{
    // The handler captures this button and must be gone before the button is.
    m_events->OnShowHint = nullptr;
    if (TGDIButtonDefinition* d = m_definition) {
        // Cleared before unregistering, because the answer sets the size to 100 by 50, and
        // BoundsChanged would pull it back to the definition's size while the pointer is still
        // set.
        m_definition = nullptr;
        d->UnregisterButton(this);
    }
    TGDIControl::BeforeDestruction();
}

void TCustomGDIButton::SetDefinition(TGDIButtonDefinition* d)
{
    if (d == m_definition)
        return;
    if (TGDIButtonDefinition* old = m_definition) {
        m_definition = nullptr;
        old->UnregisterButton(this);
    }
    // Set before RegisterButton, whose cmDefSize message makes the button take its size from this
    // pointer. With a null definition the button stays at the default size that unregistering gave
    // it.
    m_definition = d;
    if (d)
        d->RegisterButton(this);
    Redraw();
}

void TCustomGDIButton::SetAntiAliased(bool v)
{
    if (v != m_antiAliased) {
        m_antiAliased = v;
        Redraw();
    }
}

void TCustomGDIButton::SetCancel(bool v)
{
    m_cancel = v;
    Redraw();
}

void TCustomGDIButton::SetDefault(bool v)
{
    m_default = v;
    Redraw();
}

bool TCustomGDIButton::NothingFocused() const
{
    const plat::gui::TCustomForm* form = plat::gui::GetParentForm(this);
    // A button without a parent form counts as having nothing focused, so a default button there
    // shows the focused look.
    return !form || form->ActiveControl() == nullptr;
}

TGDIButtonState TCustomGDIButton::GetState()
{
    // The first condition that holds wins: disabled, then down, then hovered, then focused. A
    // checked radio button under the mouse therefore shows down, not hovered. A default button
    // takes the focused look while no control has the focus.
    TGDIButtonState s = gbsUp;
    if (!Enabled())
        s = gbsDisabled;
    else if (m_pressed || GetChecked())
        s = gbsDown;
    else if (m_mouseInside)
        s = gbsHovered;
    else if (Focused() || (m_default && NothingFocused()))
        s = gbsFocused;
    // The definition is told while m_state still holds the old value; without a definition the
    // change is stored silently.
    if (s != m_state && m_definition)
        m_definition->DoButtonStateChange(this, m_state, s);
    m_state = s;
    return s;
}

void TCustomGDIButton::Redraw()
{
    // The state is settled first because Paint reads m_state and does not work it out. Code that
    // changes a flag used by GetState has to come through here to be seen.
    GetState();
    TGDIControl::Redraw();
}

void TCustomGDIButton::SetCaption(const std::string& c)
{
    if (c == Caption())
        return;
    TGDIControl::SetCaption(c);
    Redraw();
}

bool TCustomGDIButton::TextLook(plat::gui::TTextLook& look) const
{
    if (Caption().empty())
        return false;
    // As Paint draws it: the definition's font and flags in its caption rectangle.
    plat::PixRect room{0, 0, Width(), Height()};
    unsigned flags = plat::DT_SINGLELINE;
    if (m_definition) {
        flags = m_definition->GetTextFlags();
        // A caption rectangle without width or height means that none was set, and the whole
        // button is used, as in Paint.
        const plat::PixRect& r = m_definition->CaptionRect().Rect();
        if (r.Width() > 0 && r.Height() > 0)
            room = r;
    }
    look = MeasureTextLook(m_definition ? m_definition->Font() : Font, Caption(), flags, room);
    return true;
}

void TCustomGDIButton::BoundsChanged()
{
    TGDIControl::BoundsChanged();
    // Keeps the button at its definition's size while letting it move: with a definition of 120 by
    // 40, bounds of 200 by 40 snap back to 120 by 40 at the same left and top. m_sizing stops the
    // inner SetBounds from starting another correction.
    if (!m_definition || m_sizing)
        return;
    if (Width() != m_definition->Width() || Height() != m_definition->Height()) {
        m_sizing = true;
        SetBounds(Left(), Top(), m_definition->Width(), m_definition->Height());
        m_sizing = false;
    }
}

bool TCustomGDIButton::IsTransparent() const
{
    return m_definition && (m_definition->Transparent() || m_definition->Translucent());
}

void TCustomGDIButton::DrawDefaultFace(plat::Canvas& canvas, const plat::PixRect& rect)
{
    const plat::TColor colours[5] = {plat::clBtnFace, plat::clBtnHighlight, plat::clBtnShadow, plat::cl3DLight,
                                     plat::cl3DDkShadow};
    plat::DrawBevelFrame(canvas, rect, colours, 0);
}

void TCustomGDIButton::Paint()
{
    TDIB* picture = nullptr;
    if (m_definition) {
        TDIB& g = m_definition->GetStateGraphic(m_state);
        if (!g.Empty())
            picture = &g;
    }
    const plat::PixRect client{0, 0, Width(), Height()};
    if (!picture) {
        plat::Canvas c = ImageCanvas();
        DrawDefaultFace(c, client);
    } else {
        // DrawDIB is tried when something has to be blended and the picture is no larger than the
        // image. If it is not tried, or it returns false, the picture is drawn plainly at its own
        // size in the top left corner, without stretching.
        const bool fits = picture->Width() <= Image().Width() && picture->Height() <= Image().Height();
        const bool blend = picture->Transparent() || m_definition->Translucent();
        if (!(blend && fits &&
              DrawDIB(Image(), *picture, m_definition->Translucent(), m_definition->TranslucencyFactor()))) {
            plat::Canvas c = ImageCanvas();
            picture->Draw(c, {0, 0, picture->Width(), picture->Height()});
        }
    }
    if (Caption().empty())
        return;
    plat::Canvas c = ImageCanvas();
    plat::PixRect rect = client;
    unsigned flags = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
    if (m_definition) {
        // Written into the button's own Font, so once a caption has been painted the button keeps
        // this font even after it leaves the definition.
        Font = m_definition->Font();
        flags = m_definition->GetTextFlags();
        const plat::PixRect& r = m_definition->CaptionRect().Rect();
        if (r.Width() > 0 && r.Height() > 0)
            rect = r;
    }
    c.Font = Font;
    // A clear brush lets the face show between the letters.
    c.BrushClear = true;
    if (m_antiAliased)
        DrawAntiAliasedText(c, Caption(), flags, rect);
    else
        DrawEnabledText(c, Caption(), flags, rect);
}

// Refines the base result for see-through buttons: 1 is a hit, and -1 is a point that the shape
// does not cover. The click region decides if there is one, otherwise the picture of the current
// state; with neither, the base result stands.
int TCustomGDIButton::HitTest(int x, int y)
{
    const int r = TGDIControl::HitTest(x, y);
    if (!IsTransparent() || !m_definition)
        return r;
    TDIB* shape = nullptr;
    TDIB& region = m_definition->GetGraphic(TGDIButtonDefinition::ClickRegionLink);
    if (!region.Empty()) {
        // GetGraphic has just given the region the definition's Transparent flag, which is off
        // when the definition is merely translucent. The region needs it on, or it would have no
        // see-through parts to leave out.
        region.SetTransparentMode(TDIB::tmAuto);
        region.SetTransparent(true);
        shape = &region;
    } else {
        TDIB& g = m_definition->GetStateGraphic(m_state);
        if (!g.Empty())
            shape = &g;
    }
    if (!shape)
        return r;
    // A state picture can be smaller than the button. With a 40 by 20 picture on a 60 by 30
    // button, the point (50, 10) lies inside the button but is no hit.
    if (r == 1 && (x >= shape->Width() || y >= shape->Height()))
        return -1;
    if (IsTransparentPixel(*shape, x, y, m_definition->Translucent()))
        return -1;
    return 1;
}

void TCustomGDIButton::MouseEnter()
{
    m_mouseInside = true;
    // The space key is still held from before the mouse left, so the button goes down again.
    if (m_clickPending)
        m_pressed = true;
    // Set on entry and cleared in MouseLeave, so a button answers hint requests while the mouse is
    // over it and leaves them alone otherwise.
    m_events->OnShowHint = [this](std::string& hint, bool& canShow, plat::gui::THintInfo& info) {
        ShowHint(hint, canShow, info);
    };
    Redraw();
    TGDIControl::MouseEnter();
}

void TCustomGDIButton::MouseLeave()
{
    // m_clickPending is left as it is: letting go of the space key after the mouse has left still
    // clicks.
    m_pressed = false;
    m_mouseInside = false;
    m_events->OnShowHint = nullptr;
    Redraw();
    TGDIControl::MouseLeave();
}

void TCustomGDIButton::MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y)
{
    m_pressed = true;
    m_mouseInside = true;
    Redraw();
    TGDIControl::MouseDown(button, shift, x, y);
}

void TCustomGDIButton::MouseUp(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y)
{
    m_pressed = false;
    // The right and bottom edges still count as inside.
    m_mouseInside = x >= 0 && x <= Width() && y >= 0 && y <= Height();
    Redraw();
    TGDIControl::MouseUp(button, shift, x, y);
}

void TCustomGDIButton::KeyDown(int& key, plat::gui::TShiftState shift)
{
    // Space only arms the click, which KeyUp then carries out. Escape disarms it, so releasing
    // space afterwards does nothing more than redraw.
    if (key == VK_SPACE) {
        m_pressed = true;
        m_clickPending = true;
        Redraw();
    } else if (key == VK_ESCAPE) {
        m_clickPending = false;
        m_pressed = false;
        Redraw();
    }
    TGDIControl::KeyDown(key, shift);
}

void TCustomGDIButton::KeyUp(int& key, plat::gui::TShiftState shift)
{
    if (key == VK_SPACE) {
        m_pressed = false;
        Redraw();
        if (m_clickPending) {
            // Disarmed before Click, so code run by the click finds no key press still waiting.
            m_clickPending = false;
            Click();
        }
    }
    TGDIControl::KeyUp(key, shift);
}

// Handles keys the dialog offers to its buttons. Enter works on the focused button, or on a
// default button while nothing has the focus; Escape works on a cancel button wherever the focus
// is. With Shift, Ctrl or Alt held, or when the button cannot take focus, the key is passed over.
// Setting key to 0 marks it as used.
void TCustomGDIButton::DialogKey(int& key, plat::gui::TShiftState shift)
{
    if ((shift & (plat::gui::ssShift | plat::gui::ssCtrl | plat::gui::ssAlt)) != 0 || !CanFocus())
        return;
    if (key == VK_RETURN && (Focused() || (m_default && NothingFocused()))) {
        key = 0;
        Click();
    } else if (key == VK_ESCAPE && m_cancel) {
        key = 0;
        Click();
    }
}

void TCustomGDIButton::FocusMoved()
{
    // The default buttons of the form show whether anything has the focus.
    for (int i = 0; i < Form()->GDIControlCount(); ++i)
        if (auto* b = dynamic_cast<TCustomGDIButton*>(Form()->GetControl(i)); b && b != this && b->m_default)
            b->Redraw();
    Redraw();
}

void TCustomGDIButton::DoEnter()
{
    FocusMoved();
    TGDIControl::DoEnter();
}

void TCustomGDIButton::DoExit()
{
    FocusMoved();
    TGDIControl::DoExit();
}

void TCustomGDIButton::Click()
{
    m_pressed = false;
    // The form gets its result before the base Click runs, so code called from there sees the
    // value and can still replace it.
    if (plat::gui::TCustomForm* form = plat::gui::GetParentForm(this))
        form->ModalResult = ModalResult;
    Redraw();
    TGDIControl::Click();
}

void TCustomGDIButton::ShowHint(std::string&, bool&, plat::gui::THintInfo& info)
{
    if (!m_definition)
        return;
    // Stops other listeners from handling the same hint, then hands this button to the hint window
    // as its data. Without a definition the hint is left to them.
    m_events->CancelDispatch();
    info.HintWindowClass = plat::gui::HintWindowClassOf<TGDIHintWindow>();
    info.HintData = this;
}

void TCustomGDIButton::DefinitionMessage(int message, int param)
{
    switch (message) {
    case cmDefRedraw:
    case cmDefLook:
        Redraw();
        break;
    case cmDefSize:
        if (m_definition)
            SetBounds(Left(), Top(), m_definition->Width(), m_definition->Height());
        break;
    case cmDefStatePicture:
        // m_state may be out of date, so it is worked out again before deciding. A change in
        // another state's picture is skipped if the current state has its own picture. If that one
        // is empty, the button is showing the up picture, which may be the very one that changed.
        if (param != m_state)
            GetState();
        if (param != m_state && m_definition && !m_definition->Link(m_state).Graphic().Empty())
            break;
        Redraw();
        break;
    case cmDefUnregistered:
        SetBounds(Left(), Top(), 100, 50);
        Redraw();
        break;
    case cmDefDestroyed:
        // Cleared before SetBounds, otherwise BoundsChanged would force the size of the dying
        // definition back on the button.
        m_definition = nullptr;
        SetBounds(Left(), Top(), 100, 50);
        Redraw();
        break;
    default:
        break;
    }
}

// --- Check box and radio button ---------------------------------------------------

TCustomGDICheckBox::TCustomGDICheckBox(plat::gui::TComponent* owner) : TCustomGDIButton(owner)
{
    SetBounds(Left(), Top(), 20, 20);
}

void TCustomGDICheckBox::SetChecked(bool v)
{
    if (v == m_checked)
        return;
    m_checked = v;
    Redraw();
}

void TCustomGDICheckBox::DrawDefaultFace(plat::Canvas& canvas, const plat::PixRect& rect)
{
    plat::DrawFrameControl(canvas, rect, plat::dfcCheckBox, Checked());
}

int TCustomGDICheckBox::HitTest(int x, int y)
{
    // The whole rectangle takes clicks, see-through parts included. The right and bottom edges are
    // outside: at width 20, x = 19 hits and x = 20 does not.
    return x >= 0 && x < Width() && y >= 0 && y < Height() ? 1 : 0;
}

void TCustomGDICheckBox::Click()
{
    // Toggled before the base Click, so code run by the click reads the new state.
    Toggle();
    TCustomGDIButton::Click();
}

void TCustomGDIRadioButton::SetChecked(bool v)
{
    if (v == m_checked)
        return;
    // Tab stops at the checked button of a group, not at each one. An unchanged value returns
    // before this, leaving TabStop as it was.
    TabStop = v;
    if (v) {
        // Candidates are the controls of the same parent or, without a parent, the components of
        // the same owner. They are collected first, so that switching one off cannot disturb the
        // walk.
        std::vector<plat::gui::TComponent*> others;
        if (plat::gui::TWinControl* parent = Parent()) {
            for (int i = 0; i < parent->ControlCount(); ++i)
                others.push_back(parent->Controls(i));
        } else if (plat::gui::TComponent* owner = Owner()) {
            for (int i = 0; i < owner->ComponentCount(); ++i)
                others.push_back(owner->Components(i));
        }
        for (plat::gui::TComponent* c : others) {
            auto* radio = dynamic_cast<TCustomGDIRadioButton*>(c);
            // The nested call passes false and so skips the search, which ends the recursion after
            // one level. This button is checked afterwards, so the group has a moment with none
            // checked but not with two.
            if (radio && radio != this && radio->RadioGroupNumber == RadioGroupNumber)
                radio->SetChecked(false);
        }
    }
    m_checked = v;
    Redraw();
}

void TCustomGDIRadioButton::DrawDefaultFace(plat::Canvas& canvas, const plat::PixRect& rect)
{
    plat::DrawFrameControl(canvas, rect, plat::dfcRadioButton, Checked());
}

} // namespace menu
