// The track objects: stand-ins; see stand_in_trackobjects.hpp.
#include "game/app/stand_in_trackobjects.hpp"

#include "game/race/bonus.hpp"

void seam_init_game_info()
{
}

void seam_load_animation_types()
{
}

void seam_init_track_object_types()
{
    // The track-object kinds' set-up prepares the bonus items' tables and race timer 17,
    // which the fast-forward boost extends without initialising it.
    init_bonus_items();
}

void seam_load_etappe_animations(const char*)
{
}

void seam_free_etappe_animations()
{
}

void seam_free_connected_object_types()
{
}
