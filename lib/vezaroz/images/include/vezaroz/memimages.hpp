#pragma once
// The 2D layer's memory images: small pictures (sprites) loaded from an image file and its
// index file (vezaroz/imagefile.hpp) into system-memory surfaces or plain memory,
// converted to the screen's pixel format by the layer's colour mode. Also the needed-image
// list that a set of sprite animations is loaded from, and the layer's copy of the game's
// sprite-animation definitions.
//
// Loading operations return 0, 1000 (a file not opened), 1001 (a read or seek error) or
// 2000 (no memory, or an image file that announces no images). Bad image numbers, sizes
// and kinds are fatal errors.
#include <cstdint>
#include <span>
#include <vector>

#include "vezaroz/memimage_table.hpp"

inline constexpr int kImageListSize = 10000;

// A frame of a sprite animation: a first value (not read by the layer) and an image number.
struct sprite_frame_t {
    std::int32_t value;
    std::int32_t image;
};
// A sprite-animation definition. A list of definitions ends with a record whose frame
// count or second value is -1.
struct sprite_anim_t {
    std::int32_t frame_count;
    std::int32_t value;
    const sprite_frame_t* frames;
};

// Reads the image file's header and makes the table (N + 1 entries).
int alloc_mem_images(const char* image_file, int mode);
// Allocates the pixels or surface of image n from its width and height: 0 or 2000.
int alloc_mem_image(int n);
// Loads the images whose numbers are in list (ended by a negative number) through the
// index file. Does nothing before alloc_mem_images.
int load_mem_images(const char* image_file, const char* index_file, const int* list);

// The same on data already in memory (the name is used in log lines only).
int alloc_mem_images_data(const char* image_name, std::span<const std::uint8_t> image_file, int mode);
int load_mem_images_data(std::span<const std::uint8_t> image_file, std::span<const std::uint8_t> index_file,
                         const int* list);

// The needed-image list: 10000 slots, -1 when empty, always followed by a -1.
void reset_image_list();
// Appends the image numbers of the listed animations (ended by -1) that the list does not
// hold yet, in order of first appearance.
void add_animation_images(const sprite_anim_t* definitions, const int* animations);
const int* image_list();
int image_list_count();

// Copies the leading definitions (up to the end record) into the layer's table: 0 or 2000.
int init_animation_table(const sprite_anim_t* definitions);
const std::vector<sprite_anim_t>& animation_table();
bool animation_table_made();

// What the memory images need of the layer's colour machinery: the colour mode and the
// palette-index and RGB conversions into the screen's pixel format. By default the layer's
// own (get_color_mode, convert_color, store_pixel); a test or fuzz target may put others
// in their place, and an empty set puts the layer's back.
struct MemImageColourOps {
    int (*color_mode)() = nullptr;
    std::uint32_t (*convert_color)(std::uint32_t value, int kind) = nullptr;
    void (*store_pixel)(std::uint32_t value, int kind, void* address) = nullptr;
};
void set_mem_image_colour_ops(const MemImageColourOps& ops);
