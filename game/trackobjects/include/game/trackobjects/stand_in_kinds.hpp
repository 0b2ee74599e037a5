#pragma once
// What the track objects call of other parts, recorded while recording is on: the object
// fade, the texture detail manager's registration and the 3D sound source of a sound type
// (built, called from here; the source through the race's sound hooks, which the game's
// sound installs); and stand-ins for the parts not built yet: the police cars' set-up; and
// the object connected to the player's car. Each records its call while recording is on
// (stand_ins.hpp); the code that builds the part replaces the body.
#include <string>

// The fade of a knocked-away object, every frame in state 4 ("fade <object>").
void seam_handle_police_light_fade(int object);
// CTextureDetailManager::AddTexture ("detail <texture> <detail name>").
void seam_texture_detail_add(const std::string& texture, const std::string& detail_name);
// A 3D sound source of the sound type at the index of SOUND.INI's type list; its number,
// -1 while the game's sound has not installed its hooks ("3d source <type>").
int seam_add_3d_source_of_type(int sound_type);
// The AI object of a slot of the AI table, handed on to the police car's set-up.
void* seam_ai_object(int slot);
// A police car on its main object ("cop car <object> <vehicle> <slot>"); a real car of its
// cop agent once the AI's link is installed.
void seam_init_cop_car(int object, int vehicle, void* ai_object, int slot);
// The super cop ("supercop <object> <vehicle> <slot>"); a real car of its agent once the
// AI's link is installed.
void seam_init_supercop_car(int object, int vehicle, void* ai_object, int slot);
// The object connected to the player's car (what it tows, its next part), or -1.
int seam_player_connected_object();
