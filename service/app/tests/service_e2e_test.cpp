// The real `service` in a copy of the generated product folder, driven by its run script:
// the main window on "-r", the window state it leaves, and the starts that must stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/sha256.hpp"
#include "testsupport/child.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/testsupport.hpp"

namespace {

struct Outcome {
    int code = -1;
    std::string log, err;
};

class ServiceProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path from = testsupport::product_dir();
        ASSERT_TRUE(std::filesystem::exists(from / "Service/service")) << from;
        std::filesystem::copy(from, dir.path() / "product", std::filesystem::copy_options::recursive);
    }
    std::filesystem::path product() const { return dir.path() / "product"; }
    Outcome Start(const std::string& script, std::vector<std::string> args)
    {
        testsupport::write_text(dir.path() / "script.txt", script);
        testsupport::ChildOptions o;
        o.folder = product() / "Service";
        o.program = "./service";
        o.args = std::move(args);
        o.set_env = {{"QT_QPA_PLATFORM", "offscreen"},
                     {"SERVICE_RUN_SCRIPT", (dir.path() / "script.txt").string()},
                     {"SERVICE_RUN_LOG", (dir.path() / "run.log").string()}};
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.stderr_file = dir.path() / "stderr.txt";
        const testsupport::ChildResult r = testsupport::run_child(o);
        Outcome run{r.exit_code, "", r.stderr_text};
        if (std::filesystem::exists(dir.path() / "run.log"))
            run.log = testsupport::read_text(dir.path() / "run.log");
        return run;
    }
    // The test's run folder, where the window's pictures are left (before the scratch
    // folder becomes the current one).
    std::filesystem::path runFolder = std::filesystem::current_path();
    testsupport::ScratchDir dir;
};

TEST_F(ServiceProgram, StartsOnTheGeneralEntryAndKeepsItsWindowStateOnAltF4)
{
    const Outcome r = Start("form TfrmMain\nshot main.png\nkey Alt+F4\n", {"-r"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.log.find("show TfrmMain \"Quorvani Service\""), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("close TfrmMain"), std::string::npos) << r.log;
    EXPECT_TRUE(std::filesystem::exists(product() / "Service/main.png"));
    const std::string reg = testsupport::read_text(product() / "Registry/HKEY_CURRENT_USER.reg");
    const std::size_t key = reg.find("[HKEY_CURRENT_USER\\Software\\Quorvani\\Shared\\Service\\MainForm]");
    ASSERT_NE(key, std::string::npos) << reg;
    const std::string values = reg.substr(key, reg.find("\n\n", key) - key);
    for (const char* line :
         {"\"Maximized\"=dword:00000000", "\"StatusBar\"=dword:00000001", "\"ListView\"=dword:00000000",
          "\"Left\"=hex:", "\"Top\"=hex:", "\"Width\"=hex:", "\"Height\"=hex:"})
        EXPECT_NE(values.find(line), std::string::npos) << line << "\n" << values;
}

TEST_F(ServiceProgram, TheViewButtonsShowTheThreeStyles)
{
    const Outcome r = Start("form TfrmMain\n"
                            "click btnDetails\nshot service_details.png\n"
                            "click btnLijst\nshot service_list.png\n"
                            "click btnGrotepictogrammen\nshot service_icons.png\n"
                            "click btnDetails\nkey Alt+F4\n",
                            {"-rVelorne", "Racer"});
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    for (const char* shot : {"service_details.png", "service_list.png", "service_icons.png"}) {
        const std::filesystem::path made = product() / "Service" / shot;
        ASSERT_TRUE(std::filesystem::exists(made)) << shot;
        std::filesystem::copy_file(made, runFolder / shot, std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_NE(testsupport::read_bytes(product() / "Service/service_details.png"),
              testsupport::read_bytes(product() / "Service/service_icons.png"));
    // The style chosen last is kept.
    const std::string reg = testsupport::read_text(product() / "Registry/HKEY_CURRENT_USER.reg");
    EXPECT_NE(reg.find("\"ListView\"=dword:00000003"), std::string::npos) << reg;
}

TEST_F(ServiceProgram, BadStartsShowWhyAndEndWithCodeOne)
{
    const std::filesystem::path ghc = product() / "Service/ServiceHelp.ghc";
    const std::filesystem::path hklm = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    const std::string goodGhc = testsupport::read_text(ghc);
    const std::string goodReg = testsupport::read_text(hklm);
    struct {
        const char* what;
        std::function<void()> damage;
        std::string shown;
    } cases[] = {
        {"no help contexts", [&] { std::filesystem::remove(ghc); }, "Help context file not found"},
        {"a line without its prefix", [&] { testsupport::write_text(ghc, goodGhc + "hw_Extra = 9\n"); },
         "No prefix on line"},
        {"a damaged registry file", [&] { testsupport::write_text(hklm, goodReg + "[HKEY_LOCAL_MACHINE\\Broken\n"); },
         "HKEY_LOCAL_MACHINE.reg, line"},
    };
    for (const auto& c : cases) {
        c.damage();
        const std::string regBefore = testsupport::read_text(hklm);
        const Outcome r = Start("form TfrmMain\nkey Alt+F4\n", {});
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << c.what << "\n" << r.log;
        EXPECT_EQ(r.log.find("show TfrmMain"), std::string::npos) << c.what;
        EXPECT_EQ(testsupport::read_text(hklm), regBefore) << c.what;
        testsupport::write_text(ghc, goodGhc);
        testsupport::write_text(hklm, goodReg);
    }
}

// The online update end to end: the store's update address points at the loopback server,
// the wizard lists the tool's own newer version, downloads and checks it, and the main
// window then offers it as a service of the general entry.
TEST_F(ServiceProgram, OnlineUpdateDownloadsTheToolsNewVersionIntoAService)
{
    const std::filesystem::path site = dir.path() / "site";
    std::string package = "MZ";
    for (int i = 0; i < 4000; ++i)
        package += static_cast<char>('a' + i % 26);
    testsupport::write_text(site / "pkg/service_setup.exe", package);
    testsupport::HttpServer server(site.string());
    testsupport::write_text(site / "Update2.ini", "[Quorvani Service]\r\nReleaseVersion=1.2\r\nUpdateSize=4\r\n"
                                                  "UpdateExe=" +
                                                      server.url("/pkg/service_setup.exe") + "\r\nUpdateSha256=" +
                                                      plat::sha256_hex(package) + "\r\nReleaseDate=20261201\r\n");
    const std::filesystem::path machine = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    std::string reg = testsupport::read_text(machine);
    const std::string builtIn = "https://update.example.com/service/Update2.ini";
    ASSERT_NE(reg.find(builtIn), std::string::npos);
    reg.replace(reg.find(builtIn), builtIn.size(), server.url("/Update2.ini"));
    testsupport::write_text(machine, reg);

    const Outcome r = Start("form TfrmMain\n"
                            "select lstServices Online Update\n"
                            "key Return\n"
                            "form TfrmOnlineUpdate\n"
                            "click NextButton\n"
                            "form TfrmOnlineUpdate\n"
                            "select lstUpdates Quorvani Service\n"
                            "check lstUpdates on\n"
                            "shot online_update_e2e_offers.png\n"
                            "click NextButton\n"
                            "form TfrmOnlineUpdate\n"
                            "select lstSetups Quorvani Service update\n"
                            "shot online_update_e2e_install.png\n"
                            "click NextButton\n"
                            "form TfrmMain\n"
                            "select lstServices Quorvani Service update\n"
                            "shot online_update_e2e_main.png\n"
                            "key Alt+F4\n",
                            {"-r"});
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    EXPECT_NE(r.log.find("show TfrmOnlineUpdate"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("show TfrmOnlineUpdateDownload"), std::string::npos) << r.log;
    const std::filesystem::path setup = product() / "Service/Updates/(Algemeen)/setup.exe";
    EXPECT_EQ(testsupport::read_text(setup), package);
    EXPECT_EQ(testsupport::read_text(setup.string() + ".sha256"), plat::sha256_hex(package) + "\n");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].line, "GET /Update2.ini HTTP/1.1");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Quorvani Service 1.1.0.0");
    EXPECT_EQ(requests[1].line, "GET /pkg/service_setup.exe HTTP/1.1");
    for (const char* shot :
         {"online_update_e2e_offers.png", "online_update_e2e_install.png", "online_update_e2e_main.png"}) {
        const std::filesystem::path made = product() / "Service" / shot;
        EXPECT_TRUE(std::filesystem::exists(made)) << shot;
        if (std::filesystem::exists(made))
            std::filesystem::copy_file(made, runFolder / shot, std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
