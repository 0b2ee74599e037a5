// Every stage file decoder on the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine_files/stage_files.hpp"

// A refusal is a normal result here, so the returned error texts are dropped and a run fails only
// through a crash, a hang or a sanitizer report. The file names merely fill error texts; no file
// is opened.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::vector<engine_files::Rail> rails;
    std::vector<engine_files::Waypoint> waypoints;
    std::vector<engine_files::DataChunk> chunks;
    engine_files::DrawFile draw;
    std::vector<engine_files::TrackObject> objects;
    (void)engine_files::decode_rails(bytes, "f.cmp", rails);
    (void)engine_files::decode_driver_map(bytes, "f.dmp", waypoints);
    (void)engine_files::decode_data_chunks(bytes, "f.pmp", chunks);
    (void)engine_files::decode_draw_chunks(bytes, "f.rmp", draw);
    (void)engine_files::decode_track_objects(bytes, "f.omp", objects);
    return 0;
}
