// PCX and BMP files on their own, for the 2D layer, its fuzz target and the content
// generator: the PCX header, line decoder and line encoder, the palette rules, and the
// 24-bit BMP writer. Reading never trusts a size from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace picfile {

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::size_t kPcxPaletteSize = 768;
// The largest width or height a picture may have (the surfaces' limit).
inline constexpr int kPcxMaxSide = 8192;
// The palette index that stands for transparency; its colour is always black.
inline constexpr int kTransparentIndex = 254;

struct PcxHeader {
    int manufacturer = 0;
    int version = 0;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int bytes_per_line = 0;
    int width = 0, height = 0;
};

enum class PcxStatus { Ok, ShortHeader, NotPcx, BadSize, ShortData };
const char* pcx_status_name(PcxStatus s);

// Reads the 128-byte header: ShortHeader, NotPcx (not manufacturer 10 version 5),
// BadSize (width or height below 1 or above kPcxMaxSide, or fewer bytes per line than
// the width) or Ok.
PcxStatus pcx_read_header(std::span<const std::uint8_t> file, PcxHeader& h);

// Decodes the run-length coded lines that follow the header, one at a time. Each line
// takes values until it has at least bytes-per-line of them (a run may carry it past that);
// values beyond the width are the line's padding and are dropped.
class PcxLineDecoder {
public:
    PcxLineDecoder(std::span<const std::uint8_t> file, const PcxHeader& h);
    // Fills row[0 .. width-1] (positions the line does not reach stay as they were).
    // False when the data ends inside the line.
    bool next_line(std::uint8_t* row);

private:
    std::span<const std::uint8_t> m_file;
    std::size_t m_pos;
    int m_width;
    int m_bytes_per_line;
};

// The whole picture as palette indexes, width x height, rows from the top.
PcxStatus pcx_decode(std::span<const std::uint8_t> file, PcxHeader& h, std::vector<std::uint8_t>& pixels);

// The 768-byte palette at the end of the file; false when the file cannot hold a header
// and a palette.
bool pcx_read_palette(std::span<const std::uint8_t> file, std::uint8_t* palette);
// Index 254 becomes black, and every other black entry gets red 1, so that only index 254
// is exactly black.
void pcx_fix_palette(std::uint8_t* palette);

// Encodes one 8-bit line: values of 192 and above always go as a count byte and the value
// (runs of them up to 63 long, as count minus one before the last of a run); lower values
// go as they are, even when repeated.
void pcx_encode_line(const std::uint8_t* line, int width, std::vector<std::uint8_t>& out);
// The 128-byte header of an 8-bit picture of one plane, width bytes a line.
std::vector<std::uint8_t> pcx_header(int width, int height);
// A whole file: header, lines, the byte 12 and the palette (768 bytes).
std::vector<std::uint8_t> write_pcx(int width, int height, const std::uint8_t* pixels, int pitch,
                                    const std::uint8_t* palette);

// The 54-byte header of an uncompressed 24-bit BMP, rows from the bottom up.
std::vector<std::uint8_t> bmp_header(int width, int height);
// Bytes of one row of pixels in the file, padded to a multiple of 4 as the format asks
// (no padding for the widths of the screen modes).
std::size_t bmp_row_size(int width);
// A whole file from 0x00RRGGBB pixels, rows from the top.
std::vector<std::uint8_t> write_bmp(int width, int height, const std::vector<std::uint32_t>& rgb);

} // namespace picfile
