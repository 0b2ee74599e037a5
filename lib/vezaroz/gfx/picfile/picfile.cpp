/*
 * Turns PCX bytes into rows of palette indexes and back, and writes 24-bit BMP files, all in
 * memory. Decoding reads the header first, because the line decoder takes its width and bytes per
 * line from it, and then appends one decoded row at a time to the output. The palette is located
 * from the end of the file, so reading it needs no decoding. Writing builds a fixed-size header
 * and appends the rows to the same vector.
 */
#include "vezaroz/picfile.hpp"

#include "plat/bytes.hpp"

namespace picfile {

const char* pcx_status_name(PcxStatus s)
{
    switch (s) {
    case PcxStatus::Ok:
        return "ok";
    case PcxStatus::ShortHeader:
        return "short header";
    case PcxStatus::NotPcx:
        return "not a version 5 PCX";
    case PcxStatus::BadSize:
        return "bad picture size";
    case PcxStatus::ShortData:
        return "picture data ends early";
    }
    return "?";
}

PcxStatus pcx_read_header(std::span<const std::uint8_t> file, PcxHeader& h)
{
    if (file.size() < kPcxHeaderSize)
        return PcxStatus::ShortHeader;
    plat::ByteReader r(file.first(kPcxHeaderSize));
    h.manufacturer = r.u8();
    h.version = r.u8();
    if (h.manufacturer != 10 || h.version != 5)
        return PcxStatus::NotPcx;
    r.skip(2); // encoding, bits per pixel
    h.xmin = r.i16();
    h.ymin = r.i16();
    h.xmax = r.i16();
    h.ymax = r.i16();
    r.seek(66);
    h.bytes_per_line = r.i16();
    // Both corners belong to the picture, hence the plus one: xmin 0 and xmax 319 give width 320.
    // Reversed corners come out below 1 and are refused.
    h.width = h.xmax - h.xmin + 1;
    h.height = h.ymax - h.ymin + 1;
    if (h.width < 1 || h.height < 1 || h.width > kPcxMaxSide || h.height > kPcxMaxSide)
        return PcxStatus::BadSize;
    // A line shorter than the picture is wide cannot hold it (and a line of no bytes would
    // "decode" any height from no data at all).
    if (h.bytes_per_line < h.width)
        return PcxStatus::BadSize;
    return PcxStatus::Ok;
}

PcxLineDecoder::PcxLineDecoder(std::span<const std::uint8_t> file, const PcxHeader& h)
    : m_file(file), m_pos(kPcxHeaderSize), m_width(h.width), m_bytes_per_line(h.bytes_per_line)
{
}

bool PcxLineDecoder::next_line(std::uint8_t* row)
{
    int produced = 0;
    // The line ends on bytes per line, not on width, so that padding is consumed here and the next
    // call starts on the next line's data.
    while (produced < m_bytes_per_line) {
        if (m_pos >= m_file.size())
            return false;
        const std::uint8_t b = m_file[m_pos++];
        int count = 1;
        std::uint8_t value = b;
        if (b >= 192) {
            if (m_pos >= m_file.size())
                return false;
            // The low six bits are the count: 195 followed by 7 gives three sevens. A count byte
            // of 192 gives none but still uses up two bytes, so the loop keeps moving towards the
            // end of the data.
            count = b & 63;
            value = m_file[m_pos++];
        }
        // The count goes on past the width while the store is skipped, which keeps a long run
        // inside row.
        for (int i = 0; i < count; ++i, ++produced)
            if (produced < m_width)
                row[produced] = value;
    }
    return true;
}

PcxStatus pcx_decode(std::span<const std::uint8_t> file, PcxHeader& h, std::vector<std::uint8_t>& pixels)
{
    const PcxStatus s = pcx_read_header(file, h);
    if (s != PcxStatus::Ok)
        return s;
    // The picture grows line by line with the data that is really there: a header that
    // claims a huge picture over a few bytes of data costs no more than those bytes.
    pixels.clear();
    // One row buffer serves the whole picture: an accepted header has at least width bytes per
    // line, so each complete line overwrites all of it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(h.width), 0);
    PcxLineDecoder dec(file, h);
    for (int y = 0; y < h.height; ++y) {
        if (!dec.next_line(row.data()))
            return PcxStatus::ShortData;
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return PcxStatus::Ok;
}

bool pcx_read_palette(std::span<const std::uint8_t> file, std::uint8_t* palette)
{
    if (file.size() < kPcxHeaderSize + kPcxPaletteSize)
        return false;
    const auto tail = file.last(kPcxPaletteSize);
    for (std::size_t i = 0; i < kPcxPaletteSize; ++i)
        palette[i] = tail[i];
    return true;
}

void pcx_fix_palette(std::uint8_t* palette)
{
    // Three bytes per entry put index 254 at offset 762. The loop below must skip it, or its black
    // would get red 1 too.
    std::uint8_t* t = palette + 3 * kTransparentIndex;
    t[0] = t[1] = t[2] = 0;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* e = palette + 3 * i;
        if (i != kTransparentIndex && e[0] == 0 && e[1] == 0 && e[2] == 0)
            e[0] = 1;
    }
}

void pcx_encode_line(const std::uint8_t* line, int width, std::vector<std::uint8_t>& out)
{
    int x = 0;
    while (x < width) {
        const std::uint8_t v = line[x];
        if (v < 192) {
            out.push_back(v);
            ++x;
            continue;
        }
        int n = 1;
        if (x + 1 < width && line[x + 1] == v) {
            int run = 1;
            while (x + run < width && line[x + run] == v)
                ++run;
            // A run of 5 goes out as 4 and then 1, a run of 100 as 63, 36 and 1. Two equal values
            // give a count of 1, so x still advances.
            n = run - 1 > 63 ? 63 : run - 1;
        }
        out.push_back(static_cast<std::uint8_t>(192 + n));
        out.push_back(v);
        x += n;
    }
}

std::vector<std::uint8_t> pcx_header(int width, int height)
{
    plat::ByteWriter w;
    w.u8(10);
    w.u8(5);
    w.u8(1);
    w.u8(8);
    w.i16(0);
    w.i16(0);
    w.i16(static_cast<std::int16_t>(width - 1));
    w.i16(static_cast<std::int16_t>(height - 1));
    // Zeros fill up to offset 65, so that the bytes-per-line field lands at 66, where
    // pcx_read_header seeks it.
    while (w.size() < 65)
        w.u8(0);
    w.u8(1);
    w.i16(static_cast<std::int16_t>(width));
    while (w.size() < kPcxHeaderSize)
        w.u8(0);
    return w.data();
}

std::vector<std::uint8_t> write_pcx(int width, int height, const std::uint8_t* pixels, int pitch,
                                    const std::uint8_t* palette)
{
    std::vector<std::uint8_t> out = pcx_header(width, height);
    for (int y = 0; y < height; ++y)
        pcx_encode_line(pixels + static_cast<std::ptrdiff_t>(y) * pitch, width, out);
    out.push_back(12);
    out.insert(out.end(), palette, palette + kPcxPaletteSize);
    return out;
}

std::size_t bmp_row_size(int width)
{
    // Rounds up to a multiple of 4: width 5 has 15 bytes of pixels and gives 16, while width 640
    // stays at 1920.
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

std::vector<std::uint8_t> bmp_header(int width, int height)
{
    plat::ByteWriter w;
    w.u16(0x4D42);
    w.u32(static_cast<std::uint32_t>(bmp_row_size(width) * static_cast<std::size_t>(height) + 54));
    w.u16(0);
    w.u16(0);
    w.u32(54);
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(24);
    for (int i = 0; i < 6; ++i)
        w.u32(0);
    return w.data();
}

std::vector<std::uint8_t> write_bmp(int width, int height, const std::vector<std::uint32_t>& rgb)
{
    std::vector<std::uint8_t> out = bmp_header(width, height);
    const std::size_t row = bmp_row_size(width);
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c =
                rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            // The low byte goes first, so 0x00112233 is stored as 33 22 11: blue, green, red.
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
            out.push_back(static_cast<std::uint8_t>(c >> 16));
        }
        out.resize(start + row, 0);
    }
    return out;
}

} // namespace picfile
