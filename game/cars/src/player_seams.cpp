// Stand-ins for what the player's car asks of parts built later; see player_seams.hpp.
#include "game/cars/player_seams.hpp"

#include "quorsupport/debuglog.hpp"

namespace {

// Building the values first matters at exit: function-local statics are destroyed in reverse order
// of construction, so the call list goes before the values do.
void record(const std::string& call)
{
    player_seam_values(); // keep the values' lifetime ahead of the calls'
    player_seam_calls().push_back(call);
}

// Looks the key up without inserting it, which operator[] would do, so asking for an unset answer
// leaves the map as it was. K is deduced from both the map and the key, so their types must match
// exactly.
template <typename K, typename V>
V value_or(const std::map<K, V>& m, const K& key, V fallback)
{
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

} // namespace

// %.0f rounds both floats to whole numbers: gear 3, 3250.4 rpm and 87.6 km/h are recorded as "car
// sound 3 3250 88".
void seam_car_sound_update(int gear, float rpm, float kmh)
{
    record(FormatString("car sound %d %.0f %.0f", gear, static_cast<double>(rpm), static_cast<double>(kmh)));
}

int seam_find_static_sound_source(const std::string& name)
{
    return value_or(player_seam_values().sources, name, -1);
}

bool seam_static_sound_playing(int source)
{
    return value_or(player_seam_values().playing, source, false);
}

void seam_handle_object_sound_source(int source, int object, int play)
{
    record(FormatString("sound start %d %d %d", source, object, play));
    // The -1 that seam_find_static_sound_source gives for an unset name is still recorded, but
    // never becomes a key in the playing map. The play argument goes into the record only.
    if (source >= 0)
        player_seam_values().playing[source] = true;
}

void seam_stop_static_sound(int source)
{
    record(FormatString("sound stop %d", source));
    if (source >= 0)
        player_seam_values().playing[source] = false;
}

void seam_set_static_sound_volume(int source, int volume)
{
    record(FormatString("sound volume %d %d", source, volume));
}

void seam_set_static_sound_pitch(int source, int pitch)
{
    record(FormatString("sound pitch %d %d", source, pitch));
}

void seam_voices_say(int person, int event)
{
    record(FormatString("say %d %d", person, event));
}

void seam_cop_radio_queue_event(int event, int car)
{
    record(FormatString("radio event %d %d", event, car));
}

void seam_cop_radio_setup_racers(int player_vehicle)
{
    record(FormatString("radio racers %d", player_vehicle));
}

// The vector is left out of the record, and road is written as 1 or 0.
void seam_damage_handle_collision(int object, int other, int kind, float strength, const D3DVECTOR&, bool road)
{
    record(FormatString("damage collision %d %d %d %.0f %d", object, other, kind, static_cast<double>(strength),
                        road ? 1 : 0));
}

// The answer is keyed by the first object alone; the other object and the event have no influence.
float seam_compute_collision_strength(int object, int, const CollisionEvent&)
{
    return value_or(player_seam_values().strength, object, 0.0f);
}

void seam_update_race_positions()
{
    record("race positions");
}

void seam_racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR&)
{
    record(FormatString("agent collision %d %d %.0f", object, other, static_cast<double>(strength)));
}

// An unset agent gives -1, while an unset racer's country below gives 0.
int seam_agent_object(int agent)
{
    return value_or(player_seam_values().agent_objects, agent, -1);
}

int seam_racer_country(int racer)
{
    return value_or(player_seam_values().racer_countries, racer, 0);
}

void seam_add_car_parts(int object)
{
    record(FormatString("car parts %d", object));
}

void seam_create_particles(int kind, int a, int b, int object, const D3DVECTOR& p)
{
    record(FormatString("particles %d %d %d %d %.2f %.2f %.2f", kind, a, b, object, static_cast<double>(p.x),
                        static_cast<double>(p.y), static_cast<double>(p.z)));
}

void seam_play_collision_shake(float strength)
{
    record(FormatString("shake %.0f 18000 35000 1", static_cast<double>(strength)));
}

// One flag answers for whatever number is passed.
bool seam_has_car_upgrade(int)
{
    return player_seam_values().upgrade;
}

PlayerSeamValues& player_seam_values()
{
    static PlayerSeamValues values;
    return values;
}

std::vector<std::string>& player_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Assigns fresh defaults into the same static object, so references taken earlier stay valid and
// see the new values.
void reset_player_seams_for_tests()
{
    player_seam_values() = PlayerSeamValues{};
    player_seam_calls().clear();
}
