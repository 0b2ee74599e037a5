// The memory-image table and what frees its entries.
#include "vezaroz/memimage_table.hpp"

#include "plat/ddraw.hpp"
#include "quorsupport/debuglog.hpp"

namespace memimage_table {

// Built on the first call, so memimages.cpp can bind its reference while globals are still being
// initialised, in whatever order.
Table& table()
{
    static Table t;
    return t;
}

// im must be an element of the table's own vector: its distance from the start gives the slot of
// its charge.
void release(MemImage& im)
{
    Table& t = table();
    const auto n = static_cast<std::size_t>(&im - t.images.data());
    if (n < t.charged.size()) {
        t.charged_total -= t.charged[n];
        // Zeroed so that a second release does not give the same bytes back twice.
        t.charged[n] = 0;
    }
    im.allocated = false;
    im.pixels = nullptr;
    im.surface.reset();
    // Swapping with an empty vector frees the buffer now; clear() would keep its capacity.
    std::vector<std::uint8_t>().swap(im.memory);
}

void check_index(int n, const char* file, int line)
{
    if (n < 0 || n >= table().max_images)
        fatal_error(" %s(%d) : index out of mem_image array failure %d\n", file, line, n);
}

} // namespace memimage_table

using memimage_table::table;

void free_mem_image(int n)
{
    memimage_table::check_index(n, __FILE__, __LINE__);
    MemImage& im = table().images[static_cast<std::size_t>(n)];
    if (im.kind != MEM_IMAGE_SURFACE && im.kind != MEM_IMAGE_MEMORY)
        fatal_error(" %s(%d) : illegal alloc type %d for mem image #%d\n", __FILE__, __LINE__, im.kind, n);
    if (im.allocated)
        memimage_table::release(im);
}

int free_mem_images(const int* list)
{
    if (!table().ready || !list)
        return 0;
    // free_mem_image skips entries that hold nothing, so a number may be listed twice.
    for (const int* p = list; *p >= 0; ++p)
        free_mem_image(*p);
    return 0;
}

int free_all_mem_images()
{
    if (!table().ready)
        return 0;
    for (int n = 0; n < table().max_images; ++n)
        free_mem_image(n);
    return 0;
}

int max_mem_images()
{
    return table().max_images;
}

bool mem_images_ready()
{
    return table().ready;
}

const MemImage* get_mem_image(int n)
{
    // Unlike check_index, a bad number gives null here instead of ending the program.
    if (n < 0 || n >= table().max_images)
        return nullptr;
    return &table().images[static_cast<std::size_t>(n)];
}
