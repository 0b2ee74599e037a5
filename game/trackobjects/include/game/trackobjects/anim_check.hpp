#pragma once
// The start-up check of the stage's files: every mesh and texture that the stage INI's
// object lines and the general and stage 3D animation files name must exist in a resource
// container or on disk; the existing textures are registered for texture detail. Anything
// missing ends the game with the list.

// Returns only when nothing is missing.
void init_game_info();
