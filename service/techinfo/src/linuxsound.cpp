// The sound devices ALSA knows, read without playing or recording anything.
#include <alsa/asoundlib.h>

#include <string>

#include "desktop/cp1252.hpp"
#include "soundfacts.hpp"

namespace svc {

// Each part is masked to its own byte, so version 1.2 becomes 0x0102.
std::uint16_t AlsaVersionWord()
{
    return static_cast<std::uint16_t>((SND_LIB_MAJOR & 0xFF) << 8 | (SND_LIB_MINOR & 0xFF));
}

namespace {

// Silences ALSA's own messages about devices that cannot be opened.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...)
{
}

// The formats a PCM device's hardware accepts: 8- and 16-bit, mono and stereo, at 11.025,
// 22.05 and 44.1 kHz; and its channels. False when the device does not open.
bool pcm_formats(const std::string& name, snd_pcm_stream_t stream, std::uint32_t& formats, std::uint8_t& channels)
{
    snd_pcm_t* pcm = nullptr;
    // Non-blocking mode makes a device in use fail at once instead of holding up the scan. On this
    // path formats and channels keep the caller's values.
    if (snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_hw_params_t* any = nullptr;
    snd_pcm_hw_params_t* trial = nullptr;
    snd_pcm_hw_params_malloc(&any);
    snd_pcm_hw_params_malloc(&trial);
    formats = 0;
    channels = 0;
    // This fills the set with every configuration the device can do. If that fails, the function
    // still returns true, with no formats and no channels.
    if (any && trial && snd_pcm_hw_params_any(pcm, any) >= 0) {
        unsigned maxChannels = 0;
        // The cap comes before the narrowing cast: 10000 channels are reported as 255, where the
        // bare cast would wrap to 16.
        if (snd_pcm_hw_params_get_channels_max(any, &maxChannels) >= 0)
            channels = static_cast<std::uint8_t>(std::min(maxChannels, 255u));
        const unsigned rates[3] = {11025, 22050, 44100};
        const snd_pcm_format_t sampleFormats[2] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE};
        // Rate, sample format and channel count give the bit number: 22050 Hz, 16-bit, stereo is 1
        // * 4 + 1 * 2 + 1 = 7, so 0x80.
        for (int r = 0; r < 3; ++r)
            for (int f = 0; f < 2; ++f)
                for (unsigned ch = 1; ch <= 2; ++ch) {
                    // Setting a format or a channel count narrows the set it is given, so each
                    // combination starts from a fresh copy of the full one.
                    snd_pcm_hw_params_copy(trial, any);
                    // The rate is tested last, within what the format and channel count have left,
                    // because a device may take a rate for some combinations only. Direction 0
                    // asks for exactly this rate.
                    if (snd_pcm_hw_params_set_format(pcm, trial, sampleFormats[f]) < 0 ||
                        snd_pcm_hw_params_set_channels(pcm, trial, ch) < 0 ||
                        snd_pcm_hw_params_test_rate(pcm, trial, rates[r], 0) < 0)
                        continue;
                    // Bits: mono 8, stereo 8, mono 16, stereo 16 per rate, rates a nibble apart.
                    formats |= 1u << (r * 4 + f * 2 + static_cast<int>(ch - 1));
                }
    }
    snd_pcm_hw_params_free(trial);
    snd_pcm_hw_params_free(any);
    snd_pcm_close(pcm);
    return true;
}

} // namespace

AlsaDevices ScanAlsaDevices()
{
    AlsaDevices out;
    // The handler is shared by the whole process, so it stays in place only for the length of the
    // scan.
    snd_lib_error_set_handler(quiet_alsa_errors);
    const std::uint16_t version = AlsaVersionWord();
    auto wave_slot = [](snd_pcm_stream_t s) {
        return static_cast<int>(s == SND_PCM_STREAM_CAPTURE ? TSoundKind::WaveIn : TSoundKind::WaveOut);
    };
    for (snd_pcm_stream_t stream : {SND_PCM_STREAM_CAPTURE, SND_PCM_STREAM_PLAYBACK}) {
        TSoundDeviceFacts mapper;
        // The mapper slot and its flag are set together, and only when the default device opens. A
        // slot without the flag holds no device.
        if (pcm_formats("default", stream, mapper.formats, mapper.channels)) {
            mapper.name = "ALSA default";
            mapper.driverVersion = version;
            out.mapper[wave_slot(stream)] = mapper;
            out.hasMapper[wave_slot(stream)] = true;
        }
    }

    // Starting at -1 asks ALSA for the first card, and it sets card back to -1 after the last one.
    // The same convention drives the two device loops below.
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) {
        const std::string hw = "hw:" + std::to_string(card);
        snd_ctl_t* ctl = nullptr;
        // A card whose control interface does not open contributes nothing, not even a mixer.
        if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0)
            continue;
        snd_ctl_card_info_t* info = nullptr;
        snd_ctl_card_info_malloc(&info);
        // Until the card's own information is read its hardware name, such as "hw:0", stands in
        // for the name.
        std::string cardName = hw;
        std::string mixerName;
        if (info && snd_ctl_card_info(ctl, info) >= 0) {
            cardName = snd_ctl_card_info_get_name(info);
            mixerName = snd_ctl_card_info_get_mixername(info);
        }
        snd_ctl_card_info_free(info);

        snd_pcm_info_t* pcmInfo = nullptr;
        snd_pcm_info_malloc(&pcmInfo);
        int device = -1;
        while (pcmInfo && snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0) {
            for (snd_pcm_stream_t stream : {SND_PCM_STREAM_CAPTURE, SND_PCM_STREAM_PLAYBACK}) {
                // Device, subdevice and stream select what the query below answers for, so they
                // must be set before it. The query fails for a direction the device lacks, which
                // leaves that entry out.
                snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, stream);
                if (snd_ctl_pcm_info(ctl, pcmInfo) < 0)
                    continue;
                TSoundDeviceFacts d;
                d.name = dsk::Utf8ToCp1252(cardName + ": " + snd_pcm_info_get_name(pcmInfo));
                d.driverVersion = version;
                // The result is not needed: a device that exists but does not open, for instance
                // because it is in use, is still listed, with the record's initial formats and
                // channels.
                pcm_formats(hw + "," + std::to_string(device), stream, d.formats, d.channels);
                out.devices[wave_slot(stream)].push_back(d);
            }
        }
        snd_pcm_info_free(pcmInfo);

        snd_rawmidi_info_t* midiInfo = nullptr;
        snd_rawmidi_info_malloc(&midiInfo);
        // The counter is shared with the PCM loop, so the search for MIDI devices has to start
        // again from -1.
        device = -1;
        while (midiInfo && snd_ctl_rawmidi_next_device(ctl, &device) >= 0 && device >= 0) {
            for (snd_rawmidi_stream_t stream : {SND_RAWMIDI_STREAM_INPUT, SND_RAWMIDI_STREAM_OUTPUT}) {
                snd_rawmidi_info_set_device(midiInfo, static_cast<unsigned>(device));
                snd_rawmidi_info_set_subdevice(midiInfo, 0);
                snd_rawmidi_info_set_stream(midiInfo, stream);
                if (snd_ctl_rawmidi_info(ctl, midiInfo) < 0)
                    continue;
                TSoundDeviceFacts d;
                d.name = dsk::Utf8ToCp1252(cardName + ": " + snd_rawmidi_info_get_name(midiInfo));
                d.driverVersion = version;
                if (stream == SND_RAWMIDI_STREAM_OUTPUT) {
                    d.technology = 1; // a hardware port
                    d.channelMask = 0xFFFF;
                    out.devices[static_cast<int>(TSoundKind::MidiOut)].push_back(d);
                } else {
                    out.devices[static_cast<int>(TSoundKind::MidiIn)].push_back(d);
                }
            }
        }
        snd_rawmidi_info_free(midiInfo);

        // Each card that opens gives exactly one mixer, even without PCM or MIDI devices. It takes
        // the card's name when the mixer name is empty.
        TSoundDeviceFacts mixer;
        mixer.name = dsk::Utf8ToCp1252(mixerName.empty() ? cardName : mixerName);
        mixer.driverVersion = version;
        out.devices[static_cast<int>(TSoundKind::Mixer)].push_back(mixer);
        // Both device loops ask through this handle, so it closes only after them.
        snd_ctl_close(ctl);
    }
    // Null puts back ALSA's default handler, not one that was set before the scan.
    snd_lib_error_set_handler(nullptr);
    return out;
}

} // namespace svc
