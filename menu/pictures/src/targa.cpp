/*
 * Loads Targa data into a picture and writes a picture out as an uncompressed Targa file. Loading
 * passes the decoder a callback that sizes the picture on the first row and then returns addresses
 * inside it, so no second pixel buffer is needed. Failures are thrown as exceptions, and a failed
 * decode leaves the picture cleared.
 */
#include "menu/targa.hpp"

#include <cstring>

#include "menu/picfiles.hpp"
#include "plat/bytes.hpp"

namespace menu {
namespace {

[[noreturn]] void load_failure(const std::string& message)
{
    throw dsk::EAssertionFailed("TTarga.LoadFromStream: " + message);
}

[[noreturn]] void save_failure(const std::string& message)
{
    throw dsk::EAssertionFailed("TTarga.SaveToStream: " + message);
}

} // namespace

void TTarga::LoadFromStream(TStream& stream)
{
    Clear();
    ImageID.clear();
    // Peeking shows all the remaining bytes, so the position is set afterwards to just behind the
    // Targa data, where a caller can read on. keep must live until Decode returns because the span
    // may point into it.
    const std::int32_t start = stream.Position();
    std::vector<std::uint8_t> keep;
    const std::size_t used = Decode(stream.PeekRest(keep));
    stream.Seek(start + static_cast<std::int32_t>(used), soFromBeginning);
}

std::size_t TTarga::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    Clear();
    ImageID.clear();
    return Decode(bytes);
}

std::size_t TTarga::Decode(std::span<const std::uint8_t> bytes)
{
    // The rows are decoded straight into the picture, sized once the header has passed.
    bool sized = false;
    std::uint8_t* firstRow = nullptr; // null: an empty picture
    std::ptrdiff_t step = 0;
    std::uint8_t none = 0;
    const picfiles::DecodedTarga tga =
        picfiles::decode_targa_into(bytes, [&](const picfiles::DecodedTarga& h, int row) -> std::uint8_t* {
            if (!sized) {
                sized = true;
                // The decoder writes every pixel of every row or fails, when the picture
                // is cleared: its bytes need no zeroes first.
                SetSizeForOverwrite(h.width, h.height, h.depth);
                // An empty picture has no rows to point at, but the decoder still wants an
                // address; with a row size of 0 it writes nothing there.
                if (Empty())
                    return &none;
                const std::size_t rowSize = static_cast<std::size_t>(h.depth / 8) * static_cast<std::size_t>(h.width);
                if (rowSize > static_cast<std::size_t>(Pitch())) {
                    Clear();
                    load_failure("Targa image doesn't fit in the DIB");
                }
                firstRow = ScanLine(0);
                // Measured between two rows, so it is negative when the picture stores its bottom
                // row first.
                step = h.height > 1 ? ScanLine(1) - firstRow : 0;
            }
            return firstRow ? firstRow + step * row : &none;
        });
    if (!tga.error.empty()) {
        Clear();
        load_failure(tga.error);
    }
    ImageID = tga.id;
    // With a height of 0 the decoder never asks for a row, so the size has not been set yet.
    if (!sized)
        SetSize(tga.width, tga.height, tga.depth);
    Changed();
    return tga.used;
}

void TTarga::SaveToStream(TStream& stream) const
{
    // An empty picture writes nothing at all, not even a header.
    if (Empty())
        return;
    if (BitCount() != 24 && BitCount() != 32)
        save_failure("Only 24 or 32 bit Targa files can be saved");
    // The header has 16 bits for each side and one byte for the length of the id.
    if (Width() > 0xFFFF || Height() > 0xFFFF || ImageID.size() > 0xFF)
        throw ERangeError();
    const std::size_t rowSize = static_cast<std::size_t>(BitCount() / 8) * static_cast<std::size_t>(Width());
    if (rowSize > static_cast<std::size_t>(Pitch()))
        save_failure("Targa destination image is larger than DIB");
    plat::ByteWriter w;
    w.u8(static_cast<std::uint8_t>(ImageID.size()));
    w.u8(0);
    w.u8(2);
    for (int i = 0; i < 9; ++i)
        w.u8(0);
    w.u16(static_cast<std::uint16_t>(Width()));
    w.u16(static_cast<std::uint16_t>(Height()));
    w.u8(static_cast<std::uint8_t>(BitCount()));
    // Marks the top row as first, matching the loop below and the 0x20 test in the decoder.
    w.u8(32);
    w.bytes(ImageID.data(), ImageID.size());
    // Rows go out one by one because the picture may pad them, while the file has no gaps.
    const std::uint8_t* row = TopRow();
    for (int y = 0; y < Height(); ++y, row += RowStep())
        w.bytes(row, rowSize);
    stream.WriteBytes(w.data());
}

} // namespace menu
