#pragma once
// The cars' call into the engine sound (CCarSound, game/sound/car_sound.hpp), which sits
// above the cars: the game's sound installs the hook; while it is missing the call is only
// recorded while a test has turned recording on (stand_ins.hpp).

// CCarSound::Update of the player's car: gear, RPM and forward speed in km/h.
void seam_car_sound_update(int gear, float rpm, float kmh);

using CarSoundUpdateHook = void (*)(int gear, float rpm, float kmh);
// nullptr takes the hook away.
void set_car_sound_update_hook(CarSoundUpdateHook hook);
