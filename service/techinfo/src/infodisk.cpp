/*
 * Builds the drive section of the technical report in two phases. Collecting walks the letters A
 * to Z and creates one device object per existing drive, which reads its own sizes, volume data
 * and, for a CD-ROM, its brand while it is constructed. Printing only turns those stored fields
 * into RTF lines, so collection has to run first. The raw cluster counts are kept next to the size
 * texts, which lets a unit change rebuild the texts without reading the drive again.
 */
#include "service/infodisk.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "desktop/format.hpp"
#include "plat/registry.hpp"
#include "plat/sysinfo.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TDiskInfo, TTechInfo)

namespace {

// The brand of the CD-ROM drive with that letter from the store's SCSI device keys
// ("Manufacturer (Mfg)"); "" when none matches.
std::string cdrom_brand(char letter)
{
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKeyReadOnly("\\Enum\\SCSI"))
        return std::string();
    const auto string_of = [](plat::reg::Registry& r, const char* name) {
        const auto type = r.GetDataType(name);
        // The type is checked before the read, so a value that is not text gives "" instead of
        // reaching ReadString.
        return type == plat::reg::ValueType::String || type == plat::reg::ValueType::ExpandString ? r.ReadString(name)
                                                                                                  : std::string();
    };
    for (const std::string& sub : reg.GetKeyNames()) {
        plat::reg::Registry dev(plat::reg::Root::LocalMachine);
        // HasSubKeys has to be tested first, because names.front() below is undefined on an empty
        // list. Only the first subkey of each device key is examined.
        if (!dev.OpenKeyReadOnly("\\Enum\\SCSI\\" + sub) || !dev.HasSubKeys())
            continue;
        const std::vector<std::string> names = dev.GetKeyNames();
        if (!dev.OpenKeyReadOnly(names.front()))
            continue;
        // The stored letter must be exactly one character equal to the one asked for: 'D' matches
        // "D" but not "DE".
        if (string_of(dev, "Class") != "CDROM" ||
            string_of(dev, "CurrentDriveLetterAssignment") != std::string(1, letter))
            continue;
        const std::string mfg = string_of(dev, "Mfg");
        // With manufacturer "Brand", an Mfg of "X" and one of "(X)" both give "Brand (X)".
        std::string brand = string_of(dev, "Manufacturer");
        // An empty "Mfg" adds nothing, not an empty pair of parentheses.
        if (!mfg.empty())
            brand += " " + (mfg.front() == '(' ? mfg : "(" + mfg + ")");
        return brand;
    }
    return std::string();
}

} // namespace

bool DriveIsReady(char letter)
{
    // The cast to unsigned char is required because toupper is undefined for negative char values.
    // Lower case is accepted, so 'c' is queried as 'C', while '1' throws.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z')
        throw dsk::EConvertError("Not a valid drive ID");
    TDiskSpaceFacts space;
    return SystemFacts().DiskFreeSpace(upper, space);
}

std::string FirstPortName(const std::string& ports)
{
    // Trims the whole list, then cuts at the first comma: " LPT1:,LPT2:" becomes "LPT1:". Text
    // without a comma is returned whole. The printer section uses this too.
    std::string text = TrimText(ports);
    const std::size_t comma = text.find(',');
    return comma == std::string::npos ? text : text.substr(0, comma);
}

std::string DriveTypeText(int type)
{
    // The returned text doubles as a key: Gather and DoGetInfoText compare it with "CD-ROM", so
    // rewording that case means changing both comparisons.
    switch (type) {
    case plat::DRIVE_REMOVABLE:
        return "Verwisselbaar/Diskette";
    case plat::DRIVE_FIXED:
        return "Vast";
    case plat::DRIVE_REMOTE:
        return "Netwerk";
    case plat::DRIVE_CDROM:
        return "CD-ROM";
    case plat::DRIVE_RAMDISK:
        return "RAM";
    default:
        return "Onbekend";
    }
}

TDiskDeviceInfo::TDiskDeviceInfo(char letter) : DriveLetter(letter)
{
    // No exception leaves the constructor, so one bad drive cannot stop the scan in DoCollectInfo,
    // and the drive is still listed.
    try {
        Gather();
    } catch (...) {
        // A drive that fails while being gathered keeps what it has.
    }
}

void TDiskDeviceInfo::Gather()
{
    TSystemFacts& facts = SystemFacts();
    DriveType = DriveTypeText(facts.DriveType(DriveLetter));
    const auto clear = [this] {
        FreeSpace.clear();
        TotalSpace.clear();
        VolumeName.clear();
        SerialNumber.clear();
        LongNames = false;
        FileSystem.clear();
    };
    TDiskSpaceFacts space;
    // Both early exits come before SectorsPerCluster is assigned. DoGetInfoText takes a zero there
    // as an unreadable drive.
    if (!DriveIsReady(DriveLetter)) {
        clear();
        return;
    }
    // DriveIsReady discards the figures it gets, so the space is queried again here to keep them.
    NotAccessible = !facts.DiskFreeSpace(DriveLetter, space);
    if (NotAccessible) {
        clear();
        return;
    }
    // These four must be set before SizeTexts, which computes from them.
    SectorsPerCluster = space.sectorsPerCluster;
    BytesPerSector = space.bytesPerSector;
    FreeClusters = space.freeClusters;
    TotalClusters = space.totalClusters;
    SizeTexts();
    if (DriveType == "CD-ROM")
        CdRomBrand = cdrom_brand(DriveLetter);

    TVolumeFacts volume;
    // A failure here marks the drive inaccessible but leaves the sizes already stored, so they are
    // still printed.
    NotAccessible = !facts.VolumeInformation(DriveLetter, volume);
    if (NotAccessible)
        return;
    VolumeName = volume.name.substr(0, 49);
    char serial[16];
    // The high and low 16 bits are printed as separate groups: 0x1234ABCD becomes "1234-ABCD".
    std::snprintf(serial, sizeof serial, "%04X-%04X", volume.serial >> 16, volume.serial & 0xFFFF);
    SerialNumber = serial;
    // An 8.3 name takes at most 8 + 1 + 3 = 12 characters, so a longer limit means long names are
    // supported.
    LongNames = volume.maxNameLength > 12;
    FileSystem = volume.fileSystem.substr(0, 49);
}

void TDiskDeviceInfo::SizeTexts()
{
    // Sizes in 64 bits (as floating point past that): every disk shows its numbers.
    const double cluster = static_cast<double>(BytesPerSector) * SectorsPerCluster;
    // Example: 512 bytes x 8 sectors is 4096 per cluster; 2,000,000 clusters are 8,192,000,000
    // bytes, which a divisor of 1,048,576 turns into 7812.5.
    const double divisor = SpaceUnitDivisor(Unit);
    FreeSpace = FixedTwoText(cluster * static_cast<double>(FreeClusters) / divisor) + GetSpaceUnitString(Unit);
    TotalSpace = FixedTwoText(cluster * static_cast<double>(TotalClusters) / divisor) + GetSpaceUnitString(Unit);
}

void TDiskDeviceInfo::SetUnit(std::uint8_t unit)
{
    // Unit is stored first because SizeTexts reads it. An empty FreeSpace means no sizes were
    // read, and such a drive stays blank.
    Unit = unit;
    if (!FreeSpace.empty())
        SizeTexts();
}

std::int32_t TDiskDeviceInfo::GetFreeSpace() const
{
    const double bytes = static_cast<double>(BytesPerSector) * SectorsPerCluster * static_cast<double>(FreeClusters);
    // The rounding follows the default floating-point mode: 2.5 gives 2 and 3.5 gives 4.
    const double amount = std::nearbyint(bytes / SpaceUnitDivisor(Unit)); // halves to even
    // Converting a double that does not fit is undefined, so anything above 2,147,483,647 returns
    // -1 and callers must test for it.
    if (amount > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(amount);
}

TDiskInfo::TDiskInfo() : TTechInfo("Drives", 5)
{
}

TDiskInfo::~TDiskInfo()
{
    Clear();
}

void TDiskInfo::Clear()
{
    // The vector holds plain pointers that this class owns, so each object is freed before the
    // pointers are dropped. A second call finds an empty list.
    for (TDiskDeviceInfo* drive : m_drives)
        dsk::TObject::Free(drive);
    m_drives.clear();
}

void TDiskInfo::DoCollectInfo()
{
    // Dropping the earlier drives first lets a repeated collection replace the list instead of
    // extending it.
    Clear();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (SystemFacts().DriveType(letter) != plat::DRIVE_NO_ROOT_DIR)
            m_drives.push_back(new TDiskDeviceInfo(letter));
}

const std::vector<std::string>& TDiskInfo::DoGetInfoText()
{
    // The returned reference is to the shared InfoLines, so the next call overwrites what an
    // earlier caller still refers to.
    InfoLines.clear();
    InfoLines.push_back(LabelLine("%s Aantal stations:%s %d", static_cast<long long>(m_drives.size())));
    InfoLines.push_back("\\par");
    for (const TDiskDeviceInfo* d : m_drives) {
        InfoLines.push_back(LabelLine("%s Station-letter:%s %s", std::string(1, d->DriveLetter)));
        InfoLines.push_back(LabelLine("%s Station-type:%s %s", d->DriveType));
        if (d->SectorsPerCluster != 0) {
            InfoLines.push_back(LabelLine("%s Bytes per sector:%s %d", static_cast<long long>(d->BytesPerSector)));
            InfoLines.push_back(
                LabelLine("%s Sectors per cluster:%s %d", static_cast<long long>(d->SectorsPerCluster)));
            InfoLines.push_back(LabelLine("%s Vrije schijfruimte:%s %s", d->FreeSpace));
            InfoLines.push_back(LabelLine("%s Totale schijfruimte:%s %s", d->TotalSpace));
            InfoLines.push_back(LabelLine("%s Volume naam:%s %s", d->VolumeName));
            InfoLines.push_back(LabelLine("%s Serie nummer:%s %s", d->SerialNumber));
            InfoLines.push_back(LabelLine("%s Ondersteund lange namen:%s %s", YesNoText(d->LongNames)));
            InfoLines.push_back(LabelLine("%s Bestand systeem:%s %s", d->FileSystem));
            if (d->DriveType == "CD-ROM")
                InfoLines.push_back(LabelLine("%s CD-Rom merk / driver:%s %s", d->CdRomBrand));
        } else {
            InfoLines.push_back("\\par Schijfstation is niet toegankelijk/leesbaar.");
        }
        InfoLines.push_back("\\par");
    }
    return InfoLines;
}

} // namespace svc
