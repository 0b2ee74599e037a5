/*
 * Loads images from files into the shared table, as memory buffers or DirectDraw surfaces, and
 * gathers which images a set of animations needs. alloc_mem_images comes first: it sizes the table
 * from the file's header and, with the load-all flag, reads the records in sequence. Otherwise
 * load_mem_images finds the listed records through the index. Both ways end in load_one, which
 * fills an entry's header fields, has alloc_mem_image reserve storage under the pixel budget, then
 * converts the pixels. File errors and lack of memory come back as codes, while bad numbers and
 * sizes go to fatal_error.
 */
#include "vezaroz/memimages.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "gfx_adapter.hpp"
#include "plat/bytes.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/imagefile.hpp"

namespace {

constexpr std::uint64_t kPixelBudget = kMemImagePixelBudget;

using memimage_table::check_index;
using memimage_table::release;
using memimage_table::Table;

Table& g_table = memimage_table::table();

// One slot more than the list holds, so it always ends with -1.
int g_image_list[kImageListSize + 1];
// Once the list is made, the slots from this count on hold -1, so appending overwrites the end
// mark and the next slot supplies a new one.
int g_image_list_count = 0;
bool g_image_list_made = false;

std::vector<sprite_anim_t> g_anim_table;
bool g_anim_table_made = false;

void ensure_image_list()
{
    // Static storage starts as zeros, which would read as image 0 rather than an end mark, so the
    // fill must come before the first use.
    if (!g_image_list_made)
        reset_image_list();
}

std::optional<std::vector<std::uint8_t>> read_whole(const char* name)
{
    if (!name)
        return std::nullopt;
    return plat::read_file(name);
}

// Converts one record's pixels from the file into rows of `pitch` bytes at dst.
// The reader holds at least file_pixel_bytes of data (checked by the caller).
void convert_pixels(plat::ByteReader& r, const MemImage& im, int colour_mode, std::uint8_t* dst, int pitch)
{
    switch (colour_mode) {
    case 0:
        write_debug_log("pf none\n");
        // Copied row by row because a surface's pitch can exceed its width, while the file has no
        // padding between rows.
        for (int y = 0; y < im.height; ++y)
            r.bytes(dst + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<std::size_t>(im.width));
        break;
    case 1:
        write_debug_log("converting to 16 bits\n");
        for (int y = 0; y < im.height; ++y) {
            std::uint8_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = 0; x < im.width; ++x) {
                const auto v = static_cast<std::uint16_t>(memimage_gfx::convert_color(r.u8(), 8));
                // Low byte first whatever the host: 0xF800 is stored as 00 F8.
                row[2 * x] = static_cast<std::uint8_t>(v & 0xff);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            }
        }
        break;
    case 2:
        write_debug_log("converting to 24 bits\n");
        for (int y = 0; y < im.height; ++y) {
            std::uint8_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = 0; x < im.width; ++x)
                memimage_gfx::store_pixel(r.u8(), 8, row + 3 * x);
        }
        break;
    case 4:
        write_debug_log("converting from 24 to 16 bits\n");
        for (int y = 0; y < im.height; ++y) {
            std::uint8_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = 0; x < im.width; ++x) {
                const std::uint32_t red = r.u8();
                const std::uint32_t green = r.u8();
                const std::uint32_t blue = r.u8();
                // The first byte in the file goes lowest: red FF, green 00, blue 00 becomes
                // 0x0000FF before conversion.
                const auto v =
                    static_cast<std::uint16_t>(memimage_gfx::convert_color(red | (green << 8) | (blue << 16), 24));
                row[2 * x] = static_cast<std::uint8_t>(v & 0xff);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            }
        }
        break;
    default: // colour mode 3: no pixel data
        break;
    }
}

// Reads the header of image n at the reader's position into the table, allocates the
// image and loads its pixels. 1001 when the file ends early; the image is then released.
int load_one(plat::ByteReader& r, int n)
{
    memimage::RecordHeader h;
    if (!memimage::read_record_header(r, h))
        return MEM_IMAGE_READ_ERROR;
    MemImage& im = g_table.images[static_cast<std::size_t>(n)];
    im.width = h.width;
    im.height = h.height;
    im.x_offset = h.x_offset;
    im.y_offset = h.y_offset;
    const int colour_mode = memimage_gfx::color_mode();
    // The pixels must all be there before anything is allocated for them.
    const std::uint64_t need = memimage::file_pixel_bytes(h, colour_mode);
    // A header of 32767 x 32767 with little data behind it is refused here, before storage is
    // reserved for it.
    if (need > r.remaining()) {
        r.fail();
        return MEM_IMAGE_READ_ERROR;
    }
    // Needs the width and height set above. It also releases an earlier load of the entry, so
    // pixels and surface are new from here on.
    if (const int res = alloc_mem_image(n); res != MEM_IMAGE_OK)
        return res;

    const int bpp = memimage::stored_bytes_per_pixel(colour_mode);
    if (im.kind == MEM_IMAGE_SURFACE) {
        int pitch = 0;
        auto* p = static_cast<std::uint8_t*>(memimage_gfx::lock_surface(*im.surface, &pitch));
        // A surface shallower than the colour mode's pixels would be written past its end.
        if (colour_mode != 3 &&
            (pitch < im.width * bpp || memimage_gfx::surface_bits_per_pixel(*im.surface) < bpp * 8)) {
            memimage_gfx::unlock_surface(*im.surface, p);
            fatal_error(" %s(%d) : mem image #%d : %d-bit surface cannot hold colour mode %d pixels\n", __FILE__,
                        __LINE__, n, memimage_gfx::surface_bits_per_pixel(*im.surface), colour_mode);
        }
        im.pixels = p;
        convert_pixels(r, im, colour_mode, p, pitch);
        memimage_gfx::unlock_surface(*im.surface, p);
        // The address holds only while the surface is locked, so the entry does not keep it.
        im.pixels = nullptr;
    } else {
        convert_pixels(r, im, colour_mode, im.pixels, im.width * bpp);
    }
    return MEM_IMAGE_OK;
}

} // namespace

// Replaces the table. A header that cannot be read or that counts no images returns before the old
// table is touched; once the old one is freed, it is gone even if loading then fails.
int alloc_mem_images_data(const char* image_name, std::span<const std::uint8_t> image_file, int mode)
{
    const char* name = image_name ? image_name : "";
    plat::ByteReader r(image_file);
    const int last = r.i16();
    if (!r.ok())
        return MEM_IMAGE_READ_ERROR;
    // The header stores the highest image number: 4D 00 is 77, so 78 images; FF FF is -1, so none.
    const int count = last + 1;
    write_debug_log("%s maxmemimages = %d\n", name, count);

    const bool load_all = (mode & MEM_IMAGE_LOAD_ALL) != 0;
    const int kind = mode & ~MEM_IMAGE_LOAD_ALL;
    if (count <= 0)
        return MEM_IMAGE_NO_MEMORY;
    if (kind != MEM_IMAGE_SURFACE && kind != MEM_IMAGE_MEMORY)
        fatal_error(" %s(%d) : alloc_mem_images : unkown alloc type %d\n", __FILE__, __LINE__, kind);

    // A table made earlier goes with everything it holds.
    if (g_table.ready)
        free_all_mem_images();
    try {
        // Assigning also clears entries left by a load-all that failed: ready is false then, so
        // the free above was skipped.
        g_table.images.assign(static_cast<std::size_t>(count), MemImage{});
        g_table.charged.assign(static_cast<std::size_t>(count), 0);
        g_table.charged_total = 0;
    } catch (const std::bad_alloc&) {
        g_table.images.clear();
        g_table.charged.clear();
        g_table.charged_total = 0;
        g_table.max_images = -1;
        g_table.ready = false;
        return MEM_IMAGE_NO_MEMORY;
    }
    g_table.max_images = count;
    g_table.kind = kind;
    for (MemImage& im : g_table.images)
        im.kind = kind;

    if (load_all) {
        g_table.ready = true;
        write_debug_log("%s allocating images\n", name);
        // The records lie back to back, so each load_one must leave the reader at the next header;
        // no index is used.
        for (int n = 0; n < count; ++n) {
            write_debug_log("%s allocating image %d\n", name, n);
            const int res = load_one(r, n);
            if (res == MEM_IMAGE_NO_MEMORY) {
                // With ready cleared, later list loads and frees do nothing and return 0.
                g_table.ready = false;
                return res;
            }
            if (res != MEM_IMAGE_OK || !r.ok()) {
                g_table.ready = false;
                return MEM_IMAGE_READ_ERROR;
            }
        }
        write_debug_log("%s allocating images done\n", name);
    }
    g_table.ready = true;
    return MEM_IMAGE_OK;
}

int alloc_mem_images(const char* image_file, int mode)
{
    const auto data = read_whole(image_file);
    if (!data)
        return MEM_IMAGE_OPEN_ERROR;
    return alloc_mem_images_data(image_file, *data, mode);
}

// Reserves storage for an entry whose width and height are already set, as load_one does; an entry
// fresh from the table's making has width 0 and is fatal here. The colour mode must be the one the
// pixels will be converted for, since it fixes the bytes per pixel.
int alloc_mem_image(int n)
{
    check_index(n, __FILE__, __LINE__);
    MemImage& im = g_table.images[static_cast<std::size_t>(n)];
    if (im.width < 1)
        fatal_error(" %s(%d) : illegal mem_xsize ( %d ) = %d\n", __FILE__, __LINE__, n, im.width);
    if (im.height < 1)
        fatal_error(" %s(%d) : illegal mem_ysize ( %d ) = %d\n", __FILE__, __LINE__, n, im.height);
    // An image loaded again gives up what it held first.
    if (im.allocated)
        release(im);
    // Surfaces are charged at the widest screen pixel, memory images at their own.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(im.width) * static_cast<std::uint64_t>(im.height) *
        static_cast<std::uint64_t>(
            im.kind == MEM_IMAGE_SURFACE ? 4 : memimage::stored_bytes_per_pixel(memimage_gfx::color_mode()));
    // charged_total stays within the budget, so the subtraction cannot wrap. With 36043700 of
    // 67108864 bytes charged, 31065164 are left, and a second image of 36043700 is refused.
    if (bytes > kPixelBudget - g_table.charged_total)
        return MEM_IMAGE_NO_MEMORY;

    if (im.kind == MEM_IMAGE_SURFACE) {
        im.surface = memimage_gfx::create_plain_surface(im.width, im.height);
        memimage_gfx::set_source_color_key(*im.surface);
    } else if (im.kind == MEM_IMAGE_MEMORY) {
        const std::int64_t pixels = static_cast<std::int64_t>(im.width) * im.height;
        if (pixels < 1)
            fatal_error(" %s(%d) : error illegal mem image size %d (%d,%d)\n", __FILE__, __LINE__,
                        static_cast<int>(pixels), im.width, im.height);
        const int bpp = memimage::stored_bytes_per_pixel(memimage_gfx::color_mode());
        try {
            im.memory.assign(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(bpp), 0);
        } catch (const std::bad_alloc&) {
            return MEM_IMAGE_NO_MEMORY;
        }
        im.pixels = im.memory.data();
        // Only memory images get a pitch here; for a surface the lock reports it.
        im.pitch = im.width * bpp;
    } else {
        fatal_error(" %s(%d) : illegal alloc type %d for mem image #%d\n", __FILE__, __LINE__, im.kind, n);
    }
    im.allocated = true;
    g_table.charged[static_cast<std::size_t>(n)] = bytes;
    g_table.charged_total += bytes;
    return MEM_IMAGE_OK;
}

// The first negative number ends the list. A failure stops at that image and releases it, while
// those loaded before it stay.
int load_mem_images_data(std::span<const std::uint8_t> image_file, std::span<const std::uint8_t> index_file,
                         const int* list)
{
    if (!g_table.ready || !list)
        return MEM_IMAGE_OK;
    plat::ByteReader img(image_file);
    plat::ByteReader ind(index_file);
    for (const int* p = list; *p >= 0; ++p) {
        const int n = *p;
        // The number must name an entry of the table before anything is stored there.
        check_index(n, __FILE__, __LINE__);
        // Image n's entry is at 2 + 4 * (n - 1), so image 3 is at byte 10. Image 0 has no entry
        // and is fatal here; load-all is the way to read it.
        const std::int64_t at = memimage::index_position(n);
        if (at < 0)
            fatal_error("%s(%d) : index file seek error (probably wrong index %d)", __FILE__, __LINE__, n);
        if (!ind.seek(static_cast<std::size_t>(at)))
            return MEM_IMAGE_READ_ERROR;
        // The offset counts from the start of the image file, so the list can be in any order.
        const std::uint32_t offset = ind.u32();
        if (!ind.ok() || !img.seek(offset))
            return MEM_IMAGE_READ_ERROR;
        const int res = load_one(img, n);
        if (res != MEM_IMAGE_OK) {
            MemImage& im = g_table.images[static_cast<std::size_t>(n)];
            // Still allocated when load_one failed before the old storage was dropped; the entry's
            // size may already be the new one, so the two must not stay together.
            if (im.allocated)
                release(im);
            return res;
        }
    }
    return MEM_IMAGE_OK;
}

int load_mem_images(const char* image_file, const char* index_file, const int* list)
{
    // Checked before the files are read, so without a table even a missing file gives
    // MEM_IMAGE_OK.
    if (!g_table.ready)
        return MEM_IMAGE_OK;
    const auto img = read_whole(image_file);
    if (!img)
        return MEM_IMAGE_OPEN_ERROR;
    const auto ind = read_whole(index_file);
    if (!ind)
        return MEM_IMAGE_OPEN_ERROR;
    return load_mem_images_data(*img, *ind, list);
}

void reset_image_list()
{
    std::fill(std::begin(g_image_list), std::end(g_image_list), -1);
    g_image_list_count = 0;
    g_image_list_made = true;
}

// Adds to what earlier calls gathered, in order of first appearance; reset_image_list starts
// afresh.
void add_animation_images(const sprite_anim_t* definitions, const int* animations)
{
    ensure_image_list();
    if (!definitions || !animations)
        return;
    int defined = 0;
    // Either field at -1 ends the definitions, so the array must hold such an entry.
    while (definitions[defined].frame_count != -1 && definitions[defined].value != -1)
        ++defined;
    for (const int* a = animations; *a != -1; ++a) {
        if (*a < 0 || *a >= defined)
            fatal_error(" %s(%d) : add_animation_images : no animation %d (%d defined)\n", __FILE__, __LINE__, *a,
                        defined);
        const sprite_anim_t& def = definitions[*a];
        for (int j = 0; j < def.frame_count; ++j) {
            const int image = def.frames[j].image;
            const int* used_end = g_image_list + g_image_list_count;
            // A linear search of the filled part: with 5 and 6 listed, frames showing 6 and 7 add
            // just 7.
            if (std::find(static_cast<const int*>(g_image_list), used_end, image) != used_end)
                continue;
            // Repeats are skipped before this test, so a full list still accepts images it already
            // holds.
            if (g_image_list_count >= kImageListSize)
                fatal_error(" %s(%d) : add_animation_images : image list full (%d images)\n", __FILE__, __LINE__,
                            kImageListSize);
            g_image_list[g_image_list_count++] = image;
        }
    }
}

const int* image_list()
{
    ensure_image_list();
    return g_image_list;
}

int image_list_count()
{
    return g_image_list_count;
}

// Replaces an earlier table with the leading definitions. The frames pointers are copied as they
// are, so the caller's frame arrays must outlive the table. A null argument gives an empty table
// that still counts as made.
int init_animation_table(const sprite_anim_t* definitions)
{
    std::size_t count = 0;
    if (definitions)
        while (definitions[count].frame_count != -1 && definitions[count].value != -1)
            ++count;
    try {
        g_anim_table.assign(definitions, definitions + count);
    } catch (const std::bad_alloc&) {
        return MEM_IMAGE_NO_MEMORY;
    }
    g_anim_table_made = true;
    return 0;
}

const std::vector<sprite_anim_t>& animation_table()
{
    return g_anim_table;
}

bool animation_table_made()
{
    return g_anim_table_made;
}
