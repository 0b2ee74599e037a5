#pragma once
// The menu's byte streams: what pictures are read from and written to. A read returns
// what it copied (never more than is left), a seek stays within 0..size.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"

namespace menu {

enum : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TStream"; }
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    // The new position.
    virtual std::int32_t Seek(std::int32_t offset, int origin) = 0;
    virtual std::int32_t Position() const = 0;
    virtual std::int32_t Size() const = 0;

    // Everything from the position to the end; the position moves to the end.
    std::vector<std::uint8_t> ReadRest();
    // The same bytes without moving the position: a memory stream's own bytes (valid until
    // it is next written), another stream's copied into `keep`.
    virtual std::span<const std::uint8_t> PeekRest(std::vector<std::uint8_t>& keep);
    void WriteBytes(std::span<const std::uint8_t> bytes);
};

// A stream over bytes in memory that grows as it is written.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}
    const char* ClassName() const override { return "TMemoryStream"; }
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, int origin) override;
    std::int32_t Position() const override { return m_position; }
    std::int32_t Size() const override { return static_cast<std::int32_t>(m_data.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return m_data; }
    std::span<const std::uint8_t> PeekRest(std::vector<std::uint8_t>& keep) override;

private:
    std::vector<std::uint8_t> m_data;
    std::int32_t m_position = 0;
};

} // namespace menu
