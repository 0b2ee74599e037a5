#pragma once
// Packs files into a resource image container: the data file (.IMG), the index file
// (.IND) and the check file (.CHK).
//
// The data file holds the items one after another from offset 0, each as its unpacked
// size (4 bytes) followed by a zlib stream (header, deflate data, check value). The
// index file is a 2-byte header (0) and one record per item in data-file order: the
// name in 20 bytes (zero-padded; a 20-character name has no terminator) and the item's
// offset. The check file is its version (2), the item count and per item its CRC-32 and
// unpacked size. All numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace respack {

inline constexpr std::size_t kMaxNameLength = 20;
inline constexpr std::uint16_t kCheckVersion = 2;

struct Item {
    std::string name;
    std::vector<std::uint8_t> data;
};

struct Container {
    std::vector<std::uint8_t> img, ind, chk;
};

// Packs the items in the order given. Throws std::invalid_argument for a name that is
// empty, longer than 20 characters, holds a zero byte, or repeats another without regard
// to case (the reader would never find the second), and std::length_error when the
// data file would not fit 31-bit offsets.
Container pack(const std::vector<Item>& items);

// Writes base + ".IMG", ".IND" and ".CHK" (folders made as needed); an extension of
// `base` is replaced. Throws when a file cannot be written.
void write_container(const std::filesystem::path& base, const Container& container);

// Every regular file directly in the folder, in byte order of the names; the item name
// is the file name. Throws std::runtime_error when a file cannot be read.
std::vector<Item> items_from_folder(const std::filesystem::path& dir);
// The files in the order given, each named by its file name.
std::vector<Item> items_from_files(const std::vector<std::filesystem::path>& files);

} // namespace respack
