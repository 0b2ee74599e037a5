/*
 * Gives streams a way to hand over all their remaining bytes at once, and implements a stream held
 * in memory. The general versions are built on Read, Seek and Position, while the memory stream
 * answers a peek from its own buffer. Its position stays between 0 and the size, and reading,
 * writing and peeking rely on that.
 */
#include "menu/picstream.hpp"

#include <algorithm>
#include <cstring>

namespace menu {

// Moves the position, and trims the result to what Read delivered, so a short or failed read
// leaves no filler bytes.
std::vector<std::uint8_t> TStream::ReadRest()
{
    const std::int32_t left = std::max(0, Size() - Position());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    const std::int32_t got = left > 0 ? Read(bytes.data(), left) : 0;
    bytes.resize(static_cast<std::size_t>(std::max(0, got)));
    return bytes;
}

// The span points into keep, which must outlive it. The position is put back afterwards.
std::span<const std::uint8_t> TStream::PeekRest(std::vector<std::uint8_t>& keep)
{
    const std::int32_t start = Position();
    keep = ReadRest();
    Seek(start, soFromBeginning);
    return keep;
}

// Nothing is copied, so the span is valid only until a write makes the buffer grow.
std::span<const std::uint8_t> TMemoryStream::PeekRest(std::vector<std::uint8_t>&)
{
    return std::span<const std::uint8_t>(m_data).subspan(static_cast<std::size_t>(m_position));
}

void TStream::WriteBytes(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty())
        Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count)
{
    const std::int32_t n = std::clamp(count, 0, Size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    // Writing overwrites from the position on and grows the buffer only for the part past its end.
    const std::size_t end = static_cast<std::size_t>(m_position) + static_cast<std::size_t>(count);
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + m_position, buffer, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

std::int32_t TMemoryStream::Seek(std::int32_t offset, int origin)
{
    // The sum is made in 64 bits so that a large offset is clamped instead of overflowing.
    const std::int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? m_position : Size();
    m_position = static_cast<std::int32_t>(std::clamp<std::int64_t>(base + offset, 0, Size()));
    return m_position;
}

} // namespace menu
