/*
 * Keeps a whole RIFF wave in memory as one block, 44 header bytes followed by the samples.
 * SetFilename reads a file and passes it to LoadFromStream, which checks the header and length
 * before it stores anything; Format and DurationMs then work from the stored bytes. A failed load
 * leaves the wave empty.
 */
#include "menu/quorwave.hpp"

#include <cstring>

#include "plat/bytes.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"

namespace menu {

void TQuorWave::SetFilename(const std::string& name)
{
    // Setting the same name again does not read the file again.
    if (name == m_filename)
        return;
    m_filename = name;
    Clear();
    if (name.empty())
        return;
    auto bytes = plat::file_access().read_all(plat::resolve_path(name), std::size_t{1} << 30);
    dsk::Assert(bytes.has_value(), "Cannot open file \"" + name + "\".");
    TMemoryStream stream(std::move(*bytes));
    LoadFromStream(stream);
}

void TQuorWave::Clear()
{
    m_data.clear();
    // clear() alone keeps the capacity; this asks for the sample memory to be given back.
    m_data.shrink_to_fit();
    m_length = 0;
}

void TQuorWave::LoadFromStream(TStream& stream)
{
    Clear();
    // The wave may begin anywhere in the stream, so later offsets count from here.
    const std::int32_t start = stream.Position();
    std::uint8_t header[44] = {};
    const std::int32_t got = stream.Read(header, 44);
    dsk::Assert(got == 44 && std::memcmp(header, "RIFF", 4) == 0, kInvalidWave);
    // Offset 40 holds the data length when a 16-byte format chunk is followed directly by the data
    // chunk.
    plat::ByteReader r(header + 40, 4);
    const std::uint32_t length = r.u32();
    // The data length comes from the file: it must fit what the stream holds.
    const std::int64_t left = static_cast<std::int64_t>(stream.Size()) - start - 44;
    // With 1044 bytes from the start, left is 1000: a length of 1000 passes and 1001 fails. The
    // sign test must precede the unsigned cast.
    dsk::Assert(left >= 0 && length <= static_cast<std::uint64_t>(left), kInvalidWave);
    std::vector<std::uint8_t> data(44 + static_cast<std::size_t>(length));
    // Goes back so that the header is stored together with the samples.
    stream.Seek(start, soFromBeginning);
    const std::int32_t read = stream.Read(data.data(), static_cast<std::int32_t>(data.size()));
    dsk::Assert(read == static_cast<std::int32_t>(data.size()), kInvalidWave);
    m_data = std::move(data);
    m_length = length;
}

void TQuorWave::SaveToStream(TStream& stream) const
{
    stream.WriteBytes(m_data);
}

TWaveFormat TQuorWave::Format() const
{
    TWaveFormat f;
    if (m_data.size() < 44)
        return f;
    plat::ByteReader r(m_data.data() + 20, 16);
    f.formatTag = r.u16();
    f.channels = r.u16();
    f.samplesPerSec = r.u32();
    f.avgBytesPerSec = r.u32();
    f.blockAlign = r.u16();
    f.bitsPerSample = r.u16();
    return f;
}

std::uint64_t TQuorWave::DurationMs() const
{
    const TWaveFormat f = Format();
    // The product is taken in 64 bits, as long waves would overflow 32. 88200 bytes at 44100 a
    // second give 2000 ms; a zero rate gives 0.
    return f.avgBytesPerSec ? std::uint64_t{m_length} * 1000 / f.avgBytesPerSec : 0;
}

} // namespace menu
