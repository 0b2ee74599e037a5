// The desktop programs' message box on the screen: a window of its own, drawn on a canvas,
// whose text is wrapped to the room the desktop gives and which always lies wholly on the
// desktop, its buttons in reach of the mouse (a box sized to its longest line, as the
// system's box is, ran off a small desktop with its OK).
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "desktop/cp1252.hpp"
#include "gui_internal.hpp"
#include "plat/gui.hpp"
#include "plat/msgbox.hpp"
#include "plat/sdl_video.hpp"

namespace plat::gui {
namespace {

constexpr int kMargin = 12;
constexpr int kEdge = 8;       // the least room between the box and the desktop's edge
constexpr int kMaxWidth = 620; // the widest box, on any desktop
constexpr int kMinWidth = 260;
constexpr int kCaptionHeight = 20;
constexpr int kButtonWidth = 80, kButtonHeight = 24, kButtonGap = 8;

FontSpec text_font()
{
    FontSpec f;
    f.height = 13;
    f.color = clWindowText;
    return f;
}

FontSpec caption_font()
{
    FontSpec f = text_font();
    f.style = fsBold;
    f.color = clWhite;
    return f;
}

} // namespace

std::vector<std::string> WrapMessageText(Canvas& c, std::string_view text, int room)
{
    return wrap_box_text(text, room, [&c](std::string_view line) { return c.TextWidth(line); });
}

MessageBoxLayout LayoutMessageBox(const std::string& caption, const std::string& text, std::size_t buttonCount,
                                  const PixRect& desktop, const PixRect& parent)
{
    PixelBuffer scratch(1, 1);
    Canvas c(scratch.View());
    c.Font = text_font();
    MessageBoxLayout l;
    l.lineHeight = c.TextHeight("Ag") + 2;
    const int widest = std::max(kMinWidth, std::min(kMaxWidth, desktop.Width() - 2 * kEdge));
    const int buttons = static_cast<int>(buttonCount) * (kButtonWidth + kButtonGap) - kButtonGap;
    l.lines = WrapMessageText(c, dsk::Utf8ToCp1252(text), widest - 2 * kMargin);
    int textWidth = 0;
    for (const std::string& line : l.lines)
        textWidth = std::max(textWidth, c.TextWidth(line));
    c.Font = caption_font();
    const int captionWidth = c.TextWidth(dsk::Utf8ToCp1252(caption)) + 2 * kMargin;
    const int width =
        std::min(widest, std::max({kMinWidth, textWidth + 2 * kMargin, buttons + 2 * kMargin, captionWidth}));
    // A text taller than the desktop keeps the lines that fit; the last says more was cut.
    const int fixed = kCaptionHeight + 3 * kMargin + kButtonHeight;
    const int room = std::max(1, (desktop.Height() - 2 * kEdge - fixed) / l.lineHeight);
    if (static_cast<int>(l.lines.size()) > room) {
        l.lines.resize(static_cast<std::size_t>(room));
        l.lines.back() = "...";
    }
    const int height = fixed + static_cast<int>(l.lines.size()) * l.lineHeight;
    // Centred over the program's window (or the desktop), then moved onto the desktop.
    const PixRect over = parent.Empty() ? desktop : parent;
    int left = over.left + (over.Width() - width) / 2;
    int top = over.top + (over.Height() - height) / 2;
    left = std::max(desktop.left, std::min(left, desktop.right - width));
    top = std::max(desktop.top, std::min(top, desktop.bottom - height));
    l.box = {left, top, left + width, top + height};
    l.caption = {1, 1, width - 1, 1 + kCaptionHeight};
    l.text = {kMargin, kCaptionHeight + kMargin, width - kMargin,
              kCaptionHeight + kMargin + static_cast<int>(l.lines.size()) * l.lineHeight};
    int x = (width - buttons) / 2;
    const int y = height - kMargin - kButtonHeight;
    for (std::size_t i = 0; i < buttonCount; ++i, x += kButtonWidth + kButtonGap)
        l.buttons.push_back({x, y, x + kButtonWidth, y + kButtonHeight});
    return l;
}

namespace {

void draw_box(Canvas& c, const MessageBoxLayout& l, const std::string& caption,
              const std::vector<MessageBoxButton>& set, std::size_t focused, int pressed)
{
    const PixRect all{0, 0, l.box.Width(), l.box.Height()};
    c.BrushClear = false;
    c.BrushColor = clBtnFace;
    c.FillRect(all);
    c.BrushColor = cl3DDkShadow;
    c.FrameRect(all);
    c.BrushColor = 0x800000; // the classic active caption's dark blue
    c.FillRect(l.caption);
    c.Font = caption_font();
    PixRect captionText{l.caption.left + 6, l.caption.top, l.caption.right - 6, l.caption.bottom};
    c.DrawText(dsk::Utf8ToCp1252(caption), captionText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    c.Font = text_font();
    int y = l.text.top;
    for (const std::string& line : l.lines) {
        PixRect r{l.text.left, y, l.text.right, y + l.lineHeight};
        c.DrawText(line, r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        y += l.lineHeight;
    }
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        PixRect b = l.buttons[i];
        detail::draw_push_button(c, b, i == focused);
        PixRect label = static_cast<int>(i) == pressed ? Offset(b, 1, 1) : b;
        c.DrawText(set[i].label, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        if (i == focused)
            c.DrawFocusRect({b.left + 3, b.top + 3, b.right - 4, b.bottom - 4});
    }
}

PixRect to_rect(const SDL_Rect& r)
{
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// The program's own shown window (the box is centred over it) and its display.
SDL_Window* program_window(SDL_Window* except)
{
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id);
            w && w != except && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0)
            return w;
    return nullptr;
}

int run_box(const std::string& caption, const std::string& text, const std::vector<MessageBoxButton>& set,
            std::size_t focused, std::size_t escape);

// The program's window shows its last frame again where the box lay. The X server leaves
// a gone window's pixels on the window below it until that one repaints, and a program
// held by a box (or one that shows boxes one after the other while it loads) repaints
// nothing: a closed box would stay on the screen, its OK drawn but dead. A window drawn
// by the software renderer keeps its last frame in its surface, which goes up again.
void show_last_frame(SDL_Window* w)
{
    SDL_Renderer* r = SDL_GetRenderer(w);
    SDL_RendererInfo info{};
    if (r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        SDL_UpdateWindowSurface(w);
}

int show_box(const std::string& caption, const std::string& text, unsigned flags)
{
    const auto set = message_box_buttons(flags);
    std::size_t focused = message_box_default(flags);
    std::size_t escape = set.size() - 1; // Escape picks cancel, else the last button
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i].result == IDCANCEL)
            escape = i;
    // Video is counted: the box's start and end leave the program's as they were.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return set[focused].result;
    const int result = run_box(caption, text, set, focused, escape);
    plat::quit_sdl_video();
    return result;
}

int run_box(const std::string& caption, const std::string& text, const std::vector<MessageBoxButton>& set,
            std::size_t focused, std::size_t escape)
{
    SDL_Window* parent = program_window(nullptr);
    const int display = parent ? std::max(0, SDL_GetWindowDisplayIndex(parent)) : 0;
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(display, &desktop) != 0 || desktop.w <= 0)
        SDL_GetDisplayBounds(display, &desktop);
    PixRect over{};
    if (parent) {
        SDL_Rect p{};
        SDL_GetWindowPosition(parent, &p.x, &p.y);
        SDL_GetWindowSize(parent, &p.w, &p.h);
        over = to_rect(p);
    }
    const MessageBoxLayout l = LayoutMessageBox(caption, text, set.size(), to_rect(desktop), over);
    SDL_Window* w = SDL_CreateWindow(caption.c_str(), l.box.left, l.box.top, l.box.Width(), l.box.Height(),
                                     SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    SDL_Renderer* renderer = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                        l.box.Width(), l.box.Height())
                                    : nullptr;
    if (!texture) {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (w)
            plat::destroy_sdl_window(w);
        return set[focused].result;
    }
    PixelBuffer pixels(l.box.Width(), l.box.Height());
    Canvas canvas(pixels.View());
    int pressed = -1;
    const auto present = [&] {
        draw_box(canvas, l, caption, set, focused, pressed);
        SDL_UpdateTexture(texture, nullptr, pixels.Bytes().data(), l.box.Width() * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    };
    if (parent)
        SDL_SetWindowModalFor(w, parent);
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
    SDL_SetWindowInputFocus(w);
    present();
    const Uint32 id = SDL_GetWindowID(w);
    const auto hit = [&](int x, int y) {
        for (std::size_t i = 0; i < l.buttons.size(); ++i)
            if (x >= l.buttons[i].left && x < l.buttons[i].right && y >= l.buttons[i].top && y < l.buttons[i].bottom)
                return static_cast<int>(i);
        return -1;
    };
    // The other windows' window events (a repaint after the box) wait until it is gone;
    // their input while it shows is dropped, as a modal box takes all input.
    std::vector<SDL_Event> later;
    int result = -1;
    while (result < 0) {
        // The program's timers keep running and its window keeps showing what they
        // change (an animation goes on behind the box); the box waits at most until the
        // next is due.
        const int wait = HasApplication() ? Application().ServeTimersAndScreen() : 100;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, wait))
            continue;
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) {
                if (SDL_Window* other = SDL_GetWindowFromID(e.window.windowID);
                    other && e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    show_last_frame(other);
                later.push_back(e);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                result = set[escape].result;
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                present();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT &&
                (pressed = hit(e.button.x, e.button.y)) >= 0)
                present();
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT && pressed >= 0) {
                if (hit(e.button.x, e.button.y) == pressed)
                    result = set[static_cast<std::size_t>(pressed)].result;
                pressed = -1;
                present();
            }
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE:
                result = set[focused].result;
                break;
            case SDLK_ESCAPE:
                result = set[escape].result;
                break;
            case SDLK_TAB:
            case SDLK_RIGHT:
                focused = (focused + 1) % set.size();
                present();
                break;
            case SDLK_LEFT:
                focused = (focused + set.size() - 1) % set.size();
                present();
                break;
            default:
                break;
            }
            break;
        case SDL_QUIT:
            later.push_back(e);
            result = set[escape].result;
            break;
        default:
            break;
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    plat::destroy_sdl_window(w);
    // The box took the keyboard's focus; without a window manager the X server gives it to
    // nobody when the box goes, and no key would reach the program. Its window takes it back.
    if (parent) {
        show_last_frame(parent);
        SDL_RaiseWindow(parent);
        SDL_SetWindowInputFocus(parent);
    }
    for (SDL_Event& e : later)
        SDL_PushEvent(&e);
    return result;
}

} // namespace

void InstallSdlMessageBox()
{
    plat::set_message_box_backend(&show_box);
}

} // namespace plat::gui
