#include "mp3.hpp"

#include <mpg123.h>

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

} // namespace

bool decode_mp3(const std::uint8_t* data, std::size_t bytes, std::size_t max_pcm_bytes, Mp3Pcm& out)
{
    out = Mp3Pcm();
    if (!data || bytes == 0)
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
