#pragma once
// The drives section (one record per drive letter with its kind, sizes and volume) and the
// printers section (one record per printer of the print system).
#include <cstdint>
#include <string>

#include "desktop/quorobj.hpp"
#include "service/model.hpp"
#include "service/techfacts.hpp"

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

// The text of a printer's state: "Gereed" for 0, else the texts of the set bits joined by
// ", " (bits without a text are left out).
std::string PrinterStatusText(std::uint32_t status);
// The paper size's text (1 to 41), "Gedefinieerd door gebruiker" otherwise.
std::string PaperSizeText(int paperSize);

class TPrintDeviceInfo : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TPrintDeviceInfo"; }
    // Fills the record from the print system's description of a printer.
    void Fill(const TPrinterFacts& printer);

    std::string Name, Status, Port, PrintProcessor, DataType;
    bool DefaultPrinter = false, Shared = false;
    std::string SpoolerPriority, DriverVersion, SpecVersion, PrinterMode, PrintQuality, PaperSize, Orientation, Duplex,
        TrueType;
};

class TPrinterInfo : public TTechInfo {
    DSK_CLASS(TPrinterInfo)
    TPrinterInfo();
    ~TPrinterInfo() override;

    int Count() const { return static_cast<int>(m_printers.size()); }
    TPrintDeviceInfo* Printer(int index) const { return m_printers.at(static_cast<std::size_t>(index)); }

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;

private:
    void Clear();
    std::vector<TPrintDeviceInfo*> m_printers;
};

} // namespace svc
