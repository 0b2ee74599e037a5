// The 14 bonus kinds and the bonus manager; see bonus.hpp.
#include <string>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/race/bonus.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_sound.hpp"
#include "plat/clock.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Handles race pickups from one constant table: a row gives a kind's key, timing, effect and
// player extras, and a single handler class interprets the rows. The manager makes one handler per
// row and forwards its calls to the handler whose key equals the item's object name. A pickup runs
// the effect first, then the particles, and then, for the player alone, money, speech or sample,
// and overlay text. The shared functions at the end split effects between the player's state and
// the AI calls.
constexpr int kSpeechPerson = 10; // "Dizu"
constexpr int kSpeechBonus = 9;
constexpr int kSpeechSuperbonus = 10;
// Damage points that equal 100 percent; repair_racer scales by it, and seam_set_car_damage clamps
// to the same upper limit.
constexpr int kFullDamage = 1100;
// About eleven and a half days, so "forever" is an ordinary timed invulnerability that outlasts a
// race.
constexpr float kForeverSeconds = 1000000.0f;

// Init and PickUp have to be overridden by a kind; their base versions end here. Frame, Hide and
// EffectEnd have usable defaults instead.
[[noreturn]] void not_overloaded()
{
    fatal_error("%s(%d): A virtual function of CBonus isn't overloaded!\n", __FILE__, __LINE__);
}

// What a kind gives: its timing values, its effect on the racer, its particle system and
// the extras of the player. A kind is one row of this table.
enum class Effect { None, Repair, FastForward, Invulnerable, Turbo, Freeze, Forever, Nitro };

struct KindRow {
    // Must match the main object's m_name exactly, or FindBonus stops with a fatal error.
    const char* key;
    float respawn;
    bool sets_duration; // false: the effect duration keeps its value
    Effect effect;
    int amount; // repair percent, turbo amount or invulnerable seconds
    const char* particles;
    int money;
    int speech; // 0: a sample instead
    // Needed whenever speech is 0, because PickUp then passes it on; the rows with a speech event
    // leave it null.
    const char* sample;
    int message; // -1: none
};

class CTableBonus final : public CBonus {
public:
    explicit CTableBonus(const KindRow& row) : CBonus(row.key), m_Row(row) {}

    void Init(int item) override
    {
        // The kind's timing is kept in physics fields of the main object: m_inv_mass takes the
        // respawn value, m_restitution the effect duration. The spin is worked out once here from
        // the current frame time.
        c_obj_main& o = main_objects[item];
        o.m_inv_mass = m_Row.respawn;
        o.m_fade_time = 3.0f;
        // Freeze gets 6 and the other kinds 4. The two invulnerability rows leave the field alone,
        // as their length comes from amount or kForeverSeconds.
        if (m_Row.sets_duration)
            o.m_restitution = m_Row.effect == Effect::Freeze ? 6.0f : 4.0f;
        o.m_angular_speed.y = g_timer.get_frame_time() * 600.0f;
        d3d_get_object(o.m_object3d).alpha = 1;
    }

    void PickUp(int item, int racer) override
    {
        switch (m_Row.effect) {
        case Effect::None:
            break;
        case Effect::Repair:
            repair_racer(racer, m_Row.amount);
            break;
        // An AI racer gets nothing from this kind but the particles. For the player the turbo is
        // set to 100, not raised by 100.
        case Effect::FastForward:
            if (is_player_object(racer)) {
                set_fast_forward_pickup(racer);
                set_player_turbo(100);
            }
            break;
        case Effect::Invulnerable:
            make_racer_invulnerable(racer, static_cast<float>(m_Row.amount));
            break;
        case Effect::Turbo:
            add_racer_turbo(racer, m_Row.amount);
            break;
        // Reads back the duration that Init stored, so Init must have run for this item. The racer
        // is not passed on.
        case Effect::Freeze:
            start_freeze_racers_bonus(main_objects[item].m_restitution);
            break;
        case Effect::Forever:
            make_racer_invulnerable_forever(racer);
            break;
        // The row's amount plays no part here; give_racer_nitro adds its own 100 turbo.
        case Effect::Nitro:
            give_racer_nitro(racer, 1);
            break;
        }
        if (m_Row.particles)
            create_bonus_particles(item, m_Row.particles);
        // Everything below is feedback and reward for the player; an AI racer's pickup ends here.
        if (!is_player_object(racer))
            return;
        if (m_Row.money != 0)
            add_bonus_money(racer, m_Row.money);
        if (m_Row.speech != 0)
            seam_say(kSpeechPerson, m_Row.speech);
        else
            seam_play_static_sample(m_Row.sample);
        if (m_Row.message >= 0)
            g_PendingOverlayText = m_Row.message;
    }

private:
    // Refers into kKinds, whose static storage outlives the handlers.
    const KindRow& m_Row;
};

// In the manager's list order.
constexpr KindRow kKinds[] = {
    {"pw_reps_ANIM", 5.0f, true, Effect::Repair, 5, "BonusBlue", 0, 0, "PW_REPS", 26},
    {"pw_repb_ANIM", 5.0f, true, Effect::Repair, 10, "BonusYellow", 0, 0, "PW_REPB", 27},
    {"pw_turbs_ANIM", 5.0f, true, Effect::Turbo, 10, "BonusBlue", 0, 0, "PW_TURBS", 22},
    {"pw_turbb_ANIM", -1.0f, true, Effect::Turbo, 50, "BonusYellow", 0, 0, "PW_TURBB", 23},
    {"pw_nitro_ANIM", -1.0f, true, Effect::Nitro, 0, "BonusSilver", 0, kSpeechSuperbonus, nullptr, 24},
    {"pw_1pts_ANIM", 5.0f, true, Effect::None, 0, "BonusBlue", 500, 0, "PW_1PTS", 18},
    {"pw_5pts_ANIM", 5.0f, true, Effect::None, 0, "BonusYellow", 1000, 0, "PW_5PTS", 19},
    {"pw_10pts_ANIM", -1.0f, true, Effect::None, 0, "BonusRed", 5000, kSpeechBonus, nullptr, 20},
    {"pw_20pts_ANIM", -1.0f, true, Effect::None, 0, "BonusSilver", 10000, kSpeechBonus, nullptr, 21},
    {"pw_godm_ANIM", 5.0f, false, Effect::Invulnerable, 20, "BonusBlue", 0, 0, "PW_INV", 16},
    {"pw_gods_ANIM", -1.0f, false, Effect::Forever, 0, "BonusSilver", 0, kSpeechSuperbonus, nullptr, 17},
    {"pw_fastf_ANIM", 5.0f, true, Effect::FastForward, 0, "BonusRed", 0, kSpeechBonus, nullptr, 25},
    {"pw_stop_ANIM", 15.0f, true, Effect::Freeze, 0, nullptr, 0, 0, "PW_FREEZ", -1},
    {"pw_repc_ANIM", -1.0f, true, Effect::Repair, 100, "BonusRed", 0, kSpeechBonus, nullptr, 28},
};

} // namespace

// ---- CBonus --------------------------------------------------------------------------------

void CBonus::Init(int)
{
    not_overloaded();
}

void CBonus::Frame(int)
{
}

void CBonus::PickUp(int, int)
{
    not_overloaded();
}

void CBonus::Hide(int item)
{
    // Shrinks the item to 60 percent per call: a scale of 1 becomes 0.6, then 0.36. The x scale is
    // used for the three axes, so an uneven scale becomes uniform.
    c_3dobject& o = d3d_get_object(main_objects[item].m_object3d);
    const float s = o.scale.x * 0.6f;
    o.scale = D3DVECTOR{s, s, s};
}

void CBonus::EffectEnd(int)
{
}

// ---- CBonusManager -------------------------------------------------------------------------

CBonusManager::CBonusManager()
{
    // The loop variable has to be a reference, because the handler keeps a reference to it; a copy
    // would be gone after its iteration.
    for (const KindRow& row : kKinds)
        m_Kinds.push_back(std::make_unique<CTableBonus>(row));
}

CBonusManager::~CBonusManager() = default;

// Searches by name on each call and stays owner of the result. An unknown name is fatal, which is
// why the forwarding methods below use the pointer without a null check.
CBonus* CBonusManager::FindBonus(int item)
{
    const std::string name = main_objects[item].m_name;
    for (const auto& kind : m_Kinds)
        if (kind->GetName() == name)
            return kind.get();
    fatal_error("%s(%d): Unknown bonus! (%s)\n", __FILE__, __LINE__, name.c_str());
}

void CBonusManager::Init(int item)
{
    FindBonus(item)->Init(item);
}

void CBonusManager::Frame(int item)
{
    FindBonus(item)->Frame(item);
}

void CBonusManager::PickUp(int item, int racer)
{
    FindBonus(item)->PickUp(item, racer);
}

void CBonusManager::Hide(int item)
{
    FindBonus(item)->Hide(item);
}

void CBonusManager::EffectEnd(int item)
{
    FindBonus(item)->EffectEnd(item);
}

// ---- Shared functions of the kinds ---------------------------------------------------------

bool is_player_object(int racer)
{
    // The lower bound keeps -1 from matching while g_player_object is itself negative.
    return racer >= 0 && racer == g_player_object;
}

void add_bonus_money(int racer, int amount)
{
    if (is_player_object(racer))
        add_player_money(amount);
}

void repair_racer(int racer, int percent)
{
    // 10 percent is 10 * 1100 / 100 = 110 points off. The setter clamps at 0, so a repair larger
    // than the damage leaves an undamaged car.
    seam_set_car_damage(racer, seam_get_car_damage(racer) - percent * kFullDamage / 100);
}

void add_racer_turbo(int racer, int amount)
{
    if (is_player_object(racer))
        set_player_turbo(get_player_turbo() + amount);
    else
        ai_racer_add_turbo(racer, amount);
}

void give_racer_nitro(int racer, int value)
{
    if (is_player_object(racer)) {
        set_player_turbo_bonus(1);
        set_player_turbo(get_player_turbo() + 100);
    } else {
        // The AI call gets the low byte of value, while the player branch ignores value and sets a
        // fixed 1. Both branches add 100 turbo.
        ai_racer_give_nitro(racer, value & 0xFF);
        ai_racer_add_turbo(racer, 100);
    }
}

void make_racer_invulnerable(int racer, float seconds)
{
    // The AI call needs the start tick next to the length; the player's timer is given the seconds
    // alone.
    if (is_player_object(racer))
        start_invulnerable_bonus(seconds);
    else
        ai_racer_make_invulnerable(racer, plat::tick_count(), seconds);
}

void make_racer_invulnerable_forever(int racer)
{
    make_racer_invulnerable(racer, kForeverSeconds);
}

void set_fast_forward_pickup(int racer)
{
    if (is_player_object(racer))
        set_fast_forward_pending(true);
}

void create_bonus_particles(int item, const char* system_name)
{
    seam_create_particle_system(D3DVECTOR{0.0f, 0.0f, 0.0f}, item, system_name);
}
