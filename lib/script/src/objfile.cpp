/*
 * Reads and writes the basic fields of an object file. The reader checks the remaining length
 * before it takes a field, and raises a runtime error with the byte position when data is short or
 * out of range. A symbol reference is stored as a path of kind and index steps, and the reader
 * queues it in pending with its callback instead of resolving it on the spot.
 */
#include "script/objfile.hpp"

#include "script/errors.hpp"
#include "script/symbols.hpp"

namespace qs {

void ObjReader::Malformed() const
{
    RaiseRuntimeError(RE_MALFORMED, FormatText("malformed objectfile at byte %zu", m_in.pos()), "", "");
}

void ObjReader::Need(std::size_t n)
{
    if (!m_in.ok() || m_in.remaining() < n)
        Malformed();
}

std::uint8_t ObjReader::Byte()
{
    Need(1);
    return m_in.u8();
}

std::uint8_t ObjReader::PeekByte()
{
    Need(1);
    const std::uint8_t b = m_in.u8();
    m_in.seek(m_in.pos() - 1);
    return b;
}

std::int16_t ObjReader::Int16()
{
    Need(2);
    return m_in.i16();
}

std::int32_t ObjReader::Int32()
{
    Need(4);
    return m_in.i32();
}

double ObjReader::Double()
{
    Need(8);
    return m_in.f64();
}

std::string ObjReader::String()
{
    const std::int16_t n = Int16();
    if (n < 0 || n > kMaxStringLength)
        Malformed();
    Need(static_cast<std::size_t>(n));
    const auto bytes = m_in.take(static_cast<std::size_t>(n));
    std::string s(bytes.begin(), bytes.end());
    // The text ends at the first NUL, but all n bytes are consumed, so the next field starts at
    // the right place.
    const auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

std::int32_t ObjReader::Count(std::size_t min_size)
{
    const std::int32_t n = Int32();
    // The product is taken in 64 bits so it cannot wrap. With 40 bytes left and min_size 4, a
    // count of 11 is refused before a caller can allocate for it.
    if (n < 0 || static_cast<std::uint64_t>(n) * min_size > m_in.remaining())
        Malformed();
    return n;
}

void ObjReader::Reference(std::function<void(ScriptSymbol*)> store)
{
    const std::uint8_t c = Byte();
    // 255 stands for a null target; nothing is queued and store is not called.
    if (c == 255)
        return;
    if (c > kMaxReferenceEntries)
        Malformed();
    PendingReference p;
    p.to_unit = c == 0;
    for (int i = 0; i < c; ++i) {
        ReferenceStep s;
        s.kind = Byte();
        s.index = Int16();
        p.steps.push_back(s);
    }
    p.store = std::move(store);
    pending.push_back(std::move(p));
}

void ObjReader::Enter()
{
    if (++m_depth > kMaxNesting)
        Malformed();
}

void ObjWriter::String(const std::string& s)
{
    const std::size_t n = s.size() > static_cast<std::size_t>(kMaxStringLength) ? kMaxStringLength : s.size();
    m_out.i16(static_cast<std::int16_t>(n));
    m_out.bytes(s.data(), n);
}

void ObjWriter::Reference(const ScriptSymbol* target)
{
    if (!target) {
        m_out.u8(255);
        return;
    }
    // The path runs from the target outwards and leaves out the root, so a root target writes a
    // count of 0, which the reader turns into to_unit.
    std::vector<ReferenceStep> steps;
    for (const ScriptSymbol* s = target; s && !s->IsRoot(); s = s->owner)
        steps.push_back({static_cast<std::uint8_t>(s->kind), s->index});
    m_out.u8(static_cast<std::uint8_t>(steps.size()));
    for (const auto& s : steps) {
        m_out.u8(s.kind);
        m_out.i16(s.index);
    }
}

} // namespace qs
