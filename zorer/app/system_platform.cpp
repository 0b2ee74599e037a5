// The launcher's platform over posix_spawn, the profile functions and SDL2.
#include "system_platform.hpp"

#include <SDL.h>

#include "plat/msgbox.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/spawn.hpp"

namespace zorer {
namespace {

SDL_Window* g_boxParent = nullptr;

int SdlMessageBox(const std::string& caption, const std::string& text, unsigned)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption.c_str(), text.c_str(), g_boxParent);
    return plat::IDOK;
}

} // namespace

SystemPlatform::SystemPlatform()
{
    plat::set_message_box_backend(&SdlMessageBox);
}

SystemPlatform::~SystemPlatform()
{
    CloseWindow();
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SystemPlatform::CurrentFolder()
{
    return plat::current_folder();
}

std::string SystemPlatform::FullPath(const std::string& name)
{
    return plat::full_path(name);
}

bool SystemPlatform::ChangeFolder(const std::string& folder)
{
    return plat::change_folder(folder);
}

bool SystemPlatform::FileExists(const std::string& path)
{
    return plat::file_exists(path);
}

int SystemPlatform::SpawnAndWait(const std::string& program, const std::string& argument)
{
    // The backdrop stays painted while the child runs: what a child's window uncovers
    // (a movie's full screen, a moved window's frame) is painted black again at once.
    return plat::spawn_and_wait(program, plat::split_command_line(argument), [this] { PumpMessages(); });
}

int SystemPlatform::ReadProfileInt(const std::string& section, const std::string& key, int def, const std::string& file)
{
    return plat::get_private_profile_int(section.c_str(), key.c_str(), def, file.c_str());
}

void SystemPlatform::MessageBox(const std::string& caption, const std::string& text)
{
    plat::message_box(caption, text, plat::MB_ICONWARNING);
}

LauncherPlatform::WindowResult SystemPlatform::CreateWindow(const std::string& className)
{
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A plain software framebuffer: a black window needs no 3D driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return WindowResult::RegisterFailed;
    m_videoStarted = true;
    SDL_SetHint(SDL_HINT_APP_NAME, className.c_str());
    // The backdrop is the desktop's kind of window: a window manager keeps it below every
    // other window, also when it is clicked. As a plain full-screen window, a click on it
    // beside the menu raised it over the menu (and over the game), and the screen stayed
    // black.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // Borderless at 0,0 with the desktop's own size, so it covers the screen also where
    // no window manager carries out the full-screen request; the game sets its own mode
    // later.
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return WindowResult::CreateFailed;
    m_window = SDL_CreateWindow("", 0, 0, desktop.w, desktop.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!m_window)
        return WindowResult::CreateFailed;
    SDL_ShowCursor(SDL_DISABLE);
    g_boxParent = m_window;
    return WindowResult::Ok;
}

void SystemPlatform::Paint()
{
    if (!m_window)
        return;
    if (SDL_Surface* surface = SDL_GetWindowSurface(m_window)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(m_window);
    }
}

void SystemPlatform::ShowWindow(bool show)
{
    if (!m_window)
        return;
    if (show) {
        SDL_ShowWindow(m_window);
        Paint();
    } else {
        SDL_HideWindow(m_window);
    }
}

void SystemPlatform::CloseWindow()
{
    if (!m_window)
        return;
    g_boxParent = nullptr;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
}

bool SystemPlatform::PumpMessages()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A close request while a child runs is kept for the loop's next question.
        if (e.type == SDL_QUIT)
            m_closeRequested = true;
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
            m_closeRequested = true;
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            Paint();
    }
    return m_window != nullptr && !m_closeRequested;
}

void SystemPlatform::OpenUrl(const std::string& url)
{
    plat::open_url(url);
}

} // namespace zorer
