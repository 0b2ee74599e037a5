// The Linux provider's display and processor answers: the video layer's (SDL's) mode list
// and desktop mode of the first display, and /proc/cpuinfo.
#include <SDL.h>

#include <cstdlib>
#include <sstream>

#include "diskfacts.hpp"

namespace svc {

namespace {

std::function<bool(TDisplayModeFacts&)>& screen_mode_source()
{
    static std::function<bool(TDisplayModeFacts&)> source;
    return source;
}

// The video subsystem for the length of one query; false when it cannot start.
class VideoSession {
public:
    VideoSession() : m_started(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSession()
    {
        if (m_started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool started() const { return m_started; }

private:
    bool m_started;
};

TDisplayModeFacts mode_facts(const SDL_DisplayMode& m)
{
    return TDisplayModeFacts{m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format))};
}

} // namespace

void SetScreenModeSource(std::function<bool(TDisplayModeFacts&)> source)
{
    screen_mode_source() = std::move(source);
}

std::vector<TDisplayModeFacts> LinuxDisplayModes()
{
    std::vector<TDisplayModeFacts> modes;
    VideoSession video;
    if (!video.started())
        return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        // A display without a size (a video driver without screens) has no modes.
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0)
            modes.push_back(mode_facts(m));
    }
    return modes;
}

bool LinuxCurrentDisplayMode(TDisplayModeFacts& out)
{
    if (screen_mode_source() && screen_mode_source()(out))
        return true;
    VideoSession video;
    SDL_DisplayMode m;
    if (!video.started() || SDL_GetDesktopDisplayMode(0, &m) != 0)
        return false;
    out = mode_facts(m);
    return true;
}

bool ParseCpuinfo(const std::string& text, TProcessorFacts& out)
{
    std::istringstream in(text);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (any)
                break; // the end of the first processor
            continue;
        }
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(value.begin());
        if (key == "model name") {
            out.description = value;
            any = true;
        } else if (key == "vendor_id") {
            out.vendor = value;
            any = true;
        } else if (key == "cpu MHz") {
            out.speedMHz = std::strtod(value.c_str(), nullptr);
            any = true;
        }
    }
    return any;
}

} // namespace svc
