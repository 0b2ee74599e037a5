// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/app/stand_in_ai.hpp"

#include "game/app/stand_ins.hpp"

void seam_create_ai_bonus_set()
{
}

void seam_ai_bonus_set_reset()
{
}

void seam_take_shared_collision_group()
{
}

void seam_create_ai_manager()
{
}

void seam_init_ai_waypoints()
{
}

void seam_init_ai_car_class_forces()
{
}

void seam_ai_debug_bind_keys()
{
}

void seam_exit_paths()
{
}

void seam_ai_check_cars_outside_handling_range(int)
{
}

void seam_trigger_paths()
{
}

int seam_ai_watch_object(int entry)
{
    const auto& objects = frame_seams().watch_objects;
    if (entry < 0 || entry >= static_cast<int>(objects.size()))
        return -1;
    return objects[static_cast<std::size_t>(entry)];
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
