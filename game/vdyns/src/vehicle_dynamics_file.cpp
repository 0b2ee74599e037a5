/*
 * Reads and writes the record through one shared field walk, for_each_field, so both directions
 * keep the same field order.
 */
#include "vdyns/vehicle_dynamics_file.hpp"

#include <type_traits>

namespace vdyns {

bool read_vehicle_dynamics(plat::ByteReader& r, vehicle_dynamics_data& d)
{
    bool whole = true;
    for_each_field(d, [&](auto& v) {
        // Nothing is consumed once fewer than four bytes remain, so every later field fails this
        // test too and keeps its value.
        if (r.remaining() < sizeof v) {
            whole = false;
            return;
        }
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, float>)
            v = r.f32();
        else
            v = r.i32();
    });
    return whole && r.ok();
}

void write_vehicle_dynamics(plat::ByteWriter& w, const vehicle_dynamics_data& d)
{
    for_each_field(d, [&](const auto& v) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v)>, float>)
            w.f32(v);
        else
            w.i32(v);
    });
}

} // namespace vdyns
