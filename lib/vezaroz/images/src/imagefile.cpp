/*
 * Lays out the image file and its index, and works out pixel sizes. The writer puts the records
 * one after another and notes in the index where each one after the first starts. The two size
 * functions turn a colour mode into bytes in the file and bytes per stored pixel, which need not
 * agree: mode 4 reads three bytes and stores two.
 */
#include "vezaroz/imagefile.hpp"

namespace memimage {

bool read_record_header(plat::ByteReader& r, RecordHeader& h)
{
    h.width = r.i16();
    h.height = r.i16();
    h.x_offset = r.i16();
    h.y_offset = r.i16();
    return r.ok();
}

std::uint64_t file_pixel_bytes(const RecordHeader& h, int colour_mode)
{
    if (h.width < 1 || h.height < 1)
        return 0;
    // 64-bit because 32767 x 32767 x 3 is 3221028867, more than a signed 32-bit int holds.
    const std::uint64_t n = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    switch (colour_mode) {
    case 0:
    case 1:
    case 2:
        return n;
    case 4:
        return n * 3;
    default:
        return 0;
    }
}

int stored_bytes_per_pixel(int colour_mode)
{
    switch (colour_mode) {
    case 1:
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

Files write_image_files(const std::vector<Image>& images)
{
    Files f;
    plat::ByteWriter img;
    plat::ByteWriter ind;
    const auto last = static_cast<std::int16_t>(images.size()) - 1;
    img.i16(static_cast<std::int16_t>(last));
    ind.i16(static_cast<std::int16_t>(last));
    for (std::size_t n = 0; n < images.size(); ++n) {
        const Image& im = images[n];
        if (n > 0)
            ind.u32(static_cast<std::uint32_t>(img.size()));
        img.i16(static_cast<std::int16_t>(im.width));
        img.i16(static_cast<std::int16_t>(im.height));
        img.i16(static_cast<std::int16_t>(im.x_offset));
        img.i16(static_cast<std::int16_t>(im.y_offset));
        img.bytes(im.pixels.data(), im.pixels.size());
    }
    f.image = std::move(img.data());
    f.index = std::move(ind.data());
    return f;
}

} // namespace memimage
