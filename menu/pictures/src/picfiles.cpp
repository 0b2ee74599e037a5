/*
 * Turns bitmap and Targa bytes into pixel rows and builds such files again from pixels. Each
 * decoder reads the header first, checks the sizes against its limits and the bytes that remain,
 * and only then lets row memory be allocated or written. Problems with the data come back as text
 * in the result's error field, which is empty on success, and the used field tells how many bytes
 * were consumed. Bitmap rows are kept bottom row first, Targa rows top row first.
 */
#include "menu/picfiles.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "plat/bytes.hpp"

namespace menu::picfiles {
namespace {

constexpr const char* kInvalidBmp = "DIB is invalid";

// Counts the ones from the lowest set bit upwards: 0x07E0 is shifted down by 5 to 0x3F, which
// gives 6. Zero is handled apart because its 32 trailing zeroes would make the shift undefined.
int mask_width(std::uint32_t mask)
{
    return mask ? std::countr_one(mask >> std::countr_zero(mask)) : 0;
}

// Decodes bitmap run-length codes into zeroed rows, bottom row first; false when a pixel,
// run or move leaves the picture or a code is cut short.
bool decode_rle(std::span<const std::uint8_t> codes, PixelBytes& pixels, int w, int h, int pitch, bool fourBit)
{
    int x = 0, y = 0;
    // Both bounds are tested on each write, so the codes below may leave x at w or y at h as long
    // as no pixel follows. With four bits, an even x goes into the high half of the byte and an
    // odd x into the low half.
    auto put = [&](int value) {
        if (x >= w || y >= h)
            return false;
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        if (fourBit) {
            std::uint8_t& b = row[x / 2];
            b = (x % 2 == 0) ? static_cast<std::uint8_t>((b & 0x0F) | (value << 4))
                             : static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F));
        } else {
            row[x] = static_cast<std::uint8_t>(value);
        }
        ++x;
        return true;
    };
    std::size_t pos = 0;
    while (pos + 2 <= codes.size()) {
        const int count = codes[pos], value = codes[pos + 1];
        pos += 2;
        if (count > 0) {
            // A four bit run alternates the two halves of its value: count 3 with value 0x12
            // writes 1, 2, 1.
            for (int i = 0; i < count; ++i)
                if (!put(fourBit ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value))
                    return false;
        } else if (value == 0) {
            // End of a row. y may become h here, so an end of row after the last row is accepted.
            ++y;
            x = 0;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (pos + 2 > codes.size())
                return false;
            // A move is relative to the current place and only goes right and up in the picture;
            // the pixels it passes keep their zeroes.
            x += codes[pos];
            y += codes[pos + 1];
            pos += 2;
            if (x > w || y >= h)
                return false;
        } else {
            // Here value is the number of literal pixels, at least 3. Five pixels of four bits
            // take (5 + 1) / 2 = 3 bytes.
            const std::size_t bytes =
                fourBit ? (static_cast<std::size_t>(value) + 1) / 2 : static_cast<std::size_t>(value);
            if (pos + bytes > codes.size())
                return false;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t b = codes[pos + static_cast<std::size_t>(fourBit ? i / 2 : i)];
                if (!put(fourBit ? ((i % 2 == 0) ? b >> 4 : b & 0x0F) : b))
                    return false;
            }
            // Literal bytes are padded to an even count, so 3 bytes advance pos by 4. The minimum
            // accepts data that ends without the padding byte.
            pos = std::min(codes.size(), pos + ((bytes + 1) & ~std::size_t(1)));
        }
    }
    return true;
}

} // namespace

// An empty result means the format is accepted. For 16 bits both 5-5-5 and 5-6-5 pass; the other
// depths need 8 bits for each colour.
std::string pixel_format_error(int bitCount, int rBits, int gBits, int bBits)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        return rBits == 8 && gBits == 8 && bBits == 8 ? std::string() : "PixelFormat in invalid";
    case 16:
        return rBits == 5 && (gBits == 5 || gBits == 6) && bBits == 5 ? std::string() : "PixelFormat in invalid";
    default:
        return "Bitcount in invalid (" + std::to_string(bitCount) + ")";
    }
}

// The bytes must start at the info header, not at the file header that bmp_file puts before it.
// Header, masks, colour table and pixels are read strictly in that order, since each part starts
// where the one before it ended.
DecodedBmp decode_bmp_data(std::span<const std::uint8_t> bytes, const BmpLimits& limits)
{
    DecodedBmp out;
    // Drops pixel data that was already stored, so a failed result never carries half a picture.
    // The format flag separates an unsupported pixel format from damaged data.
    const auto fail = [&out](const std::string& message, bool format = false) {
        out.error = message;
        out.formatError = format;
        out.pixels.clear();
        out.rle.clear();
        return out;
    };
    plat::ByteReader r(bytes);
    const std::uint32_t headerSize = r.u32();
    std::int32_t width = 0, height = 0;
    int bitCount = 0;
    bool core = false;
    std::uint32_t compression = 0, imageSize = 0, colorsUsed = 0;
    if (headerSize == 12) {
        core = true;
        width = r.u16();
        height = r.u16();
        r.u16();
        bitCount = r.u16();
    } else if (headerSize == 40) {
        width = r.i32();
        height = r.i32();
        r.u16();
        bitCount = r.u16();
        compression = r.u32();
        imageSize = r.u32();
        r.skip(8);
        colorsUsed = r.u32();
        r.u32();
    } else {
        return fail(kInvalidBmp);
    }
    // INT32_MIN has no positive counterpart, so it must be refused before the height is negated
    // below.
    if (!r.ok() || width < 0 || height == INT32_MIN || compression > 3)
        return fail(kInvalidBmp);
    int bits[3] = {8, 8, 8};
    if (bitCount == 16)
        bits[0] = bits[1] = bits[2] = 5;
    // The masks follow the 40 byte header directly and have to be read before the colour table.
    // Only their widths are kept.
    if (compression == 3) {
        for (int& b : bits)
            b = mask_width(r.u32());
        if (!r.ok())
            return fail(kInvalidBmp);
    }
    // A count of zero means a full table for the depth, such as 1 << 4 = 16 entries for four bits.
    // Deeper pictures may also carry a table, which has to be read to reach the pixels.
    std::uint32_t entries = colorsUsed;
    if (entries == 0 && bitCount <= 8 && bitCount > 0)
        entries = 1u << bitCount;
    entries = std::min<std::uint32_t>(entries, 256);
    for (std::uint32_t i = 0; i < entries; ++i) {
        auto& q = out.colors[i];
        q[0] = r.u8();
        q[1] = r.u8();
        q[2] = r.u8();
        // Entries after the 12 byte header have three bytes, those after the 40 byte header four.
        if (!core)
            r.u8();
    }
    if (!r.ok())
        return fail(kInvalidBmp);
    if (const std::string e = pixel_format_error(bitCount, bits[0], bits[1], bits[2]); !e.empty())
        return fail(e, true);
    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    const bool rle = compression == 1 || compression == 2;
    if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4) || (topDown && rle))
        return fail(kInvalidBmp);
    // Run-length data has its own pixel limit because a few codes can stand for a huge picture, so
    // the length of the input says little about the memory needed.
    if (width > limits.maxWidth || rows > limits.maxHeight ||
        (rle && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows) > kMaxRlePixels))
        return fail(kInvalidBmp);
    const std::uint64_t maxBytes = rle ? std::min(limits.maxBytes, limits.maxRunLengthBytes) : limits.maxBytes;
    const std::int64_t rowBytes = bmp_pitch(width, bitCount);
    const std::uint64_t size = static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows);
    // The row is tested on its own because a picture without rows has size 0, which would let any
    // pitch pass into the int below. Run-length data needs the stored image size, other data the
    // full pixel size.
    if (static_cast<std::uint64_t>(rowBytes) > maxBytes || size > maxBytes || r.remaining() < (rle ? imageSize : size))
        return fail(kInvalidBmp);
    const int pitch = static_cast<int>(rowBytes);
    out.bitCount = bitCount;
    out.rBits = bits[0];
    out.gBits = bits[1];
    out.bBits = bits[2];
    out.used = r.pos();
    if (width == 0 || rows == 0)
        return out; // an empty picture: nothing to read
    out.width = width;
    out.height = rows;
    out.compression = compression;
    // The zeroes matter for run-length data, whose moves and early row ends leave pixels
    // unwritten.
    out.pixels.assign(static_cast<std::size_t>(size), 0);
    if (rle) {
        const auto codes = r.take(imageSize);
        out.rle.assign(codes.begin(), codes.end());
        if (!decode_rle(out.rle, out.pixels, width, rows, pitch, compression == 2))
            return fail(kInvalidBmp);
    } else if (!topDown) {
        r.bytes(out.pixels.data(), out.pixels.size());
    } else {
        // A negative height means the file starts with the top row, so rows are stored in reverse
        // to keep the result bottom row first.
        for (int y = 0; y < rows; ++y)
            r.bytes(out.pixels.data() + static_cast<std::size_t>(rows - 1 - y) * static_cast<std::size_t>(pitch),
                    static_cast<std::size_t>(pitch));
    }
    if (!r.ok())
        return fail(kInvalidBmp);
    out.used = r.pos();
    return out;
}

// The caller supplies the memory: rows is called once for each row, in file order, with the header
// fields already filled in and the row counted from the top. It must return space for width *
// depth / 8 bytes. Rows written before a failure stay written, so the caller has to discard them.
DecodedTarga decode_targa_into(std::span<const std::uint8_t> bytes,
                               const std::function<std::uint8_t*(const DecodedTarga& header, int row)>& rows)
{
    DecodedTarga out;
    const auto fail = [&out](const char* message) {
        out.error = message;
        return out;
    };
    constexpr const char* kShort = "Targa data is incomplete";
    plat::ByteReader r(bytes);
    const std::uint8_t idLength = r.u8();
    const std::uint8_t colorMapType = r.u8();
    const std::uint8_t imageType = r.u8();
    r.skip(9);
    const std::uint16_t width = r.u16();
    const std::uint16_t height = r.u16();
    const std::uint8_t depth = r.u8();
    const std::uint8_t descriptor = r.u8();
    if (!r.ok())
        return fail(kShort);
    if (colorMapType != 0)
        return fail("Targa can not be color mapped");
    // Bit 0x08 marks run-length data, so types 2 and 10 pass.
    if ((imageType & ~0x08u) != 2)
        return fail("Only TrueColor Targa's are supported");
    if (depth != 24 && depth != 32)
        return fail("Not a 24 or 32 bit Targa file");
    const bool rle = (imageType & 0x08u) != 0;
    const std::size_t ps = depth / 8u;
    const std::size_t rowSize = ps * width;
    const std::uint64_t total = static_cast<std::uint64_t>(rowSize) * height;
    if (total > kMaxPictureBytes)
        return fail("Targa image is too large");
    const auto id = r.take(idLength);
    if (!r.ok())
        return fail(kShort);
    out.id.assign(id.begin(), id.end());
    // Uncompressed rows must all be there; a packet gives at most 128 pixels.
    const std::uint64_t least = rle ? (total + 128 * ps - 1) / (128 * ps) * (1 + ps) : total;
    // Tested before the first call of rows, so short input costs no picture memory. For 300
    // run-length pixels of 3 bytes the least is 3 packets of 4 bytes, 12 in all.
    if (least > r.remaining())
        return fail(kShort);
    out.width = width;
    out.height = height;
    out.depth = depth;
    const bool fromTop = (descriptor & 0x20u) != 0;
    for (int i = 0; i < height; ++i) {
        std::uint8_t* row = rows(out, fromTop ? i : height - 1 - i);
        if (!rle) {
            r.bytes(row, rowSize);
            continue;
        }
        std::size_t done = 0;
        while (done < rowSize) {
            const std::uint8_t head = r.u8();
            // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03 is
            // followed by 4 separate pixels.
            const std::size_t count = (head & 0x7Fu) + 1;
            if (!r.ok())
                return fail(kShort);
            // This must come before the writes below, as it is what keeps a packet inside the
            // caller's row.
            if (done + count * ps > rowSize)
                return fail("Run-length packet crosses the end of a row");
            if (head & 0x80u) {
                const auto pixel = r.take(ps);
                if (!r.ok())
                    return fail(kShort);
                for (std::size_t k = 0; k < count; ++k, done += ps)
                    std::memcpy(row + done, pixel.data(), ps);
            } else {
                if (!r.bytes(row + done, count * ps))
                    return fail(kShort);
                done += count * ps;
            }
        }
    }
    if (!r.ok())
        return fail(kShort);
    out.used = r.pos();
    return out;
}

// Allocates on the first row request, when the header has been checked and the size is known. The
// pixels are handed over only if the decoding succeeds.
DecodedTarga decode_targa(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> pixels;
    DecodedTarga out = decode_targa_into(bytes, [&pixels](const DecodedTarga& h, int row) {
        const std::size_t rowSize = static_cast<std::size_t>(h.depth / 8) * static_cast<std::size_t>(h.width);
        if (pixels.empty())
            pixels.assign(rowSize * static_cast<std::size_t>(h.height), 0);
        return pixels.data() + static_cast<std::size_t>(row) * rowSize;
    });
    if (out.error.empty())
        out.pixels = std::move(pixels);
    return out;
}

// The pixels are expected top row first without padding between rows; fromTop only chooses the
// order in the file. Width and height must fit in 16 bits and the id in 255 bytes, because the
// header fields hold no more.
std::vector<std::uint8_t> targa_file(int width, int height, int depth, std::span<const std::uint8_t> pixels,
                                     bool fromTop, bool rle, const std::string& id)
{
    plat::ByteWriter w;
    w.u8(static_cast<std::uint8_t>(id.size()));
    w.u8(0);
    w.u8(rle ? 10 : 2);
    for (int i = 0; i < 9; ++i)
        w.u8(0);
    w.u16(static_cast<std::uint16_t>(width));
    w.u16(static_cast<std::uint16_t>(height));
    w.u8(static_cast<std::uint8_t>(depth));
    w.u8(fromTop ? 32 : 0);
    w.bytes(id.data(), id.size());
    const std::size_t ps = static_cast<std::size_t>(depth / 8);
    const std::size_t rowSize = ps * static_cast<std::size_t>(width);
    for (int i = 0; i < height; ++i) {
        const int y = fromTop ? i : height - 1 - i;
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * rowSize;
        if (!rle) {
            w.bytes(row, rowSize);
            continue;
        }
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && std::memcmp(row + x * ps, row + (x + run) * ps, ps) == 0)
                ++run;
            if (run > 1) {
                w.u8(static_cast<std::uint8_t>(0x80 | (run - 1)));
                w.bytes(row + x * ps, ps);
            } else {
                int raw = 1;
                // A literal packet stops before a pixel that equals its successor, so that pixel
                // can start a run: A B C C becomes a literal packet of 2 and a run of 2. Neither
                // kind crosses a row, which the decoder requires.
                while (x + raw < width && raw < 128 &&
                       (x + raw + 1 >= width || std::memcmp(row + (x + raw) * ps, row + (x + raw + 1) * ps, ps) != 0))
                    ++raw;
                w.u8(static_cast<std::uint8_t>(raw - 1));
                w.bytes(row + x * ps, raw * ps);
                run = raw;
            }
            x += run;
        }
    }
    return std::move(w.data());
}

// Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
// 3 groups, so 12 bytes. The 64 bit arithmetic keeps large widths from overflowing before the
// decoder has checked them.
std::int64_t bmp_pitch(std::int64_t width, int bitCount)
{
    return ((bitCount * width + 31) / 32) * 4;
}

// The body is built first because the file header in front of it needs the total size and the
// offset of the pixels.
std::vector<std::uint8_t> bmp_file(const BmpFields& f)
{
    plat::ByteWriter body;
    body.u32(static_cast<std::uint32_t>(f.headerSize));
    if (f.headerSize == 12) {
        body.u16(static_cast<std::uint16_t>(f.width));
        body.u16(static_cast<std::uint16_t>(f.height));
        body.u16(1);
        body.u16(static_cast<std::uint16_t>(f.bitCount));
    } else {
        body.i32(f.width);
        body.i32(f.height);
        body.u16(1);
        body.u16(static_cast<std::uint16_t>(f.bitCount));
        body.u32(f.compression);
        // An image size of zero is replaced by the length of the data.
        body.u32(f.imageSize ? f.imageSize : static_cast<std::uint32_t>(f.data.size()));
        body.u32(0);
        body.u32(0);
        body.u32(f.colorsUsed);
        body.u32(0);
        if (f.compression == 3)
            for (const std::uint32_t m : f.masks)
                body.u32(m);
    }
    for (const auto& c : f.colors) {
        body.bytes(c.data(), 3);
        if (f.headerSize != 12)
            body.u8(0);
    }
    // Taken after the colour table and before the pixels are added, so it points at the first
    // pixel byte; 14 is the length of the file header.
    const std::size_t offset = 14 + body.size();
    body.bytes(f.data);
    plat::ByteWriter w;
    w.u16(19778);
    w.u32(static_cast<std::uint32_t>(14 + body.size()));
    w.u16(0);
    w.u16(0);
    w.u32(static_cast<std::uint32_t>(offset));
    w.bytes(body.data());
    return std::move(w.data());
}

} // namespace menu::picfiles
