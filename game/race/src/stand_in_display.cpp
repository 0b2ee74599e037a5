// The palette-mode display: stand-ins; see stand_in_display.hpp.
#include "game/race/stand_in_display.hpp"

void seam_add_accumulator_texture(const char*)
{
}

void seam_dump_accumulator_picture()
{
}
