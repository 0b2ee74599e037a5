/*
 * Keeps a single-line text and a caret, edits them from key events and draws both. KeyDown moves
 * the caret and deletes, KeyPress inserts, and edits that alter the text end in Changed, which
 * repaints before calling OnChange. The caret is a byte index that must stay between 0 and the
 * text's size, because insertion, deletion and caret drawing index with it directly.
 */
#include <algorithm>

#include "plat/gui.hpp"
#include "plat/window.hpp"

namespace plat::gui {

TEdit::TEdit(TComponent* owner) : TWinControl(owner)
{
    SetBounds(Left(), Top(), 121, 21);
}

// With a limit of 5, "abcdefg" is stored as "abcde" and the caret goes to 5. Setting the text
// already held moves the caret to the end and repaints, without calling OnChange.
void TEdit::SetText(const std::string& t)
{
    std::string text = t;
    if (m_maxLength > 0 && static_cast<int>(text.size()) > m_maxLength)
        text.resize(static_cast<std::size_t>(m_maxLength));
    m_caret = static_cast<int>(text.size());
    if (text == m_text) {
        Invalidate();
        return;
    }
    m_text = text;
    Changed();
}

void TEdit::SetMaxLength(int n)
{
    // Zero means no limit, and a negative value becomes zero. Text already held is not shortened
    // here.
    m_maxLength = std::max(0, n);
}

void TEdit::SetSelStart(int pos)
{
    m_caret = std::clamp(pos, 0, static_cast<int>(m_text.size()));
    Invalidate();
}

void TEdit::Changed()
{
    Invalidate();
    if (OnChange)
        OnChange(this);
}

void TEdit::KeyDown(int& key, TShiftState shift)
{
    // OnKeyDown runs first; a handler that sets key to 0 sends the switch to default, so nothing
    // is edited.
    TWinControl::KeyDown(key, shift);
    const int size = static_cast<int>(m_text.size());
    switch (key) {
    case VK_LEFT:
        SetSelStart(m_caret - 1);
        break;
    case VK_RIGHT:
        SetSelStart(m_caret + 1);
        break;
    case VK_HOME:
        SetSelStart(0);
        break;
    case VK_END:
        SetSelStart(size);
        break;
    case VK_BACK:
        if (m_caret > 0) {
            m_text.erase(static_cast<std::size_t>(m_caret - 1), 1);
            // The caret moves before Changed, so an OnChange handler finds it in step with the
            // shorter text.
            --m_caret;
            Changed();
        }
        break;
    case VK_DELETE:
        if (m_caret < size) {
            m_text.erase(static_cast<std::size_t>(m_caret), 1);
            Changed();
        }
        break;
    default:
        return;
    }
    // The key counts as used even when nothing moved, such as Backspace at position 0, so
    // form-level key handling does not see it.
    key = 0;
}

void TEdit::KeyPress(char& key)
{
    TWinControl::KeyPress(key);
    if (static_cast<unsigned char>(key) < 32)
        return;
    if (m_maxLength == 0 || static_cast<int>(m_text.size()) < m_maxLength) {
        m_text.insert(m_text.begin() + m_caret, key);
        ++m_caret;
        Changed();
    } else {
        // A full field refuses the character with the desktop's bell.
        Application().GetBackend().Beep();
    }
    key = 0;
}

void TEdit::DoEnter()
{
    Invalidate();
    TWinControl::DoEnter();
}

void TEdit::DoExit()
{
    Invalidate();
    TWinControl::DoExit();
}

void TEdit::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect oldClip = screen.Clip();
    screen.SetClip(plat::Intersect(oldClip, plat::Intersect(r, update)));
    // A sunken edge, then the white inside.
    screen.BrushClear = false;
    screen.BrushColor = plat::clBtnShadow;
    screen.FillRect({r.left, r.top, r.right, r.top + 1});
    screen.FillRect({r.left, r.top, r.left + 1, r.bottom});
    screen.BrushColor = plat::clBtnHighlight;
    screen.FillRect({r.left, r.bottom - 1, r.right, r.bottom});
    screen.FillRect({r.right - 1, r.top, r.right, r.bottom});
    screen.BrushColor = Color;
    const plat::PixRect inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    screen.FillRect(inside);
    screen.Font = Font;
    screen.BrushClear = true;
    plat::PixRect text{inside.left + 2, inside.top, inside.right - 2, inside.bottom};
    screen.DrawText(m_text, text, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    if (Focused()) {
        // With the field at x 100 and 30 pixels of text before the caret, text.left is 103 and the
        // caret line is drawn at 133.
        const int x =
            text.left + screen.TextWidth(std::string_view(m_text).substr(0, static_cast<std::size_t>(m_caret)));
        screen.BrushClear = false;
        screen.BrushColor = Font.color;
        screen.FillRect({x, inside.top + 2, x + 1, inside.bottom - 2});
    }
    screen.SetClip(oldClip);
}

} // namespace plat::gui
