// The sprite-animation sets of the game's 2D graphics.
#include "game/race/menuanim.hpp"

#include <array>
#include <string>

#include "game/race/game_display.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Set at the end of init_anims; load_set and free_set refuse to work without it.
bool g_anims_initialised = false;
// Both paths are filled once by init_anims and read again at each load_set, so they have to
// outlive the call that found them.
char g_image_path[260] = {};
char g_index_path[260] = {};

// Frame lists: every frame's first value is 2, the second its image number.
#define F(n)                                                                                                           \
    sprite_frame_t                                                                                                     \
    {                                                                                                                  \
        2, n                                                                                                           \
    }
const sprite_frame_t kA0[] = {F(30)};
const sprite_frame_t kA1[] = {F(63)};
const sprite_frame_t kA2[] = {F(59), F(60), F(61), F(62)};
const sprite_frame_t kA3[] = {F(3), F(2), F(1), F(4)};
const sprite_frame_t kA4[] = {F(75)};
const sprite_frame_t kA5[] = {F(71)};
const sprite_frame_t kA6[] = {F(74)};
const sprite_frame_t kA7[] = {F(70)};
const sprite_frame_t kA8[] = {F(67)};
const sprite_frame_t kA9[] = {F(73)};
const sprite_frame_t kA10[] = {F(76), F(68)};
const sprite_frame_t kA11[] = {F(77), F(78)};
const sprite_frame_t kA12[] = {F(72)};
const sprite_frame_t kA13[] = {F(69)};
const sprite_frame_t kA14[] = {F(6)};
const sprite_frame_t kA15[] = {F(35)};
const sprite_frame_t kA16[] = {F(47)};
const sprite_frame_t kA17[] = {F(18)};
const sprite_frame_t kA18[] = {F(34)};
const sprite_frame_t kA19[] = {F(5)};
const sprite_frame_t kA20[] = {F(48), F(49), F(50), F(51), F(52), F(53), F(54), F(55), F(56), F(57), F(58)};
const sprite_frame_t kA21[] = {F(19), F(20), F(21), F(22), F(23), F(24), F(25), F(26), F(27), F(28), F(29)};
const sprite_frame_t kA22[] = {F(37), F(38), F(39), F(40), F(41), F(42), F(43), F(44), F(45), F(46)};
const sprite_frame_t kA23[] = {F(7), F(8), F(9), F(10), F(11), F(12), F(13), F(14), F(15), F(16), F(17)};
const sprite_frame_t kA24[] = {F(155), F(156), F(152), F(154), F(153)};
const sprite_frame_t kA25[] = {F(160), F(161), F(158), F(159), F(157)};
const sprite_frame_t kA26[] = {F(121), F(122), F(109), F(110), F(111), F(112), F(113),
                               F(114), F(119), F(120), F(115), F(116), F(117), F(118)};
const sprite_frame_t kA27[] = {F(135), F(136), F(123), F(124), F(125), F(126), F(127),
                               F(128), F(133), F(134), F(129), F(130), F(131), F(132)};
const sprite_frame_t kA28[] = {F(162), F(163), F(164), F(165)};
const sprite_frame_t kA29[] = {F(174), F(175), F(176), F(177)};
const sprite_frame_t kA30[] = {F(166), F(167), F(168), F(169)};
const sprite_frame_t kA31[] = {F(178), F(179), F(180), F(181)};
const sprite_frame_t kA32[] = {F(170), F(171), F(172), F(173)};
const sprite_frame_t kA33[] = {F(182), F(183), F(184), F(185)};
const sprite_frame_t kA34[] = {F(80), F(79), F(81), F(82)};
const sprite_frame_t kA35[] = {F(91), F(92), F(93), F(94)};
const sprite_frame_t kA36[] = {F(83), F(84), F(85), F(86)};
const sprite_frame_t kA37[] = {F(95), F(96), F(97), F(98)};
const sprite_frame_t kA38[] = {F(87), F(88), F(89), F(90)};
const sprite_frame_t kA39[] = {F(99), F(100), F(101), F(102)};
const sprite_frame_t kA40[] = {F(186), F(107)};
const sprite_frame_t kA41[] = {F(106), F(108)};
const sprite_frame_t kA42[] = {F(104), F(103), F(105)};
const sprite_frame_t kA43[] = {F(64), F(65), F(66)};
const sprite_frame_t kA44[] = {F(31), F(32), F(33)};
#undef F

// Takes the frame count from the array itself, so a frame list can grow or shrink without a second
// edit. It needs the array's own name, as std::size does not accept a pointer.
#define A(list)                                                                                                        \
    sprite_anim_t                                                                                                      \
    {                                                                                                                  \
        static_cast<std::int32_t>(std::size(list)), 1, list                                                            \
    }
// An entry's position is the number in its list's name, so kA20 sits at index 20. The sets below
// refer to animations by this position: a list inserted in the middle would shift the later ones
// and make the sets pick other images. The entry with -1, -1 and a null list closes the table and
// has to stay last.
const sprite_anim_t kDefinitions[kSpriteAnimationCount + 1] = {A(kA0),  A(kA1),
                                                               A(kA2),  A(kA3),
                                                               A(kA4),  A(kA5),
                                                               A(kA6),  A(kA7),
                                                               A(kA8),  A(kA9),
                                                               A(kA10), A(kA11),
                                                               A(kA12), A(kA13),
                                                               A(kA14), A(kA15),
                                                               A(kA16), A(kA17),
                                                               A(kA18), A(kA19),
                                                               A(kA20), A(kA21),
                                                               A(kA22), A(kA23),
                                                               A(kA24), A(kA25),
                                                               A(kA26), A(kA27),
                                                               A(kA28), A(kA29),
                                                               A(kA30), A(kA31),
                                                               A(kA32), A(kA33),
                                                               A(kA34), A(kA35),
                                                               A(kA36), A(kA37),
                                                               A(kA38), A(kA39),
                                                               A(kA40), A(kA41),
                                                               A(kA42), A(kA43),
                                                               A(kA44), sprite_anim_t{-1, -1, nullptr}};
#undef A

// Positions in kDefinitions, ended by -1. The first entry, 5, selects kA5 and with it image 71.
// This set and kSet16 have no entry in common, and between them they use positions 0 to 23 plus 43
// and 44; positions 24 to 42 are in neither, so load_set is not asked for them here.
const int kSet8[] = {5, 1, 13, 8, 10, 2, 7, 43, 15, 16, 18, 22, 20, -1};
const int kSet16[] = {0, 44, 3, 4, 6, 9, 11, 12, 14, 17, 19, 23, 21, -1};

// The line is handed down from the public load and free functions, so the message points at the
// call that came too early and not at this check.
void require_init(int line)
{
    if (!g_anims_initialised)
        fatal_error(" %s(%d) : please call init_anims () first", "Menuanim", line);
}

// The data-path lookup of a file; fatal when nothing exists at the resulting path.
void find_file(char* out, const char* name)
{
    // No buffer size is passed along, so the caller's array has to be large enough for the full
    // path; both callers pass the 260-character arrays above.
    get_data_path(out, name);
    if (!plat::file_exists(out))
        fatal_error("Could not open %s", out);
}

// Makes the given set the loaded one. The image list is shared state: it is emptied, filled with
// the images of the set's animations and then handed to the loader together with the two paths.
// Returns 0, or MEM_IMAGE_NO_MEMORY for whatever reason the load failed.
int load_set(const int* set, int line)
{
    require_init(line);
    // Has to come before the reset: the list is what names the images to free, and once it is
    // emptied the earlier ones could no longer be reached through it.
    free_mem_images(image_list());
    reset_image_list();
    add_animation_images(kDefinitions, set);
    if (load_mem_images(g_image_path, g_index_path, image_list()) != MEM_IMAGE_OK) {
        // A load can fail after some images are in, so the list is freed as a whole before the
        // error is returned.
        free_mem_images(image_list());
        return MEM_IMAGE_NO_MEMORY;
    }
    return 0;
}

// Builds the list again from the set instead of relying on what the last load left in it. The set
// passed must therefore be the one that was loaded, otherwise the list names other images than
// those in memory.
int free_set(const int* set, int line)
{
    require_init(line);
    reset_image_list();
    add_animation_images(kDefinitions, set);
    free_mem_images(image_list());
    return 0;
}

} // namespace

// The table carries no count; a reader can stop at the closing entry, whose first value is -1.
const sprite_anim_t* sprite_animation_definitions()
{
    return kDefinitions;
}

const int* anim_set_8bit()
{
    return kSet8;
}

const int* anim_set_16bit()
{
    return kSet16;
}

// Prepares everything load_set depends on: the two file paths, the animation table and the image
// memory. Each failure goes to fatal_error, so the return value is 0 and callers need not look at
// it.
int init_anims(int mode)
{
    find_file(g_image_path, "rc.img");
    find_file(g_index_path, "rc.ind");
    if (init_animation_table(kDefinitions) != 0)
        fatal_error("not enough memory for animations");
    if (alloc_mem_images(g_image_path, mode) != 0)
        fatal_error("Not enough memory for animation data");
    reset_image_list();
    // Set last, so that a load is accepted only after the paths, the table and the memory are in
    // place.
    g_anims_initialised = true;
    return 0;
}

int load_anims_8bit()
{
    return load_set(kSet8, __LINE__);
}

int load_anims_16bit()
{
    return load_set(kSet16, __LINE__);
}

int free_anims_8bit()
{
    return free_set(kSet8, __LINE__);
}

int free_anims_16bit()
{
    return free_set(kSet16, __LINE__);
}

// Both modes prepare the same files and memory and differ only in the set they load. The result is
// that of the load: 0, or MEM_IMAGE_NO_MEMORY.
int init_2d_graphics()
{
    if (g_PaletteMode) {
        write_debug_log("\tLoading anims for 8 bit mode\n");
        init_anims(MEM_IMAGE_SURFACE);
        return load_anims_8bit();
    }
    write_debug_log("\tLoading anims for 16 bit mode\n");
    init_anims(MEM_IMAGE_SURFACE);
    return load_anims_16bit();
}

// The palette mode must still be what it was in init_2d_graphics, because it alone decides which
// set is freed.
void free_2d_graphics()
{
    if (g_PaletteMode) {
        write_debug_log("Freeing anims for 8 bit mode\n");
        free_anims_8bit();
    } else {
        write_debug_log("Freeing anims for 16 bit mode\n");
        free_anims_16bit();
    }
}

// Clears only the flag. The paths, the table and the image memory stay as they are, and the next
// load needs a new init_anims.
void reset_anims_for_tests()
{
    g_anims_initialised = false;
}
