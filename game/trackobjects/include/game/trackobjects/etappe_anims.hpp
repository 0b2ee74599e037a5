#pragma once
// The object lines of the stage INI (section [Objects]): name, texture and mesh of every
// track object that is drawn from a mesh, held only while the stage loads.
#include <string>

// Reads the [Objects] lines of <base name>.INI. Each line's argument 4 less its first
// character is the name; the file names and extensions of arguments 1 and 0 are the
// texture and the mesh. A Count past the section's keys ends the game naming file, section
// and key; a missing line below it reads as empty. Stands apart from the game (the INI
// functions only), so its fuzz target reads it from memory.
void load_etappe_animations(const char* base_name);
// The last line of that name (case counts): true with its texture and mesh, else false.
bool find_etappe_animation(const std::string& name, std::string& texture, std::string& mesh);
// Forgets every line.
void free_etappe_animations();
// The number of lines held (tests).
int etappe_animation_count();
