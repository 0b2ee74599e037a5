#pragma once
// The picture files the menu reads, as bytes: the bounded readers of Windows bitmaps and
// Targas (the pictures' classes build on them; the fuzz targets run them on memory), and
// writers of both, byte for byte as given, with which the content generator and the tests
// build their samples, well-formed or not.
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace menu::picfiles {

// The pixel bytes of a decoded picture: one buffer, sized by resize() without filling it
// (for a reader that writes every byte next) or by assign(n, value) filled; copies copy
// the whole buffer at once.
class PixelBytes {
public:
    PixelBytes() = default;
    PixelBytes(const PixelBytes& other) { *this = other; }
    PixelBytes(PixelBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)), m_size(std::exchange(other.m_size, 0))
    {
    }
    PixelBytes& operator=(const PixelBytes& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    PixelBytes& operator=(PixelBytes&& other) noexcept
    {
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }
    // n bytes whose values are left to the caller to write.
    void resize(std::size_t n)
    {
        m_bytes = n ? std::make_unique_for_overwrite<std::uint8_t[]>(n) : nullptr;
        m_size = n;
    }
    void assign(std::size_t n, std::uint8_t value)
    {
        resize(n);
        if (n)
            std::memset(m_bytes.get(), value, n);
    }
    void assign(const std::uint8_t* first, const std::uint8_t* last)
    {
        resize(static_cast<std::size_t>(last - first));
        if (m_size)
            std::memcpy(m_bytes.get(), first, m_size);
    }
    void clear() { resize(0); }
    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + m_size; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + m_size; }
    friend bool operator==(const PixelBytes& a, const PixelBytes& b)
    {
        return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.data(), b.data(), a.m_size) == 0);
    }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size = 0;
};

// A Targa file: `pixels` holds the rows from the top, each depth/8 x width bytes (blue,
// green, red, alpha). `fromTop` sets descriptor bit 5 (else the rows are stored from the
// bottom); `rle` writes type 10 with packets that never cross a row.
std::vector<std::uint8_t> targa_file(int width, int height, int depth, std::span<const std::uint8_t> pixels,
                                     bool fromTop, bool rle, const std::string& id = std::string());

// A Windows bitmap file with the fields as given.
struct BmpFields {
    int headerSize = 40; // 12: the core header
    std::int32_t width = 0, height = 0;
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0; // 0: the size of `data`
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{};            // written when compression is 3
    std::vector<std::array<std::uint8_t, 3>> colors; // blue, green, red
    std::vector<std::uint8_t> data;                  // the pixel bytes or run-length codes as stored
};
std::vector<std::uint8_t> bmp_file(const BmpFields& f);
// The bitmap row size of that width and bit count (rows padded to 4 bytes).
std::int64_t bmp_pitch(std::int64_t width, int bitCount);

// The largest pixel block a picture file may ask for.
inline constexpr std::uint64_t kMaxPictureBytes = 64ull << 20;

// The menu's screen (the window layer's 800 x 600; menu/anim checks that they agree).
inline constexpr int kScreenWidth = 800, kScreenHeight = 600;
// The most pixels a run-length coded bitmap may have: the screen's. Its pixels are made
// (cleared) before its codes are read, and a few bytes of codes may ask for any number of
// them, so the file's size says nothing of what it costs; an uncompressed picture brings
// every pixel byte in the file.
inline constexpr std::uint64_t kMaxRlePixels = static_cast<std::uint64_t>(kScreenWidth) * kScreenHeight;

// What is wrong with a bit count and pixel format (channel widths) a picture cannot
// hold: "Bitcount in invalid (%d)", "PixelFormat in invalid", or empty. 1, 4, 8, 24 and
// 32 bits take 8-8-8, 16 bits 5-5-5 or 5-6-5.
std::string pixel_format_error(int bitCount, int rBits, int gBits, int bBits);

// A bitmap as read. An empty `error` means it was read; `formatError` tells a bit count or
// pixel format the pictures cannot hold from data that is not a bitmap ("DIB is invalid").
struct DecodedBmp {
    std::string error;
    bool formatError = false;
    int width = 0, height = 0, bitCount = 0;
    // The channel widths of the pixel format (5-5-5, 5-6-5 or 8-8-8).
    int rBits = 8, gBits = 8, bBits = 8;
    // blue, green, red, 0; entries the file does not give are 0.
    std::array<std::array<std::uint8_t, 4>, 256> colors{};
    // 1 and 2: run-length codes kept in `rle`; `pixels` holds what they decode to.
    std::uint32_t compression = 0;
    PixelBytes pixels; // bottom row first, rows padded to 4 bytes
    std::vector<std::uint8_t> rle;
    std::size_t used = 0; // bytes of the input read
};
// What a bitmap may cost: pixel bytes (rows padded as stored) of any picture and of a
// run-length coded one, and its size.
struct BmpLimits {
    std::uint64_t maxBytes = kMaxPictureBytes;
    std::uint64_t maxRunLengthBytes = kMaxPictureBytes;
    std::int64_t maxWidth = INT32_MAX, maxHeight = INT32_MAX;
};
// The bitmap without its file header: the info or core header, masks, colour table and
// pixels. Every run, move and row stays inside the picture; pixel data shorter than the
// header says, a picture past the limits, and a run-length coded one of more than
// kMaxRlePixels pixels are refused ("DIB is invalid") before any pixel is made.
DecodedBmp decode_bmp_data(std::span<const std::uint8_t> bytes, const BmpLimits& limits = {});

// A Targa as read: rows from the top, depth/8 x width bytes each.
struct DecodedTarga {
    std::string error;
    int width = 0, height = 0, depth = 0;
    std::string id;
    std::vector<std::uint8_t> pixels;
    std::size_t used = 0; // up to the end of the pixel data
};
// Types 2 and 10 of 24 or 32 bits; run-length packets may not cross a row; a file
// shorter than its header says is refused, and so is one asking for more than
// kMaxPictureBytes of pixels.
DecodedTarga decode_targa(std::span<const std::uint8_t> bytes);
// The same checks, decoding into rows the caller keeps: once the header and the length
// have passed, `rows` is called with the header (error empty, pixels empty) and gives
// where each row, from the top, goes (depth/8 x width bytes each). On a later error the
// rows may hold part of the picture. Returns the header, the error and `used`.
DecodedTarga decode_targa_into(std::span<const std::uint8_t> bytes,
                               const std::function<std::uint8_t*(const DecodedTarga& header, int row)>& rows);

} // namespace menu::picfiles
