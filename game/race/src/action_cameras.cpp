// The race actions' camera calls; see action_cameras.hpp.
#include "game/race/action_cameras.hpp"

#include <string>

#include "game/race/cameras.hpp"
#include "game/race/paths.hpp"
#include "game/race/stand_ins.hpp"

void seam_set_player_camera_kind(int kind)
{
    record_race_call("camera kind " + std::to_string(kind));
    if (game_cameras_made())
        set_player_camera_kind(kind);
}

int seam_find_start_camera_path()
{
    return find_start_camera_path();
}

// Unlike its neighbours this passes the path on without asking game_cameras_made(), as does the
// path search above.
void seam_start_path_camera(int path)
{
    record_race_call("path camera " + std::to_string(path));
    start_path_camera(path);
}

void seam_aim_finish_camera()
{
    record_race_call("finish camera");
    if (game_cameras_made())
        aim_finish_camera();
}

D3DVECTOR seam_aim_game_over_camera()
{
    record_race_call("game over camera");
    if (game_cameras_made())
        return aim_game_over_camera();
    // Without cameras the caller gets the scripted offset, (0, 30, -90) unless a test changed it.
    return race_seam_values().player_camera_offset;
}

void seam_set_game_over_camera_offset(const D3DVECTOR& offset)
{
    if (stand_in_recording() && race_seam_offsets().size() < 100000) // a long wait stays bounded
        race_seam_offsets().push_back(offset);
    if (game_cameras_made())
        set_game_over_camera_offset(offset);
}
