#pragma once
// The kind pictures as text art (inside the library).
namespace dsk::glyphart {

struct Art {
    const char* name;
    int size; // 18 or 13: square
    const char* rows[18];
};
extern const Art kArt[44];

} // namespace dsk::glyphart
