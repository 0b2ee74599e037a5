// The player car's engine sound; see car_sound.hpp.
#include "game/sound/car_sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/cars/car_objects.hpp"
#include "game/cars/stand_in_car_sound.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_car_sound.hpp"
#include "game/race/vehicle_data.hpp"
#include "game/sound/game_sound.hpp"
#include "plat/sound.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "sound/sndengine.hpp"

// The player's one engine sound; the functions at the end of the file drive it.
CCarSound g_CarSound;

namespace {

constexpr int kIdle = 0, kShift = 1, kGear1 = 2, kGear2 = 3;

// The last physics gear handed to Update: kept for the whole run.
int g_LastPhysicsGear = 0;

// Null for a negative index, one past the end of the 2D list, or when the engine is gone, so
// callers keep whatever index they got and test the pointer at each use.
SndSource2d* car_source(int index)
{
    if (index < 0 || !CSndEngine::HasInstance() || index >= CSndEngine::Instance()->Get2dSources().Count())
        return nullptr;
    return CSndEngine::Instance()->Get2dSources().Get(index);
}

void apply_sound_settings_again()
{
    apply_sfx_volume();
    apply_room_type();
}

} // namespace

// Only classes 1 and 3 have a set of their own; 0, 2 and a negative class get the standard one.
const char* CCarSound::SoundSetFile(int engineClass)
{
    if (engineClass == 1)
        return "Sport.ini";
    if (engineClass == 3)
        return "Atv.ini";
    return "Standard.ini";
}

// Goes from v1 to v2 along (e^u - 1) / (e - 1), slowly at first and steeper towards t2. With t1 =
// 1, v1 = 50, t2 = 3, v2 = 100 and x = 2, u is 0.5 and the result about 68.9, where a straight
// line gives 75. The early returns hold the ends flat and keep equal times from the division.
float CCarSound::CurveValue(float t1, float v1, float t2, float v2, float x)
{
    if (x <= t1)
        return v1;
    if (x >= t2)
        return v2;
    const double u = (static_cast<double>(x) - t1) / (static_cast<double>(t2) - t1);
    const double e = std::exp(1.0);
    return static_cast<float>(v1 + (static_cast<double>(v2) - v1) * (std::exp(u) - 1.0) / (e - 1.0));
}

void CCarSound::Init(int engineClass, const std::string&)
{
    Load(engineClass);
    PrepareSources();
}

// Replaces the curves with those of the file, which also drops what Start added to them.
void CCarSound::Load(int engineClass)
{
    const CarSoundSet set = read_car_sound_set(SoundSetFile(engineClass));
    m_Samples = set.samples;
    m_NrOfGears = set.gears;
    m_Curves = set.curves;
}

void CCarSound::PrepareSources()
{
    for (std::size_t i = 0; i < m_Sources.size(); ++i) {
        m_Sources[i] = CSndEngine::Instance()->Create2dSource(m_Samples[i]);
        if (SndSource2d* s = car_source(m_Sources[i]))
            s->Prepare();
    }
}

void CCarSound::Start(float maxRpm)
{
    m_CurrentGear = GEAR_NEUTRAL;
    m_Playing = true;
    if (SndSource2d* idle = car_source(m_Sources[kIdle]))
        idle->Play(true);
    apply_sound_settings_again();
    m_MaxRpm = maxRpm;
    // The pitch curves follow the engine: a lower maximum RPM starts higher and ends lower.
    for (int g = 0; g < m_NrOfGears; ++g)
        for (std::size_t s = 0; s < 2; ++s)
            for (std::size_t t : {std::size_t{2}, std::size_t{3}}) {
                // Changed in place in both pitch tables: a maximum of 5000 RPM adds 10 to the
                // start value, 7000 takes 10 off, and the end value loses 15 either way.
                auto& c = m_Curves[t][static_cast<std::size_t>(g)][s];
                c[1] += (6000.0f - m_MaxRpm) * 0.01f;
                c[3] -= 15.0f;
            }
}

void CCarSound::Stop()
{
    if (!m_Playing)
        return;
    m_Playing = false;
    m_CurrentGear = GEAR_NEUTRAL;
    for (int index : m_Sources)
        if (SndSource2d* s = car_source(index))
            s->Stop();
}

void CCarSound::Update(int gear, int rpm, int)
{
    float r = static_cast<float>(rpm);
    if (r < 0.0f)
        r = 0.0f;
    if (r > m_MaxRpm)
        r = static_cast<float>(static_cast<int>(m_MaxRpm));
    if (!m_Playing)
        return;
    // Taken before m_PreviousRpm is overwritten below, because UpdateSamples reads that field as
    // the current RPM.
    const bool rising = r > m_PreviousRpm;
    bool leftNeutral = false;
    // The sound leaves neutral once the last RPM was above 250 and this one is higher still,
    // whatever the physics gear is. leftNeutral then keeps a falling physics gear from shifting
    // straight back down in the same call.
    if (m_PreviousRpm > 250.0f && rising && m_CurrentGear == GEAR_NEUTRAL) {
        m_CurrentGear = 0;
        Shift(GEAR_UP);
        leftNeutral = true;
    }
    m_PreviousRpm = r;
    if (m_CurrentGear != GEAR_NEUTRAL) {
        const bool atLimit = r == m_MaxRpm && m_CurrentGear == m_NrOfGears - 1;
        // Follows changes of the physics gear, not its value: a jump from 2 to 4 is one step up
        // here. Past the top gear the count is pulled back without Shift, so no shift sample
        // plays.
        if (gear > g_LastPhysicsGear && !atLimit) {
            ++m_CurrentGear;
            if (m_CurrentGear == m_NrOfGears)
                m_CurrentGear = m_NrOfGears - 1;
            else
                Shift(GEAR_UP);
        } else if ((gear < g_LastPhysicsGear && !leftNeutral) || (gear == 0 && r < 250.0f)) {
            // With physics gear 0 under 250 RPM each call drops one more gear, until neutral
            // brings back the idle loop.
            --m_CurrentGear;
            Shift(GEAR_DOWN);
        }
        UpdateSamples(rising ? GEAR_UP : GEAR_DOWN);
    }
    g_LastPhysicsGear = gear;
}

// Expects the new gear in m_CurrentGear. The loops change over only between neutral and gear 0:
// the two gear loops then run on through the higher gears, shaped by UpdateSamples.
void CCarSound::Shift(int direction)
{
    QUOR_ASSERT(m_CurrentGear >= GEAR_NEUTRAL && m_CurrentGear < m_NrOfGears);
    QUOR_ASSERT(direction == GEAR_UP || direction == GEAR_DOWN);
    if (SndSource2d* shift = car_source(m_Sources[kShift])) {
        shift->Play(false);
        shift->SetVolume(100);
    }
    if (m_CurrentGear == 0) {
        for (int i : {kGear1, kGear2})
            if (SndSource2d* s = car_source(m_Sources[static_cast<std::size_t>(i)]))
                s->Play(true);
        if (direction == GEAR_UP)
            if (SndSource2d* idle = car_source(m_Sources[kIdle]))
                idle->Stop();
    }
    if (m_CurrentGear == GEAR_NEUTRAL) {
        for (int i : {kGear1, kGear2})
            if (SndSource2d* s = car_source(m_Sources[static_cast<std::size_t>(i)]))
                s->Stop();
        if (SndSource2d* idle = car_source(m_Sources[kIdle]))
            idle->Play(true);
    }
    apply_sound_settings_again();
}

void CCarSound::UpdateSamples(int direction)
{
    QUOR_ASSERT(m_CurrentGear >= GEAR_NEUTRAL && m_CurrentGear < m_NrOfGears);
    QUOR_ASSERT(direction == GEAR_UP || direction == GEAR_DOWN);
    if (m_CurrentGear == GEAR_NEUTRAL || m_CurrentGear < 0 || m_CurrentGear >= m_NrOfGears)
        return;
    // Curve times are in thousands of RPM: 3500 RPM looks up 3.5.
    const float x = m_PreviousRpm * 0.001f;
    const auto g = static_cast<std::size_t>(m_CurrentGear);
    const auto volumeTable = static_cast<std::size_t>(direction == GEAR_UP ? 0 : 1);
    const auto pitchTable = static_cast<std::size_t>(direction == GEAR_UP ? 2 : 3);
    for (std::size_t s = 0; s < 2; ++s) {
        SndSource2d* source = car_source(m_Sources[kGear1 + s]);
        if (source == nullptr)
            continue;
        const auto& vc = m_Curves[volumeTable][g][s];
        const int v = static_cast<int>(CurveValue(vc[0], vc[1], vc[2], vc[3], x));
        // Takes off a twentieth in whole numbers: 100 becomes 95, 90 becomes 86, and a value below
        // 20 stays as it is.
        source->SetVolume(v - v / 20);
        const auto& pc = m_Curves[pitchTable][g][s];
        source->SetPitch(static_cast<int>(CurveValue(pc[0], pc[1], pc[2], pc[3], x)));
    }
    plat::sound_serve();
}

void CCarSound::ResetForTests()
{
    *this = CCarSound{};
    // Lives outside the object, so the assignment above does not reset it.
    g_LastPhysicsGear = 0;
}

// ---- The race's calls ----------------------------------------------------------------------

namespace {

// The engine class of the player's car: its vehicle record's car type mod 4 (the sign kept).
int player_engine_class()
{
    const std::string name = g_PlayerSetup.copland != 0 ? std::string("COP") : racer_name(player_info.car_type);
    const int index = g_VehicleDataList.FindVehicleIndex(name);
    const int carType = index >= 0 ? g_VehicleDataList.GetVehicle(index).m_CarType : 0;
    // Car type 5 gives class 1 and so Sport.ini; a name missing from the vehicle list counts as
    // type 0.
    return carType % 4;
}

// The maximum RPM of the player's dynamics record at its upgrade level.
float player_max_rpm()
{
    const int type = player_info.controls.m_DynamicsType;
    if (type < 0 || type >= kVehicleDynamicsCount)
        return 5000.0f;
    const int level = std::clamp(get_car_upgrade_level(player_info.car_type), 0, 4);
    return get_vehicle_max_rpm(type, level);
}

} // namespace

void init_player_car_sound(const std::string& description)
{
    g_CarSound.Init(player_engine_class(), description);
}

void start_player_engine_sound()
{
    g_CarSound.Start(player_max_rpm());
}

void stop_player_engine_sound()
{
    g_CarSound.Stop();
}

void install_car_sound_hooks()
{
    set_car_sound_update_hook(
        [](int gear, float rpm, float kmh) { g_CarSound.Update(gear, static_cast<int>(rpm), static_cast<int>(kmh)); });
    set_engine_sound_start_hook(start_player_engine_sound);
}
