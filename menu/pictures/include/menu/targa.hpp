#pragma once
// True-colour Targa pictures of 24 and 32 bits (types 2 and 10), read from either row
// order and written uncompressed with rows from the top. A 32-bit picture keeps each
// pixel's fourth byte (alpha). Every failure of the reader is an assertion naming
// "TTarga.LoadFromStream"; the picture is then empty.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "menu/dib.hpp"

namespace menu {

class TTarga : public TDIB {
public:
    const char* ClassName() const override { return "TTarga"; }
    // Reads one picture from the stream's position; the stream ends up after the pixel
    // data (or after the last run-length packet used).
    void LoadFromStream(TStream& stream) override;
    // The same from bytes in memory; returns how many of them the picture used.
    std::size_t LoadFromBytes(std::span<const std::uint8_t> bytes);
    // An uncompressed Targa with rows from the top; an empty picture writes nothing.
    void SaveToStream(TStream& stream) const override;
    // The identification text of the last file read, written back on save.
    std::string ImageID;

private:
    // Decodes into the cleared picture; returns how many bytes it used.
    std::size_t Decode(std::span<const std::uint8_t> bytes);
};

} // namespace menu
