#pragma once
// The launcher's platform on this system: processes through posix_spawn, profile reads,
// message boxes, and one black borderless full-screen SDL window with the pointer hidden,
// which handles its messages and repaints also while a child runs.
#include "zorer/launcher.hpp"

struct SDL_Window;

namespace zorer {

class SystemPlatform : public LauncherPlatform {
public:
    SystemPlatform();
    ~SystemPlatform() override;
    SystemPlatform(const SystemPlatform&) = delete;
    SystemPlatform& operator=(const SystemPlatform&) = delete;

    std::string CurrentFolder() override;
    std::string FullPath(const std::string& name) override;
    bool ChangeFolder(const std::string& folder) override;
    bool FileExists(const std::string& path) override;
    int SpawnAndWait(const std::string& program, const std::string& argument) override;
    int ReadProfileInt(const std::string& section, const std::string& key, int def, const std::string& file) override;
    void MessageBox(const std::string& caption, const std::string& text) override;
    WindowResult CreateWindow(const std::string& className) override;
    void ShowWindow(bool show) override;
    void CloseWindow() override;
    bool PumpMessages() override;
    void OpenUrl(const std::string& url) override;

private:
    void Paint();

    bool m_videoStarted = false;
    bool m_closeRequested = false;
    SDL_Window* m_window = nullptr;
};

} // namespace zorer
