// The real `service` in a copy of the generated product folder, driven by its run script:
// the main window on "-r", its menus and pop-up menus, the window state it leaves, the
// starts that must stop, and the window on a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/canvas.hpp"
#include "plat/sha256.hpp"
#include "testsupport/child.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace {

// What one run of the program left behind. The defaults (-1, empty text) are what a test sees when
// a value never came.
struct Outcome {
    // -1 is also what the tests expect for a program ended by SIGKILL; a normal end gives 0 and a
    // refused start or failed script gives 1.
    int code = -1;
    // `log` is the run log, where forms shown and closed and message texts are looked up; `err` is
    // standard error, where a script's own failure is reported with its line number.
    std::string log, err;
    long maxRssKb = -1;
};

// Gives each test its own copy of the product folder and a way to run the program in it.
// GoogleTest makes a new fixture object per test, so registry edits, downloads and pictures of one
// test can't reach another; runs within one test do share the folder, and several tests build on
// that.
class ServiceProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path from = testsupport::product_dir();
        // A fatal failure in SetUp keeps the test body from running, so a product folder that
        // isn't built gives this one clear message.
        ASSERT_TRUE(std::filesystem::exists(from / "Service/service")) << from;
        std::filesystem::copy(from, dir.path() / "product", std::filesystem::copy_options::recursive);
    }
    std::filesystem::path product() const { return dir.path() / "product"; }
    // Runs the program once with the script given and waits until it ends. A caller that passes
    // `env` replaces the whole default, so it must name QT_QPA_PLATFORM again. With no
    // `terminateWhen` the program runs to its own end, so the script has to close it; with one,
    // `terminateSignal` is sent once the condition holds.
    Outcome Start(const std::string& script, std::vector<std::string> args,
                  std::vector<std::pair<std::string, std::string>> env = {{"QT_QPA_PLATFORM", "offscreen"}},
                  std::function<bool()> terminateWhen = nullptr, int terminateSignal = SIGTERM)
    {
        // The same file is written anew for each run, so a test may call Start several times with
        // different scripts.
        testsupport::write_text(dir.path() / "script.txt", script);
        testsupport::ChildOptions o;
        // The program starts inside Service/, which is why "./service" is found and why a plain
        // name in a `shot` line ends up as Service/main.png.
        o.folder = product() / "Service";
        o.program = "./service";
        o.args = std::move(args);
        o.set_env = std::move(env);
        // These two variables are added after the caller's own, so every run gets its script and
        // log path whatever `env` holds.
        o.set_env.push_back({"SERVICE_RUN_SCRIPT", (dir.path() / "script.txt").string()});
        o.set_env.push_back({"SERVICE_RUN_LOG", (dir.path() / "run.log").string()});
        // The program must not find the desktop of the machine the tests run on, so the Wayland
        // display is taken away on every run.
        o.unset_env = {"WAYLAND_DISPLAY"};
        // DISPLAY is taken away too unless the caller set it. Only the virtual X server test does,
        // and unsetting it there would leave the xcb platform without a server.
        bool display = false;
        for (const auto& [name, value] : o.set_env)
            display = display || name == "DISPLAY";
        if (!display)
            o.unset_env.push_back("DISPLAY");
        o.terminate_when = std::move(terminateWhen);
        o.terminate_signal = terminateSignal;
        o.stderr_file = dir.path() / "stderr.txt";
        const testsupport::ChildResult r = testsupport::run_child(o);
        Outcome run{r.exit_code, "", r.stderr_text, r.peak_rss_kb};
        // A run that ended before writing a log leaves `log` empty, so the searches in it fail
        // with a readable message instead of an error on opening the file.
        if (std::filesystem::exists(dir.path() / "run.log"))
            run.log = testsupport::read_text(dir.path() / "run.log");
        return run;
    }
    // The test's run folder, where the window's pictures are left (before the scratch
    // folder becomes the current one).
    std::filesystem::path runFolder = std::filesystem::current_path();
    // Has to stay below `runFolder`: members are initialised in the order they are declared, and
    // with the two swapped `runFolder` would name the scratch folder and the pictures would go
    // with it.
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
    // Cuts out this one key, from its header to the blank line that ends it, so that a value of
    // the same name under another key can't satisfy the checks. If the key is the last one and no
    // blank line follows, the length is larger than what is left and substr stops at the end of
    // the text.
    const std::string values = reg.substr(key, reg.find("\n\n", key) - key);
    // The numbers are checked whole, but for the position and size only the type (hex:) is, since
    // their bytes depend on where the window was placed.
    for (const char* line :
         {"\"Maximized\"=dword:00000000", "\"StatusBar\"=dword:00000001", "\"ListView\"=dword:00000000",
          "\"Left\"=hex:", "\"Top\"=hex:", "\"Width\"=hex:", "\"Height\"=hex:"})
        EXPECT_NE(values.find(line), std::string::npos) << line << "\n" << values;
}

TEST_F(ServiceProgram, TheViewButtonsShowTheThreeStyles)
{
    // btnDetails is clicked a second time at the end so that the style kept differs from the one
    // pictured last: the icons are the third picture, yet the registry must hold the details
    // style.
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
        // The scratch copy doesn't outlast the test, so the pictures are copied to the run folder
        // to be looked at; overwriting lets a second run in the same folder succeed.
        std::filesystem::copy_file(made, runFolder / shot, std::filesystem::copy_options::overwrite_existing);
    }
    // Guards against buttons that are clicked without effect: the two pictures would then be the
    // same bytes.
    EXPECT_NE(testsupport::read_bytes(product() / "Service/service_details.png"),
              testsupport::read_bytes(product() / "Service/service_icons.png"));
    // The style chosen last is kept.
    const std::string reg = testsupport::read_text(product() / "Registry/HKEY_CURRENT_USER.reg");
    // 3 is the details style; the menu test, which ends on the list style, expects 2 and a first
    // start leaves 0.
    EXPECT_NE(reg.find("\"ListView\"=dword:00000003"), std::string::npos) << reg;
}

TEST_F(ServiceProgram, BadStartsShowWhyAndEndWithCodeOne)
{
    const std::filesystem::path ghc = product() / "Service/ServiceHelp.ghc";
    const std::filesystem::path hklm = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    // The good texts are kept before any damage, both to build the damaged files from and to
    // restore them after each case.
    const std::string goodGhc = testsupport::read_text(ghc);
    const std::string goodReg = testsupport::read_text(hklm);
    // Each case breaks one thing, and `shown` is a part of the message the log must then hold. The
    // lambdas capture by reference, so they use the paths and good texts above at the moment they
    // are called.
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
        // Read after the damage, so the check below compares with the damaged text: a refused
        // start must neither repair nor rewrite the machine registry.
        const std::string regBefore = testsupport::read_text(hklm);
        const Outcome r = Start("form TfrmMain\nkey Alt+F4\n", {});
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << c.what << "\n" << r.log;
        // The start has to stop before the main window; a message shown on top of a running
        // program would not do.
        EXPECT_EQ(r.log.find("show TfrmMain"), std::string::npos) << c.what;
        EXPECT_EQ(testsupport::read_text(hklm), regBefore) << c.what;
        // Both files are written back whichever one was damaged, so the next case meets only its
        // own damage. This also brings back the help file that the first case removed.
        testsupport::write_text(ghc, goodGhc);
        testsupport::write_text(hklm, goodReg);
    }
}

TEST_F(ServiceProgram, TheMenusAndPopupMenusLeadToTheirFormsAndTheEnd)
{
    // The script goes through the menu bar, then a pop-up menu, then two dialogs closed with
    // Escape, and ends through the menu's own exit item rather than Alt+F4. `form` is given again
    // after each dialog because the lines that follow are meant for the main window.
    const Outcome r = Start("form TfrmMain\n"
                            "click mnuBeeldDetails\n"
                            "shot menu_details.png\n"
                            "popup lstServices\n"
                            "click mnuContextLijst\n"
                            "click mnuHelpInfo\n"
                            "form TfrmAbout\n"
                            "key Escape\n"
                            "form TfrmMain\n"
                            "click mnuBestandMailserverinstelling\n"
                            "form TfrmMailserver\n"
                            "key Escape\n"
                            "form TfrmMain\n"
                            "click mnuBeeldStatusbalk\n"
                            "shot menu_nostatus.png\n"
                            "click mnuBestandAfsluitenServiceprogramma\n",
                            {"-r"});
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    std::size_t at = 0;
    for (const char* line :
         {"show TfrmMain", "show TfrmAbout \"Info\"", "close TfrmAbout",
          "show TfrmMailserver \"Mailserver instelling\"", "close TfrmMailserver", "close TfrmMain"}) {
        // Each search starts where the last one matched, so the lines must appear in this order
        // and not merely somewhere in the log. The ASSERT is needed: going on with npos as the
        // start would make every later search fail too.
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in order in\n" << r.log;
    }
    for (const char* shot : {"menu_details.png", "menu_nostatus.png"})
        std::filesystem::copy_file(product() / "Service" / shot, runFolder / shot,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string reg = testsupport::read_text(product() / "Registry/HKEY_CURRENT_USER.reg");
    // The View menu chose details (3) first and the pop-up menu chose the list (2) after it, so 2
    // shows that the pop-up item took effect.
    EXPECT_NE(reg.find("\"ListView\"=dword:00000002"), std::string::npos) << "the list style chosen last\n" << reg;
    EXPECT_NE(reg.find("\"StatusBar\"=dword:00000000"), std::string::npos) << reg;
}

TEST_F(ServiceProgram, AMenuItemThatCannotBeChosenEndsTheScript)
{
    struct {
        const char* what;
        std::string script;
        std::string shown;
    } cases[] = {
        {"nothing selected to open", "form TfrmMain\nclick mnuBestandOpenen\n",
         "line 2: menu item mnuBestandOpenen is disabled"},
        {"a pop-up item while its menu is closed", "form TfrmMain\nclick mnuContextDetails\n",
         "line 2: the menu of mnuContextDetails is not open"},
    };
    for (const auto& c : cases) {
        const Outcome r = Start(c.script, {"-r"});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.what << "\n" << r.err;
    }
}

TEST_F(ServiceProgram, OnAVirtualXServerTheWindowEqualsItsOffscreenPicture)
{
    // Kept before the first run, because a run can store window state here and the second window
    // might then open with another size or style than the picture.
    const std::string registry = testsupport::read_text(product() / "Registry/HKEY_CURRENT_USER.reg");
    const Outcome off = Start("form TfrmMain\nshot offscreen.png\nquit\n", {"-rVelorne", "Racer"});
    ASSERT_EQ(off.code, 0) << off.err;
    plat::PixelBuffer png;
    ASSERT_TRUE(plat::LoadPng((product() / "Service/offscreen.png").string(), png));
    testsupport::write_text(product() / "Registry/HKEY_CURRENT_USER.reg", registry); // the same start again

    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScreenImage shown;
    // Starts at -3, which stays if no window was ever seen; so a failure tells apart no window, a
    // wrong size and a wrong pixel.
    int first = -3; // the first pixel that differs; -1 none, -2 another size
    // Grabs the window and compares it with the picture; true only if all pixels are equal. It is
    // called again and again while the program runs, so a window not yet there or half painted
    // just gives false and is tried again.
    auto compare = [&] {
        const std::vector<testsupport::ScreenRect> windows = x.shown_windows();
        if (windows.empty())
            return false;
        shown = x.grab(windows.back());
        if (shown.width != png.Width() || shown.height != png.Height()) {
            first = -2;
            return false;
        }
        // Set back to -1 on each try, or a difference from an earlier, unfinished painting would
        // stick. Both loops stop as soon as it changes, so it holds the first difference in
        // reading order.
        first = -1;
        for (int y = 0; y < shown.height && first == -1; ++y)
            for (int xx = 0; xx < shown.width && first == -1; ++xx) {
                const std::uint32_t c = png.View().ColorAt(xx, y); // 0x00BBGGRR
                // Swaps red and blue to match the screen's order. For example 0x00112233 (blue 11,
                // green 22, red 33) becomes 0x330000 | 0x2200 | 0x11 = 0x332211.
                const std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                // The top byte of a screen pixel is masked off, as only the three colours count.
                // The position is stored as one number: x 5 on row 2 of a window 300 wide gives
                // 605.
                if ((shown.at(xx, y) & 0xFFFFFF) != rgb)
                    first = y * shown.width + xx;
            }
        return first == -1;
    };
    // Counts failed comparisons only, since `||` skips it after a match. The 401st failure ends
    // the run, so a window that never matches can't hold the test forever.
    int tries = 0;
    // The window stays until it shows the picture (or a few seconds went by).
    Start("form TfrmMain\nwait 999999999\n", {"-rVelorne", "Racer"},
          {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.display()}}, [&] { return compare() || ++tries > 400; });
    EXPECT_EQ(first, -1) << "window " << shown.width << "x" << shown.height << " against " << png.Width() << "x"
                         << png.Height();
    // Pictures of both sides are left only on a difference, and only if something was grabbed:
    // with no window there is nothing to save.
    if (first != -1 && shown.width > 0) {
        plat::PixelBuffer onScreen(shown.width, shown.height);
        for (int y = 0; y < shown.height; ++y)
            for (int xx = 0; xx < shown.width; ++xx) {
                const std::uint32_t p = shown.at(xx, y); // 0x00RRGGBB to the buffer's B, G, R, A
                std::uint8_t* to = onScreen.View().At(xx, y);
                to[0] = p & 0xFF;
                to[1] = p >> 8 & 0xFF;
                to[2] = p >> 16 & 0xFF;
                // Full opacity; the pixel taken from the screen supplies only the three colours.
                to[3] = 0xFF;
            }
        plat::SavePng(onScreen.View(), (runFolder / "service_on_screen.png").string());
        std::filesystem::copy_file(product() / "Service/offscreen.png", runFolder / "service_offscreen.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// The online update end to end: the store's update address points at the loopback server,
// the wizard lists the tool's own newer version, downloads and checks it, and the main
// window then offers it as a service of the general entry.
TEST_F(ServiceProgram, OnlineUpdateDownloadsTheToolsNewVersionIntoAService)
{
    const std::filesystem::path site = dir.path() / "site";
    // A body of 4002 bytes: the "MZ" that Windows programs begin with, then the alphabet over and
    // over, so a lost or shifted piece changes the text as well as its digest.
    std::string package = "MZ";
    for (int i = 0; i < 4000; ++i)
        package += static_cast<char>('a' + i % 26);
    testsupport::write_text(site / "pkg/service_setup.exe", package);
    testsupport::HttpServer server(site.string());
    // Written after the server has started, because its address is part of the text. The digest is
    // computed from the very body served, so the check of the download can succeed.
    testsupport::write_text(site / "Update2.ini", "[Quorvani Service]\r\nReleaseVersion=1.2\r\nUpdateSize=4\r\n"
                                                  "UpdateExe=" +
                                                      server.url("/pkg/service_setup.exe") + "\r\nUpdateSha256=" +
                                                      plat::sha256_hex(package) + "\r\nReleaseDate=20261201\r\n");
    const std::filesystem::path machine = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    std::string reg = testsupport::read_text(machine);
    const std::string builtIn = "https://update.example.com/service/Update2.ini";
    // Must hold before the replacement: std::string::replace throws when given npos as its
    // position.
    ASSERT_NE(reg.find(builtIn), std::string::npos);
    reg.replace(reg.find(builtIn), builtIn.size(), server.url("/Update2.ini"));
    testsupport::write_text(machine, reg);

    // The wizard's form is named again after each NextButton. The separate form
    // TfrmOnlineUpdateDownload is not driven by the script; only the log shows that it appeared.
    // Selecting the new service in the main window at the end also checks that the list was
    // renewed without a restart.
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
    // The digest file beside the setup holds the hex digits and one newline, nothing more.
    EXPECT_EQ(testsupport::read_text(setup.string() + ".sha256"), plat::sha256_hex(package) + "\n");
    const auto requests = server.requests();
    // Exactly one request for the INI and one for the setup, so a second fetch of either fails
    // here. It is an ASSERT because the lines below index both entries.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].line, "GET /Update2.ini HTTP/1.1");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Quorvani Service 1.1.0.0");
    EXPECT_EQ(requests[1].line, "GET /pkg/service_setup.exe HTTP/1.1");
    for (const char* shot :
         {"online_update_e2e_offers.png", "online_update_e2e_install.png", "online_update_e2e_main.png"}) {
        const std::filesystem::path made = product() / "Service" / shot;
        EXPECT_TRUE(std::filesystem::exists(made)) << shot;
        // A missing picture is already reported above; copying it would throw and hide the result
        // for the others.
        if (std::filesystem::exists(made))
            std::filesystem::copy_file(made, runFolder / shot, std::filesystem::copy_options::overwrite_existing);
    }
}

// The tool killed (SIGKILL) while a new version of its own is on its way, with an earlier
// one downloaded before: the next start leaves nothing of the cut download below Updates/,
// and the earlier update is still offered and whole (its digest matches).
TEST_F(ServiceProgram, AKilledDownloadLeavesTheEarlierUpdateAndNothingElseAfterTheNextStart)
{
    const std::filesystem::path site = dir.path() / "site";
    // Both bodies are 4002 bytes long and differ only in their letter, so only the content can
    // tell which of them is on disk.
    const std::string earlier = "MZ" + std::string(4000, 'e'), later = "MZ" + std::string(4000, 'l');
    testsupport::write_text(site / "pkg/service_setup.exe", earlier);
    testsupport::write_text(site / "stall/service_setup.exe", later);
    testsupport::HttpServer server(site.string());
    // Keeps the second download from finishing, so that the program is still in the middle of it
    // when the signal comes.
    server.set_stall("/stall/service_setup.exe");
    // Rewrites the INI for the next run while the server keeps running. Both offers carry version
    // 1.2; only the address and the digest change.
    auto offer = [&](const std::string& path, const std::string& body) {
        testsupport::write_text(site / "Update2.ini", "[Quorvani Service]\r\nReleaseVersion=1.2\r\nUpdateSize=4\r\n"
                                                      "UpdateExe=" +
                                                          server.url(path) + "\r\nUpdateSha256=" +
                                                          plat::sha256_hex(body) + "\r\nReleaseDate=20261201\r\n");
    };
    const std::filesystem::path machine = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    std::string reg = testsupport::read_text(machine);
    const std::string builtIn = "https://update.example.com/service/Update2.ini";
    ASSERT_NE(reg.find(builtIn), std::string::npos);
    reg.replace(reg.find(builtIn), builtIn.size(), server.url("/Update2.ini"));
    testsupport::write_text(machine, reg);
    // Ends on the click that starts the download, so each run can add its own ending: finish the
    // wizard, or wait to be killed.
    const std::string download = "form TfrmMain\n"
                                 "select lstServices Online Update\n"
                                 "key Return\n"
                                 "form TfrmOnlineUpdate\n"
                                 "click NextButton\n"
                                 "form TfrmOnlineUpdate\n"
                                 "select lstUpdates Quorvani Service\n"
                                 "check lstUpdates on\n"
                                 "click NextButton\n";
    const std::filesystem::path updates = product() / "Service/Updates";
    // Every file and folder below Updates/, by its path below it, in name order.
    auto below = [&] {
        std::vector<std::string> out;
        std::error_code ec;
        // The error_code forms are used because Updates/ may not exist yet and may change while
        // the program works in it; an error simply ends the listing, and a missing folder gives an
        // empty one.
        for (std::filesystem::recursive_directory_iterator it(updates, ec), end; !ec && it != end; it.increment(ec))
            out.push_back(std::filesystem::relative(it->path(), updates).string());
        // Directory order is unspecified, so the names are sorted to be comparable with `pair`.
        std::sort(out.begin(), out.end());
        return out;
    };
    offer("/pkg/service_setup.exe", earlier);
    Outcome r = Start(download + "form TfrmOnlineUpdate\nclick NextButton\nform TfrmMain\nkey Alt+F4\n", {"-r"});
    ASSERT_EQ(r.code, 0) << r.err << r.log;
    // The state after a finished download: the folder, the setup and its digest. The last start
    // must come back to exactly this.
    const std::vector<std::string> pair{"(Algemeen)", "(Algemeen)/setup.exe", "(Algemeen)/setup.exe.sha256"};
    ASSERT_EQ(below(), pair);

    offer("/stall/service_setup.exe", later);
    // Once true it stays true, so the result doesn't depend on what the folder holds at a later
    // look.
    bool parted = false;
    // The long wait keeps the program alive until the .part file is seen. SIGKILL can't be caught,
    // so the program gets no chance to tidy up and the cleaning is left to the next start.
    r = Start(
        download + "wait 999999999\n", {"-r"}, {{"QT_QPA_PLATFORM", "offscreen"}},
        [&] {
            for (const std::string& name : below())
                parted = parted || name.ends_with(".part");
            return parted;
        },
        SIGKILL);
    // Without a begun download the kill would prove nothing, so this is checked on its own.
    EXPECT_TRUE(parted) << "the download did not begin\n" << r.log;
    EXPECT_EQ(r.code, -1) << "killed";

    // This start doesn't open the wizard: the cleaning has to come from starting alone, and
    // selecting the service checks that the earlier update is still listed.
    r = Start("form TfrmMain\nselect lstServices Quorvani Service update\nkey Alt+F4\n", {"-r"});
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    EXPECT_EQ(below(), pair);
    const std::filesystem::path setup = updates / "(Algemeen)/setup.exe";
    EXPECT_EQ(testsupport::read_text(setup), earlier);
    EXPECT_EQ(testsupport::read_text(setup.string() + ".sha256"), plat::sha256_hex(earlier) + "\n");
}

// Update INIs just under the 4 MiB a text download may bring, in the shapes that make a
// reader keep much: 250,000 small sections beside the tool's own, 400,000 keys inside the
// tool's own section, and the tool's section followed by 190,000 more of its name (a key
// each). The
// wizard lists the tool's offer from each, and the program's peak memory stays near that
// of the same walk with an INI of the tool's section alone (the file is read once, and of
// it only the first section of each product's name with the keys an offer has).
TEST_F(ServiceProgram, ALargeUpdateIniIsReadOnceInBoundedMemory)
{
    const std::filesystem::path site = dir.path() / "site";
    testsupport::HttpServer server(site.string());
    // The digest is just 64 letters and the setup isn't put in the site folder, since the walk
    // below stops at the offer and never downloads it.
    const std::string tool = "[Quorvani Service]\r\nReleaseVersion=1.2\r\nUpdateSize=4\r\nUpdateExe=" +
                             server.url("/pkg/service_setup.exe") + "\r\nUpdateSha256=" + std::string(64, 'a') +
                             "\r\nReleaseDate=20261201\r\n";
    char line[32];
    std::string sections, keys = tool, named = tool;
    // Each round adds 16 bytes, 4,000,000 in all. The tool's section comes after them, so the
    // reader has to get past every small section to find the offer.
    for (int i = 0; i < 250'000; ++i) {
        std::snprintf(line, sizeof line, "[s%06d]\r\nA=1\r\n", i);
        sections += line;
    }
    sections += tool;
    // Each round adds 9 bytes, 3,600,000 in all. 399,999 is 61a7f in hex, so five digits are
    // enough and the names stay different. No header comes between, so all the keys belong to the
    // tool's section.
    for (int i = 0; i < 400'000; ++i) {
        std::snprintf(line, sizeof line, "k%05x=\r\n", i);
        keys += line;
    }
    // Each round adds 22 bytes, 4,180,000 in all. With the first section of about 200 bytes that
    // stays under the limit of 4,194,304, with little room for more rounds.
    for (int i = 0; i < 190'000; ++i)
        named += "[Quorvani Service]\nA=\n";
    const std::filesystem::path machine = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    const std::string reg = testsupport::read_text(machine);
    const std::string builtIn = "https://update.example.com/service/Update2.ini";
    ASSERT_NE(reg.find(builtIn), std::string::npos);
    // The program's peak memory for a walk to the tool's offer with the INI given.
    auto peak = [&](const std::string& ini) {
        testsupport::write_text(site / "Update2.ini", ini);
        // Starts from the untouched text each time: the file on disk no longer holds the built-in
        // address after the first walk.
        std::string changed = reg;
        changed.replace(changed.find(builtIn), builtIn.size(), server.url("/Update2.ini"));
        testsupport::write_text(machine, changed);
        const Outcome r = Start("form TfrmMain\n"
                                "select lstServices Online Update\n"
                                "key Return\n"
                                "form TfrmOnlineUpdate\n"
                                "click NextButton\n"
                                "form TfrmOnlineUpdate\n"
                                "select lstUpdates Quorvani Service\n"
                                "key Escape\n"
                                "form TfrmMain\n"
                                "key Alt+F4\n",
                                {"-r"});
        EXPECT_EQ(r.code, 0) << r.err << r.log;
        // A peak of 0 or less would mean that nothing was measured, and the comparison of the
        // shapes would then say nothing.
        EXPECT_GT(r.maxRssKb, 0);
        return r.maxRssKb;
    };
    const long small = peak(tool);
    // Pointers, so that the table doesn't hold second copies of texts of about 4 MB.
    const std::pair<const char*, const std::string*> shapes[] = {
        {"250,000 small sections", &sections},
        {"400,000 keys in the tool's section", &keys},
        {"190,000 more sections of the tool's name", &named},
    };
    for (const auto& [what, ini] : shapes) {
        SCOPED_TRACE(what);
        // Above 4 MiB the INI would be refused instead of read, and a much smaller one would not
        // strain the reader; the two bounds keep the shapes useful if the counts are changed.
        ASSERT_LT(ini->size(), std::size_t{4} << 20);
        ASSERT_GT(ini->size(), std::size_t{3'500'000});
        const long large = peak(*ini);
        // Both values are in kB, so the margin is 60 MB. Comparing with the small walk takes out
        // what the program and its window need anyway.
        EXPECT_LT(large - small, 60 * 1024)
            << "peak memory: " << small / 1024 << " MB with the tool's section alone, " << large / 1024 << " MB";
    }
}

// Update INIs the tool must not take whole: one of 1 GB (no length announced), one
// announcing 3 GB, one whose connection is cut midway. The wizard stays on its first page
// with the message of the cause, nothing is left in Temp/, and the program's memory stays
// bounded (the body is refused as it passes the limit of a text download).
TEST_F(ServiceProgram, RefusedUpdateIniDownloadsLeaveNothingInBoundedMemory)
{
    const std::filesystem::path site = dir.path() / "site";
    testsupport::write_text(site / "cut/Update2.ini", std::string(3000, ';') + "\r\n[Quorvani Service]\r\n");
    testsupport::HttpServer server(site.string());
    // -1 announces no length, so the program can only notice the size while the 1 GiB body is
    // coming in.
    server.set_made_body("/huge/Update2.ini", -1, 1LL << 30);
    // Only 4096 bytes are sent, far below the limit, so the message can come only from the length
    // announced. 3,000,000,000 is also more than a signed 32-bit number can hold (2,147,483,647).
    server.set_made_body("/announced/Update2.ini", 3'000'000'000LL, 4096);
    server.set_cut_short("/cut/Update2.ini");
    const std::filesystem::path machine = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    const std::string reg = testsupport::read_text(machine);
    const std::string builtIn = "https://update.example.com/service/Update2.ini";
    ASSERT_NE(reg.find(builtIn), std::string::npos);
    const std::string tooLarge = "De lijst met updates is te groot om te downloaden.";
    const std::pair<const char*, std::string> cases[] = {
        {"/huge/Update2.ini", tooLarge},
        {"/announced/Update2.ini", tooLarge},
        {"/cut/Update2.ini", "Het downloaden van de lijst met updates is onderbroken"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        std::string changed = reg;
        changed.replace(changed.find(builtIn), builtIn.size(), server.url(path));
        testsupport::write_text(machine, changed);
        // The form named after NextButton is still the wizard, and Escape leaves it for the main
        // window: a refused list must not end the program, which closes normally with code 0.
        const Outcome r = Start("form TfrmMain\n"
                                "select lstServices Online Update\n"
                                "key Return\n"
                                "form TfrmOnlineUpdate\n"
                                "click NextButton\n"
                                "form TfrmOnlineUpdate\n"
                                "key Escape\n"
                                "form TfrmMain\n"
                                "key Alt+F4\n",
                                {"-r"});
        EXPECT_EQ(r.code, 0) << r.err << r.log;
        EXPECT_NE(r.log.find(message), std::string::npos) << r.log;
        std::vector<std::string> left;
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(product() / "Service/Temp", ec), end; !ec && it != end;
             it.increment(ec))
            left.push_back(it->path().string());
        // A Temp/ folder that was never made passes as well, since the listing is then empty.
        EXPECT_EQ(left, std::vector<std::string>{});
        EXPECT_GT(r.maxRssKb, 0);
        // 200 MB in all, well below the 1 GiB body, so keeping that body in memory would fail
        // here.
        EXPECT_LT(r.maxRssKb, 200 * 1024);
    }
}

} // namespace
