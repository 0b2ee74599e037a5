#pragma once
// Byte streams of the desktop code: an abstract stream with a position, and one in memory.
#include <cstddef>
#include <string>

namespace dsk {

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to n bytes at the position; the count read (0 at the end). A failing
    // stream raises.
    virtual std::size_t Read(void* buffer, std::size_t n) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t n) = 0;
    virtual std::size_t Position() const = 0;
    virtual void SetPosition(std::size_t pos) = 0;
    virtual std::size_t Size() const = 0;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t n) override;
    std::size_t Write(const void* buffer, std::size_t n) override;
    std::size_t Position() const override { return m_pos; }
    void SetPosition(std::size_t pos) override { m_pos = pos < m_bytes.size() ? pos : m_bytes.size(); }
    std::size_t Size() const override { return m_bytes.size(); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};

} // namespace dsk
