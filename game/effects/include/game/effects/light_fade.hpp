#pragma once
// The light fade of lit objects that were knocked away or damaged: from the first call on,
// an object's light waits "FadeTimeStart" milliseconds of race timer 3, then loses
// "FadeSpeed" alpha units a second until it is out. Both settings come once from
// "Game.ini" [Options] (defaults 5.0 and 2000.0).

// The light's alpha after this frame: 255 while the fade waits, 0 when it is out. The 3D
// object is drawn alpha-blended (mode 3) from the fade's first step.
int fade_object_lights(int object);
// A track object's fade step: the two police light animations never fade (their state
// goes to 0); an object whose light is out leaves the simulation and the collisions (it
// is no longer seen, so nothing meets it) and goes inactive.
int handle_police_light_fade(int object);

// Tests: the settings are read again at the next fade.
void reset_light_fade_for_tests();
