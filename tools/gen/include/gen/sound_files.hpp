#pragma once
// The files of the sample sounds: a row of gen/sounds.hpp as a PCM WAV, or as an mp3
// encoded with LAME (link LAME to use sound_mp3_file) whose first frame is LAME's info tag:
// it holds the encoder's delay and padding, which the decoder trims, so the decoded tone has
// exactly the row's length and loops without a gap. Written the same on every run.
#include <lame/lame.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "gen/sounds.hpp"
#include "plat/bytes.hpp"

namespace gen {

inline std::vector<std::int16_t> sound_tone_frames(const SoundTone& t)
{
    const long frames = static_cast<long>(t.rate) * t.length_ms / 1000;
    std::vector<std::int16_t> out;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < t.channels; ++c)
            out.push_back(sound_tone_value(t, i));
    return out;
}

inline std::vector<std::uint8_t> sound_wav_file(const SoundTone& t)
{
    plat::ByteWriter pcm;
    for (const std::int16_t v : sound_tone_frames(t)) {
        if (t.bits == 8)
            pcm.u8(static_cast<std::uint8_t>((v >> 8) + 128));
        else
            pcm.i16(v);
    }
    const auto size = static_cast<std::uint32_t>(pcm.size());
    const int block = t.channels * t.bits / 8;
    plat::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(36 + size + (size & 1));
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(t.channels));
    w.u32(static_cast<std::uint32_t>(t.rate));
    w.u32(static_cast<std::uint32_t>(t.rate * block));
    w.u16(static_cast<std::uint16_t>(block));
    w.u16(static_cast<std::uint16_t>(t.bits));
    w.bytes("data", 4);
    w.u32(size);
    w.bytes(pcm.data());
    if (size & 1)
        w.u8(0);
    return w.data();
}

inline std::vector<std::uint8_t> sound_mp3_file(const SoundTone& t)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(gf, t.rate);
    lame_set_out_samplerate(gf, t.rate);
    lame_set_num_channels(gf, t.channels);
    lame_set_mode(gf, t.channels == 2 ? JOINT_STEREO : MONO);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1); // a constant bit rate's "Info" tag, with the delay and padding
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error(std::string("lame_init_params failed for ") + t.name);
    }
    std::vector<std::int16_t> frames = sound_tone_frames(t);
    const int count = static_cast<int>(frames.size()) / t.channels;
    std::vector<unsigned char> out(static_cast<std::size_t>(count) * 5 / 4 + 7200 + 16384);
    int n = 0;
    if (t.channels == 2)
        n = lame_encode_buffer_interleaved(gf, frames.data(), count, out.data(), static_cast<int>(out.size()));
    else
        n = lame_encode_buffer(gf, frames.data(), frames.data(), count, out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(gf);
        throw std::runtime_error(std::string("lame could not encode ") + t.name);
    }
    const int tail = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    if (tail < 0) {
        lame_close(gf);
        throw std::runtime_error(std::string("lame could not finish ") + t.name);
    }
    // The encoder left the first frame empty for the tag, which is complete only now.
    unsigned char tag[2880];
    const std::size_t tag_size = lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (tag_size == 0 || tag_size > static_cast<std::size_t>(n + tail))
        throw std::runtime_error(std::string("lame wrote no info tag for ") + t.name);
    std::vector<std::uint8_t> file(out.begin(), out.begin() + n + tail);
    std::copy(tag, tag + tag_size, file.begin());
    return file;
}

} // namespace gen
