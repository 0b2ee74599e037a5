#pragma once
// What the race HUD reads of the player's car that needs the running world: whether it faces
// along the road, its engine's revolutions and its damage points. By default these come from
// the car objects, the player's physics vehicle and the damage model; a test installs its own.
struct OverlayPlayerSource {
    int (*forward_side)() = nullptr;          // 1 facing along the road, 0 the wrong way
    bool (*engine_rpm)(float& rpm) = nullptr; // false when the player has no physics vehicle
    int (*damage_points)() = nullptr;         // 0 .. 1100
};

// Installs a source; a null function falls back to the game's own.
void set_overlay_player_source(const OverlayPlayerSource& source);

int overlay_player_forward_side();
bool overlay_player_engine_rpm(float& rpm);
int overlay_player_damage_points();
