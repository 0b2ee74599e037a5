/*
 * Reads the frames of an uncompressed video out of RIFF bytes, and writes such files. read_avi
 * walks the nested chunks with WalkChunks, collects a Stream for each stream list, picks the first
 * video stream and records only where its frames lie. decode_frame therefore needs the same bytes
 * again; it checks the frame's place and size and turns the stored rows into rows from the top.
 * avi_file writes its fields at the offsets the stream readers expect, so a change of layout on
 * one side must be matched on the other.
 */
#include "menu/avifile.hpp"

#include <algorithm>
#include <string_view>

#include "plat/bytes.hpp"

namespace menu::avifile {

namespace {

using plat::ByteReader;

// The bound comes first, so a tag that would run past the end is simply no match. It covers four
// bytes, so `tag` must have four letters.
bool TagIs(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag)
{
    return at + 4 <= b.size() && std::equal(tag.begin(), tag.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// One stream list ("strl") as read.
struct Stream {
    bool video = false;
    std::uint32_t scale = 0, rate = 0, start = 0, length = 0;
    std::array<int, 4> frame{};
    // Set only by ReadVideoFormat, which runs for video streams alone; if the chosen stream lacks
    // it, read_avi reports NotAvi.
    bool haveFormat = false;
    std::int32_t width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0, colorsUsed = 0;
    std::array<std::array<std::uint8_t, 4>, 256> colors{};
};

// The chunks inside [begin, end) of a list: id, offset of the data, size.
template <typename F>
bool WalkChunks(std::span<const std::uint8_t> b, std::size_t begin, std::size_t end, F&& each)
{
    std::size_t at = begin;
    // Fewer than 8 bytes cannot hold a chunk header, so such a tail ends the walk without an
    // error.
    while (at + 8 <= end) {
        ByteReader r(b.subspan(at, 8));
        const std::size_t idAt = at;
        r.skip(4);
        const std::uint32_t size = r.u32();
        const std::size_t data = at + 8;
        // As at + 8 <= end, the subtraction cannot wrap, and an oversized chunk is refused before
        // its size is added to an offset.
        if (size > end - data)
            return false;
        // A false from `each` ends the walk and is passed on, so damage in a nested list fails the
        // outer walks too.
        if (!each(idAt, data, static_cast<std::size_t>(size)))
            return false;
        // An odd size is followed by a padding byte that it does not count: a 5-byte chunk at 12
        // has its data at 20 and the next chunk at 26.
        at = data + size + (size & 1u);
    }
    return true;
}

// The fields are read in file order up to byte 56, so a shorter chunk is refused. The stream's
// type must be known before its format chunk comes, because read_avi parses that chunk only for
// video.
bool ReadStreamHeader(std::span<const std::uint8_t> d, Stream& s)
{
    ByteReader r(d);
    const std::string type = r.fixed_string(4);
    r.skip(4 + 4 + 2 + 2 + 4); // handler, flags, priority, language, initial frames
    s.scale = r.u32();
    s.rate = r.u32();
    s.start = r.u32();
    s.length = r.u32();
    r.skip(12); // buffer size, quality, sample size
    for (int& v : s.frame)
        v = r.i16();
    s.video = type == "vids";
    return r.ok();
}

bool ReadVideoFormat(std::span<const std::uint8_t> d, Stream& s)
{
    ByteReader r(d);
    const std::uint32_t headerSize = r.u32();
    s.width = r.i32();
    s.height = r.i32();
    r.skip(2); // planes
    s.bitCount = r.u16();
    s.compression = r.u32();
    r.skip(12); // image size, resolution
    s.colorsUsed = r.u32();
    r.skip(4);
    // The declared header must cover the 40 bytes just read and lie within the chunk, so the seek
    // below cannot leave `d`.
    if (!r.ok() || headerSize < 40 || headerSize > d.size())
        return false;
    // The colour table follows the declared header size, so the extra fields of a longer header
    // are passed over.
    r.seek(headerSize);
    if (s.bitCount == 8) {
        // Zero means a full table, and larger counts are cut to the array's 256 entries. Colours
        // missing because the chunk ends early stay black.
        const std::uint32_t n = s.colorsUsed == 0 ? 256u : std::min<std::uint32_t>(s.colorsUsed, 256u);
        for (std::uint32_t i = 0; i < n && r.remaining() >= 4; ++i)
            for (auto& c : s.colors[i])
                c = r.u8();
        for (std::uint32_t i = 0; i < 256; ++i)
            s.colors[i][3] = 0;
    }
    s.haveFormat = true;
    return true;
}

} // namespace

std::string error_text(AviError e, const std::string& fileName)
{
    switch (e) {
    case AviError::None:
        return {};
    case AviError::NotAvi:
        return "AVIFileOpen Error on " + fileName + ".";
    case AviError::NoVideoStream:
        return "AVIFileGetStream Error in " + fileName + ".";
    case AviError::NoDecoder:
        return "No decompressor found for AVI file: " + fileName + ".";
    }
    return {};
}

// Rounds the row's bits up to whole 32-bit units. Five pixels of 24 bits are 120 bits: (120 + 31)
// / 32 = 4 units, so 16 bytes, the last one padding.
std::size_t avi_pitch(int width, int bitCount)
{
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
}

AviVideo read_avi(std::span<const std::uint8_t> b)
{
    AviVideo v;
    // Returns that set no other error report this one; None is set only at the end, after the
    // frame list was walked whole.
    v.error = AviError::NotAvi;
    if (b.size() < 12 || !TagIs(b, 0, "RIFF") || !TagIs(b, 8, "AVI "))
        return v;
    ByteReader head(b.subspan(4, 4));
    // The walk stops at the declared size or at the end of the bytes, whichever is nearer. Bytes
    // beyond the declared size are ignored.
    const std::size_t end = std::min<std::size_t>(b.size(), 8 + std::size_t{head.u32()});
    if (end < 12)
        return v;

    std::vector<Stream> streams;
    bool haveHeader = false;
    std::size_t moviBegin = 0, moviEnd = 0;
    bool haveMovi = false;
    const bool ok = WalkChunks(b, 12, end, [&](std::size_t id, std::size_t data, std::size_t size) {
        if (TagIs(b, id, "LIST") && size >= 4 && TagIs(b, data, "hdrl")) {
            return WalkChunks(b, data + 4, data + size, [&](std::size_t hid, std::size_t hdata, std::size_t hsize) {
                if (TagIs(b, hid, "avih")) {
                    haveHeader = hsize >= 40;
                    return haveHeader;
                }
                if (!TagIs(b, hid, "LIST") || hsize < 4 || !TagIs(b, hdata, "strl"))
                    return true;
                Stream s;
                bool haveStreamHeader = false;
                const bool good =
                    WalkChunks(b, hdata + 4, hdata + hsize, [&](std::size_t sid, std::size_t sdata, std::size_t ssize) {
                        if (TagIs(b, sid, "strh")) {
                            haveStreamHeader = ReadStreamHeader(b.subspan(sdata, ssize), s);
                            return haveStreamHeader;
                        }
                        // An audio format is laid out differently and is skipped, as is a format
                        // that comes before its stream header.
                        if (TagIs(b, sid, "strf") && s.video)
                            return ReadVideoFormat(b.subspan(sdata, ssize), s);
                        return true;
                    });
                // A stream list without a header fails the file instead of being skipped, since
                // dropping it would shift the stream numbers by which frame chunks are matched.
                if (!good || !haveStreamHeader)
                    return false;
                streams.push_back(s);
                return true;
            });
        }
        // Only the range is kept, because the ids to look for depend on the stream chosen later.
        // If there are several such lists, the last one counts.
        if (TagIs(b, id, "LIST") && size >= 4 && TagIs(b, data, "movi")) {
            haveMovi = true;
            moviBegin = data + 4;
            moviEnd = data + size;
        }
        return true;
    });
    if (!ok || !haveHeader || !haveMovi)
        return v;

    std::size_t videoIndex = streams.size();
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].video) {
            videoIndex = i;
            break;
        }
    // The index counts all streams, audio included. Chunk ids have two decimal digits for it, so a
    // stream above 99 cannot be matched.
    if (videoIndex == streams.size() || videoIndex > 99) {
        v.error = AviError::NoVideoStream;
        return v;
    }
    const Stream& s = streams[videoIndex];
    if (!s.haveFormat) {
        v.error = AviError::NotAvi;
        return v;
    }
    if (s.compression != 0 || (s.bitCount != 8 && s.bitCount != 24 && s.bitCount != 32)) {
        v.error = AviError::NoDecoder;
        return v;
    }
    // Widened before the sign change, since the lowest 32-bit height has no positive counterpart
    // in 32 bits.
    const std::int64_t h = s.height < 0 ? -static_cast<std::int64_t>(s.height) : s.height;
    // The product fits 64 bits even for the largest sides. The limit counts decoded 4-byte pixels
    // whatever the stored depth: 4096 x 4096 is exactly 64 MiB and passes, one more row does not.
    if (s.width <= 0 || h <= 0 ||
        static_cast<std::uint64_t>(s.width) * static_cast<std::uint64_t>(h) * 4 > kMaxFrameBytes)
        return v;

    v.width = s.width;
    v.height = static_cast<int>(h);
    v.bottomUp = s.height > 0;
    v.bitCount = s.bitCount;
    v.scale = s.scale;
    v.rate = s.rate;
    v.start = s.start;
    v.length = s.length;
    v.frame = s.frame;
    v.colors = s.colors;

    // Frame chunks "NNdb" / "NNdc" of the video stream, also inside "rec " lists.
    const char d0 = static_cast<char>('0' + videoIndex / 10), d1 = static_cast<char>('0' + videoIndex % 10);
    // WalkChunks passes only ids with a whole chunk header in range, so these reads need no bound
    // check. For stream 12 the ids are 12db and 12dc.
    const auto frameChunk = [&](std::size_t id) {
        return b[id] == d0 && b[id + 1] == d1 && b[id + 2] == 'd' && (b[id + 3] == 'b' || b[id + 3] == 'c');
    };
    // Sizes are not compared with the picture here, so a short frame keeps its place in the list
    // and only its own decoding fails.
    const bool framesOk = WalkChunks(b, moviBegin, moviEnd, [&](std::size_t id, std::size_t data, std::size_t size) {
        if (TagIs(b, id, "LIST") && size >= 4 && TagIs(b, data, "rec "))
            return WalkChunks(b, data + 4, data + size, [&](std::size_t rid, std::size_t rdata, std::size_t rsize) {
                if (frameChunk(rid))
                    v.frames.push_back({rdata, rsize});
                return true;
            });
        if (frameChunk(id))
            v.frames.push_back({data, size});
        return true;
    });
    // Damage anywhere in the list drops all frames, so a video with an error never carries any.
    if (!framesOk) {
        v.frames.clear();
        return v;
    }
    v.error = AviError::None;
    return v;
}

bool decode_frame(const AviVideo& v, std::span<const std::uint8_t> b, std::size_t index, std::vector<std::uint8_t>& out)
{
    if (v.error != AviError::None || index >= v.frames.size())
        return false;
    const auto& c = v.frames[index];
    const std::size_t pitch = avi_pitch(v.width, v.bitCount);
    const std::size_t rows = static_cast<std::size_t>(v.height);
    // Testing the offset first keeps the subtraction from wrapping when `b` is shorter than the
    // bytes that were read. Surplus bytes in a chunk are ignored.
    if (c.offset > b.size() || c.size > b.size() - c.offset || c.size < pitch * rows)
        return false;
    const std::uint8_t* src = b.data() + c.offset;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(v.width) * rows * 4);
    for (std::size_t y = 0; y < rows; ++y) {
        // With three rows stored bottom first, the top row y = 0 comes from stored row 2.
        const std::uint8_t* row = src + (v.bottomUp ? rows - 1 - y : y) * pitch;
        std::uint8_t* dst = px.data() + y * static_cast<std::size_t>(v.width) * 4;
        for (int x = 0; x < v.width; ++x, dst += 4) {
            if (v.bitCount == 8) {
                const auto& col = v.colors[row[x]];
                dst[0] = col[0], dst[1] = col[1], dst[2] = col[2];
            } else {
                const std::size_t n = static_cast<std::size_t>(v.bitCount / 8);
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * n;
                dst[0] = p[0], dst[1] = p[1], dst[2] = p[2];
            }
            dst[3] = 255;
        }
    }
    out = std::move(px);
    return true;
}

std::vector<std::uint8_t> avi_file(const AviWriteFields& f)
{
    plat::ByteWriter w;
    // Writes the id and a zero size, and returns the position of that size for `close` to fill in.
    const auto open = [&](std::string_view id) {
        w.fixed_string(id, 4);
        const std::size_t at = w.size();
        w.u32(0);
        return at;
    };
    // The padding byte is added after the size is patched, so it is not counted. Inner chunks must
    // be closed before outer ones, whose sizes do include that padding.
    const auto close = [&](std::size_t at) {
        w.patch_u32(at, static_cast<std::uint32_t>(w.size() - at - 4));
        if (w.size() & 1u)
            w.u8(0);
    };
    const std::size_t riff = open("RIFF");
    w.fixed_string("AVI ", 4);
    const std::size_t hdrl = open("LIST");
    w.fixed_string("hdrl", 4);
    const std::size_t avih = open("avih");
    // Rate 10 at scale 1 gives 1000000 * 1 / 10 = 100000; a zero rate writes 0 instead of dividing
    // by it.
    w.u32(f.rate ? 1000000u * f.scale / f.rate : 0); // microseconds per frame
    for (int i = 0; i < 3; ++i)
        w.u32(0);
    w.u32(static_cast<std::uint32_t>(f.frames.size()));
    w.u32(0);
    w.u32(f.audio ? 2u : 1u);
    w.u32(0);
    w.i32(f.width);
    w.i32(f.height);
    for (int i = 0; i < 4; ++i)
        w.u32(0);
    close(avih);
    const auto streamHeader = [&](std::string_view type, std::uint32_t scale, std::uint32_t rate,
                                  std::uint32_t length) {
        const std::size_t strh = open("strh");
        w.fixed_string(type, 4);
        w.u32(0);
        w.u32(0);
        w.u16(0);
        w.u16(0);
        w.u32(0);
        w.u32(scale);
        w.u32(rate);
        w.u32(0);
        w.u32(length);
        w.u32(0);
        w.u32(0xFFFFFFFFu);
        w.u32(0);
        w.i16(0);
        w.i16(0);
        w.i16(static_cast<std::int16_t>(f.width));
        w.i16(static_cast<std::int16_t>(f.height));
        close(strh);
    };
    std::size_t strl = open("LIST");
    w.fixed_string("strl", 4);
    streamHeader("vids", f.scale, f.rate, static_cast<std::uint32_t>(f.frames.size()));
    const std::size_t strf = open("strf");
    w.u32(40);
    w.i32(f.width);
    w.i32(f.height);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(f.bitCount));
    w.u32(f.compression);
    w.u32(static_cast<std::uint32_t>(avi_pitch(f.width, f.bitCount) * static_cast<std::size_t>(f.height)));
    w.u32(0);
    w.u32(0);
    w.u32(static_cast<std::uint32_t>(f.colors.size()));
    w.u32(0);
    // Three-byte colours become the four-byte entries that ReadVideoFormat steps through.
    for (const auto& c : f.colors) {
        w.bytes(c.data(), 3);
        w.u8(0);
    }
    close(strf);
    close(strl);
    if (f.audio) {
        strl = open("LIST");
        w.fixed_string("strl", 4);
        streamHeader("auds", 1, 11025, 0);
        const std::size_t af = open("strf");
        w.u16(1);
        w.u16(1);
        w.u32(11025);
        w.u32(22050);
        w.u16(2);
        w.u16(16);
        close(af);
        close(strl);
    }
    close(hdrl);
    const std::size_t movi = open("LIST");
    w.fixed_string("movi", 4);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (std::size_t i = 0; i < f.frames.size(); ++i) {
        // The video is stream 0 and the audio stream 1, hence the ids. The silent chunks give the
        // reader something to pass over between frames.
        if (f.audio) {
            const std::size_t wb = open("01wb");
            w.u16(0);
            close(wb);
        }
        const std::size_t at = open(f.compression ? "00dc" : "00db");
        // Offsets count from the `movi` tag to the chunk's id. `at` and `movi` are both positions
        // of size fields: the first frame has at - movi = 12 without audio, giving 12 - 8 = 4.
        entries.emplace_back(static_cast<std::uint32_t>(at - 4 - movi - 4),
                             static_cast<std::uint32_t>(f.frames[i].size()));
        w.bytes(f.frames[i]);
        close(at);
    }
    close(movi);
    // read_avi walks the frame list itself and passes over this chunk, so files read alike with or
    // without it.
    if (f.index) {
        const std::size_t idx = open("idx1");
        for (const auto& [offset, size] : entries) {
            w.fixed_string(f.compression ? "00dc" : "00db", 4);
            w.u32(0x10);
            w.u32(offset);
            w.u32(size);
        }
        close(idx);
    }
    w.patch_u32(riff, static_cast<std::uint32_t>(w.size() - 8));
    return w.data();
}

} // namespace menu::avifile
