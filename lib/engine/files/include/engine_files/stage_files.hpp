#pragma once
// The five stage files as bytes: rails (.cmp), driver map (.dmp), road data chunks (.pmp),
// road draw chunks (.rmp) and track objects (.omp). Decoders read field by field, never
// trusting a count: a negative count, or one above what the rest of the file holds in
// records of the smallest size, is an error, and so is a file that ends inside a record
// (the error names the file). A draw file whose planes would put more than 65,536
// vertices into one road list is refused while it is read. Encoders write the same
// layouts for the content generator.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine_files {

inline constexpr int kMaxChunkRails = 12;
inline constexpr int kMaxLaneWaypoints = 12;
// The vertices of one road list (16-bit indices); each plane adds four.
inline constexpr int kMaxListVertices = 65536;
// Plane lists of a draw chunk in file order, with their maxima.
enum PlaneList : int { kRoadPlanes = 0, kLandPlanes = 1, kExtraPlanes = 2, kRailPlanes = 3 };
inline constexpr int kMaxPlanes[4] = {16, 24, 12, 12};
inline constexpr const char* kPlaneListNames[4] = {"road", "land", "extra", "rail"};

struct Rail {
    float x = 0, y = 0, z = 0;
    float dx = 0, dy = 0, dz = 0;
};

struct Waypoint {
    std::int32_t type = 0;
    std::int32_t trigger = 0;
    float x = 0, y = 0, z = 0;
    // The four link words in file order (the record swaps the second and third).
    std::array<std::int32_t, 4> file_links{};
};

struct DataChunk {
    float x = 0, y = 0, z = 0;
    std::array<std::int32_t, 2> triggers{};
    std::vector<std::int32_t> rails;
    std::vector<std::int32_t> left;
    std::vector<std::int32_t> right;
};

struct PlaneVertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
    std::uint32_t colour = 0x00FFFFFF; // 0x00RRGGBB
};
struct Plane {
    std::array<PlaneVertex, 4> vertices;
    std::array<std::int32_t, 6> indices{}; // as written, each must be 0..3
};
struct DrawChunk {
    std::array<std::vector<Plane>, 4> lists; // by PlaneList
};
struct DrawFile {
    std::int32_t format = -1; // -1: vertex colours present
    std::vector<DrawChunk> chunks;
};

struct TrackObject {
    std::int32_t chunk = 0;
    std::int32_t type = 0;
    float x = 0, y = 0, z = 0;
    float rx = 0, ry = 0, rz = 0;
    std::string model;
    std::int32_t value = 0;
};

// Each gives nullopt, or the error text naming the file.
std::optional<std::string> decode_rails(std::span<const std::uint8_t> data, const std::string& file,
                                        std::vector<Rail>& out);
std::optional<std::string> decode_driver_map(std::span<const std::uint8_t> data, const std::string& file,
                                             std::vector<Waypoint>& out);
std::optional<std::string> decode_data_chunks(std::span<const std::uint8_t> data, const std::string& file,
                                              std::vector<DataChunk>& out);
std::optional<std::string> decode_draw_chunks(std::span<const std::uint8_t> data, const std::string& file,
                                              DrawFile& out);
std::optional<std::string> decode_track_objects(std::span<const std::uint8_t> data, const std::string& file,
                                                std::vector<TrackObject>& out);

std::vector<std::uint8_t> encode_rails(const std::vector<Rail>& rails);
std::vector<std::uint8_t> encode_driver_map(const std::vector<Waypoint>& waypoints);
std::vector<std::uint8_t> encode_data_chunks(const std::vector<DataChunk>& chunks);
std::vector<std::uint8_t> encode_draw_chunks(const DrawFile& file);
std::vector<std::uint8_t> encode_track_objects(const std::vector<TrackObject>& objects);

} // namespace engine_files
