#pragma once
// The AI's developer overlay: seven function keys switch layers that draw the AI's view of
// the road into the 3D scene (waypoint links, the objects' bounding boxes, a list of lines
// and one of triangles) and print pages of the agents' states and the super cop's values.
// It is bound once per race and drawn by the frame render; it changes nothing in the game.
#include <string>

// The process-wide switches.
struct AiDebugSwitches {
    bool master = false;           // F1; cleared when the race options are read
    bool waypoints = false;        // F3 and F1; starts as GAME.INI's drawwp
    bool solid_boxes = false;      // F2
    bool lines = true;             // F4
    bool polygons = true;          // F7
    int info_page = 0;             // F5: 0 (none) .. 7
    bool position_markers = false; // F6 (no layer reads it)
};
AiDebugSwitches& ai_debug_switches();

// The race options were read: the master goes off and the waypoint layer takes GAME.INI's
// drawwp again.
void ai_debug_display_off();
// Binds CM_KEYB_F1 .. CM_KEYB_F7 of "keyboard0" to the overlay's actions and clears the
// position markers; an input error is fatal with its message.
void ai_debug_bind_keys();
// Once per frame: the actions that rose this frame switch their layers (F3-F7 only while
// the master is on); an input error is fatal with its message.
void ai_debug_handle_keys();

// A white line for the line layer while the master is on; the list holds 50 lines a frame
// and drops the rest.
void ai_debug_add_line(float x1, float y1, float z1, float x2, float y2, float z2);
// The vertices in the line and polygon lists (tests).
int ai_debug_line_vertex_count();
int ai_debug_polygon_vertex_count();

// The drawing of the chunks `start` .. `start + count - 1` (wrapping after the last chunk),
// inside the frame's scene: the waypoint links in tweak mode while their switch is on, then
// while the master is on the objects' boxes, the line list and the polygon list. The line
// and polygon lists are emptied afterwards.
void ai_debug_draw(int start, int count);
void ai_debug_draw_waypoints(int start, int count);
void ai_debug_draw_chunk_objects(int start, int count);
void ai_debug_draw_lines();
void ai_debug_draw_polygons();
// The info page after the scene, while the master is on.
void ai_debug_draw_info();

// Where the pages' text goes: print_text at the render focus unless a test sets its own
// (null: back to print_text).
using AiDebugPrinter = void (*)(int x, int y, const char* text);
void set_ai_debug_printer(AiDebugPrinter printer);

// What the super cop's pages show beyond the agent base's fields; the super cop keeps it
// current while it drives.
struct AiSuperCopView {
    int stage = -1;                      // behaviour stage (AI_STAGE_...)
    int lane = 0;                        // its own lane
    float corner_speed = 0;              // corner speed limit (m/s)
    float curve_angle = 0;               // 0 .. 500
    bool has_target = false;             // it has a current target record
    int target_position = 0;             // 0 unknown, 1 in front of the target, 2 behind it
    float target_distance = 0;           // to the goal point
    float target_z_distance = 0;         // longitudinal offset from the target
    float steer = 0, gas = 0, brake = 0; // drive values
    bool handbrake = false, turbo = false;
};
AiSuperCopView& ai_supercop_view();

// Installs the race's link to ai_debug_display_off (game/race/ai_debug_link.hpp).
void install_ai_debug_link();
