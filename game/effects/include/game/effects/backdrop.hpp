#pragma once
// Two things drawn relative to the active camera in the textured display modes: the
// backdrop (the stage's "SKY" animation scaled by (10, 4, 10) and centred on the camera
// every frame, so it always surrounds the view) and the finish flag (a chequered flag of
// 10 strips of 34 lit vertices, 5 units in front of the camera, waving once the player has
// finished).
#include <plat/d3d.hpp>

#include <array>

// The backdrop: created by init_bkg in the textured modes (with the stage fog on an odd
// rand when GAME.INI [OPTIONS] FOG asks for it), drawn by draw_bkg.
void init_bkg();
void draw_bkg();
// The backdrop's 3D object, or -1 when none was created.
int backdrop_object();
// Tests: forget the backdrop (its 3D object goes with the 3D layer).
void reset_backdrop_for_tests();

inline constexpr int kFlagStrips = 10;
inline constexpr int kFlagStripVertices = 34;

void init_finish_flag();
// Hands set_finish_flag to the race's finish wait (game/race/finish_flag_link.hpp).
void install_finish_flag_hook();
// Shows (1) or hides (0) the flag; the wave period follows the frame time of the moment.
void set_finish_flag(int on);
void draw_finish_flag();

// What the flag keeps between frames, for tests.
struct FinishFlagState {
    int period = 0;  // frames per wave period, two seconds at the frame rate of the moment
    int counter = 0; // the frame within the period
    bool on = false;
    int texture = -1;
};
const FinishFlagState& finish_flag_state();
using FlagStrip = std::array<plat::D3DLVERTEX, kFlagStripVertices>;
const std::array<FlagStrip, kFlagStrips>& finish_flag_vertices();
