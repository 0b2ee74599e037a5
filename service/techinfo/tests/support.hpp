#pragma once
// The sections over fixed facts: a provider whose answers the tests set, a drive root of
// the test's own and the service model started as the tool starts it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/model.hpp"
#include "service/techfacts.hpp"
#include "testsupport/testsupport.hpp"

namespace techtest {

class FixedFacts : public svc::TSystemFacts {
public:
    std::optional<svc::TMemoryFacts> memory;
    std::optional<svc::TOsVersionFacts> os;
    std::map<std::string, std::string> environment;
    int joystickIds = 0;
    // By id; an id without an entry cannot be read.
    std::map<int, svc::TJoystickFacts> joysticks;
    // By kind: the device count, and the readable devices by id (kSoundMapper included).
    std::map<svc::TSoundKind, int> soundCounts;
    std::map<svc::TSoundKind, std::map<int, svc::TSoundDeviceFacts>> sound;
    std::map<svc::TLocaleItem, std::string> locale;
    int ansiCodePage = 1252, oemCodePage = 850;
    std::string startupFolder, startupMask = "*.desktop", tempPath;

    bool MemoryStatus(svc::TMemoryFacts& out) override;
    bool OsVersion(svc::TOsVersionFacts& out) override;
    std::string Environment(const std::string& name) override;
    int JoystickIds() override { return joystickIds; }
    bool JoystickCaps(int id, svc::TJoystickFacts& out) override;
    int SoundDeviceCount(svc::TSoundKind kind) override;
    bool SoundDeviceCaps(svc::TSoundKind kind, int id, svc::TSoundDeviceFacts& out) override;
    std::string LocaleString(svc::TLocaleItem item) override;
    int AnsiCodePage() override { return ansiCodePage; }
    int OemCodePage() override { return oemCodePage; }
    bool DebugSystem() override { return false; }
    std::string StartupFolder() override { return startupFolder; }
    std::string StartupMask() override { return startupMask; }
    std::string TempPath() override { return tempPath; }
};

class TechInfoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path root() const { return dir.path(); }
    // Writes a file under the drive root, making its folders.
    void write_file(const std::string& rel, const std::string& bytes) const;
    // Replaces HKEY_LOCAL_MACHINE's file with the text's keys.
    void write_machine_registry(const std::string& body) const;
    testsupport::ScratchDir dir;
    FixedFacts facts;

private:
    std::string m_oldRoot;
};

// The fragments joined by line ends, as the report file holds them.
std::string joined(const std::vector<std::string>& lines);

} // namespace techtest
