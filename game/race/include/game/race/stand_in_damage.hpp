#pragma once
// The car damage model as the race reaches it: the cars' damage manager installs its
// functions when a race reads its damage settings (set_race_damage_hooks); until then (the
// race's own tests) a car's points are kept here with the setter's clamp and the damaged
// parts' switch is recorded while a test has turned recording on (stand_ins.hpp).

struct RaceDamageHooks {
    int (*get_points)(int object) = nullptr;
    void (*set_points)(int object, int points) = nullptr;
    void (*set_parts_active)(int object, int active) = nullptr;
};
void set_race_damage_hooks(const RaceDamageHooks& hooks);

// A car's damage points (0..1100) and its setter, which clamps.
int seam_get_car_damage(int object);
void seam_set_car_damage(int object, int points);

// CCarDamageManager::SetDamagedPartsActive.
void seam_set_damaged_parts_active(int object, int active);
