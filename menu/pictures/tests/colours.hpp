#pragma once
// The colours the picture tests draw and read back, as 0x00BBGGRR.
#include <cstdint>

namespace picturetest {

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0,
                        kGrey = 0x808080;

} // namespace picturetest
