#pragma once
// The car damage model: every car of the race has one damage entry, keyed by its main
// object, that turns collision impulses into damage points (0 .. 1100, 1100 a total loss)
// by the car's damage model of DAMAGE.INI ("Car Damage Settings"). The manager shows the
// damage on the car through its car object handler (car_objects_damage.hpp), bends the
// wheels, makes sparks, flying car parts and damage smoke, and plays the collision sounds
// (SCHUUR, the six car hits and the per-object samples of Snd_coll.ini).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/cars/car_objects_damage.hpp"
#include "plat/d3dtypes.hpp"

inline constexpr int MIN_DAMAGE_VALUE = 0;
inline constexpr int MAX_DAMAGE_VALUE = 1100;
inline constexpr int kMaxDamageCars = 250;
inline constexpr const char* kCarDamageSettings = "Car Damage Settings";
inline constexpr const char* kCollisionSoundsFile = "Snd_coll.ini";

// The car kinds AddCar is given.
enum DamageCarKind { DCK_GHOST = 0, DCK_PLAYER = 1, DCK_TRAFFIC = 2, DCK_RACER = 3, DCK_COP = 4 };

// One car's damage.
struct CCarDamageEntry {
    int m_Key = -1;
    float m_MinImpulse = 0.0f;
    float m_MaxImpulse = 0.0f;
    int m_DamagePoints = 0;
    float m_DamagePerImpulse = 0.0f;
    float m_DamageFactor = 1.0f;

    // Adds the damage of one impulse: nothing up to the minimum impulse, the impulse
    // limited to the maximum, points from the minimum points on, times the armor and the
    // model factor, rounded up; the sum limited to 1100.
    void AddImpulse(float impulse, int minDamagePoints, float armorFactor);
};

// One sample of a collided object: from this strength ratio on, this sound (-1: the
// generic car hits).
struct CollisionSample {
    float threshold = 0.0f;
    std::string name;
    int source = -1;
};
struct CollisionSampleSet {
    int m_ObjectIndex = -1;
    std::vector<CollisionSample> samples;
};

// What the manager asks of the libraries above the cars; each missing hook answers as
// the race without them: no object names, no invulnerable agents.
struct CarDamageHooks {
    // The object name the track-object loader recorded for a main object ("" none).
    std::string (*object_name)(int object) = nullptr;
    // Whether the agent driving this car is invulnerable now (the agent clears its flag
    // when the time has run out).
    bool (*agent_invulnerable)(int object) = nullptr;
};
void set_car_damage_hooks(const CarDamageHooks& hooks);

class CCarDamageManager {
public:
    CCarDamageManager();
    CCarDamageManager(const CCarDamageManager&) = delete;
    CCarDamageManager& operator=(const CCarDamageManager&) = delete;

    // Registers DAMAGE.INI, reads and checks the limits and levels, looks the collision
    // sounds up, and makes the race's damage points the ones the race reads.
    void ReadSettings();
    // The damage entry and car objects of a car made now; false when refused.
    bool AddCar(int object, int kind, const std::string& model);
    // One collision of a car: damage, effects and sounds by kind (1 the player's car, 3
    // racers and cops, 4 effects only).
    void HandleCollision(int object, int other, int kind, float impulse, const D3DVECTOR& point, bool scrapeAllowed);
    void UpdateDamageClouds();
    CCarDamageEntry GetDamageEntry(int object) const;
    int GetDamagePoints(const CCarDamageEntry& entry) const { return entry.m_DamagePoints; }
    int GetDamagePoints(int object) const { return GetDamagePoints(GetDamageEntry(object)); }
    void SetDamagePoints(int object, int points);
    void SetDamagedPartsActive(int object, int active);
    CCarObjectHandler& GetCarObjectHandler(int object);
    bool CanTakeDamage(int object) const;

    const CollisionSampleSet& GetCollisionSamples(int collObject, const std::string& objectName);
    int PickCollisionSample(int collObject, const CCarDamageEntry& entry, float impulse);

    int GetMinDamagePoints() const { return m_MinDamagePoints; }
    int GetMaxDamagePoints() const { return m_MaxDamagePoints; }
    // The armor factor of an upgrade level, read from [Armor Levels] when first needed.
    float GetArmorFactor(int level);
    bool WheelsBent(int object) const;
    // Every entry free, every handler empty, the settings unread and the race's damage
    // points its own again (a new race; tests).
    void Reset();
    bool SettingsRead() const { return m_SettingsRead; }

private:
    struct Effects {
        std::uint32_t lastSmoke = 0;
        std::uint8_t wheelsBent = 0;
        int smokeAtFront = 1;
        std::uint32_t lastHit = 0;
    };
    int FindEntry(int object) const;
    int ArmorLevel(int object) const;
    void ApplyDamageEffects(int i, float impulse, const D3DVECTOR& point);
    void UpdateDamagedWheels(int i);
    void EmitDamageCloud(int i);
    void PlayCollisionSounds(int i, int other, float impulse, std::uint32_t sinceLastHit, bool scrapeAllowed);

    bool m_SettingsRead = false;
    int m_MinDamagePoints = 0;
    int m_MaxDamagePoints = 0;
    int m_DamageClouds = 0;
    int m_DamageWheels = 0;
    std::array<CCarDamageEntry, kMaxDamageCars> m_Entries;
    std::array<std::unique_ptr<CCarObjectHandler>, kMaxDamageCars> m_Handlers;
    std::array<Effects, kMaxDamageCars> m_Effects;
    int m_ScrapeSound = -1;
    std::array<int, 6> m_HitSounds{-1, -1, -1, -1, -1, -1};
    std::vector<CollisionSampleSet> m_CollisionSamples;
    static std::vector<float> m_ArmorFactors;
};

// The one manager of the program.
CCarDamageManager& car_damage_manager();

// The impulse value of one side of a collision: the contact speed over the other side's
// inverse mass (at least 0.0006), or over twice the object's own against the stage or an
// immovable object; against the stage scaled by 1 - |up . normal|.
float compute_collision_strength(int object, int other, const D3DVECTOR& speed, const D3DVECTOR& normal);
