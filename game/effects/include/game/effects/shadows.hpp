#pragma once
// The shadows of drawn objects, through the engine's per-object draw callback: the
// player's car (and a trailer it tows) casts a projected shadow in the textured display
// modes (the road triangles under its outline clipped to a beam from high above and drawn
// again with "S_SHADOW.PCX", so the shadow follows every bump); every other object with a
// shadow lays its own four-cornered shadow mesh on the road under its corners (the quad
// shadow), within 5 chunks of the player.
#include <cstdint>

#include "game/effects/shadow_clip.hpp"

// Installs object_shadow_handler as the engine's draw callback.
void init_shadow_handler();
// The shadow of one object: quad in the untextured modes, projected for the player's car
// and its trailer, quad otherwise.
void object_shadow_handler(int object);
void draw_object_shadow(int object);
void draw_object_quad_shadow(int object);

// Draws the road, land and extra triangles of one chunk clipped to the volume. Kind 2
// draws `chunk` (first = true starts the frame's list of drawn chunks; a chunk already in
// it draws nothing and gives false); kind 0 the chunk after the highest drawn, kind 1 the
// one before the lowest.
bool DrawShadowPolygon(int kind, int chunk, const CClipVolume& volume, std::uint32_t colour, bool first);

// The beam's apex, high above the track.
inline constexpr D3DVECTOR kShadowApex{0.0f, 100000.0f, 0.0f};
// The projected shadow's colour: black at half alpha.
inline constexpr std::uint32_t kShadowColour = 0x80000000u;
