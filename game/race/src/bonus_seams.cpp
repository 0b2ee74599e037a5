// Stand-ins for the bonuses' and the script binding's calls into parts not built yet; see
// bonus_seams.hpp.
#include "game/race/bonus_seams.hpp"

#include <algorithm>
#include <cstdio>

#include "game/cars/car_dynamics.hpp"

namespace {

// Stands in for the systems that the bonus code calls, using preset answers and a text log.
// Queries read bonus_seam_values(), where racer objects, range and touch tests and damage can be
// placed, while commands such as speech or particles append a line to bonus_seam_calls(). The
// turbo boost calls are logged and also passed on to the car dynamics. Both stores are
// function-local statics, created on first use and shared by their callers until the reset.
void record(std::string call)
{
    auto& calls = bonus_seam_calls();
    if (calls.size() < 100000) // a long race stays bounded
        calls.push_back(std::move(call));
}

std::string num(double v)
{
    char buf[32];
    // %g drops trailing zeros and keeps six significant digits: 4.0 is logged as "4" and 1000000.0
    // as "1e+06".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

int seam_get_racer_object(int racer)
{
    const auto& objects = bonus_seam_values().racer_objects;
    if (racer < 0 || racer >= static_cast<int>(objects.size()))
        return -1;
    return objects[static_cast<std::size_t>(racer)];
}

bool seam_objects_within_pickup_range(int item, int racer)
{
    // An unset test counts as false, so nothing is in range until one is installed.
    const auto& f = bonus_seam_values().in_range;
    return f && f(item, racer);
}

bool seam_object_touches_player(int index, int player)
{
    const auto& f = bonus_seam_values().touches;
    return f && f(index, player);
}

int seam_scripted_object_init_physics(int index, int frame)
{
    record("scripted part " + std::to_string(index) + " " + std::to_string(frame));
    return -1;
}

void seam_scripted_object_collision(CollisionEvent&, RealObject*)
{
    record("scripted collision");
}

int seam_get_car_damage(int object)
{
    const auto& d = bonus_seam_values().damage;
    // Looks up with find so that a query adds no entry; an object without one is undamaged.
    const auto it = d.find(object);
    return it == d.end() ? 0 : it->second;
}

void seam_set_car_damage(int object, int points)
{
    // Stores the points limited to 0..1100, so repairing past zero or damaging past full cannot
    // leave the range.
    bonus_seam_values().damage[object] = std::clamp(points, 0, 1100);
}

void seam_start_turbo_boost(float force)
{
    // The log holds the force limited to 0..50000, while start_turbo_boost gets it unchanged:
    // 60000 is logged as 50000 and passed on as 60000.
    record("turbo boost " + num(std::clamp(force, 0.0f, 50000.0f)));
    start_turbo_boost(force);
}

void seam_stop_turbo_boost()
{
    record("turbo boost stop");
    stop_turbo_boost();
}

void seam_ai_add_turbo(int object, int amount)
{
    record("ai turbo " + std::to_string(object) + " " + std::to_string(amount));
}

void seam_ai_give_nitro(int object, int value)
{
    record("ai nitro " + std::to_string(object) + " " + std::to_string(value));
}

void seam_ai_make_invulnerable(int object, unsigned, float seconds)
{
    record("ai invulnerable " + std::to_string(object) + " " + num(seconds));
}

void seam_set_penalty_bonus_active(bool on)
{
    bonus_seam_values().penalty_active = on;
    record(std::string("penalty ") + (on ? "1" : "0"));
}

bool seam_is_penalty_bonus_active()
{
    return bonus_seam_values().penalty_active;
}

void seam_create_particle_system(const D3DVECTOR& position, int index, const std::string& name)
{
    record("particles " + name + " " + std::to_string(index) + " at " + num(position.x) + " " + num(position.y) + " " +
           num(position.z));
}

void seam_create_bird_particles(int index, int player)
{
    record("birds " + std::to_string(index) + " " + std::to_string(player));
}

void seam_say(int person, int event)
{
    record("say " + std::to_string(person) + " " + std::to_string(event));
}

int seam_create_object_sound_source(int object, const std::string& sound_type)
{
    record("sound source " + std::to_string(object) + " " + sound_type);
    // Hands out consecutive numbers, so two sources don't share one until a reset restarts the
    // count.
    return bonus_seam_values().next_sound_source++;
}

void seam_handle_object_sound(int object, int value)
{
    record("object sound " + std::to_string(object) + " " + std::to_string(value));
}

std::vector<std::string>& bonus_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

BonusSeamValues& bonus_seam_values()
{
    static BonusSeamValues values;
    return values;
}

void reset_bonus_seams_for_tests()
{
    bonus_seam_calls().clear();
    // Assigning a default object also drops the installed tests, the damage and the penalty flag.
    // References obtained earlier stay valid.
    bonus_seam_values() = BonusSeamValues{};
}
