#pragma once
// The ghost file of a recorded drive, little-endian, no padding:
//   header (22 bytes): the stage's name in a 14-byte field (padded with NULs), the car
//   type (int32) and the road chunk where the recording began (int32);
//   then records of 56 bytes: the time in ms since the recording began (int32), the
//   rotation rows 0-2 of the car's world matrix (9 floats, row after row), its position
//   (3 floats) and its road chunk (int32).
// The record count is (size - 22) / 56; bytes after the last whole record are not read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ghostfile {

inline constexpr std::size_t kNameSize = 14;
inline constexpr std::size_t kHeaderSize = 22;
inline constexpr std::size_t kRecordSize = 56;

struct Header {
    std::array<std::uint8_t, kNameSize> name{}; // the field as stored
    std::int32_t car_type = 0;
    std::int32_t start_chunk = 0;

    // The name up to its first NUL.
    std::string name_text() const;
    void set_name(std::string_view text); // cut to 14 bytes, padded with NULs
};

struct Record {
    std::int32_t time = 0;
    std::array<float, 9> rotation{}; // m[r][c] at 3 r + c
    std::array<float, 3> position{};
    std::int32_t chunk = 0;
};

struct GhostFile {
    bool header_ok = false; // false: fewer than 22 bytes
    Header header;
    std::vector<Record> records;
};

GhostFile read_ghost_file(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> write_header(const Header& h);
std::vector<std::uint8_t> write_record(const Record& r);
std::vector<std::uint8_t> write_ghost_file(const Header& h, const std::vector<Record>& records);

} // namespace ghostfile
