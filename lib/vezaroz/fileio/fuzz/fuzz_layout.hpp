#pragma once
// How one fuzz input holds the three files of a container: the length of the index
// file (2 bytes) and of the check file (2 bytes; 0xFFFF: no check file), then the
// index file, the check file, and the data file as the rest.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace resfuzz {

inline constexpr std::uint16_t kNoCheckFile = 0xFFFF;

struct Files {
    std::vector<std::uint8_t> ind, chk, img;
    bool has_chk = true;
};

Files split(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> join(const Files& files);

} // namespace resfuzz
