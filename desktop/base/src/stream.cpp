/*
 * Reads and writes bytes in memory from one shared position. Read stops at the end and returns
 * what it got; Write overwrites and grows the buffer when needed.
 */
#include "desktop/stream.hpp"

#include <algorithm>
#include <cstring>

namespace dsk {

std::size_t TMemoryStream::Read(void* buffer, std::size_t n)
{
    const std::size_t k = std::min(n, m_bytes.size() - m_pos);
    if (k > 0)
        std::memcpy(buffer, m_bytes.data() + m_pos, k);
    m_pos += k;
    return k;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t n)
{
    if (m_pos + n > m_bytes.size())
        m_bytes.resize(m_pos + n);
    if (n > 0)
        std::memcpy(m_bytes.data() + m_pos, buffer, n);
    m_pos += n;
    return n;
}

} // namespace dsk
