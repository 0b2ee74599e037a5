/*
 * Tests the reader of EDID blocks and the registry keys that describe the machine. The EDID tests
 * give read_edid a block built in memory, then cut and corrupted copies of it. The other tests use
 * a fixture that lays out small /sys and /proc trees in a scratch folder, points the hardware root
 * at them and reads the outcome through Registry. Drive root and hardware root outlive a single
 * test, so the fixture sets both before the test and resets them after it. The last test mixes a
 * stored key with the machine's keys and compares the store file's bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/bytes.hpp"
#include "plat/hardware.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "testsupport/testsupport.hpp"

using namespace plat::reg;
namespace fs = std::filesystem;

namespace {

// A 128-byte EDID block: a preferred mode of 1920 x 1080 at 60 Hz and, when given, a name.
std::vector<std::uint8_t> edid_block(const std::string& name)
{
    std::vector<std::uint8_t> b(128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, b.begin());
    // The clock counts in units of 10 kHz, and the refresh rate follows from the totals with
    // blanking: 148,500,000 / ((1920 + 280) * (1080 + 45)) = 60.
    const unsigned clock = 14850, hActive = 1920, hBlank = 280, vActive = 1080, vBlank = 45;
    std::uint8_t* t = &b[54];
    t[0] = clock & 0xFF;
    t[1] = clock >> 8;
    t[2] = hActive & 0xFF;
    t[3] = hBlank & 0xFF;
    // One byte carries the top four bits of two 12-bit numbers, active in the high half and
    // blanking in the low. 1920 is 0x780 and 280 is 0x118, so this gives 0x71; the vertical pair,
    // 0x438 and 0x02D, gives 0x40 in t[7].
    t[4] = static_cast<std::uint8_t>((hActive >> 8) << 4 | hBlank >> 8);
    t[5] = vActive & 0xFF;
    t[6] = vBlank & 0xFF;
    t[7] = static_cast<std::uint8_t>((vActive >> 8) << 4 | vBlank >> 8);
    // Without a name the second descriptor stays all zero, which must read as a block with no
    // name, not as a bad block.
    if (!name.empty()) {
        std::uint8_t* n = &b[72];
        n[3] = 0xFC;
        // The text field is 13 bytes: the name, a newline that ends it, then spaces. "Velo 24"
        // takes 7 + 1 bytes and gets 5 spaces; a name of 13 letters or more would lose its newline
        // in the resize.
        std::string text = name + "\n";
        text.resize(13, ' ');
        std::copy(text.begin(), text.end(), n + 5);
    }
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += b[static_cast<std::size_t>(i)];
    // The last byte brings the sum of the 128 bytes to a multiple of 256. When the sum is already
    // one, 0x100 is cut to 0 by the cast. This has to come after the other bytes are set.
    b[127] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    return b;
}

TEST(Edid, NameAndPreferredModeFromAWholeBlock)
{
    EdidInfo info;
    ASSERT_TRUE(read_edid(edid_block("Velo 24"), info));
    EXPECT_EQ(info.monitorName, "Velo 24");
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    EXPECT_EQ(info.refresh, 60);

    // The same info is used again, so the name of the first block must be cleared by a block that
    // has none.
    ASSERT_TRUE(read_edid(edid_block(""), info));
    EXPECT_EQ(info.monitorName, "");
    EXPECT_EQ(info.width, 1920);
}

TEST(Edid, CutOrCorruptBlocksGiveNothing)
{
    const std::vector<std::uint8_t> good = edid_block("Velo 24");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The cut at 80 keeps the whole timing descriptor (54 to 71) but ends inside the name
    // descriptor (72 to 89), so a reader that fills in the mode before it checks the length would
    // be caught. The last case lacks only the checksum byte.
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only", {good.begin(), good.begin() + 8}},
        {"cut inside the descriptors", {good.begin(), good.begin() + 80}},
        {"one byte short", {good.begin(), good.end() - 1}},
    };
    Case header{"wrong header", good};
    header.bytes[0] = 0x01;
    // Byte 0 went up by one, so the checksum goes down by one and the sum stays the same. Only the
    // check of the header can reject this block.
    header.bytes[127] = static_cast<std::uint8_t>(header.bytes[127] - 1); // checksum still right
    cases.push_back(header);
    Case checksum{"wrong checksum", good};
    // Byte 80 is the "o" of the name and becomes "O". The block still looks sensible, so only the
    // sum gives it away.
    checksum.bytes[80] ^= 0x20;
    cases.push_back(checksum);
    for (const Case& c : cases) {
        EdidInfo info;
        // A name from before the call shows that a rejected block clears the result instead of
        // leaving it untouched.
        info.monitorName = "stale";
        EXPECT_FALSE(read_edid(c.bytes, info)) << c.what;
        EXPECT_EQ(info.monitorName, "") << c.what;
        EXPECT_EQ(info.width, 0) << c.what;
    }
}

void write(const fs::path& file, const std::string& text)
{
    // An output stream creates the file but not its folders, so these come first.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void write(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A device folder whose "driver" link names the driver, as /sys shows it.
void device(const fs::path& root, const std::string& folder, const std::string& driver)
{
    fs::create_directories(root / folder / "device");
    fs::create_directories(root / "sys/bus/drivers" / driver);
    // The driver's name is the last part of the link's target. Creating a link that exists throws,
    // so a folder can be given a driver only once.
    fs::create_directory_symlink(root / "sys/bus/drivers" / driver, root / folder / "device" / "driver");
}

// /sys and /proc of a small machine.
void make_machine(const fs::path& root)
{
    // Each group holds something to list and something to pass over. Here lo, with another type
    // than the two adapters, must not show up under Net, and wlan0 has no driver link, so it is
    // described by its bare name.
    write(root / "sys/class/net/lo/type", "772\n");
    write(root / "sys/class/net/eth0/type", "1\n");
    device(root, "sys/class/net/eth0", "e1000e");
    write(root / "sys/class/net/wlan0/type", "1\n");
    write(root / "proc/asound/cards", " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                                      "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
                                      " 1 [Headset        ]: USB-Audio - USB Headset\n"
                                      "                      Logitech USB Headset at usb-0000:00:14.0-2\n");
    device(root, "sys/class/tty/ttyS0", "serial");
    device(root, "sys/class/tty/ttyS1", "serial8250"); // a placeholder without a port
    device(root, "sys/class/tty/ttyUSB0", "pl2303");
    // A tty without a device folder is no port, and neither is the "default" folder beside
    // parport0 below.
    fs::create_directories(root / "sys/class/tty/tty1");
    fs::create_directories(root / "proc/sys/dev/parport/parport0");
    fs::create_directories(root / "proc/sys/dev/parport/default");
    write(root / "sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    write(root / "sys/class/drm/card0-HDMI-A-1/edid", edid_block("Velo 24"));
    write(root / "sys/class/drm/card0-DP-1/status", "disconnected\n");
    // An output with nothing connected has an empty edid file and must give no monitor.
    write(root / "sys/class/drm/card0-DP-1/edid", std::string());
    device(root, "sys/class/drm/card0", "i915");
    // A plain file among the card folders, which the listing has to pass over.
    write(root / "sys/class/drm/version", "drm 1.1.0\n");
    // The power button has a kbd handler too, yet it is expected under neither Keyboard nor Mouse,
    // so the handler alone does not decide.
    write(root / "proc/bus/input/devices", "I: Bus=0019 Vendor=0000 Product=0001 Version=0000\n"
                                           "N: Name=\"Power Button\"\n"
                                           "H: Handlers=kbd event0 \n"
                                           "B: EV=3\n"
                                           "\n"
                                           "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
                                           "N: Name=\"AT Translated Set 2 keyboard\"\n"
                                           "H: Handlers=sysrq kbd event1 leds \n"
                                           "B: EV=120013\n"
                                           "\n"
                                           "I: Bus=0003 Vendor=046d Product=c077 Version=0111\n"
                                           "N: Name=\"Optical USB Mouse\"\n"
                                           "H: Handlers=mouse0 event2 \n"
                                           "B: EV=17\n");
    write(root / "sys/class/dmi/id/product_name", "Velorne Testbank 3\n");
    write(root / "sys/class/dmi/id/bios_vendor", "Bios Makers Inc.\n");
    write(root / "sys/class/dmi/id/bios_version", "1.07\n");
    write(root / "sys/class/dmi/id/bios_date", "03/14/2024\n");
}

// A drive root and a machine of its own for each test.
class HardwareView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the root is replaced, since TearDown needs the former value.
        m_old = plat::drive_root();
        fs::create_directories(dir.path() / "drive");
        plat::set_drive_root((dir.path() / "drive").string());
        make_machine(dir.path() / "machine");
        set_hardware_root((dir.path() / "machine").string());
    }
    void TearDown() override
    {
        set_hardware_root("");
        plat::set_drive_root(m_old);
    }
    testsupport::ScratchDir dir;

private:
    std::string m_old;
};

std::string class_key(const std::string& cls, const std::string& device = "")
{
    // The leading backslash makes the path start at the root. Without it a Registry that already
    // has a key open would look below that key, and several tests open one key after another on
    // the same object.
    return "\\SYSTEM\\CurrentControlSet\\Control\\Class\\" + cls + (device.empty() ? "" : "\\" + device);
}

// The "DriverDesc" of every device key of a class, in order.
std::vector<std::string> descriptions(const std::string& cls)
{
    std::vector<std::string> out;
    Registry r(Root::LocalMachine);
    // A class without devices may have no key at all; the empty list then fails the caller's
    // comparison instead of raising here.
    if (!r.OpenKeyReadOnly(class_key(cls)))
        return out;
    EXPECT_EQ(r.ReadString("Class"), cls);
    for (const std::string& name : r.GetKeyNames()) {
        Registry d(Root::LocalMachine);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(d.OpenKeyReadOnly(class_key(cls, name)));
        out.push_back(d.ReadString("DriverDesc"));
    }
    return out;
}

using Texts = std::vector<std::string>;

TEST_F(HardwareView, ClassKeysDescribeTheMachine)
{
    EXPECT_EQ(descriptions("Net"), (Texts{"e1000e (eth0)", "wlan0"}));
    EXPECT_EQ(descriptions("Media"), (Texts{"HDA Intel PCH", "USB Headset"}));
    // Serial ports come before the printer port. ttyS1 and tty1 are missing, and the numbering
    // below has no gaps for them.
    EXPECT_EQ(descriptions("Ports"),
              (Texts{"Communicatiepoort (ttyS0)", "Communicatiepoort (ttyUSB0)", "Printerpoort (parport0)"}));
    EXPECT_EQ(descriptions("Monitor"), (Texts{"Velo 24"}));
    EXPECT_EQ(descriptions("Display"), (Texts{"i915 (card0)"}));
    EXPECT_EQ(descriptions("Keyboard"), (Texts{"AT Translated Set 2 keyboard"}));
    EXPECT_EQ(descriptions("Mouse"), (Texts{"Optical USB Mouse"}));

    Registry r(Root::LocalMachine);
    std::vector<int> subclasses;
    // The keys are numbered in the order of the descriptions above: the two serial ports hold 1
    // and the printer port 0.
    for (const char* port : {"0000", "0001", "0002"}) {
        ASSERT_TRUE(r.OpenKeyReadOnly(class_key("Ports", port)));
        const std::vector<std::uint8_t> b = r.ReadBinary("PortSubClass");
        ASSERT_EQ(b.size(), 1u);
        subclasses.push_back(b[0]);
    }
    EXPECT_EQ(subclasses, (std::vector<int>{1, 1, 0}));

    // These values come from the EDID block of the connected output; the refresh rate is found
    // under the display card, not under the monitor.
    ASSERT_TRUE(r.OpenKeyReadOnly(class_key("Monitor", "0000")));
    EXPECT_EQ(r.ReadString("MaxResolution"), "1920,1080");
    ASSERT_TRUE(r.OpenKeyReadOnly(class_key("Display", "0000\\DEFAULT")));
    EXPECT_EQ(r.ReadString("drv"), "i915");
    EXPECT_EQ(r.ReadString("RefreshRate"), "60");
}

TEST_F(HardwareView, SystemDescriptionFromDmi)
{
    Registry r(Root::LocalMachine);
    ASSERT_TRUE(r.OpenKeyReadOnly("\\HARDWARE\\DESCRIPTION\\System\\"));
    EXPECT_EQ(r.ReadString("Identifier"), "Velorne Testbank 3");
    EXPECT_EQ(r.ReadString("SystemBiosDate"), "03/14/2024");
    EXPECT_EQ(r.GetDataType("SystemBiosVersion"), ValueType::MultiString);
    using namespace std::string_literals;
    // Two strings, each ended by a zero byte, and one more zero to end the list: 16 + 1 + 4 + 2 =
    // 23 bytes. The s suffix keeps the zeros inside the text. The literal is split because "\01"
    // would be read as one octal escape. The newlines of the DMI files are gone.
    const std::vector<std::uint8_t> bytes = r.ReadBinary("SystemBiosVersion");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Bios Makers Inc.\0"
                                                       "1.07\0\0"s);
}

TEST_F(HardwareView, AnEmptyMachineGivesNoKeys)
{
    fs::create_directories(dir.path() / "bare");
    set_hardware_root((dir.path() / "bare").string());
    Registry r(Root::LocalMachine);
    // Not even the parent keys appear when there is nothing to put below them.
    EXPECT_FALSE(r.KeyExists("\\SYSTEM"));
    EXPECT_FALSE(r.KeyExists("\\HARDWARE"));
}

TEST_F(HardwareView, TheViewIsNeverWrittenToTheStore)
{
    const fs::path file = dir.path() / "drive" / "Registry" / "HKEY_LOCAL_MACHINE.reg";
    {
        Registry r(Root::LocalMachine);
        // 0009 lies clear of the numbers the machine's two adapters take, so the two sets cannot
        // meet on one key.
        ASSERT_TRUE(r.OpenKey("\\SYSTEM\\CurrentControlSet\\Control\\Class\\Net\\0009", true));
        r.WriteString("DriverDesc", "Stored adapter");
    }
    // These bytes are the measure for the refused changes below.
    const auto before = plat::read_file(file.string());
    ASSERT_TRUE(before.has_value());
    reload();

    // The stored key and the machine's stand side by side.
    EXPECT_EQ(descriptions("Net"), (Texts{"e1000e (eth0)", "wlan0", "Stored adapter"}));
    Registry r(Root::LocalMachine);
    // Opening a key of the machine for writing succeeds; the refusal comes with the change itself.
    // A write raises, while the two deletes return false. CreateKey on a key that is already there
    // returns true and still leaves the file as it was.
    ASSERT_TRUE(r.OpenKey(class_key("Net", "0000"), true));
    EXPECT_THROW(r.WriteString("DriverDesc", "changed"), RegistryError);
    EXPECT_FALSE(r.DeleteValue("DriverDesc"));
    EXPECT_FALSE(r.DeleteKey(class_key("Net", "0000")));
    EXPECT_TRUE(r.CreateKey(class_key("Mouse")));
    EXPECT_EQ(plat::read_file(file.string()), before);

    // A write elsewhere saves the file's keys alone.
    ASSERT_TRUE(r.OpenKey("\\Software\\Velorne", true));
    r.WriteString("Seen", "yes");
    reload();
    // This folder was never made, so whatever is still found must have come from the file. Had the
    // save above included the machine's keys, Net\\0000 would turn up here.
    set_hardware_root((dir.path() / "missing").string());
    Registry again(Root::LocalMachine);
    EXPECT_FALSE(again.KeyExists(class_key("Net", "0000")));
    EXPECT_FALSE(again.KeyExists("\\HARDWARE"));
    EXPECT_TRUE(again.KeyExists(class_key("Net", "0009")));
    ASSERT_TRUE(again.OpenKeyReadOnly("\\Software\\Velorne"));
    EXPECT_EQ(again.ReadString("Seen"), "yes");
}

} // namespace
