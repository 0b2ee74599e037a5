// Bonus items: set-up at race start, the item handler, the timed effects and the track
// object "Particle Birds"; see bonus.hpp.
#include "game/race/bonus.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/race/bonus_ini.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/racer_freeze.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_cars.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "shared/settings.hpp"

// Switches off unwanted bonus objects, runs each bonus item through idle, fade-out and dead, and
// times the effects a pick-up starts. Set-up fills per-object tables that the item handler then
// reads and writes by main-object index, while CBonusManager is told of each pick-up, frame and
// effect end. Invulnerability, freeze and fast forward live apart from the items, as flags paired
// with race timers: a start function raises the flag and handle_bonus_timers lowers it on expiry.
std::vector<std::string> g_DisabledBonusNames;

namespace {

constexpr float kPi = 3.1415927f;

// Per main-object index: the bobbing phase and the height offset the last bobbing step
// added; the time stamp and the effect-running flag of bonus items.
float g_BobPhase[kBonusTableSize];
float g_BobOffset[kBonusTableSize];
float g_TimeStamp[kBonusTableSize];
float g_EffectRunning[kBonusTableSize];

unsigned char g_PlayerInvulnerable = 0;
// start_fast_forward_bonus sets only the active flag; pending changes through its own setter, and
// the timer's expiry clears both.
unsigned char g_FastForwardPending = 0;
unsigned char g_FastForwardActive = 0;

float now()
{
    return g_timer.get_time();
}

// An item index the tables can hold; items outside them are a programming fault.
std::size_t slot(int index)
{
    if (index < 0 || index >= kBonusTableSize)
        fatal_error("%s(%d): Bonus item index %d out of range", __FILE__, __LINE__, index);
    return static_cast<std::size_t>(index);
}

c_3dobject& object3d(int index)
{
    return d3d_get_object(main_objects[index].m_object3d);
}

// The duration rule of the timed effects: the timer's duration plus the new seconds,
// counted from now; 0 when that is not above 0.
int extended_duration(int timer, float seconds)
{
    // The old duration is added whole, not just what is left of it: 5000 ms and 3 new seconds give
    // 8000 ms. Negative seconds shorten it, so 5000 ms and -6 seconds give 0.
    const float d = static_cast<float>(RaceTimers[clock_check_timer_index(timer)].duration) + seconds * 1000.0f;
    return d > 0.0f ? static_cast<int>(d) : 0;
}

} // namespace

// ---- Set-up at race start ------------------------------------------------------------------

bool is_bonus_kind_enabled(const char* category)
{
    CQuorSettings s(category, "BONUS", "GAME.INI");
    return s.GetInt() != 0;
}

void collect_bonus_object_names(const char* category)
{
    for (std::string& name : read_bonus_names(category))
        g_DisabledBonusNames.push_back(std::move(name));
}

void init_bonus_settings()
{
    for (const char* category : kBonusCategories)
        if (!is_bonus_kind_enabled(category))
            collect_bonus_object_names(category);
    // The names of all disabled categories are gathered first, so one pass over the objects is
    // enough. An object matching no name keeps its m_active value.
    const int count = main_objects.size();
    for (int i = 0; i < count; ++i)
        for (const std::string& name : g_DisabledBonusNames)
            if (main_objects[i].m_name == name)
                main_objects[i].m_active = 0;
}

// ---- Items ---------------------------------------------------------------------------------

void init_bonus_items()
{
    for (int i = 0; i < kBonusTableSize; ++i) {
        g_BobOffset[i] = 0.0f;
        // Spreads the phases so that neighbouring items bob out of step: index 0 gets 0.2 pi,
        // index 9 gets 2 pi, and index 10 starts again at 0.2 pi.
        g_BobPhase[i] = static_cast<float>(i % 10 + 1) * kPi * 0.2f;
    }
    // Needed here because start_fast_forward_bonus only sets this timer's duration, while the
    // other two effects initialise theirs at each start.
    clock_init_timer(kFastForwardTimer, 0, 1);
}

int init_bonus_item(int index, const char* name)
{
    const std::size_t s = slot(index);
    c_obj_main& item = main_objects[index];
    item.m_name = name ? name : "";
    g_TimeStamp[s] = now();
    // For bonus items m_inv_mass holds the delay from pick-up to reappearance; a negative value
    // means the item stays dead.
    item.m_inv_mass = -1.0f;
    item.m_fade_time = 1.0f;
    g_EffectRunning[s] = 0.0f;
    // The lift is relative, so a second call for the same item would raise it another 5 units.
    object3d(index).position.y += 5.0f;
    item.m_bonus_state = BONUS_STATE_IDLE;
    // Runs after the defaults above, so they cannot overwrite what Init stores in the item.
    CBonusManager::Instance().Init(index);
    return 1;
}

int handle_bonus_item(int index)
{
    const std::size_t s = slot(index);
    c_obj_main& item = main_objects[index];
    switch (item.m_bonus_state) {
    case BONUS_STATE_IDLE: {
        int racer = -1;
        // Opponents are tested before the player and the first one in range wins, so a player
        // touching the item in the same frame gets nothing.
        for (int i = 0; i < get_nr_opponents(); ++i) {
            const int object = seam_get_racer_object(i);
            if (object >= 0 && seam_objects_within_pickup_range(index, object)) {
                racer = object;
                break;
            }
        }
        if (racer < 0 && g_player_object >= 0 && seam_objects_within_pickup_range(index, g_player_object))
            racer = g_player_object;
        if (racer >= 0) {
            // This one stamp serves the fade, the reappearance and the effect's end, all measured
            // from the pick-up.
            g_TimeStamp[s] = now();
            g_EffectRunning[s] = 1.0f;
            item.m_bonus_state = BONUS_STATE_FADEOUT;
            CBonusManager::Instance().PickUp(index, racer);
        } else {
            CBonusManager::Instance().Frame(index);
            // The sine gives a bob of 0 to 12 units, and the scale below follows it from 0.49 to
            // 0.91; at mid-swing they are 6 and 0.7.
            const float bob = (std::sin(2.0f * now() + g_BobPhase[s]) + 1.0f) * 6.0f;
            c_3dobject& o = object3d(index);
            const float scale = bob * 0.035f + 0.49f;
            o.scale = D3DVECTOR{scale, scale, scale};
            // Takes the last offset out before adding the new one, so the height doesn't drift: at
            // 11 with an old offset of 6 and a new one of 8, the item moves to 13 and its base
            // stays 5.
            o.position.y = o.position.y - g_BobOffset[s] + bob;
            g_BobOffset[s] = bob;
        }
        break;
    }
    case BONUS_STATE_FADEOUT:
        if (now() - g_TimeStamp[s] >= item.m_fade_time) {
            item.m_drawn = 0;
            item.m_bonus_state = BONUS_STATE_DEAD;
        } else {
            CBonusManager::Instance().Hide(index);
        }
        break;
    case BONUS_STATE_DEAD:
        // The delay includes the fade: with a fade of 1 and a delay of 10, the item is gone for
        // about 9. g_BobOffset still matches the height it vanished at, so bobbing resumes from
        // the same base.
        if (item.m_inv_mass >= 0.0f && now() - g_TimeStamp[s] >= item.m_inv_mass) {
            item.m_drawn = 1;
            item.m_bonus_state = BONUS_STATE_IDLE;
        }
        break;
    default:
        break;
    }
    // Checked in every state, since an effect may outlast the fade. m_restitution holds its length
    // here; clearing the flag makes EffectEnd run once per running effect.
    if (g_EffectRunning[s] != 0.0f && now() - g_TimeStamp[s] >= item.m_restitution) {
        CBonusManager::Instance().EffectEnd(index);
        g_EffectRunning[s] = 0.0f;
    }
    object3d(index).update_matrix();
    return 1;
}

float bonus_item_time_stamp(int index)
{
    return g_TimeStamp[slot(index)];
}

bool bonus_item_effect_running(int index)
{
    return g_EffectRunning[slot(index)] != 0.0f;
}

// ---- Timed effects -------------------------------------------------------------------------

void start_invulnerable_bonus(float seconds)
{
    g_PlayerInvulnerable = 1;
    // The argument is worked out before the call, so the old duration is read before the timer is
    // initialised again.
    clock_init_timer(kInvulnerableTimer, extended_duration(kInvulnerableTimer, seconds), 1);
    clock_start_timer(kInvulnerableTimer);
}

void start_freeze_racers_bonus(float seconds)
{
    set_penalty_bonus_active(true);
    clock_init_timer(kFreezeTimer, extended_duration(kFreezeTimer, seconds), 1);
    clock_start_timer(kFreezeTimer);
}

void start_fast_forward_bonus(float seconds, float force)
{
    seam_start_turbo_boost(force);
    clock_set_timer(kFastForwardTimer, extended_duration(kFastForwardTimer, seconds));
    clock_start_timer(kFastForwardTimer);
    g_FastForwardActive = 1;
}

void set_fast_forward_pending(bool flag)
{
    g_FastForwardPending = flag ? 1 : 0;
}

bool get_fast_forward_pending()
{
    return g_FastForwardPending != 0;
}

bool get_fast_forward_active()
{
    return g_FastForwardActive != 0;
}

bool get_player_invulnerable()
{
    return g_PlayerInvulnerable != 0;
}

// Each flag is tested before its timer, so a timer with no running effect ends nothing. Expiry
// also sets the duration to 0, because extended_duration would otherwise add the finished effect's
// time to the next one.
void handle_bonus_timers()
{
    if (g_PlayerInvulnerable == 1 && clock_timer_expired(kInvulnerableTimer)) {
        g_PlayerInvulnerable = 0;
        clock_set_timer(kInvulnerableTimer, 0);
    }
    if (is_penalty_bonus_active() && clock_timer_expired(kFreezeTimer)) {
        set_penalty_bonus_active(false);
        clock_set_timer(kFreezeTimer, 0);
    }
    if (g_FastForwardActive != 0 && clock_timer_expired(kFastForwardTimer)) {
        seam_stop_turbo_boost();
        clock_set_timer(kFastForwardTimer, 0);
        g_FastForwardActive = 0;
        g_FastForwardPending = 0;
        set_player_turbo_state(0);
    }
}

// ---- Particle birds ------------------------------------------------------------------------

int tob_handle_birds(int index)
{
    // m_bonus_state remembers the contact: birds appear once when the player first touches the
    // object, and again only after the touch has been broken.
    c_obj_main& o = main_objects[index];
    if (o.m_bonus_state == 0) {
        if (seam_object_touches_player(index, g_player_object)) {
            seam_create_bird_particles(index, g_player_object);
            o.m_bonus_state = 1;
        }
    } else if (o.m_bonus_state == 1) {
        if (!seam_object_touches_player(index, g_player_object))
            o.m_bonus_state = 0;
    }
    return 1;
}

// Clears only this file's own state; the race timers and the freeze flag kept elsewhere stay as
// they are.
void reset_bonus_for_tests()
{
    g_DisabledBonusNames.clear();
    for (int i = 0; i < kBonusTableSize; ++i) {
        g_BobPhase[i] = g_BobOffset[i] = g_TimeStamp[i] = g_EffectRunning[i] = 0.0f;
    }
    g_PlayerInvulnerable = g_FastForwardPending = g_FastForwardActive = 0;
}
