#pragma once
// Modules over pieces of the platform: the display mode and the desktop's shell
// windows, the list of display devices, and the help file with its topic map.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menu/basemanager.hpp"

namespace plat {
class HelpOpening;
namespace gui {
class TTimer;
}
} // namespace plat

namespace menu {

// Puts the screen into the menu's mode while the menu runs (unless [General] Windowed
// of the menu INI is 1) and hides the desktop's shell windows (here: a flag only).
class TDisplayModule : public TModule {
public:
    const char* ClassName() const override { return "TDisplayModule"; }
    // Every listed mode of that size and depth is tried until one change takes.
    bool SetDisplayMode(int width, int height, int bitsPerPixel);
    // 24, then 16, 15 and 32 bits per pixel, up to the first success.
    bool SetMode800x600();
    bool SetMode640x480();
    void RestoreDesktopMode();
    void SetMenuMode();
    void HideShell() { m_shellHidden = true; }
    void ShowShell() { m_shellHidden = false; }
    bool Windowed() const { return m_windowed; }
    bool ShellHidden() const { return m_shellHidden; }

protected:
    void DoLoad() override;
    void DoInitialize() override;
    void DoFinalize() override;

private:
    bool m_windowed = false;
    bool m_shellHidden = false;
};

// The display devices in enumeration order: description and GUID text (empty for the
// primary display driver, which has none).
class TDirectXInfoModule : public TModule {
public:
    const char* ClassName() const override { return "TDirectXInfoModule"; }
    void GetDeviceName(int index, std::string& text) const;
    void GetDeviceGuid(int index, std::string& text) const;
    int DeviceCount() const;

protected:
    void DoInitialize() override;
    void DoFinalize() override;

private:
    std::unique_ptr<std::vector<std::pair<std::string, std::string>>> m_devices;
};

// The help file named by [General] HelpFile of the menu INI (in the program's folder)
// and its topic map (the same name with ".GHC").
class THelpModule : public TModule {
public:
    THelpModule();
    ~THelpModule() override;
    const char* ClassName() const override { return "THelpModule"; }
    void GetTopicName(int helpId, std::string& name) const;
    // The context of a topic name (without case); 0 for a name the map lacks.
    int GetContext(const std::string& name) const;
    // Opens the help at the topic's context without waiting for the browser: the menu
    // keeps painting and taking clicks while it starts, under the busy cursor until the
    // opener ended, 15 s at most. When no program can open the help file, a message box
    // says so and names the file, once the opener has told.
    void ShowTopic(const std::string& name) const;
    void ShowHelpTopic(int helpId) const;
    const std::string& HelpFile() const { return m_helpFile; }

protected:
    void DoCreated() override;
    void DoInitialize() override;
    void DoDestroying() override;

private:
    void CheckTopics() const;
    // Handles the openers that ended; the timer polls while any runs.
    void PollOpenings() const;
    std::unique_ptr<std::vector<std::pair<std::string, int>>> m_topics;
    std::string m_helpFile, m_mapFile;
    // The openers still running and the timer that polls them (the opening's state, not
    // the module's).
    mutable std::vector<std::unique_ptr<plat::HelpOpening>> m_openings;
    mutable std::unique_ptr<plat::gui::TTimer> m_pollTimer;
    // Whether the busy cursor shows, and until when it may (the last click's bound).
    mutable bool m_busy = false;
    mutable std::uint64_t m_busyUntil = 0;
};

} // namespace menu
