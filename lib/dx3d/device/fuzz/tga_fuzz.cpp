// Any bytes through the TGA reader and its header decoder: it must never read outside them.
#include <cstddef>
#include <cstdint>

#include "dx3d/picture_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dx3d_files::TgaImage image;
    dx3d_files::decode_tga({data, size}, image);
    dx3d_files::TgaHeader header;
    dx3d_files::decode_tga_header({data, size}, header);
    return 0;
}
