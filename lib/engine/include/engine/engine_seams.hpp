#pragma once
// What the stage loader calls of the game above it: the loading progress bar and the track
// objects, each through a hook the game installs at start-up. Every call is recorded
// (engine_seam_calls) so tests follow the loader.
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

// One step of the loading progress bar ("progress"), handed on to the handler the game
// installed (none: only recorded).
void seam_handle_progress_bar();
// The game's progress step; null removes it.
void rceng_set_progress_handler(void (*handler)());
// A track object of the stage's .omp file ("track object <type> <model> chunk <chunk>"),
// handed on to the placement the game installed (none: only recorded).
void seam_tob_add_track_object(int type, const char* model, const char* file, const D3DVECTOR& rotation,
                               const D3DVECTOR& position, int value, int chunk, int textured);

// The game's track-object placement, installed before the stage loads; null removes it.
using track_object_placement = void (*)(int type, const char* model, const char* file, const D3DVECTOR& rotation,
                                        const D3DVECTOR& position, int value, int chunk, int textured);
void rceng_set_track_object_placement(track_object_placement placement);

std::vector<std::string>& engine_seam_calls();
