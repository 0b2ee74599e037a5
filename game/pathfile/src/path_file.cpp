/*
 * Turns the bytes of a path file into Path records and back. Reading goes strictly forward and
 * stops at the first fault, returning the result code, the path index and the offending value
 * beside the paths read so far. Writing puts out the same fields in the same order without
 * checking the limits, so callers keep to them.
 */
#include "pathfile/path_file.hpp"

#include "plat/bytes.hpp"

namespace pathfile {

namespace {

constexpr std::size_t kPointSize = 16; // a spare word and x, y, z

} // namespace

PathFile read_path_file(std::span<const std::uint8_t> bytes)
{
    PathFile out;
    plat::ByteReader r(bytes);
    const std::int32_t version = r.i32();
    const std::int32_t count = r.i32();
    // Checked before the version, so a file that is too short is Damaged and not BadVersion.
    if (!r.ok()) {
        out.result = Result::Damaged;
        return out;
    }
    if (version != kVersion) {
        out.result = Result::BadVersion;
        out.value = version;
        return out;
    }
    if (count > kMaxPaths) {
        out.result = Result::TooManyPaths;
        out.value = count;
        return out;
    }
    // A negative count skips the loop and ends as Ok with no paths.
    for (int i = 0; i < count; ++i) {
        Path p;
        p.trigger_chunk = r.i32();
        p.end_chunk = r.i32();
        p.type = r.i32();
        p.lap = r.i32();
        p.time = r.i32();
        const std::int32_t points = r.i32();
        // Set before the checks, so each failure below names its path.
        out.path = i;
        if (!r.ok() || points < 0) {
            out.result = Result::Damaged;
            out.value = points;
            return out;
        }
        if (points > kMaxPoints) {
            out.result = Result::TooManyPoints;
            out.value = points;
            out.paths.push_back(p); // its type names it in the message
            return out;
        }
        // Asked before the resize: 49 points need 784 bytes to be left, so the point reads below
        // can't run short.
        if (!r.check_count(static_cast<std::uint64_t>(points), kPointSize)) {
            out.result = Result::Damaged;
            out.value = points;
            return out;
        }
        p.points.resize(static_cast<std::size_t>(points));
        for (Point& pt : p.points) {
            pt.spare = r.i32();
            pt.x = r.f32();
            pt.y = r.f32();
            pt.z = r.f32();
        }
        out.paths.push_back(std::move(p));
    }
    out.path = -1;
    return out;
}

std::vector<std::uint8_t> write_path_file(const std::vector<Path>& paths)
{
    plat::ByteWriter w;
    w.i32(kVersion);
    w.i32(static_cast<std::int32_t>(paths.size()));
    for (const Path& p : paths) {
        w.i32(p.trigger_chunk);
        w.i32(p.end_chunk);
        w.i32(p.type);
        w.i32(p.lap);
        w.i32(p.time);
        w.i32(static_cast<std::int32_t>(p.points.size()));
        for (const Point& pt : p.points) {
            w.i32(pt.spare);
            w.f32(pt.x);
            w.f32(pt.y);
            w.f32(pt.z);
        }
    }
    return w.data();
}

} // namespace pathfile
