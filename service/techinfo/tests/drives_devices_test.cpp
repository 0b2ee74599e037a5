/*
 * Checks the drive, DirectX, media control and printer sections by the exact Dutch report lines
 * they give. Most tests fill the fixture's facts and a small machine registry, let a section
 * collect its data and compare the text or the fields. One test switches to the real system
 * instead and compares drive C with what the file system itself reports. Small tables cover the
 * conversions from codes to words, including the values just outside their ranges.
 */
#include <algorithm>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "desktop/quorobj.hpp"
#include "plat/path.hpp"
#include "service/infodirectx.hpp"
#include "service/infodisk.hpp"
#include "service/techfacts.hpp"
#include "support.hpp"

using namespace svc;
using techtest::TechInfoTest;

namespace {

using Lines = std::vector<std::string>;
// One binary terabyte, 2^40 bytes, in 64 bits so that the multiples below do not overflow.
constexpr std::uint64_t kTB = 1ull << 40;

// The whole text is compared, so the order of the lines, the blank separators and the short block
// for a drive without a medium are all fixed by this test.
TEST_F(TechInfoTest, TheDrivesSectionListsEveryLetterInOrderWithItsSizesAndVolume)
{
    // A diskette drive without a diskette, a fixed drive, and a 3 TB drive (4 kB clusters).
    facts.drives['A'] = {2, std::nullopt, std::nullopt};
    // A cluster is 8 * 512 = 4096 bytes, so 25600 free clusters are 104857600 bytes or 100 Mb, and
    // 51200 in total are 200 Mb. The last number is the longest file name: 255 here gives "Ja" for
    // long names, 12 on drive D gives "Nee".
    facts.drives['C'] = {3, TDiskSpaceFacts{8, 512, 25600, 51200}, TVolumeFacts{"SYSTEEM", "ext4", 0x1A2B3C4D, 255}};
    // 2 TB is 2097152 Mb, a figure that comes out right only if the byte counts are kept wider
    // than 32 bits. The serial number starts with zeros to show that both halves are padded to
    // four digits.
    facts.drives['D'] = {3, TDiskSpaceFacts{8, 512, 2 * kTB / 4096, 3 * kTB / 4096},
                         TVolumeFacts{"", "vfat", 0x00AB0001, 12}};
    TDiskInfo info;
    info.CollectInfo(nullptr);
    ASSERT_EQ(info.Count(), 3);
    EXPECT_EQ(info.GetInfoText(), (Lines{
                                      "\\par Aantal stations:\\tab 3",
                                      "\\par",
                                      "\\par Station-letter:\\tab A",
                                      "\\par Station-type:\\tab Verwisselbaar/Diskette",
                                      "\\par Schijfstation is niet toegankelijk/leesbaar.",
                                      "\\par",
                                      "\\par Station-letter:\\tab C",
                                      "\\par Station-type:\\tab Vast",
                                      "\\par Bytes per sector:\\tab 512",
                                      "\\par Sectors per cluster:\\tab 8",
                                      "\\par Vrije schijfruimte:\\tab 100,00 Mb",
                                      "\\par Totale schijfruimte:\\tab 200,00 Mb",
                                      "\\par Volume naam:\\tab SYSTEEM",
                                      "\\par Serie nummer:\\tab 1A2B-3C4D",
                                      "\\par Ondersteund lange namen:\\tab Ja",
                                      "\\par Bestand systeem:\\tab ext4",
                                      "\\par",
                                      "\\par Station-letter:\\tab D",
                                      "\\par Station-type:\\tab Vast",
                                      "\\par Bytes per sector:\\tab 512",
                                      "\\par Sectors per cluster:\\tab 8",
                                      "\\par Vrije schijfruimte:\\tab 2097152,00 Mb",
                                      "\\par Totale schijfruimte:\\tab 3145728,00 Mb",
                                      "\\par Volume naam:\\tab ",
                                      "\\par Serie nummer:\\tab 00AB-0001",
                                      "\\par Ondersteund lange namen:\\tab Nee",
                                      "\\par Bestand systeem:\\tab vfat",
                                      "\\par",
                                  }));
}

TEST_F(TechInfoTest, FreeSpaceInKilobytesIsMinusOneOnlyPastTwoTerabytes)
{
    // The free space in kB has to fit a signed 32-bit number, and -1 stands for one that does not.
    // 2 TB less 1024 bytes is 2^31 - 1 kB, the last that fits; one kB more is the first that does
    // not.
    const struct {
        std::uint64_t freeBytes;
        std::int32_t kb;
    } cases[] = {
        {0, 0},
        {1536, 2},                      // 1.5 kB: the half goes to the even 2
        {2560, 2},                      // 2.5 kB: to the even 2
        {(2 * kTB) - 1024, 2147483647}, // the largest that fits
        {2 * kTB, -1},                  // 2^31 kB
        {3 * kTB, -1},
    };
    for (const auto& c : cases) {
        // With one sector of 512 bytes per cluster the free clusters are freeBytes / 512, which is
        // exact for each row: 1536 gives 3 and 2560 gives 5. The total of 8 TB stays above every
        // free figure.
        facts.drives['E'] = {3, TDiskSpaceFacts{1, 512, c.freeBytes / 512, 8 * kTB / 512}, TVolumeFacts{}};
        TDiskDeviceInfo drive('E');
        // Unit 1 is kilobytes, the unit of the kb column.
        drive.SetUnit(1);
        EXPECT_EQ(drive.GetFreeSpace(), c.kb) << c.freeBytes;
    }
}

TEST_F(TechInfoTest, ReadinessPortsAndDriveKinds)
{
    // One free cluster is enough for a ready drive, even without volume facts. A has no space
    // facts and q is not there at all; both are simply not ready, without an exception.
    facts.drives['C'] = {3, TDiskSpaceFacts{8, 512, 1, 1}, std::nullopt};
    facts.drives['A'] = {2, std::nullopt, std::nullopt};
    EXPECT_TRUE(DriveIsReady('c'));
    EXPECT_TRUE(DriveIsReady('C'));
    EXPECT_FALSE(DriveIsReady('A'));
    EXPECT_FALSE(DriveIsReady('q'));
    // '[' is the character right after 'Z' and '\\' the one after that, so a range check that
    // reaches too far shows up here.
    for (char bad : {'1', '\\', ' ', '['}) {
        try {
            DriveIsReady(bad);
            // Reached only when nothing was thrown; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << bad;
        } catch (const dsk::EConvertError& e) {
            EXPECT_EQ(e.Message(), "Not a valid drive ID");
        }
    }
    // The part before the first comma is taken and trimmed. An empty first part stays empty, so
    // ",LPT2:" does not move on to the second port, and colons within an address are kept.
    const struct {
        const char *in, *out;
    } ports[] = {
        {"LPT1:,FILE:", "LPT1:"}, {"  COM2:  ", "COM2:"}, {"", ""}, {",LPT2:", ""}, {"ipp://host/p", "ipp://host/p"}};
    for (const auto& p : ports)
        EXPECT_EQ(FirstPortName(p.in), p.out) << p.in;
    // The index is the drive type number. 0, 1 and 7 are all "Onbekend", 7 being the first number
    // past the known kinds.
    const char* kinds[] = {"Onbekend", "Onbekend", "Verwisselbaar/Diskette", "Vast", "Netwerk", "CD-ROM",
                           "RAM",      "Onbekend"};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(DriveTypeText(type), kinds[type]) << type;
}

TEST_F(TechInfoTest, ACdRomDriveNamesItsBrandFromTheStore)
{
    // Both devices claim the letter R and the disk stands first, so the test passes only if the
    // class is checked as well as the letter.
    write_machine_registry("[HKEY_LOCAL_MACHINE\\Enum\\SCSI\\DISK]\r\n"
                           "[HKEY_LOCAL_MACHINE\\Enum\\SCSI\\DISK\\0]\r\n\"Class\"=\"DiskDrive\"\r\n"
                           "\"CurrentDriveLetterAssignment\"=\"R\"\r\n"
                           "[HKEY_LOCAL_MACHINE\\Enum\\SCSI\\TOSHIBA]\r\n"
                           "[HKEY_LOCAL_MACHINE\\Enum\\SCSI\\TOSHIBA\\1]\r\n\"Class\"=\"CDROM\"\r\n"
                           "\"CurrentDriveLetterAssignment\"=\"R\"\r\n\"Manufacturer\"=\"Toshiba\"\r\n"
                           "\"Mfg\"=\"XM-6202B\"\r\n");
    facts.drives['R'] = {5, TDiskSpaceFacts{4, 2048, 0, 300000}, TVolumeFacts{"DISC", "cdfs", 1, 110}};
    TDiskInfo info;
    info.CollectInfo(nullptr);
    ASSERT_EQ(info.Count(), 1);
    EXPECT_EQ(info.Drive(0)->CdRomBrand, "Toshiba (XM-6202B)");
    EXPECT_EQ(info.GetInfoText().at(12), "\\par CD-Rom merk / driver:\\tab Toshiba (XM-6202B)");
    // Without the store's key the brand is empty, the line still there.
    write_machine_registry("");
    // The same object collects again, so this also shows that the brand of the first round does
    // not linger.
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.GetInfoText().at(12), "\\par CD-Rom merk / driver:\\tab ");
}

TEST_F(TechInfoTest, OnThisMachineDriveCAgreesWithTheFileSystem)
{
    // Takes the fixture's facts out of use, so that the drive below is read from the machine
    // itself. They are put back further down, before the check on drive Q.
    SetSystemFacts(nullptr);
    // Other programs write to the same file system meanwhile: the section's figure lies
    // between a reading taken before and one taken after, with 64 MB of room for churn.
    const auto free_kb = [] {
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize, and the
        // division by 1024 turns the bytes into kB.
        struct statvfs st {};
        EXPECT_EQ(::statvfs(plat::drive_root().c_str(), &st), 0);
        return static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize) / 1024.0;
    };
    const double before = free_kb();
    TDiskDeviceInfo drive('C');
    drive.SetUnit(1);
    const double got = static_cast<double>(drive.GetFreeSpace());
    const double after = free_kb();
    // Free space can move either way between the readings, hence the smaller of them for the lower
    // limit and the larger for the upper. 65536 kB are the 64 MB of room.
    EXPECT_GE(got, std::min(before, after) - 65536.0);
    EXPECT_LE(got, std::max(before, after) + 65536.0);
    // The test's folder may lie in memory (the test run puts its scratch folders there when
    // it can) or on a disk.
    struct statfs fs {};
    // statfs is asked here because it gives the type of the file system, which statvfs has no
    // portable field for.
    ASSERT_EQ(::statfs(plat::drive_root().c_str(), &fs), 0);
    const bool in_memory = fs.f_type == 0x01021994 /* tmpfs */;
    EXPECT_EQ(drive.DriveType, in_memory ? "RAM" : "Vast");
    EXPECT_FALSE(drive.FileSystem.empty());
    // The serial number is the first eight hex digits, with a dash among them skipped: "1A2B-3C4D"
    // gives the same value as the long form. Four digits are too few and give 0.
    EXPECT_EQ(SerialFromUuid("1a2b3c4d-5e6f-0000-1111-222233334444"), 0x1A2B3C4Du);
    EXPECT_EQ(SerialFromUuid("1A2B-3C4D"), 0x1A2B3C4Du);
    EXPECT_EQ(SerialFromUuid("12ab"), 0u);
    SetSystemFacts(&facts);
    // A letter without a drive leaves the text empty rather than showing a zero.
    TDiskDeviceInfo none('Q');
    EXPECT_EQ(none.FreeSpace, "");
}

TEST_F(TechInfoTest, DirectXListsTheFilesWithVersionRecordsOnce)
{
    // No DirectX key has been written yet, so the whole section is the one line that says it is
    // not installed.
    TDirectXInfo info;
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.GetInfoText(), (Lines{"\\par DirectX is niet geinstalleerd"}));

    write_machine_registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\DirectX]\r\n\"Version\"=\"4.05.00.0155\"\r\n");
    const std::string system = (root() / "WINDOWS" / "SYSTEM").string();
    std::filesystem::create_directories(system);
    // The test program carries a version record of its own, so copies of it can pose as a DLL and
    // a driver. The lower-case name on disk is still found, and the report shows it as
    // "DSOUND.DLL".
    std::filesystem::copy_file(plat::program_file(), system + "/dsound.dll");
    std::filesystem::copy_file(plat::program_file(), system + "/S3.DRV");
    write_file("WINDOWS/SYSTEM/DINPUT.DLL", "no version record"); // left out; DDRAW.DLL is missing
    info.CollectInfo(nullptr);
    const Lines& text = info.GetInfoText();
    // An assertion, because the lines below index the text and must not run past a shorter one.
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text[0], "\\par DirectX Versie(registry):\\tab 4.05.00.0155");
    EXPECT_EQ(text[2], "\\par DirectX Componenten");
    const std::string size = std::to_string(std::filesystem::file_size(plat::program_file()));
    // rfind with position 0 compares the start of the line only. The date that follows depends on
    // when the copy was made, so it is left out.
    EXPECT_EQ(text[3].rfind("\\par DSOUND.DLL : 1.2.0.0  Sectietest  Date: ", 0), 0u) << text[3];
    EXPECT_NE(text[3].find("  Size: " + size + " bytes"), std::string::npos) << text[3];
    EXPECT_EQ(text[4], "\\par DirectX Drivers");
    EXPECT_EQ(text[5].rfind("\\par S3.DRV : 1.2.0.0  Sectietest", 0), 0u) << text[5];

    // A version of blanks only counts as no version, even though the key and its value exist.
    write_machine_registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\DirectX]\r\n\"Version\"=\"  \"\r\n");
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.GetInfoText(), (Lines{"\\par DirectX is niet geinstalleerd"}));
    // The lengths of the two lists are fixed here, so a change to either list needs a change to
    // its number.
    EXPECT_EQ(DirectXComponentFiles().size(), 52u);
    EXPECT_EQ(DirectXDriverFiles().size(), 139u);
}

TEST_F(TechInfoTest, MediaControlDevicesWithTheirTypesAndUnopenableOnes)
{
    TMCIDeviceFacts cd;
    cd.name = "cdaudio";
    cd.deviceType = 516;
    cd.canPlay = cd.canEject = cd.hasAudio = true;
    cd.usesFiles = true; // a simple device: its answer does not count
    TMCIDeviceFacts wave;
    wave.name = "waveaudio";
    wave.deviceType = 522;
    wave.canPlay = wave.canRecord = wave.hasAudio = wave.compound = wave.usesFiles = wave.canSave = true;
    // A device that does not open must still be listed, by its name alone.
    TMCIDeviceFacts locked;
    locked.name = "videodisc";
    locked.opens = false;
    // Type 0 lies outside the known numbers and has to come out as "Gebruiker".
    TMCIDeviceFacts odd;
    odd.name = "vendor";
    odd.deviceType = 0; // the type query failed
    TMCIDeviceFacts seq;
    seq.name = "sequencer";
    seq.deviceType = 523;
    facts.mci = {cd, wave, locked, odd, seq};
    // Only cdaudio gets a description in the registry, which leaves waveaudio to show the
    // fallback.
    write_machine_registry("[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\MediaResources\\mci\\cdaudio]\r\n"
                           "\"Description\"=\"CD Audio Player\"\r\n");
    TMCIInfo info;
    info.CollectInfo(nullptr);
    ASSERT_EQ(info.Count(), 5);
    const Lines& text = info.GetInfoText();
    EXPECT_EQ(text[0], "\\par Aantal MCI apparaten:\\tab 5");
    EXPECT_EQ(Lines(text.begin() + 2, text.begin() + 14),
              (Lines{"\\par Naam:\\tab CD Audio Player", "\\par Alias:\\tab cdaudio", "\\par Type:\\tab CD Audio",
                     "\\par Kan afspelen:\\tab Ja", "\\par Kan opnemen:\\tab Nee",
                     "\\par Kan medium uitwerpen:\\tab Ja", "\\par Heeft audio:\\tab Ja", "\\par Heeft video:\\tab Nee",
                     "\\par Expliciet openen en sluiten:\\tab Nee", "\\par Heeft een bestand nodig:\\tab Nee",
                     "\\par Kan bestanden maken:\\tab Nee", "\\par"}));
    EXPECT_EQ(info.Device(1)->Description, "waveaudio"); // no key: the device name
    EXPECT_TRUE(info.Device(1)->UsesFiles);
    EXPECT_EQ(info.Device(1)->DeviceType, "Waveform Audio");
    // Although the device name serves as description for waveaudio, a device that did not open has
    // none, and neither a type nor abilities.
    const TMCIDeviceInfo* l = info.Device(2);
    EXPECT_EQ(l->DeviceName, "videodisc");
    EXPECT_EQ(l->Description, "");
    EXPECT_EQ(l->DeviceType, "");
    EXPECT_FALSE(l->CanPlay);
    EXPECT_EQ(info.Device(3)->DeviceType, "Gebruiker");

    // A device whose record cannot be filled is left out.
    facts.mci = {cd, std::nullopt};
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.Count(), 1);
    const char* types[] = {"VCR",      "Video Disc",     "Overlay",  "CD Audio",       "DAT",      "Scanner",
                           "Animatie", "Digitale Video", "Onbekend", "Waveform Audio", "Sequencer"};
    // The names run from 513 to 523 without a gap, so t - 513 is the index: 516 gives entry 3, "CD
    // Audio". 521 is within the range but has "Onbekend" as its name.
    for (int t = 513; t <= 523; ++t)
        EXPECT_EQ(MCIDeviceTypeText(t), types[t - 513]);
    // The neighbours on both sides of the range fall back to the user-defined type.
    EXPECT_EQ(MCIDeviceTypeText(512), "Gebruiker");
    EXPECT_EQ(MCIDeviceTypeText(524), "Gebruiker");
}

} // namespace

namespace {

TEST_F(TechInfoTest, PrintersShowTheirStateAndDeviceMode)
{
    TPrinterFacts laser;
    laser.name = "Laser";
    // Blanks around the list and a second port: the report shows just "LPT1:".
    laser.ports = " LPT1:,FILE: ";
    laser.printProcessor = "WinPrint";
    laser.dataType = "RAW";
    // 0x4 marks the default printer and 0x8 a shared one; both lines below read "Ja".
    laser.attributes = 0x4 | 0x8;
    laser.priority = 1;
    laser.status = 0x1 | 0x10; // paused and out of paper
    laser.hasDeviceMode = true;
    laser.paperSize = 9;
    laser.orientation = 1;
    laser.printQuality = 600;
    laser.yResolution = 600;
    laser.duplex = 2;
    laser.trueType = 3;
    laser.color = 1;
    // The high byte is the major version and the low byte the minor, written in decimal with two
    // digits: 0x0401 is "4.01" and 0x030A is "3.10".
    laser.driverVersion = 0x0401;
    laser.specVersion = 0x030A;
    TPrinterFacts network;
    network.name = "Kantoor";
    // Braces have a meaning in RTF, so they must reach the report with a backslash before them.
    network.ports = "ipp://kantoor/{p}";
    facts.printers = {laser, network};
    TPrinterInfo info;
    info.CollectInfo(nullptr);
    ASSERT_EQ(info.Count(), 2);
    const Lines& text = info.GetInfoText();
    EXPECT_EQ(Lines(text.begin(), text.begin() + 19),
              (Lines{
                  "\\par Aantal printers:\\tab 2",
                  "\\par",
                  "\\par Printer naam:\\tab Laser",
                  "\\par Printer status:\\tab Gepauseerd, Geen papier",
                  "\\par Printer poort:\\tab LPT1:",
                  "\\par Print processor:\\tab WinPrint",
                  "\\par Data type:\\tab RAW",
                  "\\par Is standaard printer:\\tab Ja",
                  "\\par Gedeelde printer:\\tab Ja",
                  "\\par Print spooler prioriteit:\\tab 1",
                  "\\par Driver versie:\\tab 4.01",
                  "\\par Ondersteunde windows versie:\\tab 3.10",
                  "\\par Printer mode:\\tab 600 x 600 dpi Monochroom",
                  "\\par Afdruk kwaliteit:\\tab 600 DPI",
                  "\\par Papier formaat:\\tab A4 Sheet, 210- by 297-millimeters",
                  "\\par Pagina orientatie:\\tab Staand",
                  "\\par Duplex printen:\\tab Verticaal",
                  "\\par TrueType lettertype ondersteuning:\\tab Apparaat kan "
                  "TrueType lettertypen vervangen door eigen lettertypen",
                  "\\par",
              }));
    // Without a device mode those fields stay empty; only the port is escaped.
    const TPrintDeviceInfo* n = info.Printer(1);
    EXPECT_EQ(n->Status, "Gereed");
    EXPECT_EQ(text[21], "\\par Printer poort:\\tab ipp://kantoor/\\{p\\}");
    // Joined into one string, the six fields can only equal "" when each of them is empty.
    EXPECT_EQ(n->PaperSize + n->Orientation + n->PrintQuality + n->Duplex + n->TrueType + n->PrinterMode, "");

    // Each row is a status word and its text. Two bits give both texts with a comma between them,
    // and a bit without a text, such as 0x800000, reads the same as no status.
    const struct {
        std::uint32_t status;
        const char* text;
    } states[] = {{0, "Gereed"},
                  {0x1, "Gepauseerd"},
                  {0x8, "Vastgelopen papier"},
                  {0x80, "Off-line"},
                  {0x400, "Bezig met afdrukken"},
                  {0x20000 | 0x400000, "Weinig toner, Deur open"},
                  {0x80000, "PAGE_PUNT (te complex om af te drukken)"},
                  {0x800000, "Gereed"}};
    for (const auto& s : states)
        EXPECT_EQ(PrinterStatusText(s.status), s.text) << s.status;
    // 1 and 41 are the ends of the known paper sizes; 0 and 42 lie just outside and count as
    // user-defined.
    const struct {
        int paper;
        const char* text;
    } papers[] = {{1, "Letter, 8 1/2- by 11-inches"},
                  {29, "C3 Envelope,  324- by 458-millimeters"},
                  {41, "German Legal Fanfold, 8 1/2- by 13-inches"},
                  {0, "Gedefinieerd door gebruiker"},
                  {42, "Gedefinieerd door gebruiker"}};
    for (const auto& p : papers)
        EXPECT_EQ(PaperSizeText(p.paper), p.text) << p.paper;

    // The device-mode tables: landscape, the quality words, no duplex, colour.
    laser.orientation = 2;
    laser.duplex = 0;
    laser.trueType = 1;
    laser.color = 2;
    // Negative qualities are words and positive ones are dots per inch, so the table holds all
    // four words and one number.
    const struct {
        int quality;
        const char* text;
    } qualities[] = {{-4, "Hoog"}, {-3, "Medium"}, {-2, "Laag"}, {-1, "Draft"}, {300, "300 DPI"}};
    for (const auto& q : qualities) {
        laser.printQuality = q.quality;
        TPrintDeviceInfo p;
        // Fill takes the record directly, so each quality is tested without collecting the whole
        // section again.
        p.Fill(laser);
        EXPECT_EQ(p.PrintQuality, q.text);
        EXPECT_EQ(p.Orientation, "Liggend");
        EXPECT_EQ(p.Duplex, "Nee");
        EXPECT_EQ(p.TrueType, "Druk TrueType lettertypen als afbeeldingen af");
        // The mode line uses the raw quality number, even a negative one: -4 gives "-4 x 600 dpi
        // Kleur". The 600 is the vertical resolution still set from the first part of the test.
        EXPECT_EQ(p.PrinterMode, std::to_string(q.quality) + " x 600 dpi Kleur");
    }
}

} // namespace
