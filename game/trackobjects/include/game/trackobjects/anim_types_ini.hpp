#pragma once
// ANMTYPES.INI read apart from the animation system (the INI functions only), so its fuzz
// target reads it without the game: each type's animation names and its frame list.
#include <string>
#include <vector>

struct AnimTypeFrame {
    int frame = 0;
    int duration = 0; // milliseconds
};

struct AnimTypeEntry {
    std::vector<std::string> names;
    std::vector<AnimTypeFrame> frames;
};

// What the reader calls with the text of a fatal message (the engine's assertion box in the
// game, which does not return). When it returns, the reading stops there.
using AnimTypeFailure = void (*)(const std::string& text);

// Reads the types of the current INI file (set_ini_filename): [General] NrAnims, then for
// each type t the section "Type<t>" with AnimNames (split at commas, equals signs and
// colons), NrFrames and the keys "Frame<p>" of two arguments, frame and milliseconds. Its
// answer is NrAnims; `types` is replaced by the types read unless it is 0. An NrAnims past
// the file's sections or an NrFrames past its section's keys ends the game naming file,
// section and key (fatal_count_past) before anything is made by it; a negative count, a
// missing name list or frame and a frame without two arguments go to `fail`.
int read_anim_types(std::vector<AnimTypeEntry>& types, AnimTypeFailure fail);
