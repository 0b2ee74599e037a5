#pragma once
// The table of the 2D layer's memory images: the entries and what frees them. It sits
// below both the 2D layer, whose exit frees every image, and the loader
// (vezaroz/memimages.hpp), which fills it; neither needs the other for it.
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class DDSurface;
}

inline constexpr int MEM_IMAGE_OK = 0;
inline constexpr int MEM_IMAGE_OPEN_ERROR = 1000;
inline constexpr int MEM_IMAGE_READ_ERROR = 1001;
inline constexpr int MEM_IMAGE_NO_MEMORY = 2000;

// Allocation modes: the kind plus the load-all flag.
inline constexpr int MEM_IMAGE_SURFACE = 2; // a system-memory surface per image
inline constexpr int MEM_IMAGE_MEMORY = 4;  // plain memory per image
inline constexpr int MEM_IMAGE_LOAD_ALL = 1;

// What the pixels of all images of the table together may take. The sizes come from the
// image file; a file that asks for more is treated like a machine out of memory (2000)
// rather than allowed to take all memory there is.
inline constexpr std::uint64_t kMemImagePixelBudget = std::uint64_t(64) << 20;

struct MemImage {
    // Memory kind: the pixels (pitch bytes a row); surface kind: the pixels while the
    // surface is locked for loading, null otherwise.
    std::uint8_t* pixels = nullptr;
    std::shared_ptr<plat::DDSurface> surface; // surface kind only
    int width = 0;
    int height = 0;
    int x_offset = 0;
    int y_offset = 0;
    int kind = 0;
    bool allocated = false;
    int pitch = 0; // memory kind: width x bytes per pixel of the colour mode
    std::vector<std::uint8_t> memory;
};

// Releases what image n holds; a number outside the table or an entry of an unknown kind
// is fatal.
void free_mem_image(int n);
// free_mem_image for each number of a list ended by a negative number; 0.
int free_mem_images(const int* list);
// free_mem_image for every entry; 0. Called by the layer's exit.
int free_all_mem_images();

// The table: -1 entries before alloc_mem_images; an image by number (null outside).
int max_mem_images();
bool mem_images_ready();
const MemImage* get_mem_image(int n);

namespace memimage_table {

// What the loader fills: the entries, what each image's pixels take from the budget, and
// the table's state.
struct Table {
    std::vector<MemImage> images;
    std::vector<std::uint64_t> charged; // bytes each image's pixels take from the budget
    std::uint64_t charged_total = 0;
    int max_images = -1;
    bool ready = false;
    int kind = 0;
};
Table& table();

// Releases what an entry of the table holds, without the checks of free_mem_image.
void release(MemImage& im);
// A number outside the table is fatal (the message names file and line).
void check_index(int n, const char* file, int line);

} // namespace memimage_table
