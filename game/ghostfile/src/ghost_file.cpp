// The ghost file's reader and writer.
#include "ghostfile/ghost_file.hpp"

#include <algorithm>
#include <utility>

#include "plat/bytes.hpp"

namespace ghostfile {

std::string Header::name_text() const
{
    // With no NUL in the field, `end` is name.end(), so all 14 bytes are the name: a full field
    // has no terminator.
    const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
    return std::string(name.begin(), end);
}

void Header::set_name(std::string_view text)
{
    // Clearing first gives the NUL padding and wipes an earlier, longer name: setting "E00" over
    // "ABCDEF" leaves no "DEF" behind.
    name.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), kNameSize), name.begin());
}

GhostFile read_ghost_file(std::span<const std::uint8_t> bytes)
{
    GhostFile f;
    plat::ByteReader r(bytes);
    r.bytes(f.header.name.data(), kNameSize);
    f.header.car_type = r.i32();
    f.header.start_chunk = r.i32();
    // One check covers the three header reads above; a short file leaves here with header_ok false
    // and no records.
    if (!r.ok())
        return f;
    f.header_ok = true;
    // The division drops a partial last record: 133 bytes leave 111 after the header, which gives
    // one record and 55 bytes unread.
    const std::size_t count = r.remaining() / kRecordSize;
    if (!r.check_count(count, kRecordSize))
        return f;
    f.records.resize(count);
    for (Record& rec : f.records) {
        rec.time = r.i32();
        for (float& v : rec.rotation)
            v = r.f32();
        for (float& v : rec.position)
            v = r.f32();
        rec.chunk = r.i32();
    }
    return f;
}

std::vector<std::uint8_t> write_header(const Header& h)
{
    plat::ByteWriter w;
    w.bytes(h.name.data(), kNameSize);
    w.i32(h.car_type);
    w.i32(h.start_chunk);
    return std::move(w.data());
}

std::vector<std::uint8_t> write_record(const Record& rec)
{
    plat::ByteWriter w;
    w.i32(rec.time);
    for (float v : rec.rotation)
        w.f32(v);
    for (float v : rec.position)
        w.f32(v);
    w.i32(rec.chunk);
    return std::move(w.data());
}

// The result is 22 + 56 n bytes, so a file read with a partial last record is written back
// shorter, without that tail.
std::vector<std::uint8_t> write_ghost_file(const Header& h, const std::vector<Record>& records)
{
    std::vector<std::uint8_t> out = write_header(h);
    for (const Record& rec : records) {
        const auto bytes = write_record(rec);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace ghostfile
