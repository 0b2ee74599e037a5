#include "mp3.hpp"

#include <mpg123.h>

#include <cstring>

namespace plat::sound_detail {

namespace {

// One decoder per thread, set up once (quiet, gapless, 16-bit output at every rate) and
// opened anew for each image: setting a decoder up costs far more than decoding a short
// file. Gapless decoding trims the encoder's delay and padding that an info tag (LAME's or
// Xing's, in the first frame) gives, so a looped file has no silence at its seam.
struct Decoder {
    mpg123_handle* h = nullptr;
    Decoder()
    {
        if (mpg123_init() != MPG123_OK)
            return;
        int err = MPG123_OK;
        h = mpg123_new(nullptr, &err);
        if (!h)
            return;
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        mpg123_param(h, MPG123_RESYNC_LIMIT, 16384, 0.0);
        mpg123_format_none(h);
        const long* rates = nullptr;
        std::size_t nrates = 0;
        mpg123_rates(&rates, &nrates);
        for (std::size_t i = 0; i < nrates; ++i)
            mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    ~Decoder()
    {
        if (h)
            mpg123_delete(h);
    }
};

// Closes the decoder's stream when the decoding ends.
struct OpenFeed {
    mpg123_handle* h;
    ~OpenFeed() { mpg123_close(h); }
};

// One MPEG audio frame header: what a following header must repeat, and the frame's length
// in bytes (0: no valid header).
struct FrameHeader {
    int version = 0; // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 0;   // 1 layer III, 2 layer II, 3 layer I
    int rate_index = 0;
    std::size_t length = 0;
};

FrameHeader frame_header(const std::uint8_t* p)
{
    FrameHeader h;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return h;
    const int version = (p[1] >> 3) & 3, layer = (p[1] >> 1) & 3;
    const int bitrate_index = p[2] >> 4, rate_index = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3 || (p[3] & 3) == 2)
        return h;
    // kbit/s by [table][bitrate index]: MPEG 1 layers I, II, III; MPEG 2 and 2.5 layer I,
    // then layers II and III.
    static constexpr int kBitrates[5][15] = {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                             {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                             {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                             {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const long bitrate = kBitrates[table][bitrate_index] * 1000L;
    const long rate = kRates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    long length = 0;
    if (layer == 3)
        length = (12 * bitrate / rate + padding) * 4;
    else if (layer == 1 && !mpeg1)
        length = 72 * bitrate / rate + padding;
    else
        length = 144 * bitrate / rate + padding;
    h.version = version;
    h.layer = layer;
    h.rate_index = rate_index;
    h.length = static_cast<std::size_t>(length);
    return h;
}

} // namespace

bool starts_as_mpeg_audio(const std::uint8_t* data, std::size_t bytes)
{
    if (!data || bytes < 4 || std::memcmp(data, "RIFF", 4) == 0)
        return false;
    std::size_t at = 0;
    // An ID3v2 tag: its 10-byte header, a size in four 7-bit bytes, a footer when flagged.
    if (bytes >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        if ((data[6] | data[7] | data[8] | data[9]) & 0x80)
            return false;
        const std::size_t size =
            std::size_t{data[6]} << 21 | std::size_t{data[7]} << 14 | std::size_t{data[8]} << 7 | data[9];
        at = 10 + size + ((data[5] & 0x10) ? 10 : 0);
    }
    int frames = 0;
    FrameHeader first;
    while (frames < kMp3MinFramesInARow && at + 4 <= bytes) {
        const FrameHeader h = frame_header(data + at);
        if (h.length < 4 ||
            (frames > 0 && (h.version != first.version || h.layer != first.layer || h.rate_index != first.rate_index)))
            break;
        if (frames == 0)
            first = h;
        if (h.length > bytes - at)
            break; // the last frame cut short: the frames before it count
        at += h.length;
        ++frames;
    }
    if (frames >= kMp3MinFramesInARow)
        return true;
    // A short file: its few frames fill it, up to an ID3v1 tag.
    const bool to_end = at == bytes || (bytes - at == 128 && std::memcmp(data + at, "TAG", 3) == 0);
    return frames > 0 && to_end;
}

bool decode_mp3(const std::uint8_t* data, std::size_t bytes, std::size_t max_pcm_bytes, Mp3Pcm& out)
{
    out = Mp3Pcm();
    if (!starts_as_mpeg_audio(data, bytes))
        return false;
    thread_local Decoder decoder;
    mpg123_handle* const h = decoder.h;
    if (!h || mpg123_open_feed(h) != MPG123_OK)
        return false;
    const OpenFeed feed{h};
    if (mpg123_feed(h, data, bytes) != MPG123_OK)
        return false;

    std::uint8_t buf[16384];
    bool have_format = false;
    int idle = 0; // reads that gave nothing and asked for nothing
    for (;;) {
        std::size_t done = 0;
        const int r = mpg123_read(h, buf, sizeof buf, &done);
        if (r == MPG123_OK && done == 0 && ++idle > 64)
            break;
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(h, &rate, &channels, &encoding);
            if (have_format && (rate != out.rate || channels != out.channels))
                break;
            if (encoding != MPG123_ENC_SIGNED_16 || rate <= 0 || (channels != 1 && channels != 2))
                break;
            out.rate = static_cast<int>(rate);
            out.channels = channels;
            have_format = true;
            continue;
        }
        // A decoder opened anew on a stream of the format it had before may not announce
        // it again: the format is asked for with the first data.
        if (done > 0 && !have_format) {
            long rate = 0;
            int channels = 0, encoding = 0;
            if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16 ||
                rate <= 0 || (channels != 1 && channels != 2))
                break;
            out.rate = static_cast<int>(rate);
            out.channels = channels;
            have_format = true;
        }
        if (done > 0 && have_format) {
            const std::size_t room = max_pcm_bytes - out.bytes.size();
            out.bytes.insert(out.bytes.end(), buf, buf + (done < room ? done : room));
            if (out.bytes.size() >= max_pcm_bytes)
                break;
        }
        if (r != MPG123_OK)
            break; // MPG123_NEED_MORE at the end of the image, MPG123_DONE or an error
    }
    // Whole frames only.
    const std::size_t frame = static_cast<std::size_t>(out.channels) * 2;
    if (frame)
        out.bytes.resize(out.bytes.size() / frame * frame);
    return have_format && !out.bytes.empty();
}

} // namespace plat::sound_detail
