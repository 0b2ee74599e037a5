// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/app/stand_in_effects.hpp"

void seam_particle_manager_enable(bool)
{
}

void seam_progress_bar_handle()
{
}

void seam_progress_bar_end()
{
}

void seam_texture_detail_manager_instance()
{
}

void seam_progress_bar_start()
{
}

void seam_init_moving_sky()
{
}

void seam_init_particle_emitters()
{
}

void seam_init_radar()
{
}

void seam_init_sparks()
{
}

void seam_init_clouds()
{
}

void seam_exit_moving_sky()
{
}

void seam_delete_texture_detail_manager()
{
}

void seam_update_damage_clouds()
{
}

void seam_draw_moving_sky()
{
}

void seam_draw_clouds()
{
}

void seam_particle_manager_draw()
{
}

void seam_draw_debug_lines()
{
}
