#pragma once
// mp3 decoding from memory through libmpg123 (feed API, quiet), to 16-bit PCM.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::sound_detail {

// The most PCM one file may decode to; more is cut off there.
inline constexpr std::size_t kMp3MaxPcmBytes = std::size_t(256) << 20;

struct Mp3Pcm {
    std::vector<std::uint8_t> bytes; // 16-bit little-endian frames
    int rate = 0;
    int channels = 0;
};

// Decodes the whole image, keeping the first format the stream announces (a later change
// of rate or channels ends the decoding there). False when no frame decodes.
bool decode_mp3(const std::uint8_t* data, std::size_t bytes, std::size_t max_pcm_bytes, Mp3Pcm& out);

} // namespace plat::sound_detail
