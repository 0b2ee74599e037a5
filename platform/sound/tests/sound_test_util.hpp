#pragma once
// Helpers of the sound tests: tone WAV images, captured PCM and what a listener would
// measure in it (frequency by zero crossings, loudness by RMS, one frequency's amplitude and
// a band's loudest frequency).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/bytes.hpp"
#include "plat/sound.hpp"

namespace soundtest {

// OpenAL Soft's null output in place of a sound card (before its first use).
inline void use_null_sound_card()
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
}

// A WAV image: header fields as given, then `data`.
inline std::vector<std::uint8_t> wav_image(int rate, int bits, int channels, const std::vector<std::uint8_t>& data)
{
    plat::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(static_cast<std::uint32_t>(36 + data.size() + (data.size() & 1)));
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(channels));
    w.u32(static_cast<std::uint32_t>(rate));
    w.u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    w.u16(static_cast<std::uint16_t>(channels * bits / 8));
    w.u16(static_cast<std::uint16_t>(bits));
    w.bytes("data", 4);
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.bytes(data.data(), data.size());
    if (data.size() & 1)
        w.u8(0);
    return w.data();
}

// PCM of a sine tone (every channel the same), 8-bit unsigned or 16-bit.
inline std::vector<std::uint8_t> tone_pcm(int rate, int bits, int channels, int frames, double freq,
                                          double amplitude = 0.5)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * freq * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                out.push_back(static_cast<std::uint8_t>(std::lround(128.0 + v * 127.0)));
            } else {
                const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0)));
                out.push_back(static_cast<std::uint8_t>(s & 0xFF));
                out.push_back(static_cast<std::uint8_t>(s >> 8));
            }
        }
    }
    return out;
}

// Captured 16-bit PCM.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples; // interleaved
    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
};

inline Pcm read_wav_file(const std::string& path)
{
    Pcm pcm;
    const auto bytes = plat::read_file(path);
    if (!bytes)
        return pcm;
    plat::SoundWavInfo info;
    if (!plat::sound_wav_info(bytes->data(), bytes->size(), &info) || info.bits != 16)
        return pcm;
    pcm.rate = info.rate;
    pcm.channels = info.channels;
    for (std::uint32_t i = 0; i + 1 < info.data_len; i += 2)
        pcm.samples.push_back(static_cast<std::int16_t>(info.data[i] | (info.data[i + 1] << 8)));
    return pcm;
}

// Frames [from, to) of a channel as seconds.
struct Window {
    std::size_t first = 0, last = 0;
};
inline Window window(const Pcm& p, double from_s, double to_s)
{
    Window w;
    w.first = static_cast<std::size_t>(from_s * p.rate);
    w.last = std::min(p.frames(), static_cast<std::size_t>(to_s * p.rate));
    return w;
}

inline double rms(const Pcm& p, int channel, double from_s, double to_s)
{
    const Window w = window(p, from_s, to_s);
    if (w.last <= w.first)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = w.first; i < w.last; ++i) {
        const double v = p.samples[i * static_cast<std::size_t>(p.channels) + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(w.last - w.first));
}

// The share of the samples (every channel) in [from, to) at full scale: 32767 or -32767
// and below, where a clipped mix piles up.
inline double full_scale_share(const Pcm& p, double from_s, double to_s)
{
    const Window w = window(p, from_s, to_s);
    if (w.last <= w.first)
        return 0.0;
    const auto channels = static_cast<std::size_t>(p.channels);
    std::size_t full = 0;
    for (std::size_t i = w.first * channels; i < w.last * channels; ++i)
        full += p.samples[i] >= 32767 || p.samples[i] <= -32767 ? 1 : 0;
    return static_cast<double>(full) / static_cast<double>((w.last - w.first) * channels);
}

// Upward zero crossings per second between the first and the last crossing.
inline double frequency(const Pcm& p, int channel, double from_s, double to_s)
{
    const Window w = window(p, from_s, to_s);
    const auto at = [&](std::size_t i) {
        return p.samples[i * static_cast<std::size_t>(p.channels) + static_cast<std::size_t>(channel)];
    };
    long first = -1, last = -1, count = 0;
    for (std::size_t i = w.first + 1; i < w.last; ++i) {
        if (at(i - 1) < 0 && at(i) >= 0) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    return static_cast<double>(count - 1) * p.rate / static_cast<double>(last - first);
}

// The amplitude (full scale 1) of one frequency in channel 0 over [from, to) (Goertzel).
inline double level(const Pcm& p, double freq, double from_s, double to_s)
{
    const Window w = window(p, from_s, to_s);
    if (w.last <= w.first)
        return 0.0;
    const double k = 2.0 * std::cos(2.0 * M_PI * freq / p.rate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = w.first; i < w.last; ++i) {
        const double x = p.samples[i * static_cast<std::size_t>(p.channels)] / 32768.0;
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(w.last - w.first);
}

// The loudest whole frequency of a band [low, high] Hz in channel 0 over [from, to), and
// its amplitude.
struct Peak {
    double frequency = 0.0;
    double level = 0.0;
};
inline Peak loudest(const Pcm& p, double low_hz, double high_hz, double from_s, double to_s)
{
    Peak best;
    for (double f = low_hz; f <= high_hz; f += 1.0) {
        const double l = level(p, f, from_s, to_s);
        if (l > best.level)
            best = {f, l};
    }
    return best;
}

} // namespace soundtest
