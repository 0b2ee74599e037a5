// The online update against the loopback HTTP server: versions and dates, the wizard's
// pages as a person walks them, the requests the server received, the downloads on disk
// with their digests, cancelling a stalled transfer, and the RunOnce entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "desktop/comctrls.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/versionlabel.hpp"
#include "plat/canvas.hpp"
#include "plat/http.hpp"
#include "plat/msgbox.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "plat/sha256.hpp"
#include "runfolder.hpp"
#include "service/discovery.hpp"
#include "service/downloadform.hpp"
#include "service/onlineupdate.hpp"
#include "service/serviceinterface.hpp"
#include "support.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/smtpsink.hpp"

namespace fs = std::filesystem;

namespace {

// Runs a loopback HTTP server per test, points the registry's update address at it, and records
// the message boxes instead of showing them. A test writes an update INI and packages into the
// server's folder, opens the wizard with Open, walks it with Next, and then compares the page, the
// rows, the recorded messages and the files on disk. The offer helpers build their addresses from
// `server`, so they work from SetUp until TearDown. Hooks set on the download code are not tied to
// a wizard form: whoever sets one must see that it is cleared.
class OnlineUpdate : public servicestest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        fs::create_directories(site());
        server = std::make_unique<testsupport::HttpServer>(site().string());
        SetUpdateIni(server->url("/Update2.ini"));
        game = product("Velorne Racer");
        game->Build->SetAsString("1.0");
        // The boxes' texts, and their icons beside them.
        dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned flags) {
            messages.push_back(text);
            // The mask keeps bits 4 to 7, where the MB_ICON values lie, so the button choice in
            // the low bits does not disturb ExpectIcons: flags of 0x31 are kept as 0x30.
            icons.push_back(flags & 0xF0);
            // Each box is answered at once with 1, so a walk through the wizard does not wait for
            // a person.
            return 1;
        });
    }
    void TearDown() override
    {
        // A hook may hold references to a test's local variables, so it has to be gone before the
        // next test downloads anything.
        svc::SetDownloadIdleHook(nullptr);
        dsk::TQuorVersionLabel::SetVersionFile("");
        server.reset();
        ServicesTest::TearDown();
    }
    fs::path site() const { return root() / "site"; }
    // The tests that change the address do so before they open the wizard and click on.
    void SetUpdateIni(const std::string& url)
    {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on
        // with the address that was there before.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quorvani\\Shared\\NL", true));
        reg.WriteString("UpdateIni", url);
    }
    // A package on the server; its digest for the INI.
    std::string Package(const std::string& path, std::size_t size)
    {
        // The content depends on the size alone: two packages of 3000 bytes are equal and share
        // one digest, whatever their paths. A size below 2 still gives the two bytes "MZ".
        std::string body = "MZ";
        for (std::size_t i = 2; i < size; ++i)
            body += static_cast<char>('a' + i % 26);
        // The leading slash has to go: joining a std::filesystem path with "/pkg/x.exe" would
        // replace the site folder by that absolute path.
        servicestest::write_file(site() / path.substr(1), body);
        return plat::sha256_hex(body);
    }
    std::string GameSection() const { return svc::GetProductIdentification("Velorne Racer"); }
    std::string ToolSection() const { return svc::GetProductIdentification("Quorvani Service"); }
    // A section offering the game's update (and, when given, its upgrade).
    std::string GameOffer(const std::string& version, const std::string& date, bool upgrade = false)
    {
        // Building the text also writes the package, so a test that wants other bytes on the
        // server must write them after this call. UpdateSize is what the list shows and adds up,
        // in kB; it need not agree with the 3000 bytes served.
        std::string s = "[" + GameSection() + "]\r\nReleaseVersion=" + version +
                        "\r\nUpdateSize=120\r\nUpdateInfo=https://www.example.com/info\r\nUpdateExe=" +
                        server->url("/pkg/game_setup.exe") +
                        "\r\nUpdateSha256=" + Package("/pkg/game_setup.exe", 3000) + "\r\nReleaseDate=" + date + "\r\n";
        // No new section header: the upgrade's keys belong to the game's section and have no
        // version or date of their own, which is why its row reads "Velorne Racer|Upgrade||180
        // kB".
        if (upgrade)
            s += "UpgradeExe=" + server->url("/pkg/game_demo.exe") +
                 "\r\nUpgradeSize=180\r\nUpgradeSha256=" + Package("/pkg/game_demo.exe", 5000) + "\r\n";
        return s;
    }
    // Starts with its own section header, so it can be appended to a game offer. It has no
    // UpdateInfo key, and the walk through the offers relies on that for its disabled information
    // button.
    std::string ToolOffer(const std::string& version)
    {
        return "[" + ToolSection() + "]\r\nReleaseVersion=" + version +
               "\r\nUpdateSize=80\r\nUpdateExe=" + server->url("/pkg/tool_setup.exe") +
               "\r\nUpdateSha256=" + Package("/pkg/tool_setup.exe", 2000) + "\r\nReleaseDate=20261201\r\n";
    }
    // Replaces the list at the address SetUp registered; a wizard that has already fetched its
    // list keeps what it read.
    void ServeIni(const std::string& text) { servicestest::write_file(site() / "Update2.ini", text); }

    // The caller frees the form with TObject::Free. The wizard is given the game and the general
    // entry; a test about other products calls UseProducts again afterwards.
    svc::TfrmOnlineUpdate* Open(svc::TServiceItem* current)
    {
        auto* f = new svc::TfrmOnlineUpdate(&dsk::Application());
        f->UseProducts(current, {game, svc::GeneralServiceItem()});
        f->Show();
        // Handles the messages that showing the form has queued, so the caller finds the first
        // page settled.
        dsk::Application().ProcessMessages();
        return f;
    }
    static std::string Page(svc::TfrmOnlineUpdate* f) { return f->pgcPages->ActivePage()->Caption(); }
    // A download started by the click has ended when this returns, and the tests check its outcome
    // straight away. Anything that must act during the transfer, such as a cancel, has to be
    // hooked in beforehand.
    static void Next(svc::TfrmOnlineUpdate* f)
    {
        dsk::SendClick(f->NextButton());
        dsk::Application().ProcessMessages();
    }
    // The offers as the list shows them: "Programma|Versie|Datum|Grootte".
    static std::vector<std::string> Rows(svc::TfrmOnlineUpdate* f)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < f->lstUpdates->ItemCount(); ++i)
            rows.push_back(f->lstUpdates->ItemColumnText(i, 0) + "|" + f->lstUpdates->ItemColumnText(i, 1) + "|" +
                           f->lstUpdates->ItemColumnText(i, 2) + "|" + f->lstUpdates->ItemColumnText(i, 3));
        return rows;
    }
    // The picture is for looking at afterwards; it is not compared with anything.
    static void Shot(dsk::TControl* c, const std::string& name)
    {
        c->Grab().SavePng((servicestest::kRunFolder / name).string());
    }
    std::string RunOnce()
    {
        plat::reg::reload();
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (!reg.OpenKey("\\Software\\MicroSoft\\Windows\\CurrentVersion\\RunOnce", false) ||
            !reg.ValueExists("Quorvani Service"))
            return "<none>";
        return reg.ReadString("Quorvani Service");
    }

    // A download that does not arrive: by the server's doing or cancelled as a person
    // does, and the messages it brings.
    struct FailedDownload {
        // Names the case in the trace of a failing check.
        const char* what;
        std::string url;
        // When true, the test hooks in CancelDownloadOf for this address before it clicks on.
        bool cancel;
        // The exact texts expected, in order; empty for a cancel, which brings no box.
        std::vector<std::string> messages;
    };
    // Cancels the download of `url` once its dialog shows (until the hook is reset).
    static void CancelDownloadOf(const std::string& url)
    {
        // The address is captured by copy because the hook is called long after this function has
        // returned.
        svc::SetDownloadIdleHook([url](svc::TDownloadForm* d) {
            // The hook is handed the base form, so the cast picks out the dialog that has a Cancel
            // button. The address is compared too: in a retry test the list is downloaded first,
            // and that transfer must go through.
            if (auto* dialog = dynamic_cast<svc::TfrmOnlineUpdateDownload*>(d); dialog && d->Url == url)
                dsk::SendClick(dialog->btnCancel);
        });
    }

    // Each message since `messages` was cleared shows the icon.
    void ExpectIcons(unsigned icon) const
    {
        // `icons` is not cleared along with `messages`, but both grow by one per box, so the last
        // messages.size() icons belong to the current messages. With five icons and one message,
        // the fifth icon is compared. Without messages both sides are empty and the check passes.
        EXPECT_EQ(std::vector<unsigned>(icons.end() - static_cast<std::ptrdiff_t>(messages.size()), icons.end()),
                  std::vector<unsigned>(messages.size(), icon));
    }

    // Made anew in SetUp, so the recorded requests and the stall, cut and redirect settings of one
    // test do not reach the next.
    std::unique_ptr<testsupport::HttpServer> server;
    // Registered in SetUp as installed at version 1.0, the version that the offers in these tests
    // are measured against.
    svc::TQuorApplication* game = nullptr;
    // Runs parallel to `messages` but holds every box since SetUp.
    std::vector<unsigned> icons;
};

TEST(UpdateVersions, GroupsCompareAsNumbersAndDatesReadBothOrders)
{
    struct {
        const char* offered;
        const char* installed;
        bool newer;
    } versions[] = {
        {"1.0.0.1", "1.0", true},       // missing groups count as zeros
        {"2.9", "2.10", false},         // ten against nine
        {"1.0.1.0", "1.0.0.150", true}, // a group of 100 or more stays in its own place
        {"1.2", "1.2.0.0", false},      {"1.2.0.0.1", "1.2", true},
        {"7.01b", "7.1", false},        {"4294967295", "4294967294", true},
    };
    // "7.01b" against "7.1" must be read without an exception and come out as not newer, so a
    // leading zero and a trailing letter are accepted. 4294967295 is the largest 32-bit value and
    // still compares correctly with its neighbour.
    for (const auto& v : versions)
        EXPECT_EQ(svc::IsNewerVersion(v.offered, v.installed), v.newer) << v.offered << " / " << v.installed;
    // An empty group, a group without digits, a sign, a trailing blank and 4294967296, one past
    // the 32-bit range, all raise a conversion error instead of counting as zero.
    for (const char* bad : {"", "1..2", "1.x.3", "4294967296", "-1", "1.2 "})
        EXPECT_THROW(svc::VersionGroups(bad), dsk::EConvertError) << bad;

    // 20260513 is read as year, month, day. In 20261305 there is no month 13, so it is read as
    // year, day, month and gives the same 13-5-2026. 20260230 is a date in neither order (30
    // February, or month 30) and gives an empty text.
    struct {
        const char* date;
        const char* shown;
    } dates[] = {{"20260513", "13-5-2026"}, {"20261305", "13-5-2026"}, {"20260230", ""}, {"20263232", ""}};
    for (const auto& d : dates)
        EXPECT_EQ(svc::ReleaseDateText(d.date), d.shown) << d.date;
    // Text that is not eight digits raises an error, unlike eight digits that form no date: a
    // caller has to handle both outcomes.
    for (const char* bad : {"", "2026", "2026ab01", "202605"})
        EXPECT_THROW(svc::ReleaseDateText(bad), dsk::EConvertError) << bad;
}

// Which offers the list shows for one update INI, by table.
TEST_F(OnlineUpdate, TheListShowsTheNewerOffersOfTheProductsRead)
{
    // A second installed product makes the difference visible between opening the wizard for one
    // product and opening it for the general entry.
    svc::TQuorApplication* other = product("Ander Spel");
    other->Build->SetAsString("1.0");
    // The digest is 64 hex digits, the length of a SHA-256, so the offer can be listed. No package
    // lies behind it, because this test downloads nothing.
    const std::string otherOffer =
        "[" + svc::GetProductIdentification("Ander Spel") +
        "]\r\nReleaseVersion=3.0\r\nUpdateSize=10\r\nUpdateExe=" + server->url("/pkg/x.exe") +
        "\r\nUpdateSha256=" + std::string(64, 'a') + "\r\nReleaseDate=20260101\r\n";
    const std::string noDigest =
        "[" + GameSection() + "]\r\nReleaseVersion=2.0\r\nUpdateSize=10\r\nUpdateExe=x\r\nReleaseDate=20260101\r\n";
    struct Case {
        const char* what;
        std::string ini;
        // The entry the wizard is opened for; it decides which sections of the INI are considered.
        svc::TServiceItem* current;
        // What ReadUpdates must return: whether at least one row was listed.
        bool anyListed;
        // Rows come in name order, not in the order of the INI: the tool's section stands last in
        // one case and its row comes first. Within a product the update precedes the upgrade.
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"update and upgrade",
         GameOffer("1.0.0.1", "20261305", true),
         game,
         true,
         {"Velorne Racer|1.0.0.1|13-5-2026|120 kB", "Velorne Racer|Upgrade||180 kB"}},
        {"empty release date", GameOffer("2.0", ""), game, false, {}},
        {"installed is newer", GameOffer("0.9", "20260101"), game, false, {}},
        {"no digest", noDigest, game, false, {}},
        {"one product shown: its section and the tool's only",
         GameOffer("2.0", "20260101") + otherOffer + ToolOffer("1.2"),
         game,
         true,
         {"Quorvani Service|1.2|1-12-2026|80 kB", "Velorne Racer|2.0|1-1-2026|120 kB"}},
        {"the general entry: every product",
         GameOffer("2.0", "20260101") + otherOffer,
         svc::GeneralServiceItem(),
         true,
         {"Ander Spel|3.0|1-1-2026|10 kB", "Velorne Racer|2.0|1-1-2026|120 kB"}},
        {"the tool at its own version", ToolOffer("1.1.0.0"), game, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The INI is read straight from a local file, so reading and filtering are tested without
        // a download.
        servicestest::write_file(root() / "case.ini", c.ini);
        svc::TfrmOnlineUpdate* f = Open(c.current);
        // Open passes the game and the general entry alone; the other product is added here while
        // the current entry stays as it was. With the game as current entry the other product's
        // offer must still stay out of the list.
        f->UseProducts(f->CurrentItem(), {game, other, svc::GeneralServiceItem()});
        EXPECT_EQ(f->ReadUpdates((root() / "case.ini").string()), c.anyListed);
        EXPECT_EQ(Rows(f), c.rows);
        dsk::TObject::Free(f);
    }
}

// Replaces the file the tool's version is read from by one without a version record. The setting
// is static and would outlast the form, so TearDown puts it back.
TEST_F(OnlineUpdate, TheToolWithoutAVersionRecordComparesAs1070)
{
    servicestest::write_file(root() / "noversion.bin", "not a program");
    dsk::TQuorVersionLabel::SetVersionFile((root() / "noversion.bin").string());
    EXPECT_EQ(svc::TfrmOnlineUpdate::ToolVersion(), "1.0.7.0");
    for (const auto& [offered, listed] :
         std::vector<std::pair<std::string, bool>>{{"1.0.7.0", false}, {"1.0.7.1", true}}) {
        servicestest::write_file(root() / "tool.ini", ToolOffer(offered));
        svc::TfrmOnlineUpdate* f = Open(svc::GeneralServiceItem());
        // With the general entry as the one product, the result of ReadUpdates depends on the
        // tool's section alone.
        f->UseProducts(f->CurrentItem(), {svc::GeneralServiceItem()});
        EXPECT_EQ(f->ReadUpdates((root() / "tool.ini").string()), listed) << offered;
        dsk::TObject::Free(f);
    }
}

// The wizard is as big as its pages: the window ends just below its button row, and on
// screen the row shows its buttons with nothing drawn below them.
TEST_F(OnlineUpdate, TheWizardIsPageSizedWithItsButtonsAtTheBottom)
{
    svc::TfrmOnlineUpdate* f = Open(game);
    // The pages reach down to the gap and bevel above the button row and across the window.
    EXPECT_LE(f->ButtonPanel()->Top() - (f->pgcPages->Top() + f->pgcPages->Height()), 12);
    EXPECT_LE(f->ClientWidth() - f->pgcPages->Width(), 8);
    // A button's Top counts from its panel, so the panel's own Top is added to get a position in
    // the window.
    const int buttonsBottom = f->ButtonPanel()->Top() + f->NextButton()->Top() + f->NextButton()->Height();
    EXPECT_LE(f->ClientHeight() - buttonsBottom, 12);
    const dsk::TGrab g = f->Grab();
    // The loops below index the picture by window coordinates, so they need it to be exactly as
    // high as the client area.
    ASSERT_EQ(g.Height, f->ClientHeight());
    // The middle of the lowest row serves as the background colour; each pixel below the buttons
    // is compared with it.
    const std::uint32_t below = g.At(g.Width / 2, g.Height - 1);
    for (int y = buttonsBottom + 1; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            ASSERT_EQ(g.At(x, y), below) << "drawn below the buttons at " << x << "," << y;
    // The casts give the three buttons one common type, which the braced list needs.
    for (dsk::TControl* b : {static_cast<dsk::TControl*>(f->BackButton()), static_cast<dsk::TControl*>(f->NextButton()),
                             static_cast<dsk::TControl*>(f->CancelButton())}) {
        const int top = f->ButtonPanel()->Top() + b->Top(), left = f->ButtonPanel()->Left() + b->Left();
        // A button that is hidden, covered or cut off leaves a nearly even area. A face with
        // border and caption has more than three colours.
        std::set<std::uint32_t> colours;
        for (int y = top; y < top + b->Height(); ++y)
            for (int x = left; x < left + b->Width(); ++x)
                colours.insert(g.At(x, y));
        EXPECT_GT(colours.size(), 3u) << b->Name() << " is not drawn where it is";
    }
    dsk::TObject::Free(f);
}

// A list of updates that does not arrive keeps the wizard on its first page, told by its
// cause; a cancelled download is not told.
TEST_F(OnlineUpdate, NoConnectionKeepsTheWizardOnItsFirstPage)
{
    ServeIni(GameOffer("2.0", "20260101"));
    // The stalled address holds a valid list as well, so the cancel is the one reason that it does
    // not arrive.
    servicestest::write_file(site() / "stall/Update2.ini", GameOffer("2.0", "20260101"));
    server->set_stall("/stall/Update2.ini");
    const fs::path ini = program() / "Temp/Update2.ini";
    const FailedDownload cases[] = {
        {"404",
         server->url("/missing/Update2.ini"),
         false,
         {"De lijst met updates is niet gevonden op Quorvani Online."}},
        {"closed port",
         "http://127.0.0.1:" + std::to_string(testsupport::closed_port()) + "/Update2.ini",
         false,
         {"Uw PC kan geen verbinding maken met Quorvani Online."}},
        {"a file address",
         "file:///etc/hosts",
         false,
         {"De lijst met updates heeft een ongeldig adres en is niet gedownload."}},
        {"cancelled", server->url("/stall/Update2.ini"), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // An older list lies ready in Temp/. A failed try has to remove it too, or a later step
        // could read offers that are out of date.
        servicestest::write_file(ini, "[old]\r\nReleaseVersion=9\r\n");
        SetUpdateIni(c.url);
        if (c.cancel)
            CancelDownloadOf(c.url);
        svc::TfrmOnlineUpdate* f = Open(game);
        EXPECT_EQ(Page(f), "Verbinding maken");
        Next(f);
        // Cleared for each case, so that a cancel does not carry over into the next one.
        svc::SetDownloadIdleHook(nullptr);
        EXPECT_EQ(Page(f), "Verbinding maken");
        EXPECT_EQ(messages, c.messages);
        ExpectIcons(plat::MB_ICONERROR);
        EXPECT_FALSE(fs::exists(ini)) << "no Update2.ini is left from the failed try";
        EXPECT_FALSE(fs::exists(ini.string() + ".part"));
        dsk::TObject::Free(f);
    }
}

TEST_F(OnlineUpdate, NoNewerVersionGoesToNoUpdates)
{
    ServeIni(GameOffer("1.0", "20260101") + ToolOffer("1.0"));
    svc::TfrmOnlineUpdate* f = Open(game);
    Shot(f, "online_update_connection.png");
    Next(f);
    EXPECT_EQ(Page(f), "Geen nieuwe updates");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f->NextButton()->Caption(), "Voltooien");
    Shot(f, "online_update_no_updates.png");
    const auto requests = server->requests();
    // One request means that the list was fetched once and no package was touched. It is an ASSERT
    // because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "GET /Update2.ini HTTP/1.1");
    // The server keeps header names in lower case; at() throws when the header is absent, which
    // also fails the test.
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Quorvani Service 1.1.0.0");
    // A list that arrived stays in Temp/, whereas a failed try leaves none there.
    EXPECT_TRUE(fs::exists(program() / "Temp/Update2.ini"));
    dsk::TObject::Free(f);
}

// The whole walk: the offers, the summary as boxes are checked, the downloads into one
// folder, a digest mismatch, the install page and its RunOnce entry.
TEST_F(OnlineUpdate, MarkedOffersDownloadCheckedIntoTheProductsFolder)
{
    // The game's section is written first, yet the list puts the tool on top. The indices below
    // follow the list: 0 is the tool, 1 the game's update, 2 its upgrade.
    ServeIni(GameOffer("2.0", "20261305", true) + ToolOffer("1.2"));
    svc::TfrmOnlineUpdate* f = Open(game);
    Next(f);
    ASSERT_EQ(Page(f), "Nieuwe updates");
    ASSERT_EQ(Rows(f),
              (std::vector<std::string>{"Quorvani Service|1.2|1-12-2026|80 kB", "Velorne Racer|2.0|13-5-2026|120 kB",
                                        "Velorne Racer|Upgrade||180 kB"}));
    EXPECT_EQ(f->pnlInfo->Caption(), "Geen updates gemarkeerd");
    Next(f);
    EXPECT_EQ(Page(f), "Nieuwe updates") << "nothing marked: the page stays";

    // The total follows the boxes at once and adds up the INI's sizes: 120, then 120 + 180 = 300,
    // then 300 + 80 = 380 kB.
    f->lstUpdates->SetItemChecked(1, true);
    EXPECT_EQ(f->pnlInfo->Caption(), "1 update gemarkeerd. Totale download-grootte: 120 kB");
    f->lstUpdates->SetItemChecked(2, true);
    EXPECT_EQ(f->pnlInfo->Caption(), "2 updates gemarkeerd. Totale download-grootte: 300 kB");
    f->lstUpdates->SetItemChecked(0, true);
    EXPECT_EQ(f->pnlInfo->Caption(), "3 updates gemarkeerd. Totale download-grootte: 380 kB");
    f->lstUpdates->SetSelected(1);
    EXPECT_TRUE(f->btnInfo->Enabled());
    f->lstUpdates->SetSelected(0);
    EXPECT_FALSE(f->btnInfo->Enabled()) << "the tool's offer has no information page";
    Shot(f, "online_update_offers.png");

    // The tool's package changes on the server after the INI was written.
    servicestest::write_file(site() / "pkg/tool_setup.exe", "MZ tampered");
    // The count starts here, so what follows is what the downloads alone have told.
    messages.clear();
    Next(f);
    // One bad package does not hold up the others: with two of the three downloads kept, the
    // wizard goes on to the install page.
    ASSERT_EQ(Page(f), "Updates installeren");
    EXPECT_EQ(messages, std::vector<std::string>{"De update van Quorvani Service is beschadigd aangekomen en is "
                                                 "verwijderd. Probeer het later opnieuw."});
    // The folder is named after the product, and the files are called setup.exe and demo.exe
    // there, whatever they are called on the server.
    const fs::path gameFolder = program() / "Updates/Velorne Racer";
    EXPECT_EQ(servicestest::read_file(gameFolder / "setup.exe"),
              servicestest::read_file(site() / "pkg/game_setup.exe"));
    EXPECT_EQ(servicestest::read_file(gameFolder / "demo.exe"), servicestest::read_file(site() / "pkg/game_demo.exe"));
    for (const char* name : {"setup.exe", "demo.exe"}) {
        EXPECT_TRUE(svc::LocalUpdateDigestMatches((gameFolder / name).string())) << name;
        // HTTP carries no permission bits, so the wizard has to make the file executable itself
        // before it can be started.
        EXPECT_NE(fs::status(gameFolder / name).permissions() & fs::perms::owner_exec, fs::perms::none) << name;
    }
    // (Algemeen) is the folder of the general entry, where the tool's own update would be kept.
    // Neither the rejected file nor its unfinished .download copy may stay there.
    EXPECT_FALSE(fs::exists(program() / "Updates/(Algemeen)/setup.exe"));
    EXPECT_FALSE(fs::exists(program() / "Updates/(Algemeen)/setup.exe.download"));
    // Two setups, not three: the rejected one of the tool is not offered for installing.
    ASSERT_EQ(f->lstSetups->ItemCount(), 2);
    EXPECT_EQ(f->lstSetups->ItemCaption(0), "Velorne Racer update");
    EXPECT_FALSE(f->btnInstall->Enabled());
    f->lstSetups->SetSelected(0);
    EXPECT_TRUE(f->btnInstall->Enabled());

    // The entry is there from the moment the install page shows and is taken away when the person
    // finishes the wizard, as the second check shows.
    EXPECT_EQ(RunOnce(), plat::program_file());
    EXPECT_EQ(f->CancelButton()->Caption(), "Sluiten");
    Shot(f, "online_update_install.png");
    Next(f); // Voltooien
    EXPECT_EQ(RunOnce(), "<none>");
    EXPECT_EQ(f->ModalResult(), dsk::mrOk);
    dsk::TObject::Free(f);
}

// Gives the full paths of the regular files at any depth; folders are left out. A missing folder
// gives an empty list just as an empty one does, so a test that cares about the folder itself
// checks for it separately.
std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overloads keep a failing walk from throwing; it ends with what has been found
    // so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            out.push_back(it->path().string());
    // In name order: the file system's listing order differs (a tmpfs lists the newest first).
    std::sort(out.begin(), out.end());
    return out;
}

// Downloads the tool must not take: an update INI of 1 GB, one announcing 3 GB, one reached
// by a redirect from HTTPS down to HTTP, one whose connection is cut midway. Each is told
// by its cause, with nothing left in Temp/ (the memory the real program takes meanwhile:
// service/app's end-to-end tests).
TEST_F(OnlineUpdate, RefusedUpdateIniDownloadsLeaveNothingInBoundedMemory)
{
    testsupport::HttpServer secure(site().string(), testsupport::HttpServer::Tls::On);
    // The test server's certificate is unknown to the system, so it is added to the accepted ones
    // for this test. The hook refers to the local `secure` and is therefore cleared at the end.
    svc::SetDownloadOptionsHook([&](plat::HttpGetOptions& o) { o.extra_ca_pem = secure.certificate_pem(); });
    const std::string ini = GameOffer("2.0", "20260101");
    ServeIni(ini);
    servicestest::write_file(site() / "cut/Update2.ini", ini);
    // Here the size shows in the bytes sent, 2^30 or 1,073,741,824 of them. The next case
    // announces 3,000,000,000 but has 4096 bytes to send, so the two reach the limit in different
    // ways.
    server->set_made_body("/huge/Update2.ini", -1, 1LL << 30);
    server->set_made_body("/announced/Update2.ini", 3'000'000'000LL, 4096);
    // The redirect leads to a valid list, so nothing but the step down to HTTP can be the reason
    // for refusing it.
    secure.set_redirect("/down/Update2.ini", server->url("/Update2.ini"));
    server->set_cut_short("/cut/Update2.ini");
    const std::string tooLarge = "De lijst met updates is te groot om te downloaden.";
    struct {
        const char* what;
        std::string url;
        std::string message;
    } cases[] = {
        {"an update INI of 1 GB", server->url("/huge/Update2.ini"), tooLarge},
        {"an update INI announcing 3 GB", server->url("/announced/Update2.ini"), tooLarge},
        {"a redirect from HTTPS to HTTP", secure.url("/down/Update2.ini"),
         "De lijst met updates wordt doorgestuurd naar een adres dat niet wordt vertrouwd en is niet gedownload."},
        {"a connection cut midway", server->url("/cut/Update2.ini"),
         "Het downloaden van de lijst met updates is onderbroken; het bestand is onvolledig en is verwijderd. "
         "Probeer het later opnieuw."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpdateIni(c.url);
        messages.clear();
        svc::TfrmOnlineUpdate* f = Open(game);
        Next(f);
        EXPECT_EQ(Page(f), "Verbinding maken");
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        // Neither the list nor a partial file may remain, whatever point the transfer had reached.
        EXPECT_EQ(FilesBelow(program() / "Temp"), std::vector<std::string>{});
        dsk::TObject::Free(f);
    }
    // The same INI over HTTPS arrives: the refusals above were theirs alone.
    SetUpdateIni(secure.url("/Update2.ini"));
    svc::TfrmOnlineUpdate* f = Open(game);
    Next(f);
    EXPECT_EQ(Page(f), "Nieuwe updates");
    dsk::TObject::Free(f);
    // `secure` goes out of scope at the end of the test, so the hook that refers to it must be
    // gone by then.
    svc::SetDownloadOptionsHook(nullptr);
}

// Marked updates that do not arrive, each told by its cause; the tool's own update, marked
// beside it, arrives. An offer over the setup cap or with a negative size is not listed;
// nothing of a refused setup is left, in Temp/ or beside the products' updates.
TEST_F(OnlineUpdate, SetupDownloadsThatFailNameTheirCause)
{
    const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::closed_port());
    struct {
        const char* what;
        // Three forms: a path is put behind the server's address, text with "://" is used as it
        // stands, and an empty one means the closed port.
        std::string path;    // the game's setup on the server, or its whole address
        // Kept as text because it goes unchanged into the INI and, when the offer is listed, into
        // the expected row.
        std::string size;    // its UpdateSize
        bool listed;         // the game's offer is listed
        std::string message; // the one message, "" for none
    } cases[] = {
        {"an offer over the setup cap", "/cap/setup.exe", "3145728", false, ""},
        {"a negative size", "/negative/setup.exe", "-5", false, ""},
        {"a setup announced over the cap", "/announced/setup.exe", "120", true,
         "De update van Velorne Racer is te groot om te downloaden."},
        {"a wrong digest", "/digest/setup.exe", "120", true,
         "De update van Velorne Racer is beschadigd aangekomen en is verwijderd. Probeer het later opnieuw."},
        {"a cut setup", "/cut/setup.exe", "120", true,
         "Het downloaden van de update van Velorne Racer is onderbroken; het bestand is onvolledig en is "
         "verwijderd. Probeer het later opnieuw."},
        {"a missing setup", "/missing/setup.exe", "120", true,
         "De update van Velorne Racer is niet gevonden op Quorvani Online."},
        {"no connection", "", "120", true, "Uw PC kan geen verbinding maken met Quorvani Online."},
        {"a file address", "file:///etc/passwd", "120", true,
         "De update van Velorne Racer heeft een ongeldig adres en is niet gedownload."},
        {"a blank in the address", "http://127.0.0.1:1/game setup.exe", "120", true,
         "De update van Velorne Racer heeft een ongeldig adres en is niet gedownload."},
    };
    const std::string digest = Package("/pkg/good.exe", 3000);
    // These have the same 3000 bytes as good.exe and so match the digest in the offer. Each case
    // then fails for its own reason and not for a wrong digest.
    for (const char* path : {"/cap/setup.exe", "/negative/setup.exe", "/digest/setup.exe", "/cut/setup.exe"})
        Package(path, 3000);
    // Overwrites one of them, so that this case alone arrives whole with other bytes than the
    // digest promises.
    servicestest::write_file(site() / "digest/setup.exe", "MZ not the setup the offer names");
    server->set_made_body("/announced/setup.exe", 3'000'000'000LL, 4096);
    server->set_cut_short("/cut/setup.exe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The tool's update succeeds in each case; without this its files, or a folder of the
        // game, could stem from the case before.
        fs::remove_all(program() / "Updates");
        const std::string url = c.path.empty()                            ? closed + "/setup.exe"
                                : c.path.find("://") != std::string::npos ? c.path
                                                                          : server->url(c.path);
        // The tool's valid offer stands beside the failing one, so the wizard has something to
        // list and something to install in each case.
        ServeIni("[" + GameSection() + "]\r\nReleaseVersion=2.0\r\nUpdateSize=" + c.size + "\r\nUpdateExe=" + url +
                 "\r\nUpdateSha256=" + digest + "\r\nReleaseDate=20260101\r\n" + ToolOffer("1.2"));
        svc::TfrmOnlineUpdate* f = Open(game);
        Next(f);
        ASSERT_EQ(Page(f), "Nieuwe updates");
        std::vector<std::string> rows{"Quorvani Service|1.2|1-12-2026|80 kB"};
        if (c.listed)
            rows.push_back("Velorne Racer|2.0|1-1-2026|" + c.size + " kB");
        ASSERT_EQ(Rows(f), rows);
        // The size column shows the largest size listed whole (with the view's padding).
        plat::PixelBuffer scratch(1, 1);
        // A canvas of one pixel is enough, as it is used for measuring text and not for drawing.
        plat::Canvas canvas(scratch.View());
        // The width depends on the font, so it is measured in the list's own.
        canvas.Font = f->lstUpdates->Font();
        // 2097152 kB is 2 × 1024 × 1024 kB, or 2 GB; the refused 3145728 kB is 3 GB. The 12 pixels
        // are the room around the text.
        EXPECT_GE(f->lstUpdates->Column(3).Width, canvas.TextWidth("2097152 kB") + 12);
        for (int i = 0; i < f->lstUpdates->ItemCount(); ++i)
            f->lstUpdates->SetItemChecked(i, true);
        messages.clear();
        Next(f);
        EXPECT_EQ(Page(f), "Updates installeren") << "the tool's update arrived";
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        ExpectIcons(plat::MB_ICONERROR);
        // Nothing of the game's update, not even its folder (the tool's own update arrived).
        EXPECT_FALSE(fs::exists(program() / "Updates/Velorne Racer"));
        // FilesBelow sorts its result, so setup.exe comes before setup.exe.sha256, the digest file
        // kept beside it.
        EXPECT_EQ(FilesBelow(program() / "Updates"),
                  (std::vector<std::string>{(program() / "Updates/(Algemeen)/setup.exe").string(),
                                            (program() / "Updates/(Algemeen)/setup.exe.sha256").string()}));
        EXPECT_EQ(FilesBelow(program() / "Temp"), std::vector<std::string>{(program() / "Temp/Update2.ini").string()});
        EXPECT_TRUE(fs::exists(program() / "Updates/(Algemeen)/setup.exe"));
        dsk::TObject::Free(f);
    }
    // The requests of all cases are still recorded here. An offer refused for its size must not
    // have led to a request for its package.
    for (const auto& r : server->requests())
        for (const char* never : {"/cap/", "/negative/"})
            EXPECT_EQ(r.line.find(never), std::string::npos) << r.line;
}

// A setup that arrived and was checked stays startable through a later attempt at the same
// update that fails: the file and its digest as they were, nothing else beside them, and
// the update service starts it. Each failure is told by its cause; a cancel is not told.
TEST_F(OnlineUpdate, AFailedRetryKeepsTheUpdateDownloadedBefore)
{
    const fs::path started = root() / "started";
    // A script that creates a marker file, so the test can see that the setup really ran and not
    // just that Execute returned true.
    const std::string setup = "#!/bin/sh\ntouch '" + started.string() + "'\n";
    servicestest::write_file(site() / "pkg/setup.exe", setup);
    // The same bytes as the good setup: had they arrived, the digest would match, so these cases
    // fail by the transfer alone.
    for (const char* path : {"cut/setup.exe", "stall/setup.exe"})
        servicestest::write_file(site() / path, setup);
    servicestest::write_file(site() / "other/setup.exe", "MZ another setup");
    server->set_cut_short("/cut/setup.exe");
    server->set_stall("/stall/setup.exe");
    const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::closed_port()) + "/setup.exe";
    // The digest is that of the good setup whatever the address, which is what makes the setup
    // under other/ a mismatch.
    auto offer = [&](const std::string& url) {
        ServeIni("[" + GameSection() + "]\r\nReleaseVersion=2.0\r\nUpdateSize=1\r\nUpdateExe=" + url +
                 "\r\nUpdateSha256=" + plat::sha256_hex(setup) + "\r\nReleaseDate=20260101\r\n");
    };
    // Marks the offer and goes on to download it; the page reached.
    auto download = [&]() {
        svc::TfrmOnlineUpdate* f = Open(game);
        Next(f);
        EXPECT_EQ(Page(f), "Nieuwe updates");
        f->lstUpdates->SetItemChecked(0, true);
        Next(f);
        // Copied before the form is freed, since the caption belongs to one of its pages.
        const std::string page = Page(f);
        dsk::TObject::Free(f);
        return page;
    };
    const FailedDownload cases[] = {
        {"a missing setup",
         server->url("/missing/setup.exe"),
         false,
         {"De update van Velorne Racer is niet gevonden op Quorvani Online."}},
        {"a cut setup",
         server->url("/cut/setup.exe"),
         false,
         {"Het downloaden van de update van Velorne Racer is onderbroken; het bestand is onvolledig en is "
          "verwijderd. Probeer het later opnieuw."}},
        {"a cancelled download", server->url("/stall/setup.exe"), true, {}},
        {"a refused connection", closed, false, {"Uw PC kan geen verbinding maken met Quorvani Online."}},
        {"another setup than the digest names",
         server->url("/other/setup.exe"),
         false,
         {"De update van Velorne Racer is beschadigd aangekomen en is verwijderd. Probeer het later opnieuw."}},
    };
    const fs::path folder = program() / "Updates/Velorne Racer";
    const fs::path target = folder / "setup.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(program() / "Updates");
        // A marker left by the case before would let the last check pass without anything having
        // started.
        fs::remove(started);
        offer(server->url("/pkg/setup.exe"));
        // Each case begins with a download that succeeds, so there is an earlier update to lose.
        ASSERT_EQ(download(), "Updates installeren");
        ASSERT_TRUE(svc::LocalUpdateDigestMatches(target.string()));

        offer(c.url);
        if (c.cancel)
            CancelDownloadOf(c.url);
        messages.clear();
        // No download succeeded, so the wizard stays on the offers, even though an earlier setup
        // of this product lies on disk.
        EXPECT_EQ(download(), "Nieuwe updates");
        svc::SetDownloadIdleHook(nullptr);
        EXPECT_EQ(messages, c.messages);
        ExpectIcons(plat::MB_ICONERROR);
        // Exactly the setup and its digest file: a partial download beside them would show up as a
        // third entry.
        EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{target.string(), target.string() + ".sha256"}));
        EXPECT_EQ(servicestest::read_file(target), setup);
        EXPECT_TRUE(svc::LocalUpdateDigestMatches(target.string()));
        const svc::TServiceRef update(new svc::TLocalUpdateService(game, target.string()));
        EXPECT_TRUE(update->Execute(game));
        // Execute starts a separate process; it has to be finished before its marker can be looked
        // for.
        servicestest::reap_children();
        EXPECT_TRUE(fs::exists(started)) << "the earlier update did not start";
    }
}

// Newer versions the list names but the tool cannot offer (larger than a setup may be, or
// without a digest to check the download by) are told by product and cause, never as being
// on the newest version: with nothing else to offer the wizard stays on its first page, and
// beside another offer it lists that one.
TEST_F(OnlineUpdate, NewerVersionsThatCannotBeOfferedAreToldNotDenied)
{
    const std::string tooLarge = "De update van Velorne Racer is te groot om te downloaden.";
    const std::string unchecked =
        "De update van Velorne Racer kan niet worden gecontroleerd en wordt daarom niet aangeboden. Probeer het "
        "later opnieuw.";
    // The defaults give a version newer than the installed 1.0; each case then spoils the size or
    // the digest, or both.
    auto section = [&](const std::string& size, const std::string& digest, const std::string& version = "2.0") {
        return "[" + GameSection() + "]\r\nReleaseVersion=" + version + "\r\nUpdateSize=" + size +
               "\r\nUpdateExe=" + server->url("/pkg/game_setup.exe") + "\r\nUpdateSha256=" + digest +
               "\r\nReleaseDate=20260101\r\n";
    };
    const std::string digest = Package("/pkg/game_setup.exe", 3000);
    // The page follows from what is left to offer. With nothing left, a refused newer version
    // keeps the wizard on the first page, while a valid update or the tool's own offer takes it on
    // to the list. At version 1.0 nothing is newer, so the size and the missing digest are not
    // mentioned at all.
    struct {
        const char* what;
        std::string ini;
        std::string page;
        std::vector<std::string> messages;
    } cases[] = {
        {"over the setup cap", section("3145728", digest), "Verbinding maken", {tooLarge}},
        {"a digest one short", section("120", digest.substr(1)), "Verbinding maken", {unchecked}},
        {"no digest", section("120", ""), "Verbinding maken", {unchecked}},
        {"an upgrade without its digest",
         section("120", digest) + "UpgradeExe=" + server->url("/pkg/game_demo.exe") + "\r\nUpgradeSize=5\r\n",
         "Nieuwe updates",
         {unchecked}},
        {"over the cap beside the tool's update",
         section("3145728", digest) + ToolOffer("1.2"),
         "Nieuwe updates",
         {tooLarge}},
        {"the installed version, over the cap and without a digest",
         section("3145728", "", "1.0"),
         "Geen nieuwe updates",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServeIni(c.ini);
        messages.clear();
        svc::TfrmOnlineUpdate* f = Open(game);
        Next(f);
        EXPECT_EQ(Page(f), c.page);
        EXPECT_EQ(messages, c.messages);
        // These are warnings, where a download that fails shows the error icon: the list itself
        // arrived.
        ExpectIcons(plat::MB_ICONWARNING);
        dsk::TObject::Free(f);
    }
}

TEST_F(OnlineUpdate, CancelDuringAStalledDownloadLeavesNoFile)
{
    ServeIni(GameOffer("2.0", "20260101"));
    server->set_stall("/pkg/game_setup.exe");
    svc::TfrmOnlineUpdate* f = Open(game);
    Next(f);
    f->lstUpdates->SetItemChecked(0, true);
    std::string seen;
    // The test waits until the bar stands at 50, so the cancel comes in mid-transfer and not
    // before the first byte. A filled `seen` marks that it has been done, which keeps later idle
    // calls from clicking again.
    svc::SetDownloadIdleHook([&](svc::TDownloadForm* d) {
        auto* dialog = dynamic_cast<svc::TfrmOnlineUpdateDownload*>(d);
        if (dialog && dialog->barProgress->Position() == 50 && seen.empty()) {
            seen = dialog->Caption() + " | " + dialog->lblDownload->Caption() + " | " + dialog->lblFilename->Caption();
            Shot(dialog, "online_update_download.png");
            dsk::SendClick(dialog->btnCancel);
        }
    });
    messages.clear();
    Next(f);
    EXPECT_EQ(Page(f), "Nieuwe updates") << "no download succeeded";
    // The file where the update is kept, its name as it is.
    EXPECT_EQ(seen.rfind("Online update | Downloaden bestand: | ", 0), 0u) << seen;
    EXPECT_TRUE(seen.ends_with("/Velorne Racer/setup.exe")) << seen;
    EXPECT_EQ(messages, std::vector<std::string>{}) << "a cancel is no error";
    // The first download of the product leaves nothing, not even its folder.
    EXPECT_FALSE(fs::exists(program() / "Updates/Velorne Racer"));
    // is_empty would throw for a missing folder, so existence is asked first; either outcome will
    // do.
    EXPECT_TRUE(!fs::exists(program() / "Updates") || fs::is_empty(program() / "Updates"));
    dsk::TObject::Free(f);
}

// The download dialog's file label: the path shortened in the middle to fit, the file
// name always whole.
TEST_F(OnlineUpdate, TheFileNameIsShortenedInTheMiddle)
{
    auto* dialog = new svc::TfrmOnlineUpdateDownload(&dsk::Application());
    const std::string path = "/home/anna/quorvani/service/updates/velorne racer/setup.exe.download";
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas canvas(scratch.View());
    canvas.Font = dialog->lblFilename->Font();
    // The widths are measured from the expected texts in the label's own font, so the cases hold
    // for any font and show that an exact fit counts as fitting. Whole folders are dropped from
    // the left. At 10 pixels not even the file name fits, yet it stays whole behind ".../".
    struct {
        int width;
        std::string shown;
    } cases[] = {
        {2000, path},
        {canvas.TextWidth("/.../updates/velorne racer/setup.exe.download"),
         "/.../updates/velorne racer/setup.exe.download"},
        {canvas.TextWidth("/.../velorne racer/setup.exe.download"), "/.../velorne racer/setup.exe.download"},
        {10, ".../setup.exe.download"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svc::MinimizePath(path, *dialog->lblFilename, c.width), c.shown) << c.width;
    dsk::TObject::Free(dialog);
}

TEST_F(OnlineUpdate, TheUpdateServicesOpenTheirFormsByClassName)
{
    // The names have to be registered first; creating a form by class name looks them up.
    svc::RegisterOnlineForms();
    for (const char* name : {"TfrmOnlineUpdate", "TfrmENews", "TfrmAddressChange"}) {
        dsk::TCustomForm* form = dsk::CreateFormByClassName(name, &dsk::Application());
        // An ASSERT, because the form is dereferenced on the next line.
        ASSERT_NE(form, nullptr) << name;
        EXPECT_EQ(std::string(form->ClassName()), name);
        dsk::TObject::Free(form);
    }
}

} // namespace
