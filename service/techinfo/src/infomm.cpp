/*
 * Reports joysticks and sound devices, each through a class that first collects records from the
 * system facts and then prints them. Capability bit masks are decoded into plain flags and texts
 * during collection, so printing does no decoding. The sound class keeps six lists whose positions
 * are fixed by convention: wave in, wave out, MIDI in, MIDI out, mixers and auxiliary devices.
 * Collection fills the lists by these positions and printing relies on the same ones, so a change
 * to the order has to be made in both.
 */
#include "service/infomm.hpp"

#include "desktop/format.hpp"
#include "service/shared.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TJoystickInfo, TTechInfo)
DSK_REGISTER_CLASS(TSoundCardInfo, TTechInfo)

// --- joysticks ------------------------------------------------------------------------

TJoystickInfo::TJoystickInfo() : TTechInfo("Joystick", 4), m_joysticks(new TObjectList(false))
{
}

TJoystickInfo::~TJoystickInfo()
{
    TObject::Free(m_joysticks);
}

void TJoystickInfo::DoCollectInfo()
{
    // Emptying the list first keeps a second collection from listing the same joysticks twice.
    m_joysticks->Clear();
    TSystemFacts& facts = SystemFacts();
    // This is the number of ids to try, not of joysticks found. It is printed separately from
    // Count().
    Supported = facts.JoystickIds();
    // One record serves the whole loop, and the loop step resets it so that nothing from one
    // joystick carries over to the next. With 4 ids and a failure at id 2, ids 0 and 1 are kept
    // and id 3 is not tried.
    TJoystickFacts caps;
    // The walk ends at the first id whose capabilities cannot be read.
    for (int id = 0; id < Supported && facts.JoystickCaps(id, caps); ++id, caps = TJoystickFacts()) {
        auto* device = new TJoyDevice;
        device->ProductName = caps.name;
        device->OEMDriver = caps.driver;
        device->Buttons = caps.buttons;
        device->HasZ = (caps.caps & JOYCAPS_HASZ) != 0;
        device->HasRudder = (caps.caps & JOYCAPS_HASR) != 0;
        device->HasU = (caps.caps & JOYCAPS_HASU) != 0;
        device->HasV = (caps.caps & JOYCAPS_HASV) != 0;
        device->HasPOV = (caps.caps & JOYCAPS_HASPOV) != 0;
        device->POV4Dir = (caps.caps & JOYCAPS_POV4DIR) != 0;
        device->POVContinuous = (caps.caps & JOYCAPS_POVCTS) != 0;
        // Readable capabilities are enough to be listed, so a joystick that is not connected still
        // gets a record and counts in the total.
        device->State = caps.connected ? "Connected" : "Not Connected";
        m_joysticks->Add(device);
    }
}

const std::vector<std::string>& TJoystickInfo::DoGetInfoText()
{
    InfoLines.clear();
    InfoLines.push_back(LabelLine("%s Aantal joysticks ondersteund:%s %d", Supported));
    InfoLines.push_back(LabelLine("%s Aantal joysticks aangesloten:%s %d", Count()));
    InfoLines.push_back("\\par");
    // Each joystick closes with its own paragraph mark, which separates it from the next one.
    for (int i = 0; i < Count(); ++i) {
        const TJoyDevice& j = *Joystick(i);
        InfoLines.push_back(LabelLine("%s Joystick driver:%s %s", j.ProductName));
        InfoLines.push_back(LabelLine("%s Joystick OEM driver:%s %s", j.OEMDriver));
        InfoLines.push_back(LabelLine("%s Aantal knoppen:%s %d", j.Buttons));
        InfoLines.push_back(LabelLine("%s Heeft Z-Coordinaat:%s %s", YesNoText(j.HasZ)));
        InfoLines.push_back(LabelLine("%s Heeft Rudder:%s %s", YesNoText(j.HasRudder)));
        InfoLines.push_back(LabelLine("%s Heeft U-Coordinaat:%s %s", YesNoText(j.HasU)));
        InfoLines.push_back(LabelLine("%s Heeft V-Coordinaat:%s %s", YesNoText(j.HasV)));
        InfoLines.push_back(LabelLine("%s Heeft Point-of-view:%s %s", YesNoText(j.HasPOV)));
        InfoLines.push_back(LabelLine("%s Discrete Values Point-of-view:%s %s", YesNoText(j.POV4Dir)));
        InfoLines.push_back(LabelLine("%s Continuous degree Bearings:%s %s", YesNoText(j.POVContinuous)));
        InfoLines.push_back(LabelLine("%s Huidige status:%s %s", j.State));
        InfoLines.push_back("\\par");
    }
    return InfoLines;
}

// --- sound devices --------------------------------------------------------------------

std::string SamplingBitsText(std::uint32_t formats)
{
    // One 16-bit format of any rate, mono or stereo, is enough: WAVE_FORMAT_1M08 together with
    // WAVE_FORMAT_1S16 gives "16-bit". A mask with none of these bits gives "8-bit".
    const std::uint32_t bits16 =
        WAVE_FORMAT_1M16 | WAVE_FORMAT_1S16 | WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16 | WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16;
    return (formats & bits16) != 0 ? "16-bit" : "8-bit";
}

std::string MaxSamplingRateText(std::uint32_t formats)
{
    // The rates are tested from high to low, because a device usually sets the bits of the lower
    // rates as well. Swapping the two tests would report 22.05 kHz for a device that also does
    // 44.1 kHz.
    if ((formats & (WAVE_FORMAT_4M08 | WAVE_FORMAT_4S08 | WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16)) != 0)
        return "44.1 kHz";
    if ((formats & (WAVE_FORMAT_2M08 | WAVE_FORMAT_2S08 | WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16)) != 0)
        return "22.05 kHz";
    // This is the fallback, so an empty mask also reads as 11.025 kHz.
    return "11.025 kHz";
}

namespace {

std::string midi_type_text(int technology)
{
    // Codes outside 1 to 5 read as "Onbekend". DoCollectInfo asks for this text for MIDI outputs
    // only.
    switch (technology) {
    case 1:
        return "MIDI hardware port";
    case 2:
        return "Synthesizer";
    case 3:
        return "Square wave synthesizer";
    case 4:
        return "FM synthesizer";
    case 5:
        return "Microsoft MIDI mapper";
    default:
        return "Onbekend";
    }
}

std::string aux_type_text(int technology)
{
    switch (technology) {
    case 1:
        return "CD Audio";
    case 2:
        return "Line-in";
    default:
        return "Onbekend";
    }
}

} // namespace

TSoundCardInfo::TSoundCardInfo() : TTechInfo("Soundcard", 3)
{
    // The loop variable is a reference to the pointer, since a plain copy would leave the slots of
    // m_lists unset. All six lists have to exist before collecting or printing, as neither tests
    // for null.
    for (TObjectList*& list : m_lists)
        list = new TObjectList(false);
}

TSoundCardInfo::~TSoundCardInfo()
{
    for (TObjectList* list : m_lists)
        TObject::Free(list);
}

void TSoundCardInfo::DoCollectInfo()
{
    // All lists are emptied before any query, so a repeated collection starts from nothing.
    for (TObjectList* list : m_lists)
        list->Clear();
    TSystemFacts& facts = SystemFacts();
    // The order matters: k indexes both this array and m_lists, so inputs land in list 0 and
    // outputs in list 1.
    const TSoundKind waveKinds[2] = {TSoundKind::WaveIn, TSoundKind::WaveOut};
    for (int k = 0; k < 2; ++k) {
        const int count = facts.SoundDeviceCount(waveKinds[k]);
        // Wave and MIDI ids start at kSoundMapper, whereas mixers and auxiliary devices start at
        // 0.
        for (int id = kSoundMapper; id < count; ++id) {
            TSoundDeviceFacts caps;
            // An unreadable id is skipped and the walk goes on, unlike the joystick walk, which
            // stops. The printed total is therefore the number of records kept and can differ from
            // SoundDeviceCount.
            if (!facts.SoundDeviceCaps(waveKinds[k], id, caps))
                continue;
            auto* device = new TWaveDevice;
            device->Name = caps.name;
            device->Version = DriverVersionText(caps.driverVersion);
            device->Channels = caps.channels;
            device->MaxSamplingRate = MaxSamplingRateText(caps.formats);
            device->SamplingBits = SamplingBitsText(caps.formats);
            m_lists[k]->Add(device);
        }
    }
    const TSoundKind midiKinds[2] = {TSoundKind::MidiIn, TSoundKind::MidiOut};
    for (int k = 0; k < 2; ++k) {
        const int count = facts.SoundDeviceCount(midiKinds[k]);
        for (int id = kSoundMapper; id < count; ++id) {
            TSoundDeviceFacts caps;
            if (!facts.SoundDeviceCaps(midiKinds[k], id, caps))
                continue;
            auto* device = new TMidiDevice;
            device->Name = caps.name;
            device->Version = DriverVersionText(caps.driverVersion);
            // Inputs get a name and version only, and DoGetInfoText prints no more than that for
            // them.
            if (midiKinds[k] == TSoundKind::MidiOut) {
                device->DeviceType = midi_type_text(caps.technology);
                // The mask is padded to four hexadecimal digits with a literal h behind it: 9
                // becomes "0009h".
                device->ChannelMask = dsk::Format("%.4xh", {static_cast<long long>(caps.channelMask)});
                device->Voices = caps.voices;
                device->Notes = caps.notes;
                // Each flag is one bit of support: 1 is volume, 2 balance, 4 patch caching and 8
                // direct stream. A value of 5 sets VolumeControl and PatchCaching and leaves the
                // other two false.
                device->PatchCaching = (caps.support & 4) != 0;
                device->Balance = (caps.support & 2) != 0;
                device->DirectStream = (caps.support & 8) != 0;
                device->VolumeControl = (caps.support & 1) != 0;
            }
            // The offset of 2 steps past the wave lists, so MIDI inputs go to list 2 and outputs
            // to list 3.
            m_lists[2 + k]->Add(device);
        }
    }
    // Mixers and auxiliary devices keep one record per id, empty when unreadable.
    const int mixers = facts.SoundDeviceCount(TSoundKind::Mixer);
    for (int id = 0; id < mixers; ++id) {
        auto* device = new TMixerDevice;
        TSoundDeviceFacts caps;
        if (facts.SoundDeviceCaps(TSoundKind::Mixer, id, caps)) {
            device->Name = caps.name;
            device->Version = DriverVersionText(caps.driverVersion);
        }
        // Adding happens outside the test, so a record's position equals its device id and the
        // printed total equals the system's count.
        m_lists[4]->Add(device);
    }
    const int auxes = facts.SoundDeviceCount(TSoundKind::Aux);
    for (int id = 0; id < auxes; ++id) {
        auto* device = new TAuxDevice;
        TSoundDeviceFacts caps;
        if (facts.SoundDeviceCaps(TSoundKind::Aux, id, caps)) {
            device->Name = caps.name;
            device->Version = DriverVersionText(caps.driverVersion);
            device->DeviceType = aux_type_text(caps.technology);
            // Volume and balance use the same bits, 1 and 2, as for MIDI outputs.
            device->Balance = (caps.support & 2) != 0;
            device->VolumeControl = (caps.support & 1) != 0;
        }
        m_lists[5]->Add(device);
    }
}

const std::vector<std::string>& TSoundCardInfo::DoGetInfoText()
{
    InfoLines.clear();
    // The value parameter is generic so that text and numbers each reach the LabelLine overload
    // for their own type.
    auto add = [&](const char* pattern, const auto& value) { InfoLines.push_back(LabelLine(pattern, value)); };
    auto wave = [&](const char* countPattern, int list) {
        add(countPattern, m_lists[list]->GetCount());
        for (int i = 0; i < m_lists[list]->GetCount(); ++i) {
            // The cast is unchecked. It holds because only lists 0 and 1 are passed in, and
            // collection puts nothing but TWaveDevice objects there.
            const auto& d = *static_cast<TWaveDevice*>(m_lists[list]->Get(i));
            add("%s Driver:%s %s", d.Name);
            add("%s Versie:%s %s", d.Version);
            add("%s Kanalen:%s %d", static_cast<long long>(d.Channels));
            add("%s Max sampling rate:%s %s", d.MaxSamplingRate);
            add("%s Max sampling bits:%s %s", d.SamplingBits);
            InfoLines.push_back("\\par");
        }
        // This second paragraph mark sets the section apart from the next, and is written even
        // when the list is empty.
        InfoLines.push_back("\\par");
    };
    wave("%s Aantal wave in apparaten:%s %d", 0);
    wave("%s Aantal wave out apparaten:%s %d", 1);

    add("%s Aantal midi in apparaten:%s %d", MidiInCount());
    for (int i = 0; i < MidiInCount(); ++i) {
        add("%s Driver:%s %s", MidiIn(i)->Name);
        add("%s Versie:%s %s", MidiIn(i)->Version);
        InfoLines.push_back("\\par");
    }
    InfoLines.push_back("\\par");

    add("%s Aantal midi out apparaten:%s %d", MidiOutCount());
    for (int i = 0; i < MidiOutCount(); ++i) {
        const TMidiDevice& d = *MidiOut(i);
        add("%s Driver:%s %s", d.Name);
        add("%s Versie:%s %s", d.Version);
        add("%s Apparaat type:%s %s", d.DeviceType);
        add("%s Channel mask:%s %s", d.ChannelMask);
        add("%s Aantal stemmen:%s %d", d.Voices);
        add("%s Aantal noten:%s %d", d.Notes);
        add("%s Patch caching:%s %s", YesNoText(d.PatchCaching));
        add("%s Balans:%s %s", YesNoText(d.Balance));
        add("%s Direct stream:%s %s", YesNoText(d.DirectStream));
        add("%s Volume controle:%s %s", YesNoText(d.VolumeControl));
        InfoLines.push_back("\\par");
    }
    InfoLines.push_back("\\par");

    add("%s Aantal mixer apparaten:%s %d", MixerCount());
    for (int i = 0; i < MixerCount(); ++i) {
        add("%s Driver:%s %s", Mixer(i)->Name);
        add("%s Versie:%s %s", Mixer(i)->Version);
        InfoLines.push_back("\\par");
    }
    InfoLines.push_back("\\par");

    // The last section has no extra paragraph mark after its loop, as nothing follows it.
    add("%s Aantal aux apparaten:%s %d", AuxCount());
    for (int i = 0; i < AuxCount(); ++i) {
        const TAuxDevice& d = *Aux(i);
        add("%s Driver:%s %s", d.Name);
        add("%s Versie:%s %s", d.Version);
        add("%s Apparaat type:%s %s", d.DeviceType);
        add("%s Balans:%s %s", YesNoText(d.Balance));
        add("%s Volume controle:%s %s", YesNoText(d.VolumeControl));
        InfoLines.push_back("\\par");
    }
    return InfoLines;
}

} // namespace svc
