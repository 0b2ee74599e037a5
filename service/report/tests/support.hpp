#pragma once
// The report over a drive root of the test's own: the service model started as the tool
// starts it (with the report's description), a fixed clock, recorded message boxes, a
// product, a user, two fixture sections with fixed text and a drive C whose free space the
// test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plat/clock.hpp"
#include "service/model.hpp"
#include "service/report.hpp"
#include "service/techfacts.hpp"
#include "testsupport/testsupport.hpp"

namespace reporttest {

// Facts that know only drive C, with the free space the test sets.
class DriveFacts : public svc::TSystemFacts {
public:
    std::uint64_t freeBytes = std::uint64_t(1) << 30;
    bool MemoryStatus(svc::TMemoryFacts&) override { return false; }
    bool OsVersion(svc::TOsVersionFacts&) override { return false; }
    std::string Environment(const std::string&) override { return {}; }
    int JoystickIds() override { return 0; }
    bool JoystickCaps(int, svc::TJoystickFacts&) override { return false; }
    int SoundDeviceCount(svc::TSoundKind) override { return 0; }
    bool SoundDeviceCaps(svc::TSoundKind, int, svc::TSoundDeviceFacts&) override { return false; }
    std::string LocaleString(svc::TLocaleItem) override { return {}; }
    int AnsiCodePage() override { return 1252; }
    int OemCodePage() override { return 850; }
    bool DebugSystem() override { return false; }
    std::string StartupFolder() override { return {}; }
    std::string StartupMask() override { return {}; }
    std::string TempPath() override { return {}; }
    int DriveType(char letter) override { return letter == 'C' ? 3 : 1; }
    bool DiskFreeSpace(char letter, svc::TDiskSpaceFacts& out) override
    {
        if (letter != 'C')
            return false;
        out.sectorsPerCluster = 1;
        out.bytesPerSector = 1;
        out.freeClusters = freeBytes;
        out.totalClusters = freeBytes * 2;
        return true;
    }
    bool VolumeInformation(char, svc::TVolumeFacts&) override { return false; }
    int MCIDeviceCount() override { return 0; }
    bool MCIDevice(int, svc::TMCIDeviceFacts&) override { return false; }
    bool ScreenSaver(svc::TScreenSaverFacts&) override { return false; }
    std::vector<svc::TDisplayModeFacts> DisplayModes() override { return {}; }
    bool CurrentDisplayMode(svc::TDisplayModeFacts&) override { return false; }
    bool Printers(std::vector<svc::TPrinterFacts>&) override { return false; }
    bool Processor(svc::TProcessorFacts&) override { return false; }
};

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path root() const { return dir.path(); }
    // The program folder: "Service" below the drive root.
    std::filesystem::path program() const { return dir.path() / "Service"; }
    // The game's product with the service centre of the generated registry, and a user
    // with every field filled.
    svc::TQuorApplication* product();
    svc::TUser* user();
    // Replaces the general item's sections with two whose text is fixed: SystemSummary
    // and Joystick.
    void use_fixture_sections();
    // A report of "Reports\Velorne Racer\Report01" about the product.
    svc::THelpdeskReport* open_report(const std::string& rel = "Reports\\Velorne Racer\\Report01");

    testsupport::ScratchDir dir;
    DriveFacts facts;
    std::vector<std::string> messages; // every message box's text

private:
    std::string m_oldRoot;
    plat::ManualClock m_clock;
    svc::TQuorApplication* m_product = nullptr;
    svc::TUser* m_user = nullptr;
    std::vector<svc::THelpdeskReport*> m_reports;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

} // namespace reporttest
