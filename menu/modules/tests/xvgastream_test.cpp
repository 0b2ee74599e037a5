/*
 * Checks reading named items out of container files, each a pair of an .img data file and an .ind
 * index. The open set is shared static state: InitResources() opens it, TXvgaStream and
 * TXVGAModule read from it, and DoneResources() closes it, so items can be read only in between.
 * The last test lets a manager open the set from menu.ini.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menufolder.hpp"
#include "plat/profile.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

using menutest::raised_assertion;

// The expected content of ramp.bin: byte i is i * 7 modulo 256, so index 37 holds 259 - 256 = 3. A
// wrong offset shows in the bytes unless it is a multiple of 256.
std::vector<std::uint8_t> ramp()
{
    std::vector<std::uint8_t> r(4096);
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<std::uint8_t>(i * 7);
    return r;
}

class Xvga : public ::testing::Test {
protected:
    void SetUp() override
    {
        menutest::copy_menu_data(dir.path());
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
    }
    // The set would outlive the test if it were not closed here. Closing it a second time does no
    // harm, as happens after OpeningTheSet.
    void TearDown() override { XvgaStream::DoneResources(); }
    testsupport::ScratchDir dir;
};

TEST_F(Xvga, OpeningTheSet)
{
    EXPECT_EQ(raised_assertion([] { XvgaStream::InitResources({}); }),
              "Could not initialize xvga stream, no resource files are given");
    // The given extension is dropped before the lookup, so gone.dat is reported as gone.img.
    EXPECT_EQ(raised_assertion([] {
                  XvgaStream::InitResources({"MENU0.img", "gone.dat"});
              }),
              "Datafile \"gone.img\" not found.");
    fs::remove("MENU1.IND");
    EXPECT_EQ(raised_assertion([] { XvgaStream::InitResources({"MENU1.x"}); }), "Indexfile \"MENU1.ind\" not found.");
    testsupport::write_text("BROKEN.IMG", "not a container");
    testsupport::write_text("BROKEN.IND", "not an index");
    EXPECT_EQ(raised_assertion([] { XvgaStream::InitResources({"BROKEN"}); }), "Unable to open \"BROKEN.img\".");
    XvgaStream::DoneResources();
    EXPECT_FALSE(XvgaStream::ResourcesOpen());
    // Any extension names the container's files; an item in two containers comes from
    // the first.
    fs::copy_file(testsupport::product_dir() / "Menu" / "MENU1.IND", "MENU1.IND");
    // MENU1 leads this list, so BOTH.TXT comes from it although its text says second container.
    XvgaStream::InitResources({"menu1.whatever", "MENU0.img"});
    EXPECT_TRUE(XvgaStream::ResourcesOpen());
    TXVGAModule m;
    const auto both = m.GetItem("BOTH.TXT");
    EXPECT_EQ(std::string(both.begin(), both.end()), "Served from the second container.\r\n");
    EXPECT_TRUE(m.ResourceExists("ramp.bin"));
    EXPECT_FALSE(m.ResourceExists("none.bin"));
    EXPECT_EQ(m.GetItem("ramp.bin"), ramp());
    EXPECT_EQ(raised_assertion([] { TXvgaStream s("none.bin"); }), "Resource \"none.bin\" not found.");
    XvgaStream::DoneResources();
    // With the set closed this answers false, while opening a stream raises.
    EXPECT_FALSE(m.ResourceExists("ramp.bin"));
    EXPECT_EQ(raised_assertion([] { TXvgaStream s("ramp.bin"); }), "Resource was not initialized.");
}

TEST_F(Xvga, StreamReadsAndSeeksWithinTheItem)
{
    XvgaStream::InitResources({"MENU0.img"});
    const auto expected = ramp();
    TXvgaStream s("ramp.bin");
    EXPECT_EQ(s.Size(), 4096);
    // Origin 2 counts from the end, 1 from the current position and 0 from the start, so -4 from
    // the end gives 4096 - 4 = 4092.
    EXPECT_EQ(s.Seek(0, 2), 4096);
    EXPECT_EQ(s.Seek(-4, 2), 4092);
    std::uint8_t last[8] = {};
    EXPECT_EQ(s.Read(last, 4), 4);
    EXPECT_EQ(std::memcmp(last, expected.data() + 4092, 4), 0);
    EXPECT_EQ(s.Read(last, 4), 0); // at the end
    EXPECT_EQ(s.Position(), 4096);
    EXPECT_EQ(s.Seek(-6, 1), 4090);
    EXPECT_EQ(s.Read(last, 8), 6); // what was left, not the count asked for
    EXPECT_EQ(std::memcmp(last, expected.data() + 4090, 6), 0);
    // 4096 + 100 is held at 4096, and the -10 from the start below at 0.
    EXPECT_EQ(s.Seek(100, 2), 4096); // the position stays in the item
    EXPECT_EQ(s.Seek(-10, 0), 0);
    EXPECT_EQ(s.Read(last, 0), 0);
    EXPECT_EQ(s.Read(last, 2), 2);
    EXPECT_EQ(last[1], expected[1]);
    EXPECT_EQ(raised_assertion([&] { s.Seek(0, 3); }), "Illegal origin in seek (3).");
    EXPECT_EQ(raised_assertion([&] { s.Write(last, 1); }), "Cannot write to a TXvgaStream.");
    // Even a write of no bytes is refused.
    EXPECT_EQ(raised_assertion([&] { s.Write(last, 0); }), "Cannot write to a TXvgaStream.");
    EXPECT_EQ(raised_assertion([&] { s.SetSize(1); }), "Cannot change the size of a TXvgaStream.");
    EXPECT_EQ(s.Size(), 4096);
}

TEST_F(Xvga, TheModuleOpensTheContainersOfTheMenuIni)
{
    const std::string ini = (dir.path() / "menu.ini").string();
    {
        TMenuManager manager;
        manager.Start();
        EXPECT_TRUE(manager.XVGAModule()->ResourceExists("second.txt"));
        manager.Destroy();
    }
    EXPECT_FALSE(XvgaStream::ResourcesOpen());
    // Without Resource0 the list is empty, whatever follows.
    std::string text = testsupport::read_text(ini);
    // Erases from Resource0= up to Resource1=, so the whole line goes and the later entries stay.
    text.erase(text.find("Resource0="), text.find("Resource1=") - text.find("Resource0="));
    testsupport::write_text(ini, text);
    TMenuManager manager;
    EXPECT_EQ(raised_assertion([&] { manager.Start(); }),
              "Could not initialize xvga stream, no resource files are given");
    manager.Destroy();
}

} // namespace
