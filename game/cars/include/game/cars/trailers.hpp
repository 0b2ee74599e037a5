#pragma once
// The trailer records: one for each towed trailer, found by the trailer's main object. No
// car of the sample content tows one, so the table stays empty in a race; tests fill it.
#include <vector>

#include "plat/d3dtypes.hpp"

struct TrailerRecord {
    int object = -1;          // the trailer's main object
    bool initialised = false; // set once the trailer's tyres are placed
    D3DVECTOR tyres[2];       // the world positions of tyres 0 and 1
};

std::vector<TrailerRecord>& trailer_records();

// The world position of tyre 0 or 1. A record not initialised reports "Tyre position
// requested from unitialized trailer", another tyre number "Illegal tyre index (%d)
// requested", through the assertion handler; a handler that returns gets the origin.
D3DVECTOR get_trailer_tyre_position(const TrailerRecord& trailer, int tyre);
