#pragma once
// The drives section: one record per drive letter with its kind, sizes and volume.
#include <cstdint>
#include <string>

#include "desktop/quorobj.hpp"
#include "service/model.hpp"

namespace svc {

// True when the sizes of the disk in the drive can be read. Lower-case letters count as
// upper case; any other character raises EConvertError "Not a valid drive ID".
bool DriveIsReady(char letter);
// The text trimmed, up to its first comma: "LPT1:,FILE:" gives "LPT1:".
std::string FirstPortName(const std::string& ports);
// The text of a drive kind (plat::DRIVE_ values).
std::string DriveTypeText(int type);

class TDiskDeviceInfo : public dsk::TQuorObject {
public:
    // Gathers the drive at once, in megabytes.
    explicit TDiskDeviceInfo(char letter);
    const char* ClassName() const override { return "TDiskDeviceInfo"; }

    // The free space in the current unit, rounded (halves to even); -1 when it does not fit
    // in a signed 32-bit number.
    std::int32_t GetFreeSpace() const;
    // Sets the unit (0 bytes, 1 kB, 2 MB) and writes the size texts again in it.
    void SetUnit(std::uint8_t unit);

    std::uint8_t Unit = 2;
    bool NotAccessible = false;
    char DriveLetter = 'C';
    std::string DriveType;
    std::uint32_t SectorsPerCluster = 0, BytesPerSector = 0;
    std::uint64_t FreeClusters = 0, TotalClusters = 0;
    std::string FreeSpace, TotalSpace;
    std::string VolumeName, SerialNumber;
    bool LongNames = false;
    std::string FileSystem;
    std::string CdRomBrand;

private:
    void Gather();
    void SizeTexts();
};

class TDiskInfo : public TTechInfo {
    DSK_CLASS(TDiskInfo)
    TDiskInfo();
    ~TDiskInfo() override;

    int Count() const { return static_cast<int>(m_drives.size()); }
    TDiskDeviceInfo* Drive(int index) const { return m_drives.at(static_cast<std::size_t>(index)); }

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;

private:
    void Clear();
    std::vector<TDiskDeviceInfo*> m_drives;
};

} // namespace svc
