/*
 * Turns the bytes of the five stage files into records and back. Each decoder empties its output,
 * wraps the bytes in a Fields reader, checks the record count with read_count, then fills one
 * record at a time and appends it once the reader reports no cut. The first problem ends the
 * decode with an error text, and the output then still holds the records finished before it. The
 * encoders write the fields in the order the decoders read them, so a layout change has to be made
 * on both sides.
 */
#include "engine_files/stage_files.hpp"

#include "plat/bytes.hpp"
#include "plat/crt.hpp"

namespace engine_files {

namespace {

// Reads fields while the data lasts. A field past the end reads as zero and marks the
// file short: the decoders then refuse the file instead of inventing records.
class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> data) : m_r(data) {}
    void i32(std::int32_t& v) { v = have(4) ? m_r.i32() : 0; }
    void f32(float& v) { v = have(4) ? m_r.f32() : 0.0f; }
    void u32(std::uint32_t& v) { v = have(4) ? m_r.u32() : 0; }
    void text(std::string& s, std::size_t n)
    {
        if (have(n)) {
            s = m_r.fixed_string(n);
        } else {
            // Drops the bytes that are left, so that a smaller field after this one cannot be read
            // from the middle of the broken text. With 20 bytes left for a 32-byte name, the next
            // i32 would otherwise succeed on name bytes.
            s.clear();
            m_r.skip(m_r.remaining());
        }
    }
    std::size_t remaining() const { return m_r.remaining(); }
    bool cut() const { return m_cut; }

private:
    bool have(std::size_t n)
    {
        if (m_r.remaining() >= n)
            return true;
        // Stays set for the life of the reader, so a decoder may read a run of fields and test
        // cut() once at the end.
        m_cut = true;
        return false;
    }

    plat::ByteReader m_r;
    bool m_cut = false;
};

// Formats an error text into a stack buffer and returns it as a string. The arguments go through
// printf-style formatting, so strings must be passed with c_str(). The format arrives as a
// parameter, not a literal, which is why the format warnings are switched off around the call.
std::string text(const char* format, auto... args)
{
    char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    plat::format_bounded(buf, sizeof buf, format, args...);
#pragma GCC diagnostic pop
    return buf;
}

// The count at the start of a file: 0 up to as many records of the smallest size as the
// rest of the file holds, so a corrupt header never allocates beyond what the file can
// fill.
std::optional<std::string> read_count(Fields& f, const std::string& file, std::size_t smallest_record,
                                      std::int32_t& count)
{
    count = 0;
    f.i32(count);
    // The sign is tested before the cast, which would turn a negative count into a huge one. The
    // division rounds down: with 50 bytes left and 24-byte rails, 2 records are accepted and 3
    // refused. A count of 0 is accepted and gives an empty result.
    if (f.cut() || count < 0 || static_cast<std::uint64_t>(count) > f.remaining() / smallest_record)
        return text("Illegal record count (%d) in file %s.\n", count, file.c_str());
    return std::nullopt;
}

// The error for a record that the file ends inside of.
std::string cut_record(const std::string& file, std::int32_t record, std::int32_t count)
{
    // The loops count records from 0, while the message counts from 1.
    return text("Record %d of %d is cut off by the end of file %s.\n", record + 1, count, file.c_str());
}

// A list count inside a record: 0..max, else the error.
bool list_count_ok(std::int32_t n, int max)
{
    return n >= 0 && n <= max;
}

// n must have passed list_count_ok first: a negative n would become an enormous size in the cast.
// Values past the end of the file come out as 0, so the caller has to test cut() afterwards.
void read_list(Fields& f, std::vector<std::int32_t>& list, std::int32_t n)
{
    list.resize(static_cast<std::size_t>(n), 0);
    for (std::int32_t& v : list)
        f.i32(v);
}

// The smallest record of each file, in bytes.
constexpr std::size_t kRailBytes = 6 * 4;
constexpr std::size_t kWaypointBytes = 9 * 4;
constexpr std::size_t kDataChunkBytes = 8 * 4; // point, two triggers, three empty lists
constexpr std::size_t kDrawChunkBytes = 4 * 4; // four empty plane lists
// Eight words, the 32-byte model name and the value: 68 bytes.
constexpr std::size_t kTrackObjectBytes = 8 * 4 + 32 + 4;
// A road list draws with 16-bit indices: at most 65,536 vertices, four a plane.
constexpr std::int64_t kMaxListPlanes = kMaxListVertices / 4;

} // namespace

std::optional<std::string> decode_rails(std::span<const std::uint8_t> data, const std::string& file,
                                        std::vector<Rail>& out)
{
    out.clear();
    Fields f(data);
    std::int32_t n = 0;
    if (auto e = read_count(f, file, kRailBytes, n))
        return e;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        Rail r;
        for (float* v : {&r.x, &r.y, &r.z, &r.dx, &r.dy, &r.dz})
            f.f32(*v);
        // Rails have a fixed size, so the bound in read_count already ensures enough bytes for n
        // of them. The same holds for waypoints and track objects; in data and draw chunks, whose
        // records grow with their lists, this test does the real work.
        if (f.cut())
            return cut_record(file, k, n);
        out.push_back(r);
    }
    return std::nullopt;
}

std::optional<std::string> decode_driver_map(std::span<const std::uint8_t> data, const std::string& file,
                                             std::vector<Waypoint>& out)
{
    out.clear();
    Fields f(data);
    std::int32_t n = 0;
    if (auto e = read_count(f, file, kWaypointBytes, n))
        return e;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        Waypoint w;
        f.i32(w.type);
        f.i32(w.trigger);
        f.f32(w.x);
        f.f32(w.y);
        f.f32(w.z);
        for (std::int32_t& l : w.file_links)
            f.i32(l);
        if (f.cut())
            return cut_record(file, k, n);
        out.push_back(w);
    }
    return std::nullopt;
}

std::optional<std::string> decode_data_chunks(std::span<const std::uint8_t> data, const std::string& file,
                                              std::vector<DataChunk>& out)
{
    out.clear();
    Fields f(data);
    std::int32_t n = 0;
    if (auto e = read_count(f, file, kDataChunkBytes, n))
        return e;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        DataChunk c;
        std::int32_t rails = 0, left = 0, right = 0;
        f.f32(c.x);
        f.f32(c.y);
        f.f32(c.z);
        f.i32(c.triggers[0]);
        f.i32(c.triggers[1]);
        f.i32(rails);
        // Has to come before the count is used: a missing count reads as 0 and would pass for an
        // empty list.
        if (f.cut())
            return cut_record(file, k, n);
        if (!list_count_ok(rails, kMaxChunkRails))
            return text("Too many rails (%d) of max (%d) in file %s.\n", rails, kMaxChunkRails, file.c_str());
        read_list(f, c.rails, rails);
        f.i32(left);
        // Also catches a rails list that ran out of bytes, since the cut mark stays set.
        if (f.cut())
            return cut_record(file, k, n);
        if (!list_count_ok(left, kMaxLaneWaypoints))
            return std::string("chunk waypoint left overflow\n");
        read_list(f, c.left, left);
        f.i32(right);
        if (f.cut())
            return cut_record(file, k, n);
        if (!list_count_ok(right, kMaxLaneWaypoints))
            return std::string("chunk waypoint left overflow\n");
        read_list(f, c.right, right);
        if (f.cut())
            return cut_record(file, k, n);
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

std::optional<std::string> decode_draw_chunks(std::span<const std::uint8_t> data, const std::string& file,
                                              DrawFile& out)
{
    out = DrawFile{};
    Fields f(data);
    f.i32(out.format);
    // A negative format is followed by one more word before the count; its value is read to step
    // over it and then dropped. Colours are tied to -1 alone, so a format of -2 has the extra word
    // but no colours.
    if (out.format < 0) {
        std::int32_t unused = 0;
        f.i32(unused);
    }
    std::int32_t n = 0;
    if (auto e = read_count(f, file, kDrawChunkBytes, n))
        return e;
    const bool colours = out.format == -1;
    std::array<std::int64_t, 4> planes_in_list{};
    out.chunks.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        DrawChunk c;
        for (int list = 0; list < 4; ++list) {
            std::int32_t count = 0;
            f.i32(count);
            if (f.cut())
                return cut_record(file, k, n);
            if (!list_count_ok(count, kMaxPlanes[list]))
                return text("Too many %s-planes (%d) of max (%d).\n", kPlaneListNames[list], count, kMaxPlanes[list]);
            // Totals run over the whole file, one for each kind of plane. The limit is 65536 / 4 =
            // 16384 planes, so 1024 chunks with 16 road planes each just fit and one more road
            // plane is refused. The test runs before the planes are read or stored.
            std::int64_t& total = planes_in_list[static_cast<std::size_t>(list)];
            total += count;
            if (total > kMaxListPlanes)
                return text("More than %d vertices in one road list of %s.\n", static_cast<int>(kMaxListVertices),
                            file.c_str());
            std::vector<Plane>& planes = c.lists[static_cast<std::size_t>(list)];
            planes.reserve(static_cast<std::size_t>(count));
            for (std::int32_t i = 0; i < count; ++i) {
                Plane p;
                for (PlaneVertex& v : p.vertices) {
                    f.f32(v.x);
                    f.f32(v.y);
                    f.f32(v.z);
                    f.f32(v.u);
                    f.f32(v.v);
                    if (colours) {
                        std::uint32_t w = 0;
                        f.u32(w);
                        // Swaps the lowest and third bytes and clears the top one: the file word
                        // 0x00332211 becomes 0x00112233. Without colours in the file, the vertex
                        // keeps its white default.
                        v.colour = ((w & 0xFFu) << 16) | (w & 0xFF00u) | ((w >> 16) & 0xFFu);
                    }
                }
                for (std::int32_t& index : p.indices)
                    f.i32(index);
                // Tested before the indices, because words missing from the file read as 0 and
                // would look like valid ones.
                if (f.cut())
                    return cut_record(file, k, n);
                for (std::int32_t index : p.indices)
                    if ((index & 0xFFFF) > 3)
                        return text("Plane index %d outside 0..3 in file %s.\n", index, file.c_str());
                planes.push_back(p);
            }
        }
        out.chunks.push_back(std::move(c));
    }
    return std::nullopt;
}

std::optional<std::string> decode_track_objects(std::span<const std::uint8_t> data, const std::string& file,
                                                std::vector<TrackObject>& out)
{
    out.clear();
    Fields f(data);
    std::int32_t n = 0;
    if (auto e = read_count(f, file, kTrackObjectBytes, n))
        return e;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        TrackObject o;
        f.i32(o.chunk);
        f.i32(o.type);
        for (float* v : {&o.x, &o.y, &o.z, &o.rx, &o.ry, &o.rz})
            f.f32(*v);
        // The name takes 32 bytes whatever its length, which puts the value at byte 64 of the
        // record.
        f.text(o.model, 32);
        f.i32(o.value);
        if (f.cut())
            return cut_record(file, k, n);
        out.push_back(std::move(o));
    }
    return std::nullopt;
}

// ---- encoders --------------------------------------------------------------------------------

std::vector<std::uint8_t> encode_rails(const std::vector<Rail>& rails)
{
    // The encoders check no limits. A caller must keep list sizes within the maxima in the header,
    // or the matching decoder will refuse the result.
    plat::ByteWriter w;
    w.i32(static_cast<std::int32_t>(rails.size()));
    for (const Rail& r : rails)
        for (float v : {r.x, r.y, r.z, r.dx, r.dy, r.dz})
            w.f32(v);
    return w.data();
}

std::vector<std::uint8_t> encode_driver_map(const std::vector<Waypoint>& waypoints)
{
    plat::ByteWriter w;
    w.i32(static_cast<std::int32_t>(waypoints.size()));
    for (const Waypoint& p : waypoints) {
        w.i32(p.type);
        w.i32(p.trigger);
        w.f32(p.x);
        w.f32(p.y);
        w.f32(p.z);
        for (std::int32_t l : p.file_links)
            w.i32(l);
    }
    return w.data();
}

std::vector<std::uint8_t> encode_data_chunks(const std::vector<DataChunk>& chunks)
{
    plat::ByteWriter w;
    w.i32(static_cast<std::int32_t>(chunks.size()));
    for (const DataChunk& c : chunks) {
        w.f32(c.x);
        w.f32(c.y);
        w.f32(c.z);
        w.i32(c.triggers[0]);
        w.i32(c.triggers[1]);
        // Each list is written as its count followed directly by its values, and the order rails,
        // left, right is what the decoder relies on, since nothing in the file labels the lists.
        for (const std::vector<std::int32_t>* list : {&c.rails, &c.left, &c.right}) {
            w.i32(static_cast<std::int32_t>(list->size()));
            for (std::int32_t v : *list)
                w.i32(v);
        }
    }
    return w.data();
}

std::vector<std::uint8_t> encode_draw_chunks(const DrawFile& file)
{
    plat::ByteWriter w;
    w.i32(file.format);
    // Keeps the header in step with the decoder, which expects this word after a negative format.
    // DrawFile does not store it, so decoding and encoding a file again writes 0 here.
    if (file.format < 0)
        w.i32(0);
    w.i32(static_cast<std::int32_t>(file.chunks.size()));
    for (const DrawChunk& c : file.chunks)
        for (const std::vector<Plane>& planes : c.lists) {
            w.i32(static_cast<std::int32_t>(planes.size()));
            for (const Plane& p : planes) {
                for (const PlaneVertex& v : p.vertices) {
                    for (float f : {v.x, v.y, v.z, v.u, v.v})
                        w.f32(f);
                    // The reverse of the swap in decode_draw_chunks: 0x00112233 is written as
                    // 0x00332211. The condition must match the decoder's, as a colour word too
                    // many or too few would shift every field after it.
                    if (file.format == -1)
                        w.u32(((v.colour >> 16) & 0xFFu) | (v.colour & 0xFF00u) | ((v.colour & 0xFFu) << 16));
                }
                for (std::int32_t i : p.indices)
                    w.i32(i);
            }
        }
    return w.data();
}

std::vector<std::uint8_t> encode_track_objects(const std::vector<TrackObject>& objects)
{
    plat::ByteWriter w;
    w.i32(static_cast<std::int32_t>(objects.size()));
    for (const TrackObject& o : objects) {
        w.i32(o.chunk);
        w.i32(o.type);
        for (float v : {o.x, o.y, o.z, o.rx, o.ry, o.rz})
            w.f32(v);
        w.fixed_string(o.model, 32);
        w.i32(o.value);
    }
    return w.data();
}

} // namespace engine_files
