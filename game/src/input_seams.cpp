// Stand-ins for the player's car as the input binding sees it; see input_seams.hpp.
#include "game/input_seams.hpp"

namespace {

CCarControls g_Controls;
InputSeamValues g_Values;

} // namespace

CCarControls& seam_player_car_controls()
{
    return g_Controls;
}

float seam_player_forward_speed(int)
{
    return g_Values.forward_speed;
}

float seam_player_max_speed_kmh(int)
{
    return g_Values.max_speed_kmh;
}

void seam_handle_player_turbo(int, bool on)
{
    if (on)
        ++g_Values.turbo_frames;
}

InputSeamValues& input_seam_values()
{
    return g_Values;
}

void reset_input_seams_for_tests()
{
    g_Controls.Reset();
    g_Values = InputSeamValues();
}
