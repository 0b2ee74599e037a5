/*
 * Collects and writes two report sections, one for DirectX and one for the MCI devices. Both work
 * in two steps: DoCollectInfo fills the section's fields, and DoGetInfoText turns whatever they
 * hold at that time into RTF lines in InfoLines. For DirectX the registry version decides whether
 * the two fixed lists of file names are looked at, and each file with a version record becomes one
 * line. For MCI the system facts give the devices and their abilities and the registry gives the
 * description; the section owns the device objects.
 */
#include "service/infodirectx.hpp"

#include "desktop/format.hpp"
#include "plat/registry.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TDirectXInfo, TTechInfo)
DSK_REGISTER_CLASS(TMCIInfo, TTechInfo)

const std::vector<std::string>& DirectXComponentFiles()
{
    // Built once, on the first call, and then shared by reference. The order here is the order of
    // the lines in the report.
    static const std::vector<std::string> names = {
        "DDRAW.DLL",    "DDRAW16.DLL",  "DDHELP.EXE",   "DSOUND.DLL",   "DSOUND.VXD",   "VMCPD.X86",    "VMCPD.NEC",
        "DINPUT.DLL",   "DINPUT.VXD",   "VJOYD.VXD",    "MSANALOG.VXD", "JOY.CPL",      "DPLAYX.DLL",   "DPMODEMX.DLL",
        "DPWSOCKX.DLL", "DPLAYSVR.EXE", "D3DRM.DLL",    "D3DXOF.DLL",   "D3DPMESH.DLL", "D3DIM.DLL",    "D3DHALF.DLL",
        "D3DRAMPF.DLL", "D3DRGBF.DLL",  "D3DRG8F.DLL",  "D3DRG16F.DLL", "D3DRG24F.DLL", "D3DRG32F.DLL", "D3DRM8F.DLL",
        "D3DRM16F.DLL", "D3DRM24F.DLL", "D3DRM32F.DLL", "D3DRGBXF.DLL", "D3DRG8X.DLL",  "D3DRG55X.DLL", "D3DRG56X.DLL",
        "D3DRG24X.DLL", "D3DRG32X.DLL", "DDRAWEX.DLL",  "DXAPI.DLL",    "D3DIM700.DLL", "D3DREF.DLL",   "DSOUND3D.DLL",
        "GCDEF.DLL",    "PID.DLL",      "DMUSIC.DLL",   "DMBAND.DLL",   "DMCOMPOS.DLL", "DMIME.DLL",    "DMLOADER.DLL",
        "DMSTYLE.DLL",  "DMSYNTH.DLL",  "DX7CV.DLL"};
    return names;
}

const std::vector<std::string>& DirectXDriverFiles()
{
    static const std::vector<std::string> names = {
        "ATI.VXD",      "ATI_D3D.DLL",  "ATI_DD16.DLL", "ATI_DD32.DLL", "ATI_HAL.DLL",  "ATI_M64.DRV",  "ATI_M64.VXD",
        "ATI_VPE.DLL",  "ATIM32.DLL",   "ATIM32.DRV",   "ATIM64.DLL",   "ATIM64.DRV",   "ATIM8.DRV",    "AZT16.VXD",
        "AZT16C.DRV",   "AZT16W.DRV",   "CHIPMM.DRV",   "CHIPMM.DLL",   "CHIPMM.VXD",   "CHIPS.DLL",    "CHIPS.DRV",
        "CHIPS.VXD",    "CIRRUS.DLL",   "CIRRUS.DRV",   "CIRRUS.VXD",   "CIRRUSLG.DLL", "CIRRUSLG.DRV", "CIRRUSLG.VXD",
        "CIRRUSMM.DLL", "CIRRUSMM.DRV", "CLD3D.DLL",    "CPQ_BB.DLL",   "CSPMAN.DLL",   "CT_65550.DLL", "CWBAUDIO.BIN",
        "CWBAUDIO.DRV", "CWBAUDIX.VXD", "CWBFM.DRV",    "CWBJOY.VXD",   "CWBMIDI.DRV",  "CWBMIDI.VXD",  "CWBPCPLE.DLL",
        "DX_VER.DLL",   "ES1488.DRV",   "ES1488.VXD",   "ES1688.DRV",   "ES1688.VXD",   "ES1788.DRV",   "ES1788.VXD",
        "ES488.DRV",    "ES488.VXD",    "ES688.DRV",    "ES688.VXD",    "ESFM.DRV",     "ESSFM.DRV",    "ESSMPORT.DRV",
        "ESSMPU.DRV",   "ET6000.DLL",   "ET6000.DRV",   "ET6000.VXD",   "F3DRIVER.VXD", "F3DSOUND.VXD", "F3MIDI.DRV",
        "F3VRTSB.VXD",  "F3WAVMIX.DRV", "FINDMVI.DLL",  "FRAMEBUF.DLL", "FRAMEBUF.DRV", "I128.DLL",     "I128.DRV",
        "I128.VXD",     "ISNA.DLL",     "ISS3_765.DLL", "MGAMIL.DLL",   "MGAMIL.DRV",   "MGAMIL.VXD",   "MM3DFX.DRV",
        "MM3DFX16.DLL", "MM3DFX32.DLL", "MM3DFX.VXD",   "MMMIXER.DLL",  "MSJSTICK.DRV", "MSMPU401.DRV", "MSOP1.DRV",
        "MSSBLST.DRV",  "MSSBLST.VXD",  "MSSNDSYS.DRV", "MSSNDSYS.VXD", "MVI514MX.DRV", "MVIWAVE.DRV",  "MVMIXER.DRV",
        "MVPAS.VXD",    "MVPROAUD.DRV", "NEOM.DLL",     "NEOM.DRV",     "NEOM.VXD",     "OAK.VXD",      "PA3DMXD.DRV",
        "PMEDIA.DRV",   "PMEDIA.VXD",   "PMEDIA32.DLL", "REND.DRV",     "REND.VXD",     "REND32.DLL",   "RENDUC.DLL",
        "S3.DLL",       "S3.DRV",       "S3.VXD",       "S3_CP3CQ.DLL", "S3M65.DLL",    "S3M65.DRV",    "S3M65.VXD",
        "S3MM.DLL",     "S3MM.DRV",     "S3V.DLL",      "S3V.DRV",      "SB16.VXD",     "SB16SND.DRV",  "SBAWE.VXD",
        "SBAWE32.DRV",  "SBFM.DRV",     "SUPERVGA.DRV", "TRID_PCI.DLL", "TRID_BIO.DLL", "TRID_PCI.DRV", "TRID_PCI.VXD",
        "TSD32.DLL",    "TSENG.DLL",    "TSENG.DRV",    "TSENG.VXD",    "VIDEO7.VXD",   "VGA.DRV",      "VMVID.VXD",
        "VPASD.VXD",    "VWSTREAM.VXD", "WD.DLL",       "WD.DRV",       "WD.VXD",       "WSTREAM.DLL"};
    return names;
}

namespace {

bool holds_without_case(const std::vector<std::string>& list, const std::string& text)
{
    for (const std::string& line : list)
        if (plat::reg::same_name(line, text))
            return true;
    return false;
}

// The version lines of the files that have a version record, each once.
void version_lines(TFileVersionInfo& info, const std::vector<std::string>& names, std::vector<std::string>& lines)
{
    for (const std::string& name : names) {
        // Load is false for a file without a version record, so such a file leaves no trace in the
        // report. The one info object is reused for each name, so its strings must go into the
        // line before the next Load.
        if (!info.Load(name))
            continue;
        const std::string line = dsk::Format(
            "%s : %s  %s  Date: %s  Size: %d bytes",
            {name, info.FileVersion, info.FileDescription, info.FileDateTime, static_cast<long long>(info.FileSize)});
        // The whole line is compared, not just the name, so the same file name with another
        // version or date would still be added.
        if (!holds_without_case(lines, line))
            lines.push_back(line);
    }
}

} // namespace

TDirectXInfo::TDirectXInfo() : TTechInfo("DirectX", 7)
{
}

void TDirectXInfo::DoCollectInfo()
{
    // Emptied before the registry is read, so that a second collection does not append to the
    // first and a missing key leaves no old version behind.
    Version.clear();
    ComponentLines.clear();
    DriverLines.clear();
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (reg.OpenKeyReadOnly("\\SOFTWARE\\MICROSOFT\\DirectX"))
        Version = reg.ReadString("Version");
    // A value of blanks only counts as not installed. The trimmed text serves just this test;
    // Version itself stays as it was read.
    Installed = !TrimText(Version).empty();
    if (!Installed)
        return;
    auto* info = new TFileVersionInfo();
    // The info object is a raw pointer, so both ways out must free it: the catch does so before
    // passing the exception on, and the line after it covers the normal path.
    try {
        version_lines(*info, DirectXComponentFiles(), ComponentLines);
        version_lines(*info, DirectXDriverFiles(), DriverLines);
    } catch (...) {
        dsk::TObject::Free(info);
        throw;
    }
    dsk::TObject::Free(info);
}

const std::vector<std::string>& TDirectXInfo::DoGetInfoText()
{
    // The returned reference is to this member, so a later call changes the lines a caller still
    // holds.
    InfoLines.clear();
    if (!Installed) {
        InfoLines.push_back("\\par DirectX is niet geinstalleerd");
        return InfoLines;
    }
    // LabelLine puts "\par" and "\tab" in the first two placeholders, which leaves the third for
    // the version.
    InfoLines.push_back(LabelLine("%s DirectX Versie(registry):%s %s", Version));
    InfoLines.push_back("\\par");
    InfoLines.push_back("\\par DirectX Componenten");
    // Each line is its own paragraph; it stays in the fragment of its "\\par".
    for (const std::string& line : ComponentLines)
        InfoLines.push_back("\\par " + line);
    InfoLines.push_back("\\par DirectX Drivers");
    for (const std::string& line : DriverLines)
        InfoLines.push_back("\\par " + line);
    return InfoLines;
}

std::string MCIDeviceTypeText(int type)
{
    static const char* const kTypes[] = {"VCR",      "Video Disc",     "Overlay",  "CD Audio",
                                         "DAT",      "Scanner",        "Animatie", "Digitale Video",
                                         "Onbekend", "Waveform Audio", "Sequencer"};
    // The eleven types 513 to 523 map to indexes 0 to 10: 516 gives index 3, "CD Audio", and 523
    // gives "Sequencer". Both bounds must change along with the array; 512, 524 and other numbers
    // outside them are reported as "Gebruiker".
    if (type >= 513 && type <= 523)
        return kTypes[type - 513];
    return "Gebruiker";
}

bool TMCIDeviceInfo::Fill(int number)
{
    TMCIDeviceFacts facts;
    // False tells DoCollectInfo to drop the device altogether.
    if (!SystemFacts().MCIDevice(number, facts))
        return false;
    // A failed name query leaves its error text in the name.
    DeviceName = facts.name;
    // A device that does not open is still listed, but only its name is filled in; the other
    // fields keep the values they had before the call.
    if (!facts.opens)
        return true;
    // The name stands in as the description and is replaced only when the driver's registry key
    // opens.
    Description = DeviceName;
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (reg.OpenKeyReadOnly("\\System\\CurrentControlSet\\Control\\MediaResources\\mci\\" + DeviceName))
        Description = reg.ReadString("Description");
    CanPlay = facts.canPlay;
    CanRecord = facts.canRecord;
    CanEject = facts.canEject;
    HasAudio = facts.hasAudio;
    HasVideo = facts.hasVideo;
    CompoundDevice = facts.compound;
    // The file flag counts only for compound devices; for others it is forced to false.
    UsesFiles = facts.compound && facts.usesFiles;
    CanSave = facts.canSave;
    DeviceType = MCIDeviceTypeText(facts.deviceType);
    return true;
}

TMCIInfo::TMCIInfo() : TTechInfo("MCIdevices", 8)
{
}

TMCIInfo::~TMCIInfo()
{
    Clear();
}

void TMCIInfo::Clear()
{
    // The section owns these objects. Emptying the vector afterwards matters because DoCollectInfo
    // also calls this, and the destructor would otherwise free them a second time.
    for (TMCIDeviceInfo* device : m_devices)
        dsk::TObject::Free(device);
    m_devices.clear();
}

void TMCIInfo::DoCollectInfo()
{
    Clear();
    InfoLines.clear();
    const int count = SystemFacts().MCIDeviceCount();
    // Device numbers start at 1, so the last one is count itself.
    for (int n = 1; n <= count; ++n) {
        auto* device = new TMCIDeviceInfo();
        bool filled = false;
        // An exception while reading one device is treated like a failed Fill, so one bad driver
        // does not end the list for the others.
        try {
            filled = device->Fill(n);
        } catch (...) {
            filled = false;
        }
        // Ownership passes to the list only for a filled device; a rejected one is freed at once.
        if (filled)
            m_devices.push_back(device);
        else
            dsk::TObject::Free(device);
    }
}

const std::vector<std::string>& TMCIInfo::DoGetInfoText()
{
    InfoLines.clear();
    // The third placeholder is %d here, which calls for the numeric form of LabelLine.
    InfoLines.push_back(LabelLine("%s Aantal MCI apparaten:%s %d", static_cast<long long>(m_devices.size())));
    InfoLines.push_back("\\par");
    // Each device adds eleven label lines and a blank paragraph, so two devices give 2 + 2 * 12 =
    // 26 lines.
    for (const TMCIDeviceInfo* d : m_devices) {
        // The friendly description is shown as the name, and the system's device name follows as
        // the alias.
        InfoLines.push_back(LabelLine("%s Naam:%s %s", d->Description));
        InfoLines.push_back(LabelLine("%s Alias:%s %s", d->DeviceName));
        InfoLines.push_back(LabelLine("%s Type:%s %s", d->DeviceType));
        InfoLines.push_back(LabelLine("%s Kan afspelen:%s %s", YesNoText(d->CanPlay)));
        InfoLines.push_back(LabelLine("%s Kan opnemen:%s %s", YesNoText(d->CanRecord)));
        InfoLines.push_back(LabelLine("%s Kan medium uitwerpen:%s %s", YesNoText(d->CanEject)));
        InfoLines.push_back(LabelLine("%s Heeft audio:%s %s", YesNoText(d->HasAudio)));
        InfoLines.push_back(LabelLine("%s Heeft video:%s %s", YesNoText(d->HasVideo)));
        InfoLines.push_back(LabelLine("%s Expliciet openen en sluiten:%s %s", YesNoText(d->CompoundDevice)));
        InfoLines.push_back(LabelLine("%s Heeft een bestand nodig:%s %s", YesNoText(d->UsesFiles)));
        InfoLines.push_back(LabelLine("%s Kan bestanden maken:%s %s", YesNoText(d->CanSave)));
        InfoLines.push_back("\\par");
    }
    return InfoLines;
}

} // namespace svc
