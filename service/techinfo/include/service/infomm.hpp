/*
 * Declares two report sections, one for joysticks and one for sound devices, and the plain records
 * they hold. Each section is a TTechInfo that overrides one hook to gather its data and one to
 * write its text, and keeps its devices in object lists. Counts and records are read straight from
 * those lists, and the accessors cast without a check. Whatever fills a list must therefore put in
 * only the record type its accessor returns.
 */
#pragma once
// The joystick and sound-device sections.
#include <cstdint>
#include <string>

#include "desktop/ulist.hpp"
#include "service/model.hpp"

namespace svc {

class TJoyDevice : public TQuorObject {
public:
    const char* ClassName() const override { return "TJoyDevice"; }
    std::string ProductName, OEMDriver;
    int Buttons = 0;
    bool HasZ = false, HasRudder = false, HasU = false, HasV = false, HasPOV = false, POV4Dir = false,
         POVContinuous = false;
    std::string State;
};

class TJoystickInfo : public TTechInfo {
    DSK_CLASS(TJoystickInfo)
    TJoystickInfo();
    ~TJoystickInfo() override;

    int Supported = 0;
    int Count() const { return m_joysticks->GetCount(); }
    TJoyDevice* Joystick(int index) const { return static_cast<TJoyDevice*>(m_joysticks->Get(index)); }

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;

private:
    // Count and Joystick use this pointer with no null test, so it must be set before either is
    // called.
    TObjectList* m_joysticks;
};

class TWaveDevice : public TQuorObject {
public:
    const char* ClassName() const override { return "TWaveDevice"; }
    std::string Name, Version;
    std::uint8_t Channels = 0;
    std::string MaxSamplingRate, SamplingBits;
};

class TMidiDevice : public TQuorObject {
public:
    const char* ClassName() const override { return "TMidiDevice"; }
    std::string Name, Version, DeviceType, ChannelMask;
    int Voices = 0, Notes = 0;
    bool PatchCaching = false, Balance = false, DirectStream = false, VolumeControl = false;
};

class TMixerDevice : public TQuorObject {
public:
    const char* ClassName() const override { return "TMixerDevice"; }
    std::string Name, Version;
};

class TAuxDevice : public TQuorObject {
public:
    const char* ClassName() const override { return "TAuxDevice"; }
    std::string Name, Version, DeviceType;
    bool Balance = false, VolumeControl = false;
};

// "16-bit" when any 16-bit format bit is set, else "8-bit"; the highest rate of the mask.
std::string SamplingBitsText(std::uint32_t formats);
// Takes the same WAVE_FORMAT_ mask as SamplingBitsText, but the two answers are independent: 0x104
// (8-bit at 44.1 kHz, 16-bit at 11.025 kHz) counts as 16-bit and as 44.1 kHz, though neither
// format has both.
std::string MaxSamplingRateText(std::uint32_t formats);

class TSoundCardInfo : public TTechInfo {
    DSK_CLASS(TSoundCardInfo)
    TSoundCardInfo();
    ~TSoundCardInfo() override;

    // The fixed indexes 0 to 5 follow the order noted at m_lists, which is also the order of
    // TSoundKind's values. A list moved to another index needs its count, its accessor and the
    // code that fills it changed together.
    int WaveInCount() const { return m_lists[0]->GetCount(); }
    int WaveOutCount() const { return m_lists[1]->GetCount(); }
    int MidiInCount() const { return m_lists[2]->GetCount(); }
    int MidiOutCount() const { return m_lists[3]->GetCount(); }
    int MixerCount() const { return m_lists[4]->GetCount(); }
    int AuxCount() const { return m_lists[5]->GetCount(); }
    TWaveDevice* WaveIn(int i) const { return static_cast<TWaveDevice*>(m_lists[0]->Get(i)); }
    TWaveDevice* WaveOut(int i) const { return static_cast<TWaveDevice*>(m_lists[1]->Get(i)); }
    TMidiDevice* MidiIn(int i) const { return static_cast<TMidiDevice*>(m_lists[2]->Get(i)); }
    TMidiDevice* MidiOut(int i) const { return static_cast<TMidiDevice*>(m_lists[3]->Get(i)); }
    TMixerDevice* Mixer(int i) const { return static_cast<TMixerDevice*>(m_lists[4]->Get(i)); }
    TAuxDevice* Aux(int i) const { return static_cast<TAuxDevice*>(m_lists[5]->Get(i)); }

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;

private:
    // Wave in, wave out, MIDI in, MIDI out, mixers, auxiliary devices.
    TObjectList* m_lists[6];
};

} // namespace svc
