#pragma once
// Bounded little-endian reading and writing of binary files, field by field.
//
// ByteReader never trusts an offset, size or count from its input: every read is checked
// against what is left, and the first failed read makes the reader fail for good (ok()
// turns false, later reads give zeros). Callers check ok() once after a group of fields.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size) : m_data(static_cast<const std::uint8_t*>(data)), m_size(size) {}
    explicit ByteReader(std::span<const std::uint8_t> s) : m_data(s.data()), m_size(s.size()) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    std::size_t pos() const { return m_pos; }
    std::size_t size() const { return m_size; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool at_end() const { return m_pos == m_size; }

    // Absolute and relative moves; false (and failed) when outside the data.
    bool seek(std::size_t pos);
    bool skip(std::size_t n);

    // The common reads are inline: readers of large records call them per field.
    std::uint8_t u8()
    {
        if (m_ok && m_pos < m_size)
            return m_data[m_pos++];
        fail_read(1);
        return 0;
    }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32()
    {
        if (m_ok && m_size - m_pos >= 4) {
            const std::uint8_t* p = m_data + m_pos;
            m_pos += 4;
            return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                   (std::uint32_t(p[3]) << 24);
        }
        fail_read(4);
        return 0;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64()
    {
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        return lo | (hi << 32);
    }
    float f32();
    double f64();

    // Copies n bytes; on failure nothing is copied and the target is zeroed.
    bool bytes(void* dst, std::size_t n);
    // A view of the next n bytes (empty and failed when fewer are left).
    std::span<const std::uint8_t> take(std::size_t n);
    // A fixed field of n bytes holding a text that ends at its first NUL (or fills it).
    std::string fixed_string(std::size_t n);

    // For a count read from the input: true when `count` items of at least
    // `min_item_size` bytes each can still follow; otherwise the reader fails.
    bool check_count(std::uint64_t count, std::size_t min_item_size);

private:
    // A read of n bytes that does not fit: the reader fails for good (as bytes() does).
    void fail_read(std::size_t n);

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { m_buf.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v)
    {
        // One growth of the buffer for the four bytes: writers of large records call this
        // per field.
        const std::size_t at = m_buf.size();
        m_buf.resize(at + 4);
        std::uint8_t* p = m_buf.data() + at;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v)
    {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void f32(float v);
    void f64(double v);
    void bytes(const void* data, std::size_t n);
    void bytes(std::span<const std::uint8_t> s) { bytes(s.data(), s.size()); }
    // The text in a field of n bytes, cut to n and padded with NULs.
    void fixed_string(std::string_view s, std::size_t n);
    // Overwrites 4 bytes at `at` (for sizes known only later).
    void patch_u32(std::size_t at, std::uint32_t v);

    std::size_t size() const { return m_buf.size(); }
    const std::vector<std::uint8_t>& data() const { return m_buf; }
    std::vector<std::uint8_t>& data() { return m_buf; }

private:
    std::vector<std::uint8_t> m_buf;
};

// Whole file through the path resolver; nullopt when it cannot be read or is larger
// than max_size.
std::optional<std::vector<std::uint8_t>> read_file(std::string_view name, std::size_t max_size = std::size_t(1) << 30);

// Writes the file through the path resolver, replacing it atomically: a new temporary
// file beside it, synced, renamed over it, then the folder synced. The file keeps its
// permission bits (a new file gets 0666 less the umask); a symbolic link is written
// through: its target is replaced and the link stays. False on any failure; the old
// file then stays whole.
bool write_file_atomic(std::string_view name, std::span<const std::uint8_t> data);
bool write_file_atomic(std::string_view name, std::string_view text);

} // namespace plat
