/*
 * Computes SHA-256 digests of strings, files or data fed in pieces, and compares digests written
 * as hex. update gathers bytes in m_buffer and passes each full buffer to block, which folds it
 * into the eight words of m_h. hex_digest adds the padding through update itself and then prints
 * m_h, so it comes last and once per object.
 */
#include "plat/sha256.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace plat {
namespace {

// One constant per round, read in step with w[i] in block; a single changed digit changes the
// digests.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, as a shift by 32 is undefined for a 32-bit value.
std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

} // namespace

Sha256::Sha256()
    : m_h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}, m_buffer{}
{
}

void Sha256::block(const std::uint8_t* p)
{
    std::uint32_t w[64];
    // Bytes are joined high byte first, whatever the machine's own order: 0x61 0x62 0x63 0x80
    // becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
               (std::uint32_t(p[4 * i + 2]) << 8) | std::uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4], f = m_h[5], g = m_h[6], h = m_h[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const std::uint32_t ch = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + ch + kRound[i] + w[i];
        const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + maj;
        // The order matters: each variable takes its neighbour's value before that neighbour is
        // overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adds to the earlier state instead of replacing it, which chains each block to those before
    // it.
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
    m_h[5] += f;
    m_h[6] += g;
    m_h[7] += h;
}

void Sha256::update(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_length += size;
    while (size > 0) {
        // Takes what still fits. With 60 of 64 bytes used and 10 coming in, 4 complete the block
        // and 6 start the next.
        const std::size_t n = std::min(size, sizeof m_buffer - m_used);
        std::memcpy(m_buffer + m_used, p, n);
        m_used += n;
        p += n;
        size -= n;
        if (m_used == sizeof m_buffer) {
            block(m_buffer);
            m_used = 0;
        }
    }
}

std::string Sha256::hex_digest()
{
    // Saved before padding, because update counts the padding bytes in m_length as well.
    const std::uint64_t bits = m_length * 8;
    const std::uint8_t one = 0x80;
    update(&one, 1);
    const std::uint8_t zero = 0;
    // Leaves 8 bytes for the length. After "abc" and the 0x80 byte m_used is 4, so 52 zeros
    // follow; from 57 the zeros fill the block and run on to 56 in a new one.
    while (m_used != 56)
        update(&zero, 1);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    update(length, 8);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint32_t v : m_h)
        for (int shift = 28; shift >= 0; shift -= 4)
            out += digits[(v >> shift) & 15];
    return out;
}

std::string sha256_hex(const std::string& bytes)
{
    Sha256 s;
    s.update(bytes.data(), bytes.size());
    return s.hex_digest();
}

// Gives an empty string when the file cannot be opened or read; an empty file still gets a real
// digest.
std::string sha256_file_hex(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    Sha256 s;
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and ends the loop, but gcount still tells how many
        // bytes it delivered.
        s.update(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return {};
    return s.hex_digest();
}

// Ignores the case of the hex digits. Anything but 64 digits on both sides is unequal, so the
// empty result of a failed sha256_file_hex matches nothing, not even another one.
bool sha256_equal(const std::string& a, const std::string& b)
{
    if (a.size() != 64 || b.size() != 64)
        return false;
    for (std::size_t i = 0; i < 64; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(a[i])) || !std::isxdigit(static_cast<unsigned char>(b[i])))
            return false;
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace plat
