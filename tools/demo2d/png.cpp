/*
 * Turns 32-bit pixels into an 8-bit RGB PNG and back, with zlib doing the compression and the
 * checksums. Writing lays out the rows in one buffer, packs it and wraps it in chunks after the
 * signature. Reading walks the chunks, joins the image data, unpacks it and rebuilds the pixels.
 * Both directions rely on the same row layout: one filter byte, then three bytes per pixel.
 */
#include "png.hpp"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace demo2d {

namespace {

// Appends the high byte first, as PNG stores its integers: 640 (0x280) becomes 0, 0, 2, 128.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t get32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length counts the data alone, while the checksum covers type and data; hence start is taken
// after the length is written. An empty chunk still gets a checksum over its four type letters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

} // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        // Filter type 0: the row's bytes are stored as they are, and read_png accepts no other. A
        // 3 x 2 picture thus gives 2 * (1 + 9) = 20 raw bytes.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            raw.push_back(static_cast<std::uint8_t>(c >> 16));
            raw.push_back(static_cast<std::uint8_t>(c >> 8));
            raw.push_back(static_cast<std::uint8_t>(c));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    // compress has replaced the upper bound in packed_size with the real length, so the unused
    // tail must go before the chunk's length is taken from the vector.
    packed.resize(packed_size);

    std::vector<std::uint8_t> out(kSignature, kSignature + 8);
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, filter 0, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// A wrong signature leaves the outputs untouched; later failures can leave them changed.
bool read_png(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        return false;
    std::size_t pos = 8;
    std::vector<std::uint8_t> idat;
    width = height = 0;
    while (pos + 12 <= data.size()) {
        const std::uint32_t len = get32(&data[pos]);
        // The loop condition keeps this subtraction from wrapping below zero; past this check, the
        // data and its checksum lie inside the file.
        if (len > data.size() - pos - 12)
            return false;
        const std::string type(reinterpret_cast<const char*>(&data[pos + 4]), 4);
        const std::uint8_t* body = &data[pos + 8];
        if (type == "IHDR") {
            if (len != 13 || body[8] != 8 || body[9] != 2 || body[12] != 0)
                return false;
            width = static_cast<int>(get32(body));
            height = static_cast<int>(get32(body + 4));
        } else if (type == "IDAT") {
            // Image data may be split over several chunks that form one zlib stream, so it is
            // joined before unpacking.
            idat.insert(idat.end(), body, body + len);
        }
        pos += 12 + len;
    }
    // Also catches a file without a header chunk, as both sizes are then still 0, and bounds the
    // allocation below.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    const std::size_t row = 1 + 3 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        raw_size != raw.size())
        return false;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* r = &raw[static_cast<std::size_t>(y) * row];
        if (r[0] != 0)
            return false;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = r + 1 + 3 * x;
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    return true;
}

} // namespace demo2d
