/*
 * Gives the tests a system whose answers they set themselves. SetUp points the drive root at a
 * scratch folder, reloads the registry from it, starts the desktop framework and hands the
 * fixture's facts to the service code. A test then changes facts or writes files before it
 * collects a section. TearDown takes the facts away before the framework is finalized and puts the
 * old drive root back last.
 */
#include "support.hpp"

#include <fstream>

#include "desktop/finalize.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "service/techinfo.hpp"

namespace techtest {

bool FixedFacts::MemoryStatus(svc::TMemoryFacts& out)
{
    if (!memory)
        return false;
    out = *memory;
    return true;
}

bool FixedFacts::OsVersion(svc::TOsVersionFacts& out)
{
    if (!os)
        return false;
    out = *os;
    return true;
}

std::string FixedFacts::Environment(const std::string& name)
{
    const auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
}

bool FixedFacts::JoystickCaps(int id, svc::TJoystickFacts& out)
{
    const auto it = joysticks.find(id);
    if (it == joysticks.end())
        return false;
    out = it->second;
    return true;
}

int FixedFacts::SoundDeviceCount(svc::TSoundKind kind)
{
    const auto it = soundCounts.find(kind);
    return it == soundCounts.end() ? 0 : it->second;
}

bool FixedFacts::SoundDeviceCaps(svc::TSoundKind kind, int id, svc::TSoundDeviceFacts& out)
{
    // Indexing adds an empty map for a kind not yet set, so an unknown kind ends in the same false
    // as an unknown id.
    const auto& devices = sound[kind];
    const auto it = devices.find(id);
    if (it == devices.end())
        return false;
    out = it->second;
    return true;
}

std::string FixedFacts::LocaleString(svc::TLocaleItem item)
{
    const auto it = locale.find(item);
    return it == locale.end() ? std::string() : it->second;
}

void TechInfoTest::SetUp()
{
    m_oldRoot = plat::drive_root();
    plat::set_drive_root(dir.path().string());
    plat::reg::reload();
    dsk::StartDesktopFramework();
    auto* model = new dsk::TAppModel("Quor-Service");
    model->AddObjDescTypes({&svc::TServiceItemDesc::StaticClass(), &svc::TUserDesc::StaticClass()});
    facts.tempPath = (dir.path() / "temp").string() + "/";
    std::filesystem::create_directories(dir.path() / "temp");
    svc::SetSystemFacts(&facts);
}

void TechInfoTest::TearDown()
{
    // The service code holds a pointer to a member of this fixture, so it is cleared while that
    // member still lives.
    svc::SetSystemFacts(nullptr);
    dsk::TFinalizationList::Finalize();
    plat::reg::reload();
    plat::set_drive_root(m_oldRoot);
}

void TechInfoTest::write_file(const std::string& rel, const std::string& bytes) const
{
    const std::filesystem::path path = dir.path() / rel;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

void TechInfoTest::write_machine_registry(const std::string& body) const
{
    write_file("Registry/HKEY_LOCAL_MACHINE.reg", "REGEDIT4\r\n\r\n" + body);
    plat::reg::reload();
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace techtest
