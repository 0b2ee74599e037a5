#pragma once
// Draw files (.rmp) far larger than a stage, made the same way every time: full chunks of
// coloured planes behind a header whose count the file cannot fill. Decoders that repeat
// a cut-off record until the count is reached turn these into millions of planes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine_files/stage_files.hpp"

namespace stage_samples {

// One chunk with every plane list at its maximum, all planes the same quad.
inline engine_files::DrawChunk full_chunk()
{
    engine_files::Plane p;
    p.vertices = {engine_files::PlaneVertex{0, 0, 0, 0, 0, 0x00808080}, engine_files::PlaneVertex{1, 0, 0, 1, 0, 0},
                  engine_files::PlaneVertex{1, 0, 1, 1, 1, 0}, engine_files::PlaneVertex{0, 0, 1, 0, 1, 0}};
    p.indices = {0, 2, 1, 0, 3, 2};
    engine_files::DrawChunk c;
    for (int list = 0; list < 4; ++list)
        c.lists[static_cast<std::size_t>(list)].assign(static_cast<std::size_t>(engine_files::kMaxPlanes[list]), p);
    return c;
}

// Full coloured chunks cut at `size` bytes, with `count` in the header.
inline std::vector<std::uint8_t> cut_draw_file(std::size_t size, std::int32_t count)
{
    engine_files::DrawFile f;
    f.format = -1;
    const std::size_t chunk_bytes = 16 + 64 * 120;
    f.chunks.assign(size / chunk_bytes + 1, full_chunk());
    std::vector<std::uint8_t> bytes = engine_files::encode_draw_chunks(f);
    bytes.resize(size);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(8 + i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
    return bytes;
}

// 1 MiB whose count is one record per word after the 12-byte header (262,141).
inline std::vector<std::uint8_t> megabyte_draw_file()
{
    return cut_draw_file(std::size_t{1} << 20, ((1 << 20) - 12) / 4);
}

// 256 KiB built the same way (count 65,533): an input that ran the stage fuzzer out of
// memory when a cut-off record was repeated.
inline std::vector<std::uint8_t> fuzz_draw_file()
{
    return cut_draw_file(std::size_t{256} << 10, ((256 << 10) - 12) / 4);
}

// 1 MiB whose count (65,000) fits empty chunks, but whose full chunks end inside the
// 137th.
inline std::vector<std::uint8_t> megabyte_cut_draw_file()
{
    return cut_draw_file(std::size_t{1} << 20, 65000);
}

// 1,025 whole chunks of 16 road planes each: 65,600 vertices in the road list.
inline std::vector<std::uint8_t> overfull_road_list_file()
{
    engine_files::DrawChunk c;
    c.lists[engine_files::kRoadPlanes] = full_chunk().lists[engine_files::kRoadPlanes];
    engine_files::DrawFile f;
    f.format = 0;
    f.chunks.assign(1025, c);
    return engine_files::encode_draw_chunks(f);
}

} // namespace stage_samples
