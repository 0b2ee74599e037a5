// The trailer records; see trailers.hpp.
#include "game/cars/trailers.hpp"

#include "game/cars/car_objects.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

// Keeps every trailer record in one shared vector, and looks up a record by its object index or
// reads a tyre position from it.
std::vector<TrailerRecord>& trailer_records()
{
    static std::vector<TrailerRecord> records;
    return records;
}

// Returns the position in the vector, not the object index; a negative index matches nothing and
// gives -1.
int find_trailer(int index)
{
    const std::vector<TrailerRecord>& records = trailer_records();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (index >= 0 && records[i].object == index)
            return static_cast<int>(i);
    return -1;
}

// If the assert handler returns, a bad request yields the zero vector.
D3DVECTOR get_trailer_tyre_position(const TrailerRecord& trailer, int tyre)
{
    if (!trailer.initialised) {
        GetAssertHandler()("initialised", __FILE__, __LINE__, "Tyre position requested from unitialized trailer");
        return {0.0f, 0.0f, 0.0f};
    }
    if (tyre != 0 && tyre != 1) {
        GetAssertHandler()("tyre == 0 || tyre == 1", __FILE__, __LINE__,
                           FormatString("Illegal tyre index (%d) requested", tyre));
        return {0.0f, 0.0f, 0.0f};
    }
    return trailer.tyres[tyre];
}
