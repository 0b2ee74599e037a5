// Force feedback: the manager, its effect slots and the updates; see force_feedback.hpp.
#include "input/force_feedback.hpp"

#include <cmath>

#include "quorsupport/debuglog.hpp"

namespace {

// Seconds to the device layer's microseconds, truncated; what does not fit is clamped.
std::uint32_t ff_us(double seconds)
{
    const double us = seconds * 1000000.0;
    // The negated test also catches NaN, which fails every comparison, so zero, negative and NaN
    // times all become 0.
    if (!(us > 0.0))
        return 0;
    // Clamped before the cast, because converting a double that does not fit the integer type is
    // undefined. 5000 s would be 5000000000 us and becomes 4294967294.
    if (us >= 4294967294.0)
        return 4294967294u;
    return static_cast<std::uint32_t>(us);
}

FfHresult ff_code(plat::FfResult r)
{
    switch (r) {
    case plat::FfResult::Ok:
        return FF_OK;
    case plat::FfResult::DeviceFull:
        return DIERR_DEVICEFULL;
    case plat::FfResult::NotLoaded:
        return DIERR_NOTINITIALIZED;
    // Failed leaves the switch and shares the general failure code with any value outside the
    // enumeration.
    case plat::FfResult::Failed:
        break;
    }
    return FF_E_FAIL;
}

// The common part of both periodic effects. The duration keeps the default of FfEffectParams, and
// CreateTimedPeriodic sets it afterwards. The waveform number is translated through the manager's
// settings, so the manager must exist by then or the wave is a sine.
plat::FfEffectParams ff_periodic(int magnitude, double period, int waveform, int attackLevel, double attackTime,
                                 int fadeLevel, double fadeTime)
{
    plat::FfEffectParams p;
    p.kind = plat::FfKind::Periodic;
    p.wave = GetWaveformGuid(waveform);
    p.magnitude = magnitude;
    p.gain = magnitude;
    p.period_us = ff_us(period);
    // 90 degrees, in hundredths of a degree.
    p.direction = 9000;
    p.attack_level = attackLevel;
    p.attack_us = ff_us(attackTime);
    p.fade_level = fadeLevel;
    p.fade_us = ff_us(fadeTime);
    return p;
}

// The free functions below reach the manager through this, so without one they do nothing or
// return a neutral value instead of creating it.
ForceFeedbackManager* ff_manager()
{
    return ForceFeedbackManager::Exists() ? &ForceFeedbackManager::Instance() : nullptr;
}

// The device-full rule: room is made only for an effect more important than the least
// important playing one; the caller's effect is downloaded again but not started.
bool ff_make_room(ForceFeedbackEffect& effect, int priority)
{
    // With priorities 3 and 7 playing, a new effect of priority 5 displaces the 3, while a new
    // effect of priority 3 is refused: an equal priority does not displace.
    const int lowest = GetLowestPlayingPriority();
    if (priority <= lowest)
        return false;
    // Stopping comes before the download because StopEffectWithPriority also unloads, and that is
    // what frees the room. The new effect still does not count as playing, so the next update
    // passes through ff_start_step again and can start it.
    StopEffectWithPriority(lowest);
    effect.Download();
    return true;
}

// The start of an effect that does not play: download and start; true when the update
// goes on.
bool ff_start_step(ForceFeedbackEffect& effect, int priority, bool report)
{
    // A slot without an effect object also gives FF_OK here, and its Start does nothing, so an
    // effect that could not be created passes through without a report.
    const FfHresult hr = effect.Download();
    if (hr == FF_OK) {
        effect.Start();
        return true;
    }
    if (hr == DIERR_DEVICEFULL)
        return ff_make_room(effect, priority);
    if (report)
        ReportError(hr);
    return false;
}

} // namespace

// ---- ForceFeedbackEffect -------------------------------------------------------------------

FfHresult ForceFeedbackEffect::Create(const plat::FfEffectParams& params)
{
    // A missing device and a refused creation end the same way. The old effect is replaced only
    // after success, so a failed call leaves the slot as it was. m_Playing is not changed here: a
    // playing slot must be stopped before it is created again, or Start would return at once.
    std::unique_ptr<plat::FfEffect> effect = m_Device != nullptr ? m_Device->create(params) : nullptr;
    if (!effect)
        return DIERR_INVALIDPARAM;
    m_Effect = std::move(effect);
    m_Params = params;
    // A new effect takes no room on the device until it is downloaded for playing.
    m_Effect->unload();
    return FF_OK;
}

FfHresult ForceFeedbackEffect::CreatePeriodic(int magnitude, double period, int waveform, int attackLevel,
                                              double attackTime, int fadeLevel, double fadeTime)
{
    return Create(ff_periodic(magnitude, period, waveform, attackLevel, attackTime, fadeLevel, fadeTime));
}

FfHresult ForceFeedbackEffect::CreateTimedPeriodic(int magnitude, double period, int waveform, int attackLevel,
                                                   double attackTime, int fadeLevel, double fadeTime, double duration)
{
    plat::FfEffectParams p = ff_periodic(magnitude, period, waveform, attackLevel, attackTime, fadeLevel, fadeTime);
    p.duration_us = ff_us(duration);
    return Create(p);
}

FfHresult ForceFeedbackEffect::CreateConstantForce(int magnitude, int direction, int attackLevel, double attackTime,
                                                   int fadeLevel, double fadeTime)
{
    plat::FfEffectParams p;
    p.kind = plat::FfKind::ConstantForce;
    p.magnitude = magnitude;
    p.gain = magnitude;
    p.direction = direction;
    p.attack_level = attackLevel;
    p.attack_us = ff_us(attackTime);
    p.fade_level = fadeLevel;
    p.fade_us = ff_us(fadeTime);
    return Create(p);
}

FfHresult ForceFeedbackEffect::CreateSpring(int coefficient)
{
    plat::FfEffectParams p;
    p.kind = plat::FfKind::Spring;
    p.magnitude = coefficient;
    p.gain = coefficient;
    return Create(p);
}

// Changes strength and period only; the wave and the envelope stay as created, so another waveform
// needs a new effect. A slot without an effect counts as success.
FfHresult ForceFeedbackEffect::SetPeriodicParameters(int magnitude, double period)
{
    if (!m_Effect)
        return FF_OK;
    // m_Params keeps the full set, because the device layer is handed all parameters at each
    // update.
    m_Params.magnitude = magnitude;
    m_Params.period_us = ff_us(period);
    return ff_code(m_Effect->update(m_Params));
}

FfHresult ForceFeedbackEffect::SetSpringCoefficient(int coefficient)
{
    if (!m_Effect)
        return FF_OK;
    // For a spring the magnitude field carries the coefficient, as in CreateSpring.
    m_Params.magnitude = coefficient;
    return ff_code(m_Effect->update(m_Params));
}

FfHresult ForceFeedbackEffect::Download()
{
    return m_Effect ? ff_code(m_Effect->upload()) : FF_OK;
}

void ForceFeedbackEffect::Unload()
{
    if (m_Effect)
        m_Effect->unload();
}

void ForceFeedbackEffect::Start()
{
    // A playing effect is left alone; to restart it, call Stop first.
    if (!m_Effect || m_Playing)
        return;
    // An effect that is not on the device is downloaded first; one that cannot start does
    // not count as playing, so a later update tries again.
    if (!m_Effect->loaded() && m_Effect->upload() != plat::FfResult::Ok)
        return;
    m_Playing = m_Effect->start() == plat::FfResult::Ok;
}

void ForceFeedbackEffect::Stop()
{
    if (!m_Effect)
        return;
    m_Effect->stop();
    m_Playing = false;
}

void ForceFeedbackEffect::Release()
{
    // The device pointer goes too, so Create fails with DIERR_INVALIDPARAM until SetDevice
    // supplies a new one.
    m_Effect.reset();
    m_Playing = false;
    m_Device = nullptr;
}

// ---- ForceFeedbackManager ------------------------------------------------------------------

ForceFeedbackManager::ForceFeedbackManager()
{
    // The starting values describe the effects as CreateEffects makes them. The engine's -1
    // differs from any value of 0 or more, so the first such update sends its parameters; the
    // spring and surface values match what is created, so equal ones need no change.
    m_LastEngineValue = -1;
    m_LastSpringCoefficient = m_Settings.GetSpring().magnitude;
    m_CurrentSurfaceWaveform = m_Settings.GetSurfaceEffect(m_Settings.GetSurfaceNumbers()[kFfSurfaceDefault]).waveform;
}

ForceFeedbackManager::~ForceFeedbackManager()
{
    // The effects are released while the device is still there; only then is it given up. The
    // manager does not own the device, so it is not deleted.
    for (ForceFeedbackEffect& e : m_Slots)
        e.Release();
    if (m_Device != nullptr)
        m_Device->unacquire();
}

void ForceFeedbackManager::DeviceGone(const plat::InputDevice* device)
{
    // A device other than the one in use must not disturb the effects. The pointer is only
    // forgotten, not unacquired, because CDirectInputDevice::Release does that itself right after
    // this call.
    if (device == nullptr || device != m_Device)
        return;
    for (ForceFeedbackEffect& e : m_Slots)
        e.Release();
    m_Device = nullptr;
}

// The importance of a slot when the device is full. The engine slot answers with the regular
// engine's priority whichever engine type is running, and the surface slot has one priority for
// all surfaces.
int ForceFeedbackManager::SlotPriority(int slot) const
{
    switch (slot) {
    case kFfSlotEngine:
        return m_Settings.GetRegularEngine().priority;
    case kFfSlotSpring:
        return m_Settings.GetSpring().priority;
    case kFfSlotSurface:
        return m_Settings.GetNoSurfaceEffect().priority;
    case kFfSlotSlope:
        return m_Settings.GetSlope().priority;
    case kFfSlotCollisionImpulse:
        return m_Settings.GetCollisionImpulse().priority;
    default:
        return m_Settings.GetCollisionShake().priority;
    }
}

void ForceFeedbackManager::CreateEffects()
{
    if (m_Device == nullptr)
        return;
    m_Device->acquire();
    plat::FfDevice* ff = m_Device->force_feedback();
    // Slots need the device before any Create call. If it offers no force feedback, the pointer is
    // null, creation fails and the slots stay empty, which the updates tolerate.
    for (ForceFeedbackEffect& e : m_Slots)
        e.SetDevice(ff);
    const ForceFeedbackSettings& s = m_Settings;
    const EnabledEffects& on = s.GetEnabledEffects();
    // A switched-off effect gets no object. The effects are created with the unscaled magnitudes
    // of the settings; the level percentage comes in with the updates.
    if (on.engine != 0) {
        const PeriodicEffectSettings& b = s.GetRegularEngine();
        // The longest period is the one that belongs to engine value 0.
        GetEffect(kFfSlotEngine)
            .CreatePeriodic(b.magnitude, b.max_period, b.waveform, b.attack_level, b.attack_time, b.fade_level,
                            b.fade_time);
    }
    if (on.spring != 0)
        GetEffect(kFfSlotSpring).CreateSpring(s.GetSpring().magnitude);
    if (on.surface != 0) {
        const PeriodicEffectSettings& b = s.GetSurfaceEffect(s.GetSurfaceNumbers()[kFfSurfaceDefault]);
        GetEffect(kFfSlotSurface)
            .CreatePeriodic(b.magnitude, b.max_period, b.waveform, b.attack_level, b.attack_time, b.fade_level,
                            b.fade_time);
    }
    if (on.slope != 0) {
        const SlopeEffectSettings& b = s.GetSlope();
        GetEffect(kFfSlotSlope)
            .CreateConstantForce(b.max_magnitude, b.direction, b.attack_level, b.attack_time, b.fade_level,
                                 b.fade_time);
    }
    if (on.collision_shake != 0) {
        const CollisionShakeSettings& b = s.GetCollisionShake();
        GetEffect(kFfSlotCollisionShake)
            .CreateTimedPeriodic(b.max_magnitude, b.period, b.waveform, b.attack_level, b.attack_time, b.fade_level,
                                 b.fade_time, b.duration);
    }
}

void CreateForceFeedbackManager(plat::InputDevice* device)
{
    // An old manager goes first, so its effects are released and its device unacquired before the
    // new one takes over.
    if (ForceFeedbackManager::Exists())
        DestroyForceFeedbackManager();
    // The instance must exist before CreateEffects, since GetWaveformGuid looks the waveform
    // numbers up through it.
    ForceFeedbackManager::CreateInstance();
    ForceFeedbackManager& m = ForceFeedbackManager::Instance();
    m.SetDevice(device);
    m.CreateEffects();
}

void DestroyForceFeedbackManager()
{
    if (ForceFeedbackManager::Exists())
        delete &ForceFeedbackManager::Instance();
}

void AcquireForceFeedbackDevice()
{
    if (ForceFeedbackManager* m = ff_manager(); m != nullptr && m->GetDevice() != nullptr)
        m->GetDevice()->acquire();
}

int GetLowestPlayingPriority()
{
    // Stays kFfNoPriority when nothing plays, which StopAllForceFeedbackEffects takes as its sign
    // to end.
    int lowest = kFfNoPriority;
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr)
        return lowest;
    for (int slot = 0; slot < kFfSlotCount; ++slot)
        if (m->GetEffect(slot).IsPlaying() && m->SlotPriority(slot) < lowest)
            lowest = m->SlotPriority(slot);
    return lowest;
}

void StopEffectWithPriority(int priority)
{
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr)
        return;
    const ForceFeedbackSettings& s = m->GetSettings();
    // Stops at most one effect per call. Slots are searched from the last to the first, so among
    // equal priorities the higher slot number goes first.
    for (int slot = kFfSlotCount - 1; slot >= 0; --slot) {
        ForceFeedbackEffect& e = m->GetEffect(slot);
        if (!e.IsPlaying())
            continue;
        // SlotPriority knows only the regular engine's priority, so the heavy engine's is compared
        // here as well.
        const bool match = m->SlotPriority(slot) == priority ||
                           (slot == kFfSlotEngine &&
                            (s.GetRegularEngine().priority == priority || s.GetHeavyEngine().priority == priority));
        if (match) {
            e.Stop();
            // Stopping alone keeps the effect on the device; unloading gives its room back.
            e.Unload();
            return;
        }
    }
}

void StopAllForceFeedbackEffects()
{
    if (ff_manager() == nullptr)
        return;
    // Every round stops one playing slot, so this ends after at most one round per slot.
    for (int round = 0; round < kFfSlotCount; ++round) {
        // Asked again each round, since the last stop may have changed it: playing priorities 2, 2
        // and 5 are stopped in three rounds.
        const int lowest = GetLowestPlayingPriority();
        if (lowest == kFfNoPriority)
            return;
        StopEffectWithPriority(lowest);
    }
}

plat::FfWave GetWaveformGuid(int waveform)
{
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr)
        return plat::FfWave::Sine;
    // The numbers come from the settings, so two waves may share one; the first match in this
    // order wins, and an unknown number gives a sine.
    const WaveformNumbers& w = m->GetSettings().GetWaveformNumbers();
    if (waveform == w.sine)
        return plat::FfWave::Sine;
    if (waveform == w.sawtooth_up)
        return plat::FfWave::SawtoothUp;
    if (waveform == w.sawtooth_down)
        return plat::FfWave::SawtoothDown;
    if (waveform == w.triangle)
        return plat::FfWave::Triangle;
    if (waveform == w.square)
        return plat::FfWave::Square;
    return plat::FfWave::Sine;
}

const char* ForceFeedbackErrorText(FfHresult hr)
{
    switch (hr) {
    case DIERR_DEVICEFULL:
        return "The effect could not be downloaded because the device is full.\n";
    case DIERR_INCOMPLETEEFFECT:
        return "The effect could not be downloaded because essential information is missing.\n";
    case DIERR_EFFECTPLAYING:
        return "The parameters were updated in memory but were not downloaded to the device because the device does "
               "not support updating an effect while it is still playing.\n";
    case DIERR_NOTINITIALIZED:
        return "The object has not been initialized.\n";
    case DIERR_INPUTLOST:
        return "Access to the input device has been lost. It must be reacquired.\n";
    case DIERR_INVALIDPARAM:
        return "An invalid parameter was passed to the returning function, or the object was not in a state that "
               "permitted the function to be called.\n";
    default:
        return ": unknown ERROR.\n";
    }
}

void ReportError(FfHresult hr)
{
    write_debug_log("%s", ForceFeedbackErrorText(hr));
}

// ---- The updates ---------------------------------------------------------------------------

void UpdateEngineEffect(int value, int full, int engineType, bool on)
{
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr || m->GetSettings().GetEnabledEffects().engine == 0)
        return;
    ForceFeedbackEffect& e = m->GetEffect(kFfSlotEngine);
    // Switching off also frees the device's room for other effects. The effect object stays, so it
    // can be downloaded again later.
    if (!on) {
        e.Stop();
        e.Unload();
        return;
    }
    const ForceFeedbackSettings& s = m->GetSettings();
    const PeriodicEffectSettings& regular = s.GetRegularEngine();
    // Type 1 takes priority and magnitude from the heavy engine; the period range below comes from
    // the regular block for both types.
    const PeriodicEffectSettings& block = engineType == 1 ? s.GetHeavyEngine() : regular;
    if (!e.IsPlaying() && !ff_start_step(e, block.priority, true))
        return;
    // An unchanged value sends nothing to the device.
    if (value == m->m_LastEngineValue)
        return;
    // The period runs from the maximum at 0 down to the minimum at the full value. A full
    // value that is not positive counts as reached.
    const double ratio = full > 0 ? static_cast<double>(value) / static_cast<double>(full) : 1.0;
    // With periods of 0.02 to 0.10 s, value 3000 of 6000 gives a ratio of 0.5 and 0.10 - 0.08 *
    // 0.5 = 0.06 s. A value above the full one would fall below the minimum and is held at 0.02 s.
    double period = regular.max_period - (regular.max_period - regular.min_period) * ratio;
    if (period < regular.min_period)
        period = regular.min_period;
    // Multiplied before dividing, because the integer division 75 / 100 would be 0: 75 percent of
    // 5000 is 375000 / 100 = 3750.
    const int magnitude = (s.LevelPercentage() * block.magnitude) / 100;
    e.SetPeriodicParameters(magnitude, period);
    m->m_LastEngineValue = value;
}

void UpdateSpringEffect(int s0, int s1, int s2, int s3, bool on)
{
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr || m->GetSettings().GetEnabledEffects().spring == 0)
        return;
    const ForceFeedbackSettings& s = m->GetSettings();
    ForceFeedbackEffect& e = m->GetEffect(kFfSlotSpring);
    const int none = s.GetSurfaceNumbers()[kFfSurfaceNone];
    // One wheel on any other surface number is enough to keep the spring going.
    if (!on || (s0 == none && s1 == none && s2 == none && s3 == none)) {
        e.Stop();
        e.Unload();
        return;
    }
    if (!e.IsPlaying() && !ff_start_step(e, s.GetSpring().priority, false))
        return;
    // Frictions 100, 100, 80 and 60 add up to 340, an average of 85; the division drops any
    // fraction.
    const int friction =
        (s.GetSurfaceFriction(s0) + s.GetSurfaceFriction(s1) + s.GetSurfaceFriction(s2) + s.GetSurfaceFriction(s3)) / 4;
    // Friction and level are both percentages. With magnitude 4000, friction 85 and level 50, this
    // is 4000 * 85 / 100 = 3400, then 1700.
    const int coefficient = (s.LevelPercentage() * ((s.GetSpring().magnitude * friction) / 100)) / 100;
    // The device is updated only when the coefficient differs from the last one sent.
    if (coefficient != m->m_LastSpringCoefficient) {
        e.SetSpringCoefficient(coefficient);
        m->m_LastSpringCoefficient = coefficient;
    }
}

void UpdateSurfaceEffect(int s0, int s1, int s2, int s3, float speed, float full, bool on)
{
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr || m->GetSettings().GetEnabledEffects().surface == 0)
        return;
    const ForceFeedbackSettings& s = m->GetSettings();
    ForceFeedbackEffect& e = m->GetEffect(kFfSlotSurface);
    const int none = s.GetSurfaceNumbers()[kFfSurfaceNone];
    // A standing car feels no surface, so a speed of exactly zero ends the effect like the off
    // switch does.
    if (!on || speed == 0.0f || (s0 == none && s1 == none && s2 == none && s3 == none)) {
        e.Stop();
        e.Unload();
        return;
    }
    // The strength blends all four wheels, while waveform, period and envelope come from one
    // leading surface, as waves cannot be averaged.
    const int average = (s.GetSurfaceEffect(s0).magnitude + s.GetSurfaceEffect(s1).magnitude +
                         s.GetSurfaceEffect(s2).magnitude + s.GetSurfaceEffect(s3).magnitude) /
                        4;
    const int magnitude = (s.LevelPercentage() * average) / 100;
    const double ratio = full > 0.0f ? static_cast<double>(speed) / static_cast<double>(full) : 1.0;
    // The leading surface: the grippier wheel of each pair, then the larger number.
    const int front = s.GetSurfaceFriction(s1) > s.GetSurfaceFriction(s0) ? s1 : s0;
    const int rear = s.GetSurfaceFriction(s3) > s.GetSurfaceFriction(s2) ? s3 : s2;
    // On equal friction the first wheel of a pair counts. If surface 1 has friction 100 and
    // surface 4 has 60, wheels 1, 4, 4, 4 give front 1 and rear 4, so surface 4 leads by its
    // larger number.
    const PeriodicEffectSettings& b = s.GetSurfaceEffect(rear > front ? rear : front);
    double period = b.max_period - (b.max_period - b.min_period) * ratio;
    if (period < b.min_period)
        period = b.min_period;
    const int wave = b.waveform;
    if (e.IsPlaying()) {
        // The same wave needs only new numbers. A different one needs a new effect, and it is
        // stopped first because Create leaves the playing flag set and Start would then do
        // nothing.
        if (wave == m->m_CurrentSurfaceWaveform) {
            e.SetPeriodicParameters(magnitude, period);
        } else {
            e.Stop();
            e.Unload();
            e.CreatePeriodic(magnitude, period, wave, b.attack_level, b.attack_time, b.fade_level, b.fade_time);
            e.Start();
        }
    } else {
        // Created afresh with the current numbers before the start, so the effect never begins
        // with those of an earlier surface.
        e.CreatePeriodic(magnitude, period, wave, b.attack_level, b.attack_time, b.fade_level, b.fade_time);
        if (!ff_start_step(e, s.GetNoSurfaceEffect().priority, false))
            return;
    }
    // Kept for the next update's comparison. A failed start skips this, which does no harm: an
    // effect that is not playing is created again anyway.
    m->m_CurrentSurfaceWaveform = wave;
}

void PlayCollisionShakeEffect(float impact, int threshold, int full, int)
{
    ForceFeedbackManager* m = ff_manager();
    if (m == nullptr || m->GetSettings().GetEnabledEffects().collision_shake == 0)
        return;
    const CollisionShakeSettings& b = m->GetSettings().GetCollisionShake();
    ForceFeedbackEffect& e = m->GetEffect(kFfSlotCollisionShake);
    // A shake still marked as playing would make Start return at once, so it is stopped first and
    // each new impact can start again.
    e.Stop();
    e.Unload();
    const FfHresult hr = e.Download();
    if (hr == DIERR_DEVICEFULL) {
        // Room may be made for a later call, but this impact is not played.
        ff_make_room(e, b.priority);
        return;
    }
    if (hr != FF_OK) {
        ReportError(hr);
        return;
    }
    // Checked after the stop and the download, so even a weak impact ends an earlier shake and
    // leaves the effect loaded.
    if (impact < static_cast<float>(threshold))
        return;
    // From the minimum at the threshold to the maximum at the full-scale impact.
    int strength = b.max_magnitude;
    // The second condition keeps the divisor below positive. If full is not above the threshold,
    // an impact that reaches the threshold gets the maximum.
    if (impact < static_cast<float>(full) && full > threshold) {
        // With threshold 10, full 50 and impact 30 the share is 20 / 40 = 0.5; between magnitudes
        // 2000 and 8000 that gives 5000, and at level 50 the device gets 2500.
        const double share = (static_cast<double>(impact) - threshold) / (static_cast<double>(full) - threshold);
        strength = b.min_magnitude + static_cast<int>(std::trunc(share * (b.max_magnitude - b.min_magnitude)));
    }
    const int magnitude = (m->GetSettings().LevelPercentage() * strength) / 100;
    // Set before the start, so the shake begins at its own strength and not at that of the
    // previous impact.
    e.SetPeriodicParameters(magnitude, b.period);
    e.Start();
}
