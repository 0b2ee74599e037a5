#pragma once
// Bonus items and bonus kinds. A bonus item is a main object whose name selects one of the
// 14 bonus kinds; the item handler bobs it, detects the racer that drives through it, lets
// it fade out and brings it back after its respawn time. The kind decides the item's
// timing values and what a pick-up gives. Three timed effects (player invulnerability,
// frozen AI racers, the player's fast-forward boost) run on race timers 15, 16 and 17.
//
// Fields of the main-object record a bonus item uses: m_name (the kind's key), m_object3d,
// m_bonus_state (the item state), m_drawn, m_active, m_fade_time (fade-out time),
// m_inv_mass (respawn time, negative: never), m_restitution (effect duration),
// m_angular_speed (angle speed), m_light_color. The time stamp and the effect-running
// flag are kept here per main-object index.
#include <memory>
#include <string>
#include <vector>

#include "shared/singleton.hpp"

enum BonusState { BONUS_STATE_IDLE = 0, BONUS_STATE_PICKUP = 1, BONUS_STATE_FADEOUT = 2, BONUS_STATE_DEAD = 3 };

inline constexpr int kBonusTableSize = 3500;
inline constexpr int kInvulnerableTimer = 15;
inline constexpr int kFreezeTimer = 16;
inline constexpr int kFastForwardTimer = 17;

// The category names, in the order the set-up reads them.
inline constexpr const char* kBonusCategories[] = {"RepairBonus", "MoneyBonus", "TurboBonus", "InvulnerableBonus"};

// Set-up at race start: the objects named by BONUS.INI under every category that GAME.INI
// [BONUS] switches off are taken out of handling and drawing.
void init_bonus_settings();
bool is_bonus_kind_enabled(const char* category);
void collect_bonus_object_names(const char* category);
extern std::vector<std::string> g_DisabledBonusNames;

// Items.
void init_bonus_items();
int init_bonus_item(int index, const char* name);
int handle_bonus_item(int index);
// The game time of the item's set-up or last pick-up, and whether its effect runs.
float bonus_item_time_stamp(int index);
bool bonus_item_effect_running(int index);

// Timed effects.
void start_invulnerable_bonus(float seconds);
void start_freeze_racers_bonus(float seconds);
void start_fast_forward_bonus(float seconds, float force);
void set_fast_forward_pending(bool flag);
bool get_fast_forward_pending();
bool get_fast_forward_active();
bool get_player_invulnerable();
void handle_bonus_timers();

// The track object "Particle Birds": 0 waiting, 1 touched (kept in m_bonus_state).
int tob_handle_birds(int index);

// ---- Bonus kinds ---------------------------------------------------------------------------

class CBonus {
public:
    explicit CBonus(std::string name) : m_name(std::move(name)) {}
    virtual ~CBonus() = default;
    CBonus(const CBonus&) = delete;
    CBonus& operator=(const CBonus&) = delete;

    // Sets the item's respawn, fade-out and effect times (fatal unless a kind overrides it).
    virtual void Init(int item);
    virtual void Frame(int item);
    // The kind's effect for the racer (a main-object index); fatal unless overridden.
    virtual void PickUp(int item, int racer);
    // Shrinks the item: its three scales become 0.6 x its scale x.
    virtual void Hide(int item);
    virtual void EffectEnd(int item);

    std::string GetName() const { return m_name; }

private:
    std::string m_name;
};

class CBonusManager : public Singleton<CBonusManager, true> {
public:
    CBonusManager();
    ~CBonusManager() override;

    // The first kind whose name equals the item's name exactly; fatal when none does.
    CBonus* FindBonus(int item);
    void Init(int item);
    void Frame(int item);
    void PickUp(int item, int racer);
    void Hide(int item);
    void EffectEnd(int item);

    const std::vector<std::unique_ptr<CBonus>>& Kinds() const { return m_Kinds; }

private:
    std::vector<std::unique_ptr<CBonus>> m_Kinds;
};

// Functions the kinds share; a racer is given by its main-object index.
bool is_player_object(int racer);
void add_bonus_money(int racer, int amount);
void repair_racer(int racer, int percent);
void add_racer_turbo(int racer, int amount);
void give_racer_nitro(int racer, int value);
void make_racer_invulnerable(int racer, float seconds);
void make_racer_invulnerable_forever(int racer);
void set_fast_forward_pickup(int racer);
void create_bonus_particles(int item, const char* system_name);

// Tests: every bonus state back to program start.
void reset_bonus_for_tests();
