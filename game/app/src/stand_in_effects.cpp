// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/app/stand_in_effects.hpp"

#include "game/effects/debug_lines.hpp"
#include "game/effects/texture_detail.hpp"

// Forwards the program's texture detail and debug line calls to game/effects; init_game fetches
// the manager and exit_game has it deleted.
void seam_texture_detail_manager_instance()
{
    CTextureDetailManager::Instance();
}

void seam_delete_texture_detail_manager()
{
    CTextureDetailManager::DeleteInstance();
}

void seam_draw_debug_lines()
{
    draw_debug_lines();
}
