/*
 * Draws a control's hint as another GDI control on the same form, while the toolkit's hint window
 * only steers it. The window finds the form through the hinted control, makes one TGDIHint there
 * on demand, measures with it, hands it the control and places it. GetHintFormFromData has to run
 * before Hint(), which asserts that a form is known. Window and hint point at each other, so
 * whichever goes first clears the other's pointer.
 */
#include "menu/gdihint.hpp"

#include <algorithm>

#include "menu/gdiutils.hpp"

namespace menu {
namespace {

constexpr plat::TColor kPaleYellow = 0xD0FFFF; // red 255, green 255, blue 208

// The hint interface is a separate base class, reached by a cast across the object; null, or a
// control without that base, gives null.
const IHintDefinition* definition_of(TGDIControl* button)
{
    const auto* b = dynamic_cast<const IHintButton*>(button);
    return b ? b->HintDefinition() : nullptr;
}

} // namespace

TGDIHint::TGDIHint(TGDIForm* form) : TGDIControl(form)
{
    SetParent(form);
    SetZValue(65535);
}

TGDIHint::~TGDIHint()
{
    // Freed with its form: the window forgets both.
    if (m_window) {
        // With m_form cleared too, a later Hint() stops at its assertion until a form has been
        // looked up again.
        m_window->m_hint = nullptr;
        m_window->m_form = nullptr;
    }
}

void TGDIHint::SetButton(TGDIControl* button)
{
    const IHintDefinition* definition = definition_of(button);
    dsk::Assert(definition != nullptr, "TGDIHint.SetButton: the button has no definition");
    m_button = button;
    m_definition = definition;
    Redraw();
}

plat::PixRect TGDIHint::CalcHintRect(int maxWidth, const std::string& text, TGDIControl* button)
{
    const IHintDefinition* definition = definition_of(button);
    dsk::Assert(definition != nullptr, "TGDIHint.CalcHintRect: the button has no definition");
    const TDIB* picture = definition->HintPicture();
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas c(scratch.View());
    c.Font = Font;
    plat::PixRect r{0, 0, maxWidth, 0};
    if (picture && !picture->Empty()) {
        // A picture's width replaces maxWidth as the width at which the text wraps.
        r.right = picture->Width();
        c.Font = definition->HintFont();
    }
    c.DrawText(text, r, plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
    // Text measured at 80 by 14 gives 86 by 16 here; Place adds 4 more rows, which makes 20.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void TGDIHint::Place(const plat::PixRect& screenRect, const std::string& text)
{
    // While this is set, SetCaption only stores the text; otherwise it would resize the hint to
    // one unwrapped line.
    m_placing = true;
    const plat::PixRect formRect = Form()->ScreenRect();
    plat::PixRect r = plat::Offset(screenRect, -formRect.left, -formRect.top);
    SetCaption(text);
    r.bottom += 4;
    // Bottom and right edges stay 20 pixels inside the form: at form height 480 a bottom of 490
    // moves up by 30, to 460. The left and top corrections follow, so they win when the hint is
    // too large.
    if (r.bottom > Form()->Height() - 20) {
        const int excess = r.bottom - (Form()->Height() - 20);
        r = plat::Offset(r, 0, -excess);
    }
    if (r.right > Form()->Width() - 20) {
        const int excess = r.right - (Form()->Width() - 20);
        r = plat::Offset(r, -excess, 0);
    }
    if (r.left < 0)
        r = plat::Offset(r, -r.left, 0);
    // The top edge stays on the form too, so a hint taller than the form keeps its top.
    if (r.top < 0)
        r = plat::Offset(r, 0, -r.top);
    SetBounds(r.left, r.top, r.Width(), r.Height());
    Redraw();
    m_placing = false;
}

void TGDIHint::SetCaption(const std::string& c)
{
    TGDIControl::SetCaption(c);
    if (m_placing)
        return;
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas canvas(scratch.View());
    canvas.Font = Font;
    SetBounds(Left(), Top(), canvas.TextWidth(c) + 6, canvas.TextHeight(c) + 4);
}

void TGDIHint::Paint()
{
    plat::Canvas c = ImageCanvas();
    const plat::PixRect text{2, 2, Width(), Height()};
    const TDIB* picture = m_definition ? m_definition->HintPicture() : nullptr;
    if (!picture || picture->Empty()) {
        c.PenColor = plat::clBlack;
        c.BrushColor = kPaleYellow;
        c.Rectangle(text);
    } else if (picture->Transparent() || m_definition->Translucent()) {
        TDIB work;
        work.SetSize(picture->Width(), picture->Height(), 32);
        // Only the part that fits is blended: a picture 60 wide on a hint 40 wide uses 38 columns,
        // since drawing starts at 2.
        const int w = std::min(picture->Width(), text.Width()), h = std::min(picture->Height(), text.Height());
        const plat::PixRect region{text.left, text.top, text.left + w, text.top + h};
        CopyDIBRect(work, region.left, region.top, Image(), region);
        if (!DrawDIB(work, *picture, m_definition->Translucent(), m_definition->TranslucencyFactor())) {
            plat::Canvas onWork(ViewOf(work));
            picture->Draw(onWork, {0, 0, picture->Width(), picture->Height()});
        }
        CopyDIBRect(Image(), region.left, region.top, work, region);
    } else {
        picture->Draw(c, {0, 0, picture->Width(), picture->Height()});
    }
    if (m_definition)
        c.Font = m_definition->HintFont();
    plat::PixRect r = text;
    c.DrawText(Caption(), r, plat::DT_WORDBREAK | plat::DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------
TGDIHintWindow::TGDIHintWindow(plat::gui::TComponent* owner) : THintWindow(owner)
{
}

TGDIHintWindow::~TGDIHintWindow()
{
    m_form = nullptr;
    FreeHint();
}

void TGDIHintWindow::GetHintFormFromData(dsk::TObject* data)
{
    // The owner is asked, not the parent, because a control inside a panel still has the form as
    // its owner.
    const auto* control = dynamic_cast<TGDIControl*>(data);
    TGDIForm* form = control ? dynamic_cast<TGDIForm*>(control->Owner()) : nullptr;
    dsk::Assert(form != nullptr,
                std::string(ClassName()) + "GetHintFormFromData" + ": " + "Could not acquire the form for the Hint");
    m_form = form;
}

TGDIHint& TGDIHintWindow::Hint()
{
    dsk::Assert(m_form != nullptr, "TGDIHintWindow.Hint: there is no form for the Hint");
    // A hint left on another form goes before one is made on this one.
    if (m_hint && m_hint->Form() != m_form)
        FreeHint();
    if (!m_hint) {
        m_hint = new TGDIHint(m_form);
        m_hint->m_window = this;
    }
    return *m_hint;
}

void TGDIHintWindow::FreeHint()
{
    if (!m_hint)
        return;
    TGDIHint* hint = m_hint;
    // Both links are cut before Free(), so the hint's destructor finds no window to write to.
    m_hint = nullptr;
    hint->m_window = nullptr;
    hint->Free();
}

plat::gui::TRect TGDIHintWindow::CalcHintRect(int maxWidth, const std::string& hint, dsk::TObject* data)
{
    GetHintFormFromData(data);
    const plat::PixRect r = Hint().CalcHintRect(maxWidth, hint, dynamic_cast<TGDIControl*>(data));
    return {r.left, r.top, r.right, r.bottom};
}

void TGDIHintWindow::ActivateHintData(const plat::gui::TRect& rect, const std::string& hint, dsk::TObject* data)
{
    GetHintFormFromData(data);
    // ActivateHint receives only a rectangle and text, so the picture and font must be set through
    // the button first.
    Hint().SetButton(dynamic_cast<TGDIControl*>(data));
    ActivateHint(rect, hint);
}

void TGDIHintWindow::ActivateHint(const plat::gui::TRect& rect, const std::string& hint)
{
    Hint().Place({rect.left, rect.top, rect.right, rect.bottom}, hint);
    ShowNoActivate(rect.left, rect.top, 0, 0);
}

bool TGDIHintWindow::IsHintMsg(const plat::gui::GuiEvent& msg)
{
    // Visibility is tested after the base class has handled the message, so a window hidden by it
    // loses its hint at once.
    const bool result = THintWindow::IsHintMsg(msg);
    if (HandleAllocated() && !Visible())
        FreeHint();
    return result;
}

void TGDIHintWindow::SetCaption(const std::string& c)
{
    THintWindow::SetCaption(c);
    // Uses m_hint and not Hint(), so that setting a caption neither creates a hint nor needs a
    // form.
    if (m_hint)
        m_hint->SetCaption(c);
}

} // namespace menu
