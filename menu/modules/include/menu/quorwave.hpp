#pragma once
// `TQuorWave`: a canonical RIFF wave held whole in memory: the 44-byte header (the format
// record at offset 20, the data length at offset 40), then the samples.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "menu/picstream.hpp"

namespace menu {

// The wave's format record.
struct TWaveFormat {
    std::uint16_t formatTag = 0, channels = 0;
    std::uint32_t samplesPerSec = 0, avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0, bitsPerSample = 0;
};

class TQuorWave : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TQuorWave"; }
    static constexpr const char* kInvalidWave = "Geen geldig wave bestand.";

    const std::string& Filename() const { return m_filename; }
    // A new name clears the wave and loads a non-empty one from that file.
    void SetFilename(const std::string& name);
    // Clears, then reads a wave from the stream's position. A file not starting with
    // "RIFF", and one whose data length (offset 40) is more than the stream holds, is
    // kInvalidWave, before anything is allocated; the wave stays empty.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void Clear();

    bool Empty() const { return m_data.empty(); }
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    TWaveFormat Format() const;
    std::uint32_t DataLength() const { return m_length; }
    const std::uint8_t* Samples() const { return m_data.empty() ? nullptr : m_data.data() + 44; }
    // The play time of the samples in milliseconds (0 without a byte rate).
    std::uint64_t DurationMs() const;

private:
    std::string m_filename;
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_length = 0;
};

} // namespace menu
