// WAV headers, the rate and format converter and the mp3 decoder's WAV images.
#include <cstring>
#include <strings.h>

#include "mp3.hpp"
#include "plat/bytes.hpp"
#include "plat/sound.hpp"

namespace plat {

namespace {

// Reads a PCM WAV image into a SoundWavInfo, converts its sound to another rate and format by
// linear interpolation, and puts a WAV header before decoded mp3 samples. The info points into the
// image instead of copying it, so the image must stay alive while the info is used. The size query
// and the conversion both count frames with out_frames(), so a buffer of the reported size fits
// exactly what the loop writes.
constexpr std::uint16_t kPcmTag = 1;

// The length test comes first so that memcmp never reads past a span shorter than four bytes.
bool id_is(std::span<const std::uint8_t> id, const char* want)
{
    return id.size() == 4 && std::memcmp(id.data(), want, 4) == 0;
}

// Bytes per frame: bit 1 of the format means stereo and bit 0 means 16 bits, so format 0 gives 1
// and format 3 gives 4.
int block_of(int format)
{
    return ((format & 2) ? 2 : 1) * ((format & 1) ? 2 : 1);
}

// One source frame as 16-bit left and right.
void read_frame(const SoundWavInfo& in, std::uint64_t frame, int& left, int& right)
{
    const std::uint8_t* p = in.data + frame * static_cast<std::uint64_t>(in.block_size);
    auto one = [&](int i) -> int {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        if (in.bits == 8)
            return (static_cast<int>(p[i]) - 128) * 256;
        // Little-endian bytes; the signed cast restores the sign, so FF FF reads as -1.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    };
    left = one(0);
    right = in.channels == 2 ? one(1) : left;
}

// Writes one sample and moves the caller's pointer on by one or two bytes, so calls in a row
// interleave the channels.
void put(std::uint8_t*& out, int bits, int v)
{
    if (v > 32767)
        v = 32767;
    if (v < -32768)
        v = -32768;
    // The inverse of the 8-bit read: -32768 gives 0, 0 gives 128 and 32767 gives 255.
    if (bits == 8) {
        *out++ = static_cast<std::uint8_t>((v >> 8) + 128);
    } else {
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        *out++ = static_cast<std::uint8_t>(u & 0xFF);
        *out++ = static_cast<std::uint8_t>(u >> 8);
    }
}

std::uint64_t out_frames(int rate, const SoundWavInfo& info)
{
    const std::uint64_t in_frames = info.data_len / static_cast<std::uint32_t>(info.block_size);
    // Multiplies before dividing, in 64 bits, and rounds down: 3 frames at 22050 give 6 at 44100
    // but 1 at 11025.
    return in_frames * static_cast<std::uint64_t>(rate) / static_cast<std::uint64_t>(info.rate);
}

} // namespace

bool sound_wav_info(const void* image, std::size_t bytes, SoundWavInfo* info)
{
    if (!info)
        return false;
    *info = SoundWavInfo();
    if (!image)
        return false;
    ByteReader r(image, bytes);
    if (!id_is(r.take(4), "RIFF"))
        return false;
    r.u32(); // the RIFF size; the chunks are checked against the image itself
    if (!id_is(r.take(4), "WAVE") || !r.ok())
        return false;
    bool have_fmt = false;
    bool have_data = false;
    SoundWavInfo w;
    // The two chunks may come in either order and others are skipped; nothing after the second one
    // found is looked at. An image that ends before both are found fails at the reads below.
    while (!(have_fmt && have_data)) {
        const std::span<const std::uint8_t> id = r.take(4);
        const std::uint32_t size = r.u32();
        if (!r.ok() || size > r.remaining())
            return false;
        // Kept so that the seek below lands at the chunk's end however much of it was read, as
        // with a format chunk longer than 16 bytes.
        const std::size_t start = r.pos();
        if (id_is(id, "fmt ")) {
            if (size < 16)
                return false;
            const std::uint16_t tag = r.u16();
            const std::uint16_t channels = r.u16();
            const std::uint32_t rate = r.u32();
            r.u32(); // bytes per second
            const std::uint16_t block_align = r.u16();
            const std::uint16_t bits = r.u16();
            // Only what the layer plays: a rate outside its range would also make the
            // conversion's output grow without bound against the file's size.
            if (!r.ok() || tag != kPcmTag || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
                rate < static_cast<std::uint32_t>(kSoundMinRate) || rate > static_cast<std::uint32_t>(kSoundMaxRate) ||
                block_align != channels * bits / 8)
                return false;
            w.channels = channels;
            w.bits = bits;
            w.rate = static_cast<int>(rate);
            w.block_size = channels * bits / 8;
            w.format = (channels == 2 ? 2 : 0) + (bits == 16 ? 1 : 0);
            have_fmt = true;
        } else if (id_is(id, "data")) {
            w.data = static_cast<const std::uint8_t*>(image) + start;
            w.data_len = size;
            have_data = true;
        }
        // A chunk of odd size is followed by one pad byte, which must be there.
        if (!r.seek(start + size) || ((size & 1) && !r.skip(1)))
            return false;
    }
    // Drops a partial last frame: 10 bytes of 4-byte frames become 8. It waits until after the
    // loop because the data chunk may precede the format that gives the block size.
    w.data_len -= w.data_len % static_cast<std::uint32_t>(w.block_size);
    w.valid = true;
    *info = w;
    return true;
}

std::uint32_t sound_size_processed_audio(int rate, int format, const SoundWavInfo& info)
{
    if (!info.valid || rate < kSoundMinRate || rate > kSoundMaxRate || format < 0 || format > 3 ||
        info.rate < kSoundMinRate || info.rate > kSoundMaxRate || info.block_size <= 0)
        return 0;
    const std::uint64_t size = out_frames(rate, info) * static_cast<std::uint64_t>(block_of(format));
    // A size beyond 32 bits is reported as 0, not wrapped to a small number that a caller would
    // allocate.
    return size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size);
}

std::uint32_t sound_process_audio(void* out, std::uint32_t out_size, int rate, int format, const SoundWavInfo& info)
{
    // Also covers bad rates, formats and infos, and sound too short to give one output frame,
    // which all come back as 0.
    const std::uint32_t need = sound_size_processed_audio(rate, format, info);
    if (!out || need == 0 || out_size < need)
        return 0;
    const std::uint64_t frames = out_frames(rate, info);
    const std::uint64_t in_frames = info.data_len / static_cast<std::uint32_t>(info.block_size);
    const int bits = (format & 1) ? 16 : 8;
    const bool stereo = (format & 2) != 0;
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::uint64_t i = 0; i < frames; ++i) {
        // Source position i x in_rate / out_rate, as a whole frame and a fraction.
        const std::uint64_t num = i * static_cast<std::uint64_t>(info.rate);
        // From 22050 to 44100, output frame 3 has num 66150: whole frame 1 and fraction 0.5,
        // midway between source frames 1 and 2. As the frame count is rounded down, this index
        // stays below in_frames.
        const std::uint64_t at = num / static_cast<std::uint64_t>(rate);
        const double frac = static_cast<double>(num % static_cast<std::uint64_t>(rate)) / rate;
        int l0 = 0, r0 = 0, l1 = 0, r1 = 0;
        read_frame(info, at, l0, r0);
        // The last source frame has no successor, so it is blended with itself instead of reading
        // past the data.
        read_frame(info, at + 1 < in_frames ? at + 1 : at, l1, r1);
        const int l = static_cast<int>(l0 + (l1 - l0) * frac);
        const int r = static_cast<int>(r0 + (r1 - r0) * frac);
        if (stereo) {
            put(o, bits, l);
            put(o, bits, r);
        } else {
            // Stereo goes to mono as the average of both sides; the int sum of two 16-bit values
            // cannot overflow.
            put(o, bits, info.channels == 2 ? (l + r) / 2 : l);
        }
    }
    return need;
}

int sound_decompress_mp3(const void* data, std::uint32_t bytes, const char* ext, void** wav, std::uint32_t* wav_bytes)
{
    // Cleared before any check, so each failure leaves the caller with null and 0.
    if (wav)
        *wav = nullptr;
    if (wav_bytes)
        *wav_bytes = 0;
    // The extension must include its dot; case does not matter.
    if (!data || !ext || !wav || !wav_bytes || strcasecmp(ext, ".mp3") != 0)
        return 0;
    sound_detail::Mp3Pcm pcm;
    if (!sound_detail::decode_mp3(static_cast<const std::uint8_t*>(data), bytes, sound_detail::kMp3MaxPcmBytes, pcm))
        return 0;
    ByteWriter w;
    const auto channels = static_cast<std::uint16_t>(pcm.channels);
    const auto size = static_cast<std::uint32_t>(pcm.bytes.size());
    w.bytes("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    w.u32(36 + size);
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(kPcmTag);
    w.u16(channels);
    w.u32(static_cast<std::uint32_t>(pcm.rate));
    // Bytes per second at 16 bits: 44100 Hz stereo gives 176400.
    w.u32(static_cast<std::uint32_t>(pcm.rate) * channels * 2);
    w.u16(static_cast<std::uint16_t>(channels * 2));
    w.u16(16);
    w.bytes("data", 4);
    w.u32(size);
    // One block holds header and samples; on success it belongs to the caller, who frees it with
    // sound_mem_free().
    void* out = sound_mem_alloc(w.size() + pcm.bytes.size());
    if (!out)
        return 0;
    std::memcpy(out, w.data().data(), w.size());
    std::memcpy(static_cast<std::uint8_t*>(out) + w.size(), pcm.bytes.data(), pcm.bytes.size());
    *wav = out;
    *wav_bytes = static_cast<std::uint32_t>(w.size() + pcm.bytes.size());
    return 1;
}

} // namespace plat
