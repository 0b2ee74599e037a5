#include "menu/mdlplatform.hpp"

#include "desktop/topicmap.hpp"

#include "menu/gamemenuutils.hpp"
#include "menu/helptopics.hpp"
#include "menu/inifiles.hpp"
#include "menu/quormessages.hpp"
#include "plat/clock.hpp"
#include "plat/crt.hpp"
#include "plat/ddraw.hpp"
#include "plat/gui.hpp"
#include "plat/path.hpp"
#include "plat/spawn.hpp"

namespace menu {

// --- display ------------------------------------------------------------------------

bool TDisplayModule::SetDisplayMode(int width, int height, int bitsPerPixel)
{
    auto& display = plat::gui::Application().GetBackend().Display();
    plat::gui::DisplayMode mode;
    for (int i = 0; display.EnumMode(i, mode); ++i)
        if (mode.width == width && mode.height == height && mode.bits == bitsPerPixel && display.ChangeMode(mode))
            return true;
    return false;
}

bool TDisplayModule::SetMode800x600()
{
    for (int bits : {24, 16, 15, 32})
        if (SetDisplayMode(800, 600, bits))
            return true;
    return false;
}

bool TDisplayModule::SetMode640x480()
{
    for (int bits : {24, 16, 15, 32})
        if (SetDisplayMode(640, 480, bits))
            return true;
    return false;
}

void TDisplayModule::RestoreDesktopMode()
{
    plat::gui::Application().GetBackend().Display().RestoreDesktopMode();
}

void TDisplayModule::SetMenuMode()
{
    if (m_windowed)
        RestoreDesktopMode();
    else
        SetMode800x600();
}

void TDisplayModule::DoLoad()
{
    TIniFile ini(GameMenuUtils::GetMenuIniFileName());
    m_windowed = ini.ReadBool("General", "Windowed", false);
}

void TDisplayModule::DoInitialize()
{
    if (!m_windowed)
        SetMode800x600();
    HideShell();
}

void TDisplayModule::DoFinalize()
{
    if (!m_windowed)
        RestoreDesktopMode();
    ShowShell();
}

// --- display devices ----------------------------------------------------------------

void TDirectXInfoModule::DoInitialize()
{
    m_devices = std::make_unique<std::vector<std::pair<std::string, std::string>>>();
    plat::direct_draw_enumerate([this](const plat::DDGuid* guid, const std::string& description, const std::string&) {
        m_devices->emplace_back(description, guid ? plat::dd_guid_text(*guid) : std::string());
        return true;
    });
}

void TDirectXInfoModule::DoFinalize()
{
    m_devices.reset();
}

int TDirectXInfoModule::DeviceCount() const
{
    dsk::Assert(m_devices != nullptr, " Field 'FDeviceList' cannot be nil");
    return static_cast<int>(m_devices->size());
}

void TDirectXInfoModule::GetDeviceName(int index, std::string& text) const
{
    dsk::Assert(index >= 0 && index < DeviceCount(), " Parameter 'aIndex'has an illegal value");
    text = (*m_devices)[static_cast<std::size_t>(index)].first;
}

void TDirectXInfoModule::GetDeviceGuid(int index, std::string& text) const
{
    dsk::Assert(index >= 0 && index < DeviceCount(), " Parameter 'aIndex'has an illegal value");
    text = (*m_devices)[static_cast<std::size_t>(index)].second;
}

// --- help ---------------------------------------------------------------------------

namespace {
// How often a running opener is asked whether it ended.
constexpr std::uint32_t kHelpPollMs = 100;
// How long after a click on Help the busy cursor shows at most: the opener's search for a
// program takes up to about 13 s, and an opener whose browser started returns only when
// the browser closes, which nothing here sees.
constexpr std::uint64_t kHelpBusyMs = 15000;
} // namespace

THelpModule::THelpModule() = default;
THelpModule::~THelpModule() = default;

void THelpModule::DoCreated()
{
    m_topics = std::make_unique<std::vector<std::pair<std::string, int>>>();
}

void THelpModule::DoDestroying()
{
    m_pollTimer.reset();
    m_openings.clear();
    m_topics.reset();
}

void THelpModule::DoInitialize()
{
    CheckTopics();
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    m_helpFile = GameMenuUtils::GetAppFilePath(ini.ReadString("General", "HelpFile", ""));
    const auto dot = m_helpFile.find_last_of('.');
    const auto sep = m_helpFile.find_last_of('/');
    m_mapFile = (dot != std::string::npos && dot > sep ? m_helpFile.substr(0, dot) : m_helpFile) + ".GHC";
    for (const std::string& f : {m_helpFile, m_mapFile})
        dsk::Assert(plat::file_exists(f), "Help file (" + f + ") was not found");
    *m_topics = dsk::ReadTopicMap(m_mapFile);
}

void THelpModule::CheckTopics() const
{
    dsk::Assert(m_topics != nullptr, "Help Context was not initialized properly");
}

void THelpModule::GetTopicName(int helpId, std::string& name) const
{
    name = std::string(HelpTopicName(helpId));
}

int THelpModule::GetContext(const std::string& name) const
{
    CheckTopics();
    for (const auto& [topic, context] : *m_topics)
        if (plat::iequals(topic, name))
            return context;
    return 0;
}

void THelpModule::ShowTopic(const std::string& name) const
{
    // While the opener of a page runs (it searches for a program for seconds, or returns
    // only when the browser it started closes), a further click for that page starts no
    // other: without a browser each would end in a box of its own, one after the other.
    // Another screen's page opens as ever.
    PollOpenings();
    const int context = GetContext(name);
    const std::string target = plat::help_target(m_helpFile, context);
    for (const auto& opening : m_openings)
        if (opening->target() == target)
            return;
    m_openings.push_back(std::make_unique<plat::HelpOpening>(m_helpFile, context));
    m_busyUntil = plat::clock().now_ms() + kHelpBusyMs;
    PollOpenings();
    if (m_openings.empty())
        return;
    // The opener runs on while the menu handles its messages; its end is polled.
    if (!m_pollTimer) {
        m_pollTimer = std::make_unique<plat::gui::TTimer>(nullptr);
        m_pollTimer->SetInterval(kHelpPollMs);
        m_pollTimer->OnTimer = [this](dsk::TObject*) { PollOpenings(); };
    }
    m_pollTimer->SetEnabled(true);
}

void THelpModule::PollOpenings() const
{
    // The finished ones leave the list before a message box's own loop can poll again.
    std::vector<std::string> failed;
    for (auto it = m_openings.begin(); it != m_openings.end();) {
        const plat::HelpOpening::State state = (*it)->poll();
        if (state == plat::HelpOpening::State::Opening) {
            ++it;
            continue;
        }
        if (state == plat::HelpOpening::State::Failed)
            failed.push_back((*it)->target());
        it = m_openings.erase(it);
    }
    if (m_openings.empty() && m_pollTimer)
        m_pollTimer->SetEnabled(false);
    // The busy cursor tells that the click was taken while an opener searches; the arrow
    // is back before any box.
    const bool busy = !m_openings.empty() && plat::clock().now_ms() < m_busyUntil;
    if (busy != m_busy) {
        m_busy = busy;
        plat::gui::Application().GetBackend().SetBusyCursor(busy);
    }
    // Where no program can open the help (no web browser), the person is told so on the
    // screen, with the page it tried, to open by hand.
    for (const std::string& target : failed)
        menu::QuorMessageBox("No program could open the help page \"" + target +
                                 "\". Open it with a web browser to read the help.",
                             dsk::qmtWarning, dsk::qmbOK, dsk::qmdOK);
}

void THelpModule::ShowHelpTopic(int helpId) const
{
    std::string name;
    GetTopicName(helpId, name);
    ShowTopic(name);
}

} // namespace menu
