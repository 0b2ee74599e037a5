#pragma once
// The race timeline's sample content: one texture of colour bands (HUDTLINE.TGA) that every
// timeline mesh takes its colour from, the meshes (the strip's panel, the checkpoint and
// finish bars, the portraits' flags, pointers and the player's border), their animations in
// ANIMGEN.INI and the timeline's items of ovl_gen.ini. The items' colours are white: the
// race overlay recolours a portrait's items with the portrait's colour and the finish
// marker's with the finish bar's, so what a person sees comes from the bands. Places and
// colours: gen/race_hud_timeline.hpp.
#include <string>
#include <vector>

#include "gen/race_hud_timeline.hpp"
#include "respack/respack.hpp"

namespace gen::race_hud_timeline {

// The container items (the texture and the meshes) and the animations.
std::vector<respack::Item> items();
std::vector<std::string> animation_names();
std::vector<std::string> animation_lines();

// The timeline's part of ovl_gen.ini: the names for the [Composites], [Elements] and
// [Strings] lists and every item's section.
struct OverlayPart {
    std::vector<std::string> composites, elements, strings;
    std::vector<std::string> sections;
};
OverlayPart overlay_part();

} // namespace gen::race_hud_timeline
