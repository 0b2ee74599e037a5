#pragma once
// The game's sprite-animation sets over rc.img/rc.ind: the 45 animation definitions, the
// set drawn in the 8-bit palette mode and the set of the 16-bit modes, loaded into the 2D
// layer's memory images through its needed-image list; and the race's 2D graphics start-up
// and shut-down, which load and free the set of the display's mode.
#include "vezaroz/memimages.hpp"

inline constexpr int kSpriteAnimationCount = 45;

// The definitions (ended by the end record) and the two sets (ended by -1).
const sprite_anim_t* sprite_animation_definitions();
const int* anim_set_8bit();
const int* anim_set_16bit();

// Checks rc.img and rc.ind (a missing one is fatal "Could not open <path>"), makes the
// animation table and the image table with the allocation mode, empties the image list; 0.
int init_anims(int mode);
// Frees the images loaded last, then loads the set: 0, or 2000 with none of its images
// left loaded. Before init_anims: fatal.
int load_anims_8bit();
int load_anims_16bit();
// Frees the set's own images; 0. Before init_anims: fatal.
int free_anims_8bit();
int free_anims_16bit();

// The race's 2D graphics: by the palette mode, the log line, init_anims(2) and the mode's
// set (its result); at exit the log line and the same set freed.
int init_2d_graphics();
void free_2d_graphics();

// Forgets that init_anims ran (tests).
void reset_anims_for_tests();
