// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/app/stand_in_ai.hpp"

#include "game/app/stand_ins.hpp"

void seam_ai_debug_bind_keys()
{
}

void seam_ai_debug_handle_keys()
{
}

void seam_ai_debug_draw(int, int)
{
}

void seam_ai_debug_draw_info()
{
}
