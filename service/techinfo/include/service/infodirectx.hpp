#pragma once
// The DirectX section (its version in the registry store and the version records of its
// files and known drivers in the system folder) and the media-control devices section.
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "service/model.hpp"

namespace svc {

// The file names the DirectX section looks for, in order.
const std::vector<std::string>& DirectXComponentFiles();
const std::vector<std::string>& DirectXDriverFiles();

class TDirectXInfo : public TTechInfo {
    DSK_CLASS(TDirectXInfo)
    TDirectXInfo();

    std::string Version;
    bool Installed = false;
    std::vector<std::string> ComponentLines, DriverLines;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

// The text of a media-control device type (513 "VCR" ... 523 "Sequencer", else "Gebruiker").
std::string MCIDeviceTypeText(int type);

class TMCIDeviceInfo : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TMCIDeviceInfo"; }
    // Fills the record of installed device `number` (1-based); false when it cannot.
    bool Fill(int number);

    std::string Description, DeviceName, DeviceType;
    bool CanPlay = false, CanRecord = false, CanEject = false, HasAudio = false, HasVideo = false,
         CompoundDevice = false, UsesFiles = false, CanSave = false;
};

class TMCIInfo : public TTechInfo {
    DSK_CLASS(TMCIInfo)
    TMCIInfo();
    ~TMCIInfo() override;

    int Count() const { return static_cast<int>(m_devices.size()); }
    TMCIDeviceInfo* Device(int index) const { return m_devices.at(static_cast<std::size_t>(index)); }

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;

private:
    void Clear();
    std::vector<TMCIDeviceInfo*> m_devices;
};

} // namespace svc
