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

// True when the image starts as MPEG audio: after an ID3v2 tag, if any, frame headers
// follow one another from its first byte, at least kMp3MinFramesInARow of them of one
// version, layer and rate (or fewer that fill the image to its end or to an ID3v1 tag).
// A RIFF file (a WAV put where an mp3 belongs) is none: a decoder would resync on chance
// frame headers in its PCM bytes and play them as noise.
inline constexpr int kMp3MinFramesInARow = 4;
bool starts_as_mpeg_audio(const std::uint8_t* data, std::size_t bytes);

// Decodes the whole image (refused unless it starts as MPEG audio), keeping the first format the stream announces (a
// later change of rate or channels ends the decoding there). False when no frame decodes.
bool decode_mp3(const std::uint8_t* data, std::size_t bytes, std::size_t max_pcm_bytes, Mp3Pcm& out);

} // namespace plat::sound_detail
