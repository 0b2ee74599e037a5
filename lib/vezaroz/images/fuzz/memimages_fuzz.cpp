// Fuzzes the memory-image loader over an image file and its index file.
// Input: one byte of options (colour mode, load-all), a 16-bit length L, L bytes of index
// file, then the image file. Records the loader would stop on with a fatal error (a size
// below 1) are left out of the list, as are image 0, numbers outside the table and images
// past the run's share of pixels. All of it is read from memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "plat/bytes.hpp"
#include "vezaroz/imagefile.hpp"
#include "vezaroz/memimages.hpp"

namespace {

int g_mode = 0;

int fuzz_mode()
{
    return g_mode;
}
std::uint32_t fuzz_convert(std::uint32_t v, int)
{
    return v * 2654435761u;
}
void fuzz_store(std::uint32_t v, int, void* address)
{
    auto* p = static_cast<std::uint8_t*>(address);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 1);
    p[2] = static_cast<std::uint8_t>(v >> 2);
}

// Allocating and clearing pixels is the slow part of a run (an image of tens of megabytes
// takes milliseconds) and covers nothing a small image does not, so the images of one run
// get at most 1 MiB of pixels together. Images beyond the loader's budget are refused
// before anything is allocated and cost nothing.
constexpr std::uint64_t kRunPixelBytes = std::uint64_t(1) << 20;

// Adds an image's pixels to what the run allocates; false when that passes the run's share.
bool charge(std::uint64_t& total, const memimage::RecordHeader& h)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) *
                                static_cast<std::uint64_t>(memimage::stored_bytes_per_pixel(g_mode));
    if (bytes > kMemImagePixelBudget)
        return true;
    if (bytes > kRunPixelBytes - total)
        return false;
    total += bytes;
    return true;
}

// False for a record the list leaves out: one the loader would stop on with a fatal error
// (a size below 1), or one past the run's share of pixels.
bool listable(plat::ByteReader& r, std::uint64_t& total)
{
    memimage::RecordHeader h;
    if (!memimage::read_record_header(r, h))
        return true;
    if (h.width < 1 || h.height < 1)
        return false;
    return charge(total, h);
}

// True when loading everything in order meets no record with a size below 1 before the
// data ends, and stays within the run's share of pixels.
bool load_all_is_safe(std::span<const std::uint8_t> image)
{
    plat::ByteReader r(image);
    const int last = r.i16();
    std::uint64_t total = 0;
    for (int n = 0; n <= last && r.ok(); ++n) {
        memimage::RecordHeader h;
        if (!memimage::read_record_header(r, h))
            return true;
        if (h.width < 1 || h.height < 1 || !charge(total, h))
            return false;
        const std::uint64_t need = memimage::file_pixel_bytes(h, g_mode);
        if (need > r.remaining())
            return true;
        r.skip(static_cast<std::size_t>(need));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t options = data[0];
    const std::size_t index_len = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const std::span<const std::uint8_t> index(data + 3, index_len);
    const std::span<const std::uint8_t> image(data + 3 + index_len, size - 3 - index_len);

    // A table takes one entry per announced image whatever the file holds; tables of up to
    // 256 entries run the same code as larger ones, and keep each run short (thousands of
    // runs a second instead of hundreds when every run builds a table of 32,768 entries).
    if (image.size() >= 2 && static_cast<std::int16_t>(image[0] | (image[1] << 8)) > 255)
        return 0;

    g_mode = (options & 7) % 5;
    set_mem_image_colour_ops({&fuzz_mode, &fuzz_convert, &fuzz_store});
    const bool load_all = (options & 8) != 0 && load_all_is_safe(image);
    const int mode = MEM_IMAGE_MEMORY | (load_all ? MEM_IMAGE_LOAD_ALL : 0);
    if (alloc_mem_images_data("fuzz.img", image, mode) != MEM_IMAGE_OK)
        return 0;

    std::vector<int> list;
    plat::ByteReader ind(index);
    plat::ByteReader img(image);
    std::uint64_t listed_bytes = 0;
    for (int n = 1; n < max_mem_images() && n <= 64; ++n) {
        if (ind.seek(static_cast<std::size_t>(memimage::index_position(n)))) {
            const std::uint32_t offset = ind.u32();
            if (ind.ok() && img.seek(offset) && !listable(img, listed_bytes))
                continue;
        }
        ind = plat::ByteReader(index);
        img = plat::ByteReader(image);
        list.push_back(n);
    }
    list.push_back(-1);
    load_mem_images_data(image, index, list.data());
    free_mem_images(list.data());
    free_all_mem_images();
    return 0;
}
