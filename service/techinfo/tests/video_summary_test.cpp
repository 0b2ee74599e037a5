/*
 * Checks the display section and the system summary against inputs that the tests lay down in
 * three places: the fixed facts, a machine folder tree with sys, proc and drivers, and registry
 * files under the drive root. A test writes files first, reloads the registry so that they are
 * seen, then collects and compares the finished RTF lines or single fields. The summary tests
 * share a fixture that sets a processor, memory and language, which a test may change before it
 * collects.
 */
#include <filesystem>
#include <fstream>

#include "plat/registry.hpp"
#include "plat/sysinfo.hpp"
#include "service/infosystem.hpp"
#include "service/infovideo.hpp"
#include "support.hpp"

using namespace svc;
using techtest::TechInfoTest;

namespace {

using Lines = std::vector<std::string>;
using Modes = std::vector<TDisplayModeFacts>;

// Takes a whole path, for files in the machine tree; the fixture's write_file places its files
// under the drive root instead. Binary mode keeps the bytes as given, which the monitor data
// needs.
void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(TechInfoTest, VideoMemoryFollowsTheLargestModeAfterModeZero)
{
    // The frame size is width x height x bytes per pixel, brought up to a memory size. 1024 x 768
    // at 16 bits is 1,572,864 bytes, 1.5 MB, and gives 2 Mb; at 32 bits it is 3 MB and gives 4 Mb;
    // 1280 x 1024 at 32 bits is 5 MB and gives 6 Mb. The second and third rows put the largest
    // mode in the middle, so taking the last mode would fail. In the overflow row 65536 x 65536
    // alone is 2^32, and that mode is left out of the list as well: three distinct modes, two
    // listed.
    const struct {
        const char* what;
        Modes modes;
        const char* memory;
        std::size_t listed;
    } cases[] = {
        {"1024 x 768 x 16", {{640, 480, 8}, {800, 600, 16}, {1024, 768, 16}}, "2 Mb", 3},
        {"1024 x 768 x 32", {{640, 480, 8}, {1024, 768, 32}, {800, 600, 32}}, "4 Mb", 3},
        {"1280 x 1024 x 32", {{640, 480, 8}, {1280, 1024, 32}, {1024, 768, 32}}, "6 Mb", 3},
        // Mode 0 is listed but not counted; a mode repeated (other refresh rates) is listed once.
        {"mode 0 largest", {{1600, 1200, 32}, {640, 480, 8}, {640, 480, 8}, {640, 480, 8}}, "1 Mb", 2},
        // A frame whose size passes 32 bits is passed over.
        {"overflow", {{640, 480, 8}, {65536, 65536, 32}, {800, 600, 8}}, "1 Mb", 2},
        {"no modes", {}, "", 0},
    };
    for (const auto& c : cases) {
        facts.modes = c.modes;
        // A new object for each row, because a section can keep values from an earlier collection
        // and would carry them into the next row.
        TVideoInfo info;
        info.CollectInfo(nullptr);
        EXPECT_EQ(info.VideoMemory, c.memory) << c.what;
        EXPECT_EQ(info.SupportedModes.size(), c.listed) << c.what;
    }
}

TEST_F(TechInfoTest, TheDisplaySectionReadsTheHardwareViewAndTheFacts)
{
    // The machine's monitor and DRM card, as the registry's hardware view shows them.
    std::vector<std::uint8_t> edid(128, 0);
    // The fixed eight bytes that open an EDID block; the rest of the block starts as zeros and is
    // filled in where the test needs it.
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, edid.begin());
    // Width and height are each split into a low byte and four upper bits held in the high half of
    // another byte. For the width, 0x00 at 56 and the 5 of 0x50 at 58 make 0x500, which is 1280;
    // for the height, 0x00 at 59 and the 4 of 0x40 at 61 make 0x400, which is 1024.
    edid[54] = 0x01; // a detailed mode of 1280 x 1024 without blanking
    edid[56] = 0x00;
    edid[58] = 0x50;
    edid[59] = 0x00;
    edid[61] = 0x40;
    edid[75] = 0xFC;
    // The line feed ends the name inside its field and is not part of the expected "Velo 19".
    // Eight bytes are copied, so the literal's closing zero stays out.
    const char name[] = "Velo 19\n";
    std::copy(name, name + 8, edid.begin() + 77);
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += edid[static_cast<std::size_t>(i)];
    // The last byte brings the sum of the 128 bytes to a multiple of 256, as EDID asks. With a low
    // byte of 0x30 it is 0xD0; with 0x00 the subtraction gives 0x100, which the cast turns into 0.
    // It must be worked out after the other bytes are set.
    edid[127] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    write(machine() / "sys/class/drm/card0-VGA-1/status", "connected\n");
    // The string is built from iterators because the block begins with a zero byte, at which a C
    // string would end.
    write(machine() / "sys/class/drm/card0-VGA-1/edid", std::string(edid.begin(), edid.end()));
    std::filesystem::create_directories(machine() / "sys/class/drm/card0/device");
    std::filesystem::create_directories(machine() / "drivers/vesa");
    // The driver is known by the name of the folder the link points to, hence "vesa" in the
    // expected driver line and "vesa (card0)" as the adapter.
    std::filesystem::create_directory_symlink(machine() / "drivers/vesa",
                                              machine() / "sys/class/drm/card0/device/driver");
    plat::reg::reload();

    // 90 is shown as 1 minute: 90 / 60 with the remainder dropped.
    facts.screenSaver = TScreenSaverFacts{true, 90};
    facts.currentMode = TDisplayModeFacts{1280, 1024, 24};
    // The repeated mode appears once in the expected list. The memory comes from 1280 x 1024 x 3 =
    // 3,932,160 bytes, 3.75 MB, shown as 4 Mb.
    facts.modes = {{640, 480, 8}, {1280, 1024, 24}, {1280, 1024, 24}};
    TVideoInfo info;
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.GetInfoText(), (Lines{
                                      "\\par Monitor naam:\\tab Velo 19",
                                      "\\par Maximale resolutie:\\tab 1280,1024",
                                      "\\par Video geheugen:\\tab 4 Mb",
                                      "\\par Huidige verticale verversing:\\tab ",
                                      "\\par Video driver:\\tab vesa",
                                      "\\par Driver versie:\\tab Niet gevonden",
                                      "\\par Screen saver is actief:\\tab Ja",
                                      "\\par Screen saver timeout:\\tab 1 Minute(s)",
                                      "\\par",
                                      "\\par Adapter naam:\\tab vesa (card0)",
                                      "\\par Huidige video mode:\\tab 1280 x 1024, 24 bits",
                                      "\\par Ondersteunde modes:",
                                      "\\par\\tab 640 x 480, 8 bits",
                                      "\\par\\tab 1280 x 1024, 24 bits",
                                      "\\par",
                                  }));

    // Without a display: no screen saver, the timeout as it was; the store's older services
    // key comes before the hardware view, and its driver list names the driver file.
    facts.screenSaver.reset();
    // Two numbered display keys, of which the later one, 0001, must give the adapter name. The
    // helper reloads the registry itself, so no reload follows here.
    write_machine_registry(
        "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\services\\class\\Display\\0000]\r\n"
        "\"DriverDesc\"=\"Oude kaart\"\r\n"
        "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\services\\class\\Display\\0001]\r\n"
        "\"DriverDesc\"=\"Laatste kaart\"\r\n"
        "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\services\\class\\Display\\0001\\Settings]\r\n"
        "\"InstalledDisplayDrivers\"=hex(7):6d,67,61,2e,64,72,76,00,78,00,00\r\n");
    // The same object collects again on purpose: the timeout of 1 asserted below can only be left
    // from the first collection, since the screen saver facts are now empty.
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.AdapterName, "Laatste kaart");
    EXPECT_EQ(info.DriverFile, "mga.drv");
    EXPECT_FALSE(info.ScreenSaverActive);
    EXPECT_EQ(info.ScreenSaverTimeout, 1);
    EXPECT_EQ(info.MonitorName, "Velo 19");
}

// The summary's fixed facts: a processor, 125 MB, Dutch, no devices.
class Summary : public TechInfoTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as it makes the drive root and installs the facts that the
        // lines below fill in.
        TechInfoTest::SetUp();
        facts.os = TOsVersionFacts{true, 6, 1, 7601, "", "Linux"};
        // The fraction shows the rounding: 2999.6 is expected as "3000 Mhz.".
        facts.processor = TProcessorFacts{"Velo CPU 3000", "GenuineVelo", 2999.6};
        facts.memory = TMemoryFacts{};
        // Exactly 124.5 x 1,048,576 bytes, so the expected 125 Mb shows that a half goes up.
        facts.memory->totalPhys = 130547712;
        facts.locale[TLocaleItem::SENGLANGUAGE] = "Dutch";
        // These two names depend on the machine that runs the test, so they are read here and
        // built into the expected lines.
        plat::get_computer_name(computer, 16);
        plat::get_user_name(user, 51);
    }
    // The lines from the first label of that text on.
    static Lines from(const Lines& lines, const std::string& label)
    {
        // The search takes the first line that contains the label. When none does, the result is
        // empty, so a missing line fails the caller's comparison instead of reading past the end.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(label) != std::string::npos)
                return Lines(lines.begin() + static_cast<long>(i), lines.end());
        return {};
    }
    std::string computer, user;
};

TEST_F(Summary, AMachineWithoutDevicesShowsItsFactsAndNoGroups)
{
    TSystemInfo info;
    info.CollectInfo(nullptr);
    // Fixed lines stay even without a value, as "Niet gevonden" or an empty text, while the
    // network, multimedia and modem lines are absent. The version joins 6, a two-digit 01 and
    // 7601; the space after it stays because the text that would follow is empty.
    EXPECT_EQ(info.GetInfoText(), (Lines{
                                      "\\par Computer type:\\tab Niet gevonden",
                                      "\\par Computer naam:\\tab " + computer,
                                      "\\par Gebruiker naam:\\tab " + user,
                                      "\\par Geheugen:\\tab 125 Mb",
                                      "\\par Taal:\\tab Dutch",
                                      "\\par Windows versie:\\tab Linux 6.01.7601 ",
                                      "\\par Processor:\\tab Velo CPU 3000",
                                      "\\par \\tab 3000 Mhz.",
                                      "\\par \\tab GenuineVelo",
                                      "\\par Bios:\\tab Niet gevonden",
                                      "\\par Monitor:\\tab ",
                                      "\\par Video adapter:\\tab ",
                                      "\\par Seri\xEBle/Parallele poorten:\\tab Niet gevonden",
                                      "\\par Toetsenbord:\\tab Niet gevonden",
                                      "\\par Muis:\\tab Niet gevonden",
                                      "\\par Standaard Internet browser: \\tab Niet aanwezig",
                                  }));
}

TEST_F(Summary, HardwareViewAndStoreFillTheGroups)
{
    // Two serial ports, a parallel port, a keyboard, a mouse, two network cards, a sound
    // card twice and the BIOS, from the machine; modems and the browser from the store.
    write(machine() / "proc/asound/cards", " 0 [A ]: X - Velo Audio\n 1 [B ]: X - velo audio\n");
    // Each port gets a device folder with a driver link; the two together give the "2 COM" in the
    // ports line.
    for (const char* port : {"ttyS0", "ttyUSB0"}) {
        std::filesystem::create_directories(machine() / "sys/class/tty" / port / "device");
        std::filesystem::create_directories(machine() / "drivers" / port);
        std::filesystem::create_directory_symlink(machine() / "drivers" / port,
                                                  machine() / "sys/class/tty" / port / "device/driver");
    }
    std::filesystem::create_directories(machine() / "proc/sys/dev/parport/parport0");
    write(machine() / "sys/class/net/eth0/type", "1\n");
    write(machine() / "sys/class/net/eth1/type", "1\n");
    // A blank line parts the two devices. Their handlers tell them apart: kbd for the keyboard,
    // mouse0 for the mouse.
    write(machine() / "proc/bus/input/devices", "N: Name=\"Velo Keys\"\nH: Handlers=kbd leds\nB: EV=120013\n\n"
                                                "N: Name=\"Velo Mouse\"\nH: Handlers=mouse0\nB: EV=17\n");
    write(machine() / "sys/class/dmi/id/product_name", "Velo PC\n");
    write(machine() / "sys/class/dmi/id/bios_vendor", "Velo BIOS\n");
    write(machine() / "sys/class/dmi/id/bios_version", "2.1\n");
    write(machine() / "sys/class/dmi/id/bios_date", "01/02/2003\n");
    // The second modem has no AttachedTo value, so its line ends in empty brackets, "Fax ()".
    write_machine_registry("[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\Modem\\0000]\r\n"
                           "\"Model\"=\"Velo 56k\"\r\n\"AttachedTo\"=\"COM1\"\r\n"
                           "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\Modem\\0001]\r\n"
                           "\"Model\"=\"Fax\"\r\n");
    // write_machine_registry covers only the HKEY_LOCAL_MACHINE file, so this one is written with
    // its own REGEDIT4 header and needs the reload below.
    write_file("Registry/HKEY_CLASSES_ROOT.reg", "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\ddeexec\\"
                                                 "Application]\r\n@=\"VELOWEB\"\r\n");
    plat::reg::reload();
    facts.memory->totalPhys = 134217728;
    // A speed of 0 drops the Mhz line, so the processor takes two lines and the Bios line sits at
    // index 8, which the range compared below relies on.
    facts.processor->speedMHz = 0;
    TSystemInfo info;
    info.CollectInfo(nullptr);
    const Lines& text = info.GetInfoText();
    EXPECT_EQ(text[0], "\\par Computer type:\\tab Velo PC");
    EXPECT_EQ(text[3], "\\par Geheugen:\\tab 128 Mb");
    // No clock: the vendor follows the description.
    EXPECT_EQ(Lines(text.begin() + 6, text.begin() + 9),
              (Lines{"\\par Processor:\\tab Velo CPU 3000", "\\par \\tab GenuineVelo",
                     "\\par Bios:\\tab 01/02/2003  Velo BIOS 2.1"}));
    EXPECT_EQ(from(text, "poorten"), (Lines{
                                         "\\par Seri\xEBle/Parallele poorten:\\tab 2 COM / 1 LPT",
                                         "\\par Toetsenbord:\\tab Velo Keys",
                                         "\\par Muis:\\tab Velo Mouse",
                                         "\\par Netwerk apparaten:\\tab eth0",
                                         "\\par \\tab eth1",
                                         "\\par Multimedia apparaten:\\tab Velo Audio",
                                         "\\par Standaard Internet browser: \\tab VELOWEB",
                                         "\\par Ge\xEFnstalleerde Modem(s): \\tab Velo 56k (COM1)",
                                         "\\par \\tab Fax ()",
                                     }));
}

TEST_F(Summary, TheOlderBranchShowsTheNetworkFlagsInPlaceOfDevices)
{
    // Turning off this one flag selects the other form of the network part: eth0 is present, yet
    // no device line for it is expected.
    facts.os->nt = false;
    write(machine() / "sys/class/net/eth0/type", "1\n");
    plat::reg::reload();
    TSystemInfo info;
    info.CollectInfo(nullptr);
    const Lines tail = from(info.GetInfoText(), "Muis:");
    ASSERT_EQ(tail.size(), 4u);
    // rfind from position 0 tests only how the line begins; the value after the label is left
    // open.
    EXPECT_EQ(tail[1].rfind("\\par Netwerk geinstalleerd:\\tab ", 0), 0u);
    EXPECT_EQ(tail[2], "\\par Langzame Machine:\\tab Nee");
    Lines processor;
    // Called directly, without a section around it: with no processor facts the function still
    // fills in three entries, each of them empty.
    facts.processor.reset();
    GetProcessorInfo(&processor);
    EXPECT_EQ(processor, (Lines{"", "", ""}));
}

} // namespace
