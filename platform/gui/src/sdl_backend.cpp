// The SDL backend: one window of 800x600 logical pixels; events become the layer's
// events with Windows virtual-key codes and logical mouse coordinates.
#include <SDL.h>

#include <iterator>

#include "plat/desktop_area.hpp"
#include "plat/gui.hpp"
#include "plat/sdl_video.hpp"
#include "plat/window.hpp"

namespace plat::gui {
namespace {

int generic_vk(int vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// UTF-8 to Windows-1252 bytes: code points below 256 map to themselves (the printable
// range the menu types), others are dropped.
std::string to_1252(const char* utf8)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        unsigned cp = 0;
        int extra = 0;
        if (*s < 0x80) {
            cp = *s;
        } else if ((*s & 0xE0) == 0xC0) {
            cp = *s & 0x1F;
            extra = 1;
        } else if ((*s & 0xF0) == 0xE0) {
            cp = *s & 0x0F;
            extra = 2;
        } else {
            cp = *s & 0x07;
            extra = 3;
        }
        ++s;
        for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s)
            cp = (cp << 6) | (*s & 0x3F);
        if (cp >= 0x20 && cp < 0x100 && cp != 0x7F)
            out += static_cast<char>(cp);
    }
    return out;
}

// Whether SDL knows a frame round the window (a window manager told it one), and its
// top and left.
bool frame_known(SDL_Window* window, int& top, int& left)
{
    int bottom = 0, right = 0;
    top = left = 0;
    return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && (top != 0 || left != 0);
}

// Watches a window a window manager may still be acting on until its client area lies at
// `place`: with its frame back where it had one, without one where it is to be borderless.
// The manager frames a window again as its border comes back, when it gets to it, and puts
// the frame where the window was asked to be while SDL does not know the frame yet: the
// client area came back lower by the title bar (and right by the edge) after each movie,
// until its bottom row left the screen. Taking the border away, it may keep the place its
// frame gave the window: the borderless window that was to cover the desktop from 0,0 stayed
// 20 rows lower, its bottom off the screen, for as long as the menu loaded. So the window is
// watched until the manager has acted (where the window had a frame, until the frame is
// back), and while its client area is off its place it is asked there again, moved by as much
// as it is off; once SDL learns another frame it is first asked to the place itself (SDL
// counts the frame in). It stays (a quarter second, a tenth once a frame it is to have is
// back) or two seconds pass. Without a window manager it stays where it was put.
enum class Frame { Any, Back, None };

void settle_at(SDL_Window* window, SDL_Point place, Frame frame)
{
    const Uint64 end = SDL_GetTicks64() + 2000;
    SDL_Point asked = place;
    int top = 0, left = 0;
    bool known = frame_known(window, top, left);
    bool requested = true; // the place asked for with the frame SDL knows
    int still = 0;
    Uint64 answered = 0; // until when the last request may still be carried out
    while (SDL_GetTicks64() < end) {
        SDL_Delay(10);
        SDL_PumpEvents();
        int nowTop = 0, nowLeft = 0;
        const bool nowKnown = frame_known(window, nowTop, nowLeft);
        if (nowKnown != known || nowTop != top || nowLeft != left) {
            known = nowKnown;
            top = nowTop;
            left = nowLeft;
            asked = place;
            requested = false;
            still = 0;
        }
        if ((frame == Frame::Back && !known) || (frame == Frame::None && known))
            continue; // the manager has not framed the window again or taken its frame away yet
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        if (x == place.x && y == place.y) {
            if (++still >= (known ? 10 : 25))
                return;
            continue;
        }
        still = 0;
        if (SDL_GetTicks64() < answered)
            continue; // the manager has not answered the last request yet
        if (requested) {
            asked.x += place.x - x;
            asked.y += place.y - y;
        }
        requested = true;
        SDL_SetWindowPosition(window, asked.x, asked.y);
        answered = SDL_GetTicks64() + 150;
    }
}

// Makes the window borderless over its display's usable area, and waits until a window
// manager (where one runs) has put it there.
void cover_usable_area(SDL_Window* window)
{
    const SDL_Rect area = plat::usable_area(SDL_GetWindowDisplayIndex(window));
    plat::cover_area(window, area);
    settle_at(window, {area.x, area.y}, Frame::None);
}

// Offers 640x480 and 800x600 at the usual depths; a change makes the window cover the
// screen (the desktop's own mode stays), restoring gives the plain window back at its
// size and place.
//
// Without a window manager nobody carries out a full-screen request: the X window keeps
// its size while SDL takes the desktop's for it, so the picture came out scaled and
// cropped and the mouse points wrong. So the window is also made borderless at 0,0 with
// the desktop's size, which any server carries out, and on the way back it gets its
// border, its size and its place again (SDL then holds the size the window has).
//
// A desktop whose usable area cannot hold the plain window with its frame (a window
// manager's title bar and edges, around the canvas) would leave the window's bottom, and
// with it the screens' buttons, off the screen: centred on 640x480 its corner lies at
// -80,-60, and on 800x600 a title bar of 20 pixels pushes the last 20 rows below the edge.
// There the window is borderless over the usable area from its creation on
// (CreateSdlBackend) and goes back to that when the desktop mode is restored: the
// renderer's logical size scales the canvas into it (smoothly, so no stroke is left out)
// and maps the mouse back, as in full screen.
class SdlDisplay final : public DisplaySettings {
public:
    SdlDisplay(SDL_Window* w, bool scaled) : m_window(w), m_scaled(scaled) {}
    bool EnumMode(int index, DisplayMode& mode) override
    {
        static const DisplayMode kModes[] = {{640, 480, 15}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32},
                                             {800, 600, 15}, {800, 600, 16}, {800, 600, 24}, {800, 600, 32}};
        if (index < 0 || index >= static_cast<int>(std::size(kModes)))
            return false;
        mode = kModes[index];
        return true;
    }
    bool ChangeMode(const DisplayMode&) override
    {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(m_window), &desktop) != 0)
            return false;
        if (!m_covering) {
            SDL_GetWindowPosition(m_window, &m_place.x, &m_place.y);
            SDL_GetWindowSize(m_window, &m_place.w, &m_place.h);
            int top = 0, left = 0;
            m_framed = frame_known(m_window, top, left);
        }
        m_covering = true;
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, 0, 0);
        SDL_SetWindowSize(m_window, desktop.w, desktop.h);
        return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    void RestoreDesktopMode() override
    {
        SDL_SetWindowFullscreen(m_window, 0);
        if (m_scaled) {
            m_covering = false;
            cover_usable_area(m_window);
            return;
        }
        if (!m_covering)
            return;
        m_covering = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, m_place.w, m_place.h);
        SDL_SetWindowPosition(m_window, m_place.x, m_place.y);
        settle_at_place();
    }

private:
    void settle_at_place() { settle_at(m_window, {m_place.x, m_place.y}, m_framed ? Frame::Back : Frame::Any); }

    SDL_Window* m_window;
    bool m_scaled; // the window covers the usable area as the plain one does not fit
    bool m_covering = false;
    bool m_framed = false; // the window had a frame when it went to cover the screen
    SDL_Rect m_place{0, 0, kScreenWidth, kScreenHeight};
};

class SdlBackend final : public Backend {
public:
    SdlBackend(SDL_Window* w, bool scaled) : m_window(w), m_display(w, scaled)
    {
        m_renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        if (m_renderer) {
            SDL_RenderSetLogicalSize(m_renderer, kScreenWidth, kScreenHeight);
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          kScreenWidth, kScreenHeight);
        }
        Show();
    }
    DisplaySettings& Display() override { return m_display; }
    ~SdlBackend() override
    {
        SDL_StopTextInput();
        if (m_busyCursor) {
            SDL_SetCursor(SDL_GetDefaultCursor());
            SDL_FreeCursor(m_busyCursor);
        }
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        plat::destroy_sdl_window(m_window);
        plat::quit_sdl_video();
    }

    bool Poll(GuiEvent& e) override
    {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (Convert(ev, e))
                return true;
        }
        return false;
    }

    void Wait(std::uint64_t ms) override { SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); }

    void SetTitle(const std::string& t) override { SDL_SetWindowTitle(m_window, t.c_str()); }
    // A logical point to the window's point that shows it (they differ while the canvas is
    // scaled).
    void WarpMouse(int x, int y) override
    {
        int wx = x, wy = y;
        if (m_renderer)
            SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
        SDL_WarpMouseInWindow(m_window, wx, wy);
    }
    // The system's wait cursor, made at its first use; SDL shows one cursor over all the
    // program's windows.
    void Beep() override { plat::ring_bell(); }

    void SetBusyCursor(bool busy) override
    {
        if (busy && !m_busyCursor)
            m_busyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        SDL_SetCursor(busy && m_busyCursor ? m_busyCursor : SDL_GetDefaultCursor());
    }

    // The changed rows go up into the streaming texture (the screen's B,G,R,A bytes are
    // ARGB8888 words), which is drawn at the logical 800x600.
    void Present(const plat::PixelView& screen, const plat::PixRect& changed) override
    {
        if (!m_texture || changed.Empty())
            return;
        const SDL_Rect rows{0, changed.top, kScreenWidth, changed.Height()};
        SDL_UpdateTexture(m_texture, &rows, screen.Row(changed.top), static_cast<int>(screen.step));
        m_painted = true;
        Show();
    }

    bool ReadWindowPixels(plat::PixelBuffer& out) override
    {
        int w = 0, h = 0;
        if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0)
            return false;
        plat::PixelBuffer pixels(w, h, 4);
        const plat::PixelView v = pixels.View();
        if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, v.top, static_cast<int>(v.step)) != 0)
            return false;
        out = std::move(pixels);
        return true;
    }

private:
    // Black until the screen is first painted.
    void Show()
    {
        if (!m_renderer)
            return;
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        if (m_texture && m_painted) {
            // Scaled down (a desktop smaller than the canvas), the nearest pixel leaves out
            // every fifth row and column at 640x480.
            plat::choose_scale_mode(m_renderer, m_texture, kScreenWidth, kScreenHeight);
            SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        }
        SDL_RenderPresent(m_renderer);
    }

    // Mouse points arrive in the logical 800x600: the renderer maps them through its
    // logical size and the window's real size.
    bool Convert(const SDL_Event& ev, GuiEvent& e) const
    {
        switch (ev.type) {
        case SDL_QUIT:
            e.kind = GuiEvent::Close;
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                e.kind = GuiEvent::Close;
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) {
                e.kind = GuiEvent::Leave;
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED)
                const_cast<SdlBackend*>(this)->Show();
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = generic_vk(vk_from_scancode(ev.key.keysym.scancode));
            if (!vk)
                return false;
            e.kind = ev.type == SDL_KEYDOWN ? GuiEvent::KeyDown : GuiEvent::KeyUp;
            e.key = vk;
            return true;
        }
        case SDL_TEXTINPUT:
            e.kind = GuiEvent::Text;
            e.text = to_1252(ev.text.text);
            return !e.text.empty();
        case SDL_MOUSEMOTION: {
            e.kind = GuiEvent::MouseMove;
            e.x = ev.motion.x;
            e.y = ev.motion.y;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? GuiEvent::MouseDown : GuiEvent::MouseUp;
            e.x = ev.button.x;
            e.y = ev.button.y;
            e.button = ev.button.button == SDL_BUTTON_RIGHT    ? mbRight
                       : ev.button.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                               : mbLeft;
            return true;
        }
        default:
            return false;
        }
    }

    SDL_Window* m_window;
    SdlDisplay m_display;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Cursor* m_busyCursor = nullptr;
    bool m_painted = false;
};

} // namespace

std::unique_ptr<Backend> CreateSdlBackend(const std::string& title)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window manager that focuses a window when it is clicked passes that click on to
    // it: the click acts as well (SDL would drop a click that comes with the focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // The plain window first where the bare canvas fits; its frame is known once it shows
    // (a window manager puts it around the window as it maps it).
    const SDL_Rect area = plat::usable_area(0);
    bool scaled = !plat::fits_area(area, kScreenWidth, kScreenHeight, 0, 0, 0, 0);
    SDL_Window* w = scaled ? SDL_CreateWindow(title.c_str(), area.x, area.y, area.w, area.h,
                                              SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS)
                           : SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              kScreenWidth, kScreenHeight, SDL_WINDOW_SHOWN);
    if (!w) {
        plat::quit_sdl_video();
        return nullptr;
    }
    if (!scaled && !plat::shown_window_fits(w, kScreenWidth, kScreenHeight)) {
        scaled = true;
        cover_usable_area(w);
    }
    SDL_StartTextInput();
    return std::make_unique<SdlBackend>(w, scaled);
}

} // namespace plat::gui
