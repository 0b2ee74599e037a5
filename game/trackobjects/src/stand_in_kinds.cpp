// The parts the track objects call that are not built yet; see stand_in_kinds.hpp.
#include "game/trackobjects/stand_in_kinds.hpp"

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/cops.hpp"
#include "game/effects/light_fade.hpp"
#include "game/effects/texture_detail.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/trackobjects/stand_ins.hpp"

void seam_handle_police_light_fade(int object)
{
    record_trackobject_call("fade " + std::to_string(object));
    handle_police_light_fade(object);
}

void seam_texture_detail_add(const std::string& texture, const std::string& detail_name)
{
    record_trackobject_call("detail " + texture + " " + detail_name);
    CTextureDetailManager::Instance().AddTexture(detail_name.c_str());
}

int seam_add_3d_source_of_type(int sound_type)
{
    record_trackobject_call("3d source " + std::to_string(sound_type));
    return seam_create_3d_source_of_type(sound_type);
}

void* seam_ai_object(int)
{
    return nullptr;
}

void seam_init_cop_car(int object, int vehicle, void*, int slot)
{
    record_trackobject_call("cop car " + std::to_string(object) + " " + std::to_string(vehicle) + " " +
                            std::to_string(slot));
    // With the AI in the race (its link carries the police cars' handler) the parked car
    // becomes its cop's car; without it the record stands as placed.
    if (car_ai_link().local_cop_handler != nullptr)
        init_cop_car(object, vehicle, slot);
}

void seam_init_supercop_car(int object, int vehicle, void*, int slot)
{
    record_trackobject_call("supercop " + std::to_string(object) + " " + std::to_string(vehicle) + " " +
                            std::to_string(slot));
    // As the police cars: a real car of the super cop's agent once the AI's link is installed.
    if (car_ai_link().supercop_handler != nullptr)
        init_supercop_car(object, vehicle, slot);
}

int seam_player_connected_object()
{
    if (g_player_object < 0 || !main_objects.get_used(g_player_object))
        return -1;
    return main_objects[g_player_object].m_next_part;
}
