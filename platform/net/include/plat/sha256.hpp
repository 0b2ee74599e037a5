#pragma once
// SHA-256 of bytes and of files, as 64 lower-case hex digits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    // The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string hex_digest();

private:
    void block(const std::uint8_t* p);
    std::uint32_t m_h[8];
    std::uint8_t m_buffer[64];
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;
};

std::string sha256_hex(const std::string& bytes);
// "" when the file cannot be read.
std::string sha256_file_hex(const std::string& path);
// Compares two hex digests without case; false when either is not 64 hex digits.
bool sha256_equal(const std::string& a, const std::string& b);

} // namespace plat
