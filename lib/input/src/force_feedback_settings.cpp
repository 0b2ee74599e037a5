// The force-feedback settings: see force_feedback_settings.hpp.
#include "input/force_feedback_settings.hpp"

#include <cstdlib>

#include "shared/settings.hpp"

namespace {

// The order of both tables must match the kFfSurface constants, because Load uses one index for
// the key, the section and the arrays it fills.
const char* const kFfSurfaceKeys[kFfSurfaceCount] = {"SURFACE_NONE",       "SURFACE_DEFAULT",    "SURFACE_ASPHALT",
                                                     "SURFACE_PAVEMENT",   "SURFACE_LIGHTGRASS", "SURFACE_DARKGRASS",
                                                     "SURFACE_LIGHTWATER", "SURFACE_DARKWATER",  "SURFACE_SAND",
                                                     "SURFACE_MUD",        "SURFACE_SNOW"};

// The sections of the surfaces DEFAULT .. SNOW.
const char* const kFfSurfaceSections[kFfSurfaceCount] = {
    "SurfaceEffect",           "SurfaceDefaultEffect",   "SurfaceAsphaltEffect",    "SurfacePavementEffect",
    "SurfaceLightGrassEffect", "SurfaceDarkGrassEffect", "SurfaceLightWaterEffect", "SurfaceDarkWaterEffect",
    "SurfaceSandEffect",       "SurfaceMudEffect",       "SurfaceSnowEffect"};

// One key read once: a missing key is written back with its default when the object goes.
int ff_int(const char* file, const char* section, const char* key, int def = 0)
{
    // The caller's order is file, section, key, but CQuorSettings takes the key first and the file
    // last.
    CQuorSettings s(key, section, def, file);
    return s.GetInt();
}

// A decimal key ("%f" text); its default is written as the whole number 0.
double ff_decimal(const char* file, const char* section, const char* key)
{
    CQuorSettings s(key, section, 0, file);
    // strtod gives 0.0 for text that does not start with a number and ignores what follows one, so
    // "0.25 s" reads as 0.25 and no error is reported.
    return std::strtod(s.GetString().c_str(), nullptr);
}

// Magnitude, periods, waveform, envelope (the priority is read by the caller where a block
// has one).
void ff_read_periodic_tail(const char* section, PeriodicEffectSettings& b, bool with_priority)
{
    const char* f = ForceFeedbackSettings::kEffectsFile;
    // Keys are looked up in the given section of the effects file, and a missing one leaves 0 in
    // the block, not the value it held before.
    b.magnitude = ff_int(f, section, "Magnitude");
    b.min_period = ff_decimal(f, section, "MinimumPeriod");
    b.max_period = ff_decimal(f, section, "MaximumPeriod");
    b.waveform = ff_int(f, section, "PeriodicWaveform");
    if (with_priority)
        b.priority = ff_int(f, section, "Priority");
    b.attack_level = ff_int(f, section, "AttackLevel");
    b.attack_time = ff_decimal(f, section, "AttackTime");
    b.fade_level = ff_int(f, section, "FadeLevel");
    b.fade_time = ff_decimal(f, section, "FadeTime");
}

} // namespace

// Loads at once, so a constructed object already holds the values of both files or their defaults.
ForceFeedbackSettings::ForceFeedbackSettings()
{
    Load();
}

// Reads the user's strength levels from the game file and the rest from the effects file. The
// order matters in one place: the surface numbers must be in m_SurfaceNumbers before SurfaceIndex
// is asked for a block, since it searches that array.
void ForceFeedbackSettings::Load()
{
    const char* g = kGameFile;
    // With none of these keys present the level is 2, for which LevelPercentage gives the maximum,
    // 100.
    m_Levels.level = ff_int(g, "InputGeneral", "ForceFeedbackLevel", 2);
    m_Levels.minimum = ff_int(g, "InputGeneral", "ForceFeedbackMinimumLevel", 50);
    m_Levels.average = ff_int(g, "InputGeneral", "ForceFeedbackAverageLevel", 75);
    m_Levels.maximum = ff_int(g, "InputGeneral", "ForceFeedbackMaximumLevel", 100);

    const char* f = kEffectsFile;
    // These switches default to 0, unlike the levels above, so an effect whose key is missing
    // counts as 0 here.
    m_Enabled.engine = ff_int(f, "Effects", "HumminEngine");
    m_Enabled.spring = ff_int(f, "Effects", "Spring");
    m_Enabled.surface = ff_int(f, "Effects", "Surface");
    m_Enabled.collision_shake = ff_int(f, "Effects", "CollisionShake");
    m_Enabled.collision_impulse = ff_int(f, "Effects", "CollisionImpulse");
    m_Enabled.slope = ff_int(f, "Effects", "Slope");

    // These give the number that stands for each waveform name. A missing PeriodicWaveform reads
    // 0, which is also the default number of Sine.
    m_Waveforms.sine = ff_int(f, "Waveforms", "Sine", 0);
    m_Waveforms.sawtooth_up = ff_int(f, "Waveforms", "SawtoothUp", 1);
    m_Waveforms.sawtooth_down = ff_int(f, "Waveforms", "SawtoothDown", 2);
    m_Waveforms.triangle = ff_int(f, "Waveforms", "Triangle", 3);
    m_Waveforms.square = ff_int(f, "Waveforms", "Square", 4);

    // The pairs are copied but hold pointers, so the loop body writes straight into the two member
    // blocks.
    for (auto [section, block] : {std::pair{"RegularEngine", &m_RegularEngine}, {"HeavyEngine", &m_HeavyEngine}}) {
        block->magnitude = ff_int(f, section, "Magnitude");
        block->min_period = ff_decimal(f, section, "MinimumPeriod");
        block->max_period = ff_decimal(f, section, "MaximumPeriod");
        block->waveform = ff_int(f, section, "PeriodicWaveform");
        block->priority = ff_int(f, section, "Priority");
        block->attack_level = ff_int(f, section, "AttackLevel");
        block->attack_time = ff_decimal(f, section, "AttackTime");
        block->fade_level = ff_int(f, section, "FadeLevel");
        block->fade_time = ff_decimal(f, section, "FadeTime");
    }

    m_Spring.magnitude = ff_int(f, "SpringEffect", "Magnitude");
    m_Spring.priority = ff_int(f, "SpringEffect", "Priority");

    // The numbers first: each surface section goes into the block its number finds, so
    // surfaces sharing a number share a block (the later section's values win).
    for (int i = 0; i < kFfSurfaceCount; ++i)
        m_SurfaceNumbers[static_cast<std::size_t>(i)] = ff_int(f, "SurfaceID", kFfSurfaceKeys[i], i - 1);
    // Frictions are stored by the surface's own position, not through SurfaceIndex, so surfaces
    // that share a number still keep separate frictions.
    for (int i = 0; i < kFfSurfaceCount; ++i)
        m_SurfaceFrictions[static_cast<std::size_t>(i)] = ff_int(f, "SurfaceFriction", kFfSurfaceKeys[i]);
    {
        // SurfaceIndex tests the number of kFfSurfaceNone first, so this lookup gives the block of
        // kFfSurfaceNone whatever number the file holds. Its priority is read here because the
        // call below passes false and leaves that field alone.
        PeriodicEffectSettings& none = m_Surfaces[SurfaceIndex(m_SurfaceNumbers[kFfSurfaceNone])];
        none.priority = ff_int(f, "SurfaceEffect", "Priority");
        ff_read_periodic_tail("SurfaceEffect", none, false);
    }
    // By default SURFACE_SAND has number 7 and SURFACE_MUD 8, and each finds its own block. If the
    // file gives SURFACE_MUD the number 7 too, the search stops at sand, so SurfaceMudEffect
    // overwrites the sand values and the mud block is not filled.
    for (int i = kFfSurfaceDefault; i < kFfSurfaceCount; ++i)
        ff_read_periodic_tail(kFfSurfaceSections[i],
                              m_Surfaces[SurfaceIndex(m_SurfaceNumbers[static_cast<std::size_t>(i)])], false);

    m_Slope.min_magnitude = ff_int(f, "SlopeEffect", "MinimumMagnitude");
    m_Slope.max_magnitude = ff_int(f, "SlopeEffect", "MaximumMagnitude");
    // The key is spelled this way in the file, so changing the spelling here would lose existing
    // settings. The text is read as a decimal and cut toward zero: "7.8" gives 7.
    m_Slope.angle_to_max = static_cast<int>(ff_decimal(f, "SlopeEffect", "AngelInherentToMaximumMagnitude"));
    m_Slope.direction = ff_int(f, "SlopeEffect", "Direction");
    m_Slope.priority = ff_int(f, "SlopeEffect", "Priority");
    m_Slope.attack_level = ff_int(f, "SlopeEffect", "AttackLevel");
    m_Slope.attack_time = ff_decimal(f, "SlopeEffect", "AttackTime");
    m_Slope.fade_level = ff_int(f, "SlopeEffect", "FadeLevel");
    m_Slope.fade_time = ff_decimal(f, "SlopeEffect", "FadeTime");

    const char* ci = "CollisionImpulseEffect";
    m_CollisionImpulse.min_magnitude = ff_int(f, ci, "MinimumMagnitude");
    m_CollisionImpulse.max_magnitude = ff_int(f, ci, "MaximumMagnitude");
    // Read as decimal text and cut to a whole number, whereas the slope direction above is read
    // directly as an integer.
    m_CollisionImpulse.direction = static_cast<int>(ff_decimal(f, ci, "Direction"));
    m_CollisionImpulse.priority = ff_int(f, ci, "Priority");
    m_CollisionImpulse.attack_level = ff_int(f, ci, "AttackLevel");
    m_CollisionImpulse.attack_time = ff_decimal(f, ci, "AttackTime");
    m_CollisionImpulse.fade_level = ff_int(f, ci, "FadeLevel");
    m_CollisionImpulse.fade_time = ff_decimal(f, ci, "FadeTime");

    const char* cs = "CollisionShakeEffect";
    m_CollisionShake.min_magnitude = ff_int(f, cs, "MinimumMagnitude");
    m_CollisionShake.max_magnitude = ff_int(f, cs, "MaximumMagnitude");
    // A shake has a period, a waveform and a duration where the impulse above has a direction; the
    // magnitude range and the envelope are read the same way for both.
    m_CollisionShake.period = ff_decimal(f, cs, "Period");
    m_CollisionShake.waveform = ff_int(f, cs, "PeriodicWaveform");
    m_CollisionShake.duration = ff_decimal(f, cs, "Duration");
    m_CollisionShake.priority = ff_int(f, cs, "Priority");
    m_CollisionShake.attack_level = ff_int(f, cs, "AttackLevel");
    m_CollisionShake.attack_time = ff_decimal(f, cs, "AttackTime");
    m_CollisionShake.fade_level = ff_int(f, cs, "FadeLevel");
    m_CollisionShake.fade_time = ff_decimal(f, cs, "FadeTime");
}

// Turns a surface number into a position in m_Surfaces. The first match wins, in the order none,
// default, then asphalt to snow, so with the default numbers -1 gives kFfSurfaceNone, 0 gives
// kFfSurfaceDefault and 1 gives kFfSurfaceAsphalt.
std::size_t ForceFeedbackSettings::SurfaceIndex(int number) const
{
    if (number == m_SurfaceNumbers[kFfSurfaceNone])
        return kFfSurfaceNone;
    if (number == m_SurfaceNumbers[kFfSurfaceDefault])
        return kFfSurfaceDefault;
    for (std::size_t i = kFfSurfaceAsphalt; i < kFfSurfaceCount; ++i)
        if (m_SurfaceNumbers[i] == number)
            return i;
    // An unknown number, such as 42 with the default numbering, falls back to the default surface,
    // so the result is a valid index for any input.
    return kFfSurfaceDefault;
}

// Picks one of the three loaded strengths. With the defaults, level 0 or below gives 50, level 1
// gives 75, and 2 or anything above gives 100, so an out-of-range level needs no check.
int ForceFeedbackSettings::LevelPercentage() const
{
    if (m_Levels.level <= 0)
        return m_Levels.minimum;
    if (m_Levels.level == 1)
        return m_Levels.average;
    return m_Levels.maximum;
}
