// Fuzzes the vehicle dynamics record reader: whatever the bytes, the reader stays inside
// them, and the whole fields it took write back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vdyns/vehicle_dynamics_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vdyns::vehicle_dynamics_data d;
    plat::ByteReader r(data, size);
    const bool whole = vdyns::read_vehicle_dynamics(r, d);
    if (whole != (size >= vdyns::kRecordSize))
        __builtin_trap();
    plat::ByteWriter w;
    vdyns::write_vehicle_dynamics(w, d);
    const std::size_t taken = size >= vdyns::kRecordSize ? vdyns::kRecordSize : size / 4 * 4;
    if (w.size() != vdyns::kRecordSize || std::memcmp(w.data().data(), data, taken) != 0)
        __builtin_trap();
    return 0;
}
