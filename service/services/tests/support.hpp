#pragma once
// The services over a copy of the generated product's registry, help, game files and
// uninstall stand-in, with an offscreen application, the service model started as the
// tool starts it, recorded message boxes and a recording "xdg-open" first on PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/ulist.hpp"
#include "plat/clock.hpp"
#include "service/model.hpp"
#include "service/services.hpp"
#include "testsupport/testsupport.hpp"

namespace servicestest {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path root() const { return dir.path(); }
    std::filesystem::path program() const { return dir.path() / "Service"; }
    // The products the generated registry and INI file list (owned by the fixture).
    svc::TQuorApplication* discovered(const std::string& name);
    // A product of the fixture's own with the given values.
    svc::TQuorApplication* product(const std::string& name);
    // The names of the item's services, in order.
    std::vector<std::string> service_names(svc::TServiceItem* item);
    // Replaces HKEY_CLASSES_ROOT with the given keys and their default values.
    void set_classes(const std::vector<std::pair<std::string, std::string>>& defaults);
    // What the recording opener received ("<folder>|<argument>" per call).
    std::vector<std::string> opened() const;

    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    dsk::TObjectList products{false};
    std::vector<svc::TServiceRef> services;

private:
    std::string m_oldRoot, m_oldPath;
    plat::ManualClock m_clock;
    bool m_discovered = false;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Writes a shell script and makes it executable.
void write_script(const std::filesystem::path& path, const std::string& body);
// Waits until every started child has ended (at least one).
void reap_children();

} // namespace servicestest
