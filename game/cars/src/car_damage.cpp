// The car damage model: damage entries, effects and collision sounds.
#include "game/cars/car_damage.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/upgrades.hpp"
#include "game/race/bonus.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/particle_bursts.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_racers.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/ini.hpp"

// Cache of the "Armor Levels" settings, indexed by level. GetArmorFactor fills it as levels are
// asked for and Reset empties it, so changed settings are read again.
std::vector<float> CCarDamageManager::m_ArmorFactors;

namespace {

constexpr const char* kDamageSource = "car_damage";
constexpr std::uint32_t kSameHitMs = 60;
constexpr std::uint32_t kScrapeMs = 300;
constexpr std::uint32_t kSmokeMs = 200;
constexpr int kModelArguments = 8;
// Limits how heavy the other object can count in compute_collision_strength: 1 / 0.0006 is a mass
// of about 1667.
constexpr float kMinOtherInverseMass = 0.0006f;

CarDamageHooks g_DamageHooks;

void damage_assert(bool ok, const char* condition, int line, const std::string& message)
{
    if (!ok)
        GetAssertHandler()(condition, kDamageSource, line, message);
}

bool damage_object_used(int index)
{
    // The tests run from left to right, so get_used is reached only with an index inside a table
    // that is set up. Use this before any access to main_objects with an index from outside.
    return index >= 0 && main_objects.status() == 1 && index < main_objects.size() && main_objects.get_used(index);
}

// Searches the opponents for the one that drives this object. The result is a racer number, not an
// object index, and -1 for an object no opponent has.
int racer_number_of(int object)
{
    for (int r = 0; r < get_nr_opponents(); ++r)
        if (seam_get_racer_object(r) == object)
            return r;
    return -1;
}

D3DVECTOR normalised(const D3DVECTOR& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero instead of dividing by zero. In compute_collision_strength this
    // makes the dot product 0, so the strength is not reduced.
    return l > 0.0f ? D3DVECTOR{v.x / l, v.y / l, v.z / l} : D3DVECTOR{};
}

// These three plain functions exist because the race's damage hooks are function pointers, which
// cannot carry a manager with them; they pass the call to the one manager.
int hook_get_points(int object)
{
    return car_damage_manager().GetDamagePoints(object);
}

void hook_set_points(int object, int points)
{
    car_damage_manager().SetDamagePoints(object, points);
}

void hook_set_parts_active(int object, int active)
{
    car_damage_manager().SetDamagedPartsActive(object, active);
}

} // namespace

void set_car_damage_hooks(const CarDamageHooks& hooks)
{
    g_DamageHooks = hooks;
}

CCarDamageManager& car_damage_manager()
{
    static CCarDamageManager manager;
    return manager;
}

// ---- Entries -------------------------------------------------------------------------------

void CCarDamageEntry::AddImpulse(float impulse, int minDamagePoints, float armorFactor)
{
    // At or below the minimum nothing is added, not even minDamagePoints. HandleCollision relies
    // on this when it passes an impulse of 0 for a repeated hit.
    if (impulse <= m_MinImpulse)
        return;
    impulse = std::min(impulse, m_MaxImpulse);
    // With impulses from 1000 to 5000, 0.01 points per impulse and 5 minimum points, an impulse of
    // 3000 gives 2000 x 0.01 + 5 = 25. An armor factor of 0.5 and a damage factor of 1 make that
    // 12.5, rounded up to 13.
    const float points = (impulse - m_MinImpulse) * m_DamagePerImpulse + static_cast<float>(minDamagePoints);
    const double added =
        std::ceil(static_cast<double>(armorFactor) * static_cast<double>(m_DamageFactor) * static_cast<double>(points));
    const double sum = static_cast<double>(m_DamagePoints) + added;
    // The sum is clamped while it is still a double, so a very large hit cannot overflow the
    // conversion to int.
    m_DamagePoints =
        static_cast<int>(std::clamp(sum, static_cast<double>(MIN_DAMAGE_VALUE), static_cast<double>(MAX_DAMAGE_VALUE)));
}

// ---- The manager ---------------------------------------------------------------------------

CCarDamageManager::CCarDamageManager()
{
    // Handler, entry and effects with the same index belong to the same car. Reset clears the
    // handlers but does not replace them.
    for (auto& h : m_Handlers)
        h = std::make_unique<CCarObjectHandler>();
}

void CCarDamageManager::Reset()
{
    // AddCar refuses cars from here until ReadSettings has finished.
    m_SettingsRead = false;
    m_ArmorFactors.clear();
    m_CollisionSamples.clear();
    reset_car_object_index_mapping();
    // Empties the race's hooks, so the race does not reach the manager between a reset and the
    // next ReadSettings.
    set_race_damage_hooks({});
    m_Entries.fill(CCarDamageEntry());
    m_Effects.fill(Effects());
    for (auto& h : m_Handlers)
        h->Clear();
}

void CCarDamageManager::ReadSettings()
{
    // Starting from a reset drops the cars, armor factors and collision samples of the previous
    // settings.
    Reset();
    // The file is registered under the name kCarDamageSettings, by which AddCar and GetArmorFactor
    // find it later.
    config_files().Register("DAMAGE.INI", kCarDamageSettings);
    select_config_file(kCarDamageSettings);
    m_MinDamagePoints = read_ini_value_setting("Damage Limits", "Min");
    m_MaxDamagePoints = read_ini_value_setting("Damage Limits", "Max");
    m_DamageClouds = read_ini_value_setting("Damage Levels", "clouds");
    m_DamageWheels = read_ini_value_setting("Damage Levels", "wheels");
    damage_assert(
        (0 <= m_MinDamagePoints) && (m_MinDamagePoints <= m_MaxDamagePoints),
        "( ( 0 <= m_MinDamagePoints ) && ( m_MinDamagePoints <= m_MaxDamagePoints ) )", __LINE__,
        FormatString("%s(%d) : Limit values invalid. Max.points should be > min.points\n", kDamageSource, __LINE__));
    const auto level = [](int v) { return v >= MIN_DAMAGE_VALUE && v <= MAX_DAMAGE_VALUE; };
    damage_assert(level(m_DamageClouds) && level(m_DamageWheels),
                  "( ( m_DamageClouds >= MIN_DAMAGE_VALUE ) && ( m_DamageClouds <= MAX_DAMAGE_VALUE ) && ( "
                  "m_DamageWheels >= MIN_DAMAGE_VALUE ) && ( m_DamageWheels <= MAX_DAMAGE_VALUE ) )",
                  __LINE__,
                  FormatString("%s(%d) : Damage level for clouds or wheels is invalid. Value should be between %d and "
                               "%d\n",
                               kDamageSource, __LINE__, MIN_DAMAGE_VALUE, MAX_DAMAGE_VALUE));
    m_ScrapeSound = seam_find_static_sound_source("SCHUUR");
    // The order matters: PickCollisionSample takes a pair by its offset, 0 for soft, 2 for mid and
    // 4 for hard, and then one of the two at random.
    static constexpr const char* kHits[6] = {"SOFT_CAR_HIT1", "SOFT_CAR_HIT2", "MID_CAR_HIT1",
                                             "MID_CAR_HIT2",  "HARD_CAR_HIT1", "HARD_CAR_HIT2"};
    for (int k = 0; k < 6; ++k)
        m_HitSounds[static_cast<std::size_t>(k)] = seam_find_static_sound_source(kHits[k]);
    set_race_damage_hooks({&hook_get_points, &hook_set_points, &hook_set_parts_active});
    // Set last, so cars are accepted only once the limits that AddCar divides into impulse ranges
    // are known.
    m_SettingsRead = true;
}

int CCarDamageManager::FindEntry(int object) const
{
    // Free slots have the key -1, so searching for -1 would find a free slot as if it were a car.
    if (object < 0)
        return -1;
    for (int i = 0; i < kMaxDamageCars; ++i)
        if (m_Entries[static_cast<std::size_t>(i)].m_Key == object)
            return i;
    return -1;
}

bool CCarDamageManager::AddCar(int object, int kind, const std::string& model)
{
    // Without the race's damage settings (programs and tests that make cars without a race)
    // a car gets no entry: it takes no damage and makes no collision sound.
    if (!m_SettingsRead)
        return false;
    int slot = -1;
    for (int i = 0; i < kMaxDamageCars && slot < 0; ++i) {
        const int key = m_Entries[static_cast<std::size_t>(i)].m_Key;
        // Slots fill from the front, so a car that was added before is met ahead of the first free
        // slot and gets its old slot again.
        if (key == -1 || key == object)
            slot = i;
    }
    if (slot < 0) {
        damage_assert(
            false, "false", __LINE__,
            FormatString("%s(%d) : Too many cars added. Maximum of cars exceeded.\n", kDamageSource, __LINE__));
        return false;
    }
    CCarDamageEntry& entry = m_Entries[static_cast<std::size_t>(slot)];
    select_config_file(kCarDamageSettings);
    const int count = read_ini_value_setting("Damage Models", "count");
    for (int line = 0; line < count; ++line) {
        select_config_file(kCarDamageSettings);
        char text[256] = {};
        read_ini_string_setting("Damage Models", std::to_string(line).c_str(), text, sizeof(text));
        // The split arguments stay inside the INI code, and the get_ini_argument calls below read
        // them by position. They must all be read before another line is split.
        const int n = get_ini_arguments_online(text, nullptr);
        if (n != kModelArguments) {
            damage_assert(false, "( count == 8 )", __LINE__,
                          FormatString("%s(%d) : The damage model %s has an invalid number of parameters (%d. %s).\n",
                                       kDamageSource, __LINE__, model.c_str(), line, text));
            continue;
        }
        char name[64] = {};
        get_ini_argument_string(0, name, sizeof(name));
        // The name must match exactly, case included, and the first matching line is used.
        if (model != name)
            continue;
        const bool player = kind == DCK_PLAYER;
        // Arguments 1 and 2 are the impulse range for other cars, 3 and 4 the range for the
        // player. Around them stand the model name (0), the body (5), the smoke position (6) and
        // the damage factor (7), which makes the eight.
        const int minimum = get_ini_argument_value(player ? 3 : 1);
        const int maximum = get_ini_argument_value(player ? 4 : 2);
        char body[64] = {};
        get_ini_argument_string(5, body, sizeof(body));
        const int smokeAtFront = get_ini_argument_value(6);
        float factor = 1.0f;
        read_ini_float(7, &factor);

        // The key is written only after the model was found, so a car with an unknown model leaves
        // a free slot free.
        entry.m_Key = object;
        entry.m_DamageFactor = factor;
        // An invalid range is reported and the entry keeps the range it had. The strict comparison
        // also keeps the division below from dividing by zero.
        if (minimum >= 0 && minimum < maximum) {
            entry.m_MinImpulse = static_cast<float>(minimum);
            entry.m_MaxImpulse = static_cast<float>(maximum);
            entry.m_DamagePerImpulse =
                static_cast<float>(m_MaxDamagePoints - m_MinDamagePoints) / static_cast<float>(maximum - minimum);
        } else {
            damage_assert(false, "( ( 0 <= minImpulse ) && ( minImpulse < maxImpulse ) )", __LINE__,
                          FormatString("%s(%d) : Impulse values invalid. Max.impulse should be > min.impulse\n",
                                       kDamageSource, __LINE__));
        }
        m_Effects[static_cast<std::size_t>(slot)].smokeAtFront = smokeAtFront;
        CCarObjectHandler& handler = *m_Handlers[static_cast<std::size_t>(slot)];
        handler.Clear();
        // An object that is not in use is passed on with 0 as its 3D object, since its table entry
        // must not be read.
        handler.SetCar(object, damage_object_used(object) ? main_objects[object].m_object3d : 0);
        // The line number of the model goes along with the body name. A failed load is reported,
        // but the car still counts as added and takes damage.
        const bool loaded = handler.Load(body, line);
        damage_assert(loaded, "loaded", __LINE__,
                      FormatString("%s(%d) : Could not load car objects for damageable car %s.\n", kDamageSource,
                                   __LINE__, model.c_str()));
        return true;
    }
    damage_assert(
        false, "foundModel", __LINE__,
        FormatString("%s(%d) : The damage model %s was not found.\n", kDamageSource, __LINE__, model.c_str()));
    return false;
}

int CCarDamageManager::ArmorLevel(int object) const
{
    // The player is tested before the racers; a car that belongs to neither, such as a cop, has
    // level 0.
    if (object == player_info.object)
        return get_car_upgrade_level(player_info.car_type);
    const int racer = racer_number_of(object);
    if (racer >= 0)
        return get_car_upgrade_level(seam_get_racer_car(racer));
    return 0;
}

float CCarDamageManager::GetArmorFactor(int level)
{
    const std::string file = config_files().GetFileName(kCarDamageSettings);
    // Levels are read in order up to the one asked for: level 3 on an empty cache reads the keys 0
    // to 3. A missing key gives 1.0, which leaves damage unchanged. The limit of 64 keeps a wild
    // level from growing the cache; such a level is reported and also gets 1.0.
    while (level >= static_cast<int>(m_ArmorFactors.size()) && level < 64) {
        CQuorSettings factor(std::to_string(m_ArmorFactors.size()), "Armor Levels", 1.0f, file);
        m_ArmorFactors.push_back(factor.GetFloat());
    }
    const bool inside = 0 <= level && level < static_cast<int>(m_ArmorFactors.size());
    damage_assert(inside, "(0 <= armorLevel) && (armorLevel < m_ArmorFactors.Count())", __LINE__,
                  FormatString("%s(%d) : Armor level %d is invalid.\n", kDamageSource, __LINE__, level));
    return inside ? m_ArmorFactors[static_cast<std::size_t>(level)] : 1.0f;
}

bool CCarDamageManager::CanTakeDamage(int object) const
{
    const int racer = racer_number_of(object);
    // The hook is asked before the game state is looked at, so it is called for racers outside
    // GS_RACING too.
    const bool agentInvulnerable =
        racer >= 0 && g_DamageHooks.agent_invulnerable != nullptr && g_DamageHooks.agent_invulnerable(object);
    if (g_GameState != GS_RACING)
        return false;
    if (object == player_info.object)
        return !get_player_invulnerable() && g_RaceOptions.invulnerable == 0;
    if (racer >= 0)
        return !agentInvulnerable;
    // Cars that are neither the player's nor a racer's have no protection while the race runs.
    return true;
}

void CCarDamageManager::HandleCollision(int object, int other, int kind, float impulse, const D3DVECTOR& point,
                                        bool scrapeAllowed)
{
    // Recorded before the entry is looked up, so collisions of cars without an entry show up as
    // well.
    record_player_call(FormatString("damage collision %d %d %d %.0f %d", object, other, kind,
                                    static_cast<double>(impulse), scrapeAllowed ? 1 : 0));
    const int i = FindEntry(object);
    if (i < 0)
        return;
    CCarDamageEntry& entry = m_Entries[static_cast<std::size_t>(i)];
    Effects& fx = m_Effects[static_cast<std::size_t>(i)];
    const std::uint32_t now = plat::tick_count();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF6 to 10 it gives
    // 20.
    const std::uint32_t since = now - fx.lastHit;
    if (CanTakeDamage(object)) {
        // lastHit is renewed by ignored hits too, so a contact reported every 20 ms does damage
        // only at its first report, until 60 ms pass without one. The zeroed impulse also reaches
        // the effects and sounds below, while a car that cannot take damage keeps its full impulse
        // for them.
        if (since < kSameHitMs)
            impulse = 0.0f;
        entry.AddImpulse(impulse, m_MinDamagePoints, GetArmorFactor(ArmorLevel(object)));
    }
    // Racers and the player get effects and sounds, cops only effects, and other kinds just
    // collect points. The scrape sound is for the player alone.
    if (kind == DCK_PLAYER || kind == DCK_RACER) {
        ApplyDamageEffects(i, impulse, point);
        PlayCollisionSounds(i, other, impulse, since, scrapeAllowed && kind == DCK_PLAYER);
    } else if (kind == DCK_COP) {
        ApplyDamageEffects(i, impulse, point);
    }
    fx.lastHit = now;
}

void CCarDamageManager::ApplyDamageEffects(int i, float impulse, const D3DVECTOR& point)
{
    const CCarDamageEntry& entry = m_Entries[static_cast<std::size_t>(i)];
    // The handler gets the car's total points, not the points of this hit.
    m_Handlers[static_cast<std::size_t>(i)]->ApplyDamagePoints(entry.m_DamagePoints);
    UpdateDamagedWheels(i);
    // An impulse of 400 gives no sparks, 600 gives 0 + 10 = 10, and 70000 gives 2 + 10 = 12. From
    // 700000 on the cap of 30 holds.
    int sparks = static_cast<int>(impulse / 35000.0f);
    if (impulse > 500.0f)
        sparks += 10;
    sparks = std::min(sparks, 30);
    const int car = entry.m_Key;
    if (sparks >= 1) {
        D3DVECTOR at = point;
        if (damage_object_used(car)) {
            const D3DVECTOR& p = d3d_get_object(main_objects[car].m_object3d).position;
            // The particles are created on the car, so the contact point is made relative to its
            // position. Only the position is taken off; the car's rotation is not undone.
            at = {point.x - p.x, point.y - p.y, point.z - p.z};
        }
        seam_create_particles(sparks, 1, 0, car, at); // "Sparks"
    }
    // This looks at the impulse and not at points added, so a car that cannot take damage throws
    // parts as well.
    if (impulse >= entry.m_MinImpulse)
        call_particle_burst(&ParticleBurstHooks::carpart, car, car);
}

void CCarDamageManager::UpdateDamagedWheels(int i)
{
    Effects& fx = m_Effects[static_cast<std::size_t>(i)];
    const CCarDamageEntry& entry = m_Entries[static_cast<std::size_t>(i)];
    // The points must be above the limit, not equal to it, and wheelsBent makes the change happen
    // once instead of at every further hit.
    if (!(m_DamageWheels < entry.m_DamagePoints) || fx.wheelsBent != 0 || !damage_object_used(entry.m_Key))
        return;
    const c_obj_main& car = main_objects[entry.m_Key];
    // Only the first four sub-objects are turned, but a car with fewer than five is left alone.
    // Its flag stays 0, so the next hit tests it again.
    if (car.m_sub_count < 5)
        return;
    for (int w = 0; w < 4; ++w)
        d3d_get_object(car.m_sub_objects[w]).angles.z = 60.0f;
    fx.wheelsBent = 1;
}

bool CCarDamageManager::WheelsBent(int object) const
{
    const int i = FindEntry(object);
    return i >= 0 && m_Effects[static_cast<std::size_t>(i)].wheelsBent != 0;
}

void CCarDamageManager::UpdateDamageClouds()
{
    for (int i = 0; i < kMaxDamageCars; ++i) {
        const CCarDamageEntry& e = m_Entries[static_cast<std::size_t>(i)];
        if (e.m_Key != -1 && e.m_DamagePoints > m_DamageClouds)
            EmitDamageCloud(i);
    }
}

void CCarDamageManager::EmitDamageCloud(int i)
{
    Effects& fx = m_Effects[static_cast<std::size_t>(i)];
    const std::uint32_t now = plat::tick_count();
    // Each slot has its own timer, so every damaged car smokes at its own pace, with more than 200
    // ms between clouds.
    if (now - fx.lastSmoke <= kSmokeMs)
        return;
    const int car = m_Entries[static_cast<std::size_t>(i)].m_Key;
    float half = 0.0f;
    if (damage_object_used(car)) {
        const int mesh = main_objects[car].get_mesh();
        if (mesh >= 0) {
            c_mesh& m = d3d_get_mesh(mesh);
            // The bounds are computed on first need and then kept in the mesh.
            if (m.bounds.computed == 0)
                m.compute_bounds();
            // The z extent of the box corners gives half the car's length: corners from -20 to 24
            // give 22. Without a usable mesh the smoke rises at z = 0.
            float lo = m.bounds.corners[0].z;
            float hi = lo;
            for (const D3DVECTOR& c : m.bounds.corners) {
                lo = std::min(lo, c.z);
                hi = std::max(hi, c.z);
            }
            half = (hi - lo) / 2.0f;
        }
    }
    // The remainder is 0 to 9, so x is a whole number from -5 to 4.
    const float x = static_cast<float>(plat::crt_rand() % 10) - 5.0f;
    const float z = fx.smokeAtFront == 0 ? -half : half;
    seam_create_particles(3, 3, 0, car, {x, 5.0f, z}); // 3 of "BlackSmoke"
    fx.lastSmoke = now;
}

CCarDamageEntry CCarDamageManager::GetDamageEntry(int object) const
{
    const int i = FindEntry(object);
    // An unknown car gets a default entry, not an error. The result is a copy, so changing it does
    // not change the car.
    return i < 0 ? CCarDamageEntry() : m_Entries[static_cast<std::size_t>(i)];
}

void CCarDamageManager::SetDamagePoints(int object, int points)
{
    const int i = FindEntry(object);
    if (i < 0)
        return;
    CCarDamageEntry& entry = m_Entries[static_cast<std::size_t>(i)];
    const int value = std::clamp(points, MIN_DAMAGE_VALUE, MAX_DAMAGE_VALUE);
    const int before = entry.m_DamagePoints;
    entry.m_DamagePoints = value;
    // Only a lower value repairs the parts. Raising the points changes just the number here; the
    // parts follow at the car's next collision, through ApplyDamageEffects.
    if (points < before)
        m_Handlers[static_cast<std::size_t>(i)]->Repair(value);
}

void CCarDamageManager::SetDamagedPartsActive(int object, int active)
{
    const int i = FindEntry(object);
    if (i >= 0)
        m_Handlers[static_cast<std::size_t>(i)]->SetPartsActive(active);
}

CCarObjectHandler& CCarDamageManager::GetCarObjectHandler(int object)
{
    for (auto& h : m_Handlers)
        if (h->GetCar() == object && object != -1)
            return *h;
    damage_assert(false, "( foundIndex != NO_CAR )", __LINE__,
                  FormatString("%s(%d) : Car object Handler for car could not be found\n", kDamageSource, __LINE__));
    // There is no handler to return a reference to, so an unknown car ends the program here.
    // Callers must ask only for cars that AddCar accepted.
    fatal_error("%s(%d) : Car object Handler for car %d could not be found", kDamageSource, __LINE__, object);
}

// ---- Collision sounds -------------------------------------------------------------------

const CollisionSampleSet& CCarDamageManager::GetCollisionSamples(int collObject, const std::string& objectName)
{
    // Each object's line is read from the file once; later hits on it use the stored set. The
    // reference points into m_CollisionSamples, which Reset clears, so it must not be kept.
    for (const CollisionSampleSet& s : m_CollisionSamples)
        if (s.m_ObjectIndex == collObject)
            return s;
    damage_assert(
        !objectName.empty(), "a_ObjectFile.length() > 0", __LINE__,
        FormatString("%s(%d) : No object name for collided object %d.\n", kDamageSource, __LINE__, collObject));
    CollisionSampleSet set;
    set.m_ObjectIndex = collObject;
    std::vector<std::string> tokens;
    {
        // An object without a line of its own gets a single pair, the default sound from ratio 0.0
        // up.
        CQuorSettings line(objectName, "CollisionSamples", "0.0,DEFAULT", kCollisionSoundsFile);
        CString::Tokenize(line.GetString(), ",;", tokens);
    }
    damage_assert((tokens.size() % 2) == 0, "( ( tokens.Count() % 2 ) == 0 )", __LINE__,
                  FormatString("Odd number of arguments in file \"%s\" for entry \"%s\"", kCollisionSoundsFile,
                               objectName.c_str()));
    // Tokens come in pairs of threshold and sound name: "0.0,DEFAULT,1.0,CRASH" gives two samples.
    // The bound k + 1 leaves out an odd last token.
    for (std::size_t k = 0; k + 1 < tokens.size(); k += 2) {
        CollisionSample sample;
        sample.threshold = StringToFloat(tokens[k]);
        sample.name = tokens[k + 1];
        // The name "default" is stored as -1, which sends PickCollisionSample on to the general
        // hit sounds.
        sample.source =
            strcasecmp(sample.name.c_str(), "default") == 0 ? -1 : seam_find_static_sound_source(sample.name);
        set.samples.push_back(sample);
    }
    m_CollisionSamples.push_back(set);
    damage_assert(m_CollisionSamples.back().m_ObjectIndex == collObject,
                  "m_CollisionSamples[m_CollisionSamples.Count()-1].m_ObjectIndex == a_CollObject", __LINE__,
                  "Collision sample set not appended.");
    return m_CollisionSamples.back();
}

int CCarDamageManager::PickCollisionSample(int collObject, const CCarDamageEntry& entry, float impulse)
{
    // The ratio is below 1 for a harmless hit, 1 at the minimum impulse and 2 at the maximum. With
    // a range of 1000 to 5000, 500 gives 0.5 and 3000 gives 2000 / 4000 + 1 = 1.5. Harder hits go
    // above 2, since the impulse is not capped here.
    float ratio = 0.0f;
    if (impulse < entry.m_MinImpulse)
        ratio = impulse / entry.m_MinImpulse;
    else if (entry.m_MaxImpulse > entry.m_MinImpulse)
        ratio = (impulse - entry.m_MinImpulse) / (entry.m_MaxImpulse - entry.m_MinImpulse) + 1.0f;
    else // a model without a damaging range: any hit at its limit sounds hard
        ratio = impulse > entry.m_MinImpulse ? 2.0f : 1.0f;
    const std::string name =
        collObject >= 0 && g_DamageHooks.object_name != nullptr ? g_DamageHooks.object_name(collObject) : "";
    if (!name.empty()) {
        const CollisionSampleSet& set = GetCollisionSamples(collObject, name);
        const CollisionSample* chosen = nullptr;
        float best = -1.0f;
        for (const CollisionSample& s : set.samples)
            if (s.threshold <= ratio && s.threshold > best) {
                best = s.threshold;
                chosen = &s;
            }
        if (chosen != nullptr && chosen->source >= 0)
            return chosen->source;
    }
    // Below 1 is soft, below 1.5 mid and the rest hard, so a ratio of exactly 1.5 already sounds
    // hard.
    const int pair = ratio < 1.0f ? 0 : ratio < 1.5f ? 2 : 4;
    return m_HitSounds[static_cast<std::size_t>(pair + (plat::crt_rand() & 1))];
}

void CCarDamageManager::PlayCollisionSounds(int i, int other, float impulse, std::uint32_t sinceLastHit,
                                            bool scrapeAllowed)
{
    const CCarDamageEntry& entry = m_Entries[static_cast<std::size_t>(i)];
    const int car = entry.m_Key;
    // A scrape is a weak touch soon after another: with a minimum impulse of 900 it must be under
    // 300, within 300 ms of the last hit. Repeated hits that HandleCollision set to 0 qualify. The
    // hit sound below may play as well.
    if (sinceLastHit < kScrapeMs && entry.m_MinImpulse * 0.33333334f > impulse && scrapeAllowed && m_ScrapeSound >= 0)
        seam_handle_object_sound_source(m_ScrapeSound, car, 0);
    // A sound the engine does not know (-1) is skipped.
    const int sound = PickCollisionSample(other, entry, impulse);
    // A sound that is still playing is not started again, so a lasting contact does not restart it
    // at each report.
    if (sound >= 0 && !seam_static_sound_playing(sound))
        seam_handle_object_sound_source(sound, car, 0);
}

// ---- Collision strength -----------------------------------------------------------------

float compute_collision_strength(int object, int other, const D3DVECTOR& speed, const D3DVECTOR& normal)
{
    if (object == -1 || !damage_object_used(object))
        return 0.0f;
    float s = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    // An object that is missing or not in use counts as immovable, with an inverse mass of 0.
    const float otherInverse = damage_object_used(other) ? main_objects[other].m_inv_mass : 0.0f;
    if (other == -1 || otherInverse == 0.0f) {
        const float own = main_objects[object].m_inv_mass;
        // An immovable object of its own (never a damageable car) takes no strength.
        if (own == 0.0f)
            return 0.0f;
        // Against something immovable the car's own mass counts, by half: speed 10 with an inverse
        // mass of 0.001 gives 10 / 0.002 = 5000.
        s = s / (2.0f * own);
    } else {
        // Against a movable object its mass counts instead: speed 10 and an inverse mass of 0.001
        // give 10000. The lower limit holds the result to about 1667 times the speed.
        s = s / std::max(otherInverse, kMinOtherInverseMass);
    }
    if (other != -1)
        return s;
    // Without another object the direction counts too. The second matrix row is the car's up axis:
    // a normal along it, as when landing flat on the ground, brings the strength to 0, while a
    // normal at right angles to it, as from an upright wall, keeps all of it. The absolute value
    // makes the normal's sign irrelevant.
    const D3DMATRIX& m = d3d_get_object(main_objects[object].m_object3d).world;
    const D3DVECTOR u = normalised({m._21, m._22, m._23});
    const D3DVECTOR n = normalised(normal);
    return s * (1.0f - std::fabs(u.x * n.x + u.y * n.y + u.z * n.z));
}
