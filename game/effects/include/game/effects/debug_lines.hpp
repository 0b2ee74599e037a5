#pragma once
// The debug-line queue: 3D segments that debugging code asks to be drawn, each as a thin
// tube of three quads shaded from its start colour to its end colour. One-frame lines go
// after the frame's draw; persistent lines stay.
#include <array>
#include <cstdint>
#include <vector>

#include "plat/d3dtypes.hpp"

struct DebugLine {
    D3DVECTOR from, to;
    std::uint32_t from_colour = 0, to_colour = 0; // ARGB
    float width = 0.0f;
    bool one_frame = true;
};

void add_debug_line(float fx, float fy, float fz, float tx, float ty, float tz, std::uint32_t from_colour,
                    std::uint32_t to_colour, float width);
void add_persistent_debug_line(float fx, float fy, float fz, float tx, float ty, float tz, std::uint32_t from_colour,
                               std::uint32_t to_colour, float width);
// Draws every queued line in its own scene (after the frame's scene has ended), then
// drops the one-frame lines. Nothing to draw: no scene.
void draw_debug_lines();

const std::vector<DebugLine>& debug_lines();
void clear_debug_lines();

// The three quads of a line, four corners each: two at the start, the same two moved to
// the end. A line whose points coincide has none.
std::vector<std::array<D3DVECTOR, 4>> debug_line_quads(const DebugLine& line);
