// Stand-ins for the AI parts not built yet; see ai_seams.hpp.
#include "game/ai/ai_seams.hpp"

#include <string>

#include "game/ai/ai_manager.hpp"

#include "engine/obj_main.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/car_view.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/stand_in_racers.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/effects/debug_lines.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_sound.hpp"

namespace {
bool g_Recording = false;
// Each entry starts as its own index, so racer 3 reads as position 3 until a set call changes it.
int g_RacerPositions[8] = {0, 1, 2, 3, 4, 5, 6, 7};
bool g_RacerFinished[8] = {};

void record(const std::string& what)
{
    // Past 100000 entries new text is dropped, so the log keeps the oldest entries and stops
    // growing.
    if (g_Recording && ai_seam_log().size() < 100000)
        ai_seam_log().push_back(what);
}

bool racer_entry(int racer)
{
    return racer >= 0 && racer < 8;
}

// The size is read on each call, so a racer can move from the fallback tables to its record once
// g_RacerInfo grows to hold it.
bool racer_record(int racer)
{
    return racer >= 0 && racer < static_cast<int>(g_RacerInfo.size());
}
} // namespace

void ai_seam_set_cop_active(int object, int on)
{
    record("cop active " + std::to_string(object) + " " + std::to_string(on));
    set_cop_active(object, on != 0);
}

void ai_seam_update_cop_blink(int)
{
    update_cop_blink();
}

int ai_seam_car_damage(int object)
{
    return seam_get_car_damage(object);
}

void ai_seam_handle_object_sound(int object, int value)
{
    seam_handle_object_sound(object, value);
}

void ai_seam_stop_object_sound(int object)
{
    // The validity check must come first because object indexes main_objects. A negative
    // m_sound_source means there is nothing to stop.
    if (ai_valid_object(object) && main_objects[object].m_sound_source >= 0)
        seam_stop_static_sound(main_objects[object].m_sound_source);
}

int ai_seam_racer_country(int racer)
{
    return seam_racer_country(racer);
}

// The racers' records answer for the racers they hold; the table below for the others
// (the AI's own tests drive agents without records).
int ai_seam_racer_position(int racer)
{
    if (racer_record(racer))
        return g_RacerInfo[static_cast<std::size_t>(racer)].position;
    // A racer outside both ranges gets its own number back, so 12 without a record gives 12.
    return racer_entry(racer) ? g_RacerPositions[racer] : racer;
}

// A racer below 8 that has a record is written in both places, so the table still holds its last
// set position if the record goes away.
void ai_seam_set_racer_position(int racer, int position)
{
    if (racer_record(racer))
        g_RacerInfo[static_cast<std::size_t>(racer)].position = position;
    if (racer_entry(racer))
        g_RacerPositions[racer] = position;
}

bool ai_seam_racer_finished(int racer)
{
    if (racer_record(racer))
        return g_RacerInfo[static_cast<std::size_t>(racer)].finished != 0;
    return racer_entry(racer) && g_RacerFinished[racer];
}

// The two arguments are not interchangeable: racer picks the record or table entry, while car goes
// to set_racer_finished and into the log.
void ai_seam_set_racer_finished(int racer, int car)
{
    if (racer_record(racer))
        set_racer_finished(car);
    if (racer_entry(racer))
        g_RacerFinished[racer] = true;
    record("racer finished " + std::to_string(car));
}

void ai_seam_remove_active_cop(int object)
{
    record("active cop out " + std::to_string(object));
    remove_active_cop(object);
}

void ai_seam_add_debug_line(const D3DVECTOR& from, const D3DVECTOR& to, unsigned first, unsigned second, float width)
{
    record("debug line");
    add_debug_line(from.x, from.y, from.z, to.x, to.y, to.z, first, second, width);
}

// Turning recording off also empties the log and resets both tables, so a caller must read the log
// first. The records in g_RacerInfo are left alone.
void set_ai_seam_recording(bool on)
{
    g_Recording = on;
    ai_seam_log().clear();
    for (int r = 0; r < 8; ++r) {
        g_RacerPositions[r] = r;
        g_RacerFinished[r] = false;
    }
}

std::vector<std::string>& ai_seam_log()
{
    static std::vector<std::string> log;
    return log;
}
