// The palette-mode display: stand-ins; see stand_in_display.hpp.
#include "game/app/stand_in_display.hpp"

void seam_init_color_key_bufferscreen()
{
}

void seam_wait_for_vertical_blank()
{
}
