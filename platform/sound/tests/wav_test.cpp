// WAV headers, the rate and format converter and mp3 decoding from memory.
#include <gtest/gtest.h>

#include <cstring>

#include "plat/sound.hpp"
#include "sound_test_util.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A RIFF image of the chunks given (id, declared size, payload; no padding added).
struct Chunk {
    // An id needs at least four characters, as riff copies four from it without looking at its
    // length.
    std::string id;
    // Written to the chunk header whatever the payload's length is, so a case can declare 1000
    // bytes and carry 200.
    std::uint32_t size;
    Bytes payload;
};
// Chunks are written in the order given and without checks, so a malformed image comes out as
// described. The pad byte of an odd chunk has to be part of the payload: a LIST of size 3 with
// four payload bytes is padded, with three it is not.
Bytes riff(const std::vector<Chunk>& chunks)
{
    plat::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0);
    w.bytes("WAVE", 4);
    for (const Chunk& c : chunks) {
        w.bytes(c.id.data(), 4);
        w.u32(c.size);
        w.bytes(c.payload.data(), c.payload.size());
    }
    // The RIFF size counts what follows its own field, hence the 8 taken off: a single data chunk
    // of 4 bytes makes 12 + 8 + 4 = 24 bytes, and the field gets 16.
    w.patch_u32(4, static_cast<std::uint32_t>(w.size() - 8));
    return w.data();
}

// A fmt chunk's payload; the block align of the channels and bits unless given.
Bytes fmt(int tag, int channels, int rate, int bits, std::size_t extra = 0, int block_align = -1)
{
    plat::ByteWriter w;
    w.u16(static_cast<std::uint16_t>(tag));
    w.u16(static_cast<std::uint16_t>(channels));
    w.u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, multiplied in 64 bits so that the product cannot overflow an int before
    // the division.
    w.u32(static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * channels * bits / 8));
    // Zero counts as given, which lets a case ask for a block align of 0; only a negative value
    // selects the computed one.
    w.u16(static_cast<std::uint16_t>(block_align >= 0 ? block_align : channels * bits / 8));
    w.u16(static_cast<std::uint16_t>(bits));
    for (std::size_t i = 0; i < extra; ++i)
        w.u8(0);
    return w.data();
}

Chunk fmt_chunk(int tag, int channels, int rate, int bits)
{
    return {"fmt ", 16, fmt(tag, channels, rate, bits)};
}

// Reads the image from a heap block of exactly its size, so a read past the end is
// caught by the address sanitizer.
bool info_of(const Bytes& image, plat::SoundWavInfo& info)
{
    // An empty image is passed as a valid pointer with length 0. The copy is skipped for it
    // because the data() of an empty vector may be null.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[image.size() ? image.size() : 1]);
    if (!image.empty())
        std::memcpy(exact.get(), image.data(), image.size());
    const bool ok = plat::sound_wav_info(exact.get(), image.size(), &info);
    // Only the header fields are of use to the caller afterwards; tests that convert samples call
    // sound_wav_info on an image they keep.
    info.data = nullptr; // the block goes now
    return ok;
}

} // namespace

// The cases go through info_of, so a read beyond an image shows under the sanitizer even when the
// answer is right. A refused image must also leave info marked invalid and give a converted size
// of 0.
TEST(SoundWav, CorruptHeadersAreRefusedWithoutReadingPastTheEnd)
{
    const Bytes good = soundtest::wav_image(22050, 16, 1, soundtest::tone_pcm(22050, 16, 1, 100, 440));
    // Only the first 14 bytes are used, which leaves out the last field, the bits per sample.
    const Bytes fmt16 = fmt(1, 1, 22050, 16);
    struct Case {
        const char* what;
        Bytes image;
    };
    // The cuts follow the 44-byte header: byte 6 is inside the RIFF size, 30 inside the fmt
    // payload (bytes 20 to 35) and 40 between the data chunk's id and its size. The unpadded LIST
    // ends at offset 23, so fmt starts there, while the padding rule puts it at 24. A block align
    // of 4 contradicts two 8-bit channels, which need 2.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"truncated in RIFF", Bytes(good.begin(), good.begin() + 6)},
        {"truncated in fmt", Bytes(good.begin(), good.begin() + 30)},
        {"truncated in data header", Bytes(good.begin(), good.begin() + 40)},
        {"data longer than the file", riff({fmt_chunk(1, 1, 22050, 16), {"data", 1000, Bytes(200, 0)}})},
        {"three channels", riff({fmt_chunk(1, 3, 22050, 16), {"data", 6, Bytes(6, 0)}})},
        {"no channels", riff({fmt_chunk(1, 0, 22050, 16), {"data", 6, Bytes(6, 0)}})},
        {"nine channels", riff({fmt_chunk(1, 9, 22050, 16), {"data", 18, Bytes(18, 0)}})},
        {"24 bits", riff({fmt_chunk(1, 1, 22050, 24), {"data", 6, Bytes(6, 0)}})},
        {"zero rate", riff({fmt_chunk(1, 1, 0, 16), {"data", 4, Bytes(4, 0)}})},
        // Rates the layer does not play: 1 Hz would convert 20 KB into gigabytes.
        {"1 Hz", riff({fmt_chunk(1, 1, 1, 16), {"data", 20000, Bytes(20000, 0)}})},
        {"just below the lowest rate",
         riff({fmt_chunk(1, 1, plat::kSoundMinRate - 1, 16), {"data", 4, Bytes(4, 0)}})},
        {"1,000,000 Hz", riff({fmt_chunk(1, 1, 1000000, 16), {"data", 4, Bytes(4, 0)}})},
        {"block align 0", riff({{"fmt ", 16, fmt(1, 1, 22050, 16, 0, 0)}, {"data", 4, Bytes(4, 0)}})},
        {"block align of another format",
         riff({{"fmt ", 16, fmt(1, 2, 22050, 8, 0, 4)}, {"data", 4, Bytes(4, 0)}})},
        {"16 MiB of data declared in 20 KB",
         riff({fmt_chunk(1, 1, 22050, 16), {"data", 16u << 20, Bytes(20000, 0)}})},
        {"not PCM", riff({fmt_chunk(3, 1, 22050, 16), {"data", 4, Bytes(4, 0)}})},
        {"fmt too short", riff({{"fmt ", 14, Bytes(fmt16.begin(), fmt16.begin() + 14)}, {"data", 4, Bytes(4, 0)}})},
        {"odd chunk without padding", riff({fmt_chunk(1, 1, 22050, 8), {"data", 5, Bytes(5, 0x80)}})},
        {"odd chunk before data without padding",
         riff({{"LIST", 3, Bytes{1, 2, 3}}, fmt_chunk(1, 1, 22050, 8), {"data", 4, Bytes(4, 0x80)}})},
        {"no fmt", riff({{"data", 4, Bytes(4, 0)}})},
        {"no data", riff({fmt_chunk(1, 1, 22050, 16)})},
        {"not RIFF",
         [&] {
             // RIFF becomes RIFX, the tag of the big-endian form, so all four letters have to be
             // compared.
             Bytes b = good;
             b[3] = 'X';
             return b;
         }()},
        {"not WAVE",
         [&] {
             Bytes b = good;
             // WAVE becomes AAVE while the RIFF tag stays good, so the refusal has to come from
             // the second tag.
             b[8] = 'A';
             return b;
         }()},
    };
    for (const Case& c : cases) {
        plat::SoundWavInfo info;
        EXPECT_FALSE(info_of(c.image, info)) << c.what;
        EXPECT_FALSE(info.valid) << c.what;
        EXPECT_EQ(plat::sound_size_processed_audio(22050, plat::kSoundStereo16, info), 0u) << c.what;
    }
    // A null image with a length, and no place for the result, has to be refused before either
    // pointer is used.
    EXPECT_FALSE(plat::sound_wav_info(nullptr, 10, nullptr));
}

TEST(SoundWav, ValidHeadersGiveFormatRateAndWholeFrames)
{
    struct Case {
        const char* what;
        Bytes image;
        // The format code follows from the other two: 16 bits adds 1 and stereo adds 2, so 16-bit
        // stereo is 3.
        int format, rate, bits, channels;
        // The length in bytes after cutting to whole frames: 10 bytes at 4 a frame hold two
        // frames, so 8. A pad byte is not counted, so 5 bytes of 8-bit mono stay 5.
        std::uint32_t data_len;
    };
    // Beside plain files these must be accepted: an unknown chunk skipped together with its pad
    // byte, a fmt chunk longer than 16 bytes, data ahead of fmt, and both ends of the rate range.
    // With data first, whole frames can be counted only once fmt has been read too.
    const std::vector<Case> cases = {
        {"8-bit mono", soundtest::wav_image(11025, 8, 1, Bytes(10, 0x80)), 0, 11025, 8, 1, 10},
        {"16-bit mono", soundtest::wav_image(22050, 16, 1, Bytes(10, 0)), 1, 22050, 16, 1, 10},
        {"8-bit stereo", soundtest::wav_image(44100, 8, 2, Bytes(10, 0x80)), 2, 44100, 8, 2, 10},
        {"16-bit stereo, a partial frame dropped", soundtest::wav_image(22050, 16, 2, Bytes(10, 0)), 3, 22050, 16, 2,
         8},
        {"odd 8-bit data padded", soundtest::wav_image(11025, 8, 1, Bytes(5, 0x80)), 0, 11025, 8, 1, 5},
        {"padded odd chunk and a long fmt before data",
         riff({{"LIST", 3, Bytes{1, 2, 3, 0}}, {"fmt ", 18, fmt(1, 2, 22050, 16, 2)}, {"data", 8, Bytes(8, 0)}}), 3,
         22050, 16, 2, 8},
        {"data before fmt", riff({{"data", 4, Bytes(4, 0)}, fmt_chunk(1, 1, 8000, 16)}), 1, 8000, 16, 1, 4},
        {"the lowest rate", soundtest::wav_image(plat::kSoundMinRate, 8, 1, Bytes(4, 0x80)), 0, plat::kSoundMinRate, 8,
         1, 4},
        {"the highest rate", soundtest::wav_image(plat::kSoundMaxRate, 16, 2, Bytes(8, 0)), 3, plat::kSoundMaxRate, 16,
         2, 8},
    };
    for (const Case& c : cases) {
        plat::SoundWavInfo info;
        // Stops the test at a refused image, as the fields compared below would mean nothing.
        ASSERT_TRUE(info_of(c.image, info)) << c.what;
        EXPECT_EQ(info.format, c.format) << c.what;
        EXPECT_EQ(info.rate, c.rate) << c.what;
        EXPECT_EQ(info.bits, c.bits) << c.what;
        EXPECT_EQ(info.channels, c.channels) << c.what;
        EXPECT_EQ(info.data_len, c.data_len) << c.what;
        EXPECT_EQ(info.block_size, c.channels * c.bits / 8) << c.what;
    }
}

// The output has in_frames * out_rate / in_rate frames, rounded down, times the bytes of an output
// frame. 101 frames from 44100 to 22050 Hz give 50, and a single frame from 22050 to 11025 Hz
// gives none.
TEST(SoundWav, ConversionSizesFollowTheFrameCountRoundedDown)
{
    struct Case {
        int in_rate, in_bits, in_channels, in_frames;
        int out_rate, out_format;
        std::uint32_t out_bytes;
    };
    // An odd count makes the 8-bit mono data odd in length, so a pad byte taken for a sample would
    // change the size. The 1001 frames double to 2002, which at 4 bytes are 8008.
    const int n = 1001;
    const Case cases[] = {
        {11025, 8, 1, n, 22050, plat::kSoundStereo16, 8u * n}, // 2N frames of 4 bytes
        {44100, 16, 1, 101, 22050, plat::kSoundMono16, 50 * 2},
        {44100, 16, 2, 101, 22050, plat::kSoundStereo16, 50 * 4},
        {22050, 16, 2, 100, 22050, plat::kSoundMono8, 100},
        {22050, 16, 1, 3, 11025, plat::kSoundStereo8, 1 * 2},
        {11025, 8, 1, 1, 44100, plat::kSoundMono16, 4 * 2},
        {22050, 8, 1, 1, 11025, plat::kSoundMono16, 0},
    };
    for (const Case& c : cases) {
        const Bytes image =
            soundtest::wav_image(c.in_rate, c.in_bits, c.in_channels,
                                 soundtest::tone_pcm(c.in_rate, c.in_bits, c.in_channels, c.in_frames, 440));
        plat::SoundWavInfo info;
        // Called directly and not through info_of, because the converter reaches the samples
        // through info; image has to live until the last conversion.
        ASSERT_TRUE(plat::sound_wav_info(image.data(), image.size(), &info));
        const std::uint32_t size = plat::sound_size_processed_audio(c.out_rate, c.out_format, info);
        EXPECT_EQ(size, c.out_bytes) << c.in_rate << "->" << c.out_rate << " format " << c.out_format;
        // Sixteen marker bytes follow the expected output. The converter is told the full length,
        // so it has to stop at its own size and not at the buffer's.
        Bytes out(size + 16, 0xEE);
        EXPECT_EQ(plat::sound_process_audio(out.data(), static_cast<std::uint32_t>(out.size()), c.out_rate,
                                            c.out_format, info),
                  size);
        EXPECT_EQ(out[size], 0xEE) << "wrote past its size";
        // With a size of 0, size - 1 would wrap to the largest 32-bit value and no longer describe
        // a buffer that is too small.
        if (size > 0) {
            EXPECT_EQ(plat::sound_process_audio(out.data(), size - 1, c.out_rate, c.out_format, info), 0u)
                << "a buffer too small is a failure";
        }
    }
}

// The conversion's output is bounded by the data: at most the ratio of the layer's highest
// to its lowest rate, times four (8-bit mono to 16-bit stereo); an output rate outside the
// layer's range is refused.
TEST(SoundWav, ConversionOutputStaysWithinABoundOfTheData)
{
    // One byte is one frame here, and the lowest rate stretches it furthest, so this input grows
    // more than other formats of the same length.
    const Bytes data(20000, 0x80);
    const Bytes image = soundtest::wav_image(plat::kSoundMinRate, 8, 1, data);
    plat::SoundWavInfo info;
    ASSERT_TRUE(plat::sound_wav_info(image.data(), image.size(), &info));
    const std::uint64_t bound = std::uint64_t{data.size()} * (plat::kSoundMaxRate / plat::kSoundMinRate) * 4u;
    for (const int rate : {11025, 22050, 44100, plat::kSoundMaxRate}) {
        const std::uint32_t size = plat::sound_size_processed_audio(rate, plat::kSoundStereo16, info);
        EXPECT_GT(size, 0u) << rate;
        EXPECT_LE(size, bound) << rate;
    }
    // The values next to the limits are refused, while the header test accepts the limits
    // themselves. The size query and the conversion must agree, both giving 0.
    for (const int rate : {1, plat::kSoundMinRate - 1, plat::kSoundMaxRate + 1, 1000000}) {
        EXPECT_EQ(plat::sound_size_processed_audio(rate, plat::kSoundStereo16, info), 0u) << rate;
        Bytes out(64);
        EXPECT_EQ(plat::sound_process_audio(out.data(), static_cast<std::uint32_t>(out.size()), rate,
                                            plat::kSoundStereo16, info),
                  0u)
            << rate;
    }
}

TEST(SoundWav, ConverterMapsSamplesBitsAndChannels)
{
    // 8-bit unsigned mono 0, 128, 255 -> 16-bit signed, doubled rate: every other frame is
    // the midpoint of its neighbours (the last holds its value).
    const Bytes image = soundtest::wav_image(11025, 8, 1, Bytes{128, 255, 0, 128});
    plat::SoundWavInfo info;
    ASSERT_TRUE(plat::sound_wav_info(image.data(), image.size(), &info));
    std::vector<std::int16_t> up(8);
    ASSERT_EQ(plat::sound_process_audio(up.data(), 16, 22050, plat::kSoundMono16, info), 16u);
    const std::vector<std::int16_t> want_up = {0, 16256, 32512, -128, -32768, -16384, 0, 0};
    EXPECT_EQ(up, want_up);

    // 16-bit stereo -> mono averages; -> 8 bits keeps the high byte, offset by 128.
    plat::ByteWriter w;
    // Three left and right pairs. The last adds up to 65534, which does not fit 16 bits, so the
    // average is right only when the sum is taken in a wider type.
    for (const int v : {1000, 3000, -2000, -4000, 32767, 32767})
        w.i16(static_cast<std::int16_t>(v));
    const Bytes st = soundtest::wav_image(22050, 16, 2, w.data());
    ASSERT_TRUE(plat::sound_wav_info(st.data(), st.size(), &info));
    std::vector<std::int16_t> mono(3);
    ASSERT_EQ(plat::sound_process_audio(mono.data(), 6, 22050, plat::kSoundMono16, info), 6u);
    EXPECT_EQ(mono, (std::vector<std::int16_t>{2000, -3000, 32767}));
    Bytes eight(6);
    ASSERT_EQ(plat::sound_process_audio(eight.data(), 6, 22050, plat::kSoundStereo8, info), 6u);
    // The high byte rounds downwards: -2000 / 256 is about -7.8, taken as -8 and stored as 120,
    // where cutting towards zero would give 121. On the positive side 1000 gives 3 + 128 = 131.
    EXPECT_EQ(eight, (Bytes{131, 139, 120, 112, 255, 255}));

    // Mono -> stereo: both channels carry the sample.
    const Bytes m16 = soundtest::wav_image(22050, 16, 1, Bytes{0x34, 0x12});
    ASSERT_TRUE(plat::sound_wav_info(m16.data(), m16.size(), &info));
    std::vector<std::int16_t> both(2);
    ASSERT_EQ(plat::sound_process_audio(both.data(), 4, 22050, plat::kSoundStereo16, info), 4u);
    EXPECT_EQ(both, (std::vector<std::int16_t>{0x1234, 0x1234}));
}

TEST(SoundWav, Mp3DecodingRefusesWhatIsNotAnMp3)
{
    const Bytes wav = soundtest::wav_image(22050, 16, 1, soundtest::tone_pcm(22050, 16, 1, 2000, 440));
    Bytes noise(4096);
    // Computed from the index, so the bytes are the same on every run and a failure can be
    // repeated.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    struct Case {
        const char* what;
        const Bytes* data;
        const char* ext;
    };
    const Case cases[] = {
        {"a WAV", &wav, ".mp3"},
        {"noise", &noise, ".mp3"},
        {"another extension", &noise, ".wav"},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that a failed call must replace by null and 0; the
        // pointer is only compared, not followed.
        void* out = reinterpret_cast<void*>(1);
        std::uint32_t size = 7;
        EXPECT_EQ(
            plat::sound_decompress_mp3(c.data->data(), static_cast<std::uint32_t>(c.data->size()), c.ext, &out, &size),
            0)
            << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
    }
}
