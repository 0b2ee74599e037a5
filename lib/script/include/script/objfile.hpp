#pragma once
// Reading and writing compiled script object files (".qso", version 27), field by field,
// little-endian. The reader never reads past its data: whatever the format leaves
// undefined raises 3012 "malformed objectfile" naming the byte offset.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "plat/bytes.hpp"

namespace qs {

class ScriptSymbol;

constexpr std::int32_t kObjectFileVersion = 27;
constexpr int kMaxStringLength = 1023;
constexpr int kMaxReferenceEntries = 5;
constexpr int kMaxNesting = 16;

struct ReferenceStep {
    std::uint8_t kind = 0;
    std::int16_t index = 0;
};

// A reference read from the file, resolved once every table is read.
struct PendingReference {
    std::vector<ReferenceStep> steps; // entry 0 is the target
    bool to_unit = false;             // a count of 0
    std::function<void(ScriptSymbol*)> store;
};

class ObjReader {
public:
    explicit ObjReader(std::span<const std::uint8_t> data) : m_in(data) {}

    std::uint8_t Byte();
    std::uint8_t PeekByte();
    std::int16_t Int16();
    std::int32_t Int32();
    double Double();
    // int16 length 0..1023, then the bytes; the text ends at its first zero byte.
    std::string String();
    // A count of items of at least min_size bytes each that the rest of the file can hold.
    std::int32_t Count(std::size_t min_size);
    // Reads a reference; `store` receives the resolved symbol (never for the empty one).
    void Reference(std::function<void(ScriptSymbol*)> store);
    [[noreturn]] void Malformed() const;
    std::size_t Pos() const { return m_in.pos(); }

    // Nesting of symbol records (at most kMaxNesting deep).
    void Enter();
    void Leave() { --m_depth; }

    std::vector<PendingReference> pending;

private:
    void Need(std::size_t n);
    plat::ByteReader m_in;
    int m_depth = 0;
};

class ObjWriter {
public:
    void Byte(std::uint8_t v) { m_out.u8(v); }
    void Int16(std::int16_t v) { m_out.i16(v); }
    void Int32(std::int32_t v) { m_out.i32(v); }
    void Double(double v) { m_out.f64(v); }
    void String(const std::string& s);
    // The path from the target through its owners up to the unit; 255 for none.
    void Reference(const ScriptSymbol* target);
    const std::vector<std::uint8_t>& Data() const { return m_out.data(); }

private:
    plat::ByteWriter m_out;
};

} // namespace qs
