/*
 * Speaks the police radio and the remarks about racers as sequences of samples, run by a state
 * machine. Init and SetupRacers fill pools of sound sources, from the static sources or from sound
 * types made at run time. QueueEvent turns a reported event into a starting state; repeated calls
 * of Handle then play a sample, wait for its end and go on to the next. Police calls lower the
 * other sounds meanwhile, and EndSequence brings them back and makes room for the next event.
 */
#include "game/sound/cop_radio.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/road_records.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/car_objects.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "game/sound/game_sound.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/sndengine.hpp"
#include "vezaroz/fileio.hpp"

CCopRadio g_VocalSystem;

namespace {

CopRadioQueries g_RadioQueries;

// A query that was not set answers -1, the same as one that finds no object.
int ask(int (*query)())
{
    return query != nullptr ? query() : -1;
}

SndSource* radio_source(const RadioSample& s)
{
    CSndEngine& e = *CSndEngine::Instance();
    switch (s.list) {
    case RadioList::k3d:
        return e.Get3dSources().Get(s.index);
    case RadioList::kMusic:
        return e.GetMusicSources().Get(s.index);
    case RadioList::k2d:
        break;
    }
    return e.Get2dSources().Get(s.index);
}

constexpr int kCarSamples = 8;
constexpr int kRacerSamples = 16;
constexpr const char* kDuckedEffects = "ENVIRONMENT|ZORER|GENERAL|BONUS";
constexpr const char* kDuckedMusic = "MUSIC";

} // namespace

void set_cop_radio_queries(const CopRadioQueries& q)
{
    g_RadioQueries = q;
}

bool radio_sample_active(const RadioSample& a_Sample)
{
    if (a_Sample.index < 0)
        return false;
    SndSource* s = radio_source(a_Sample);
    return s != nullptr && s->IsActive();
}

// Only a 3D sample with an object is placed at that object; a 2D or music sample ignores it, and a
// negative index plays nothing.
void radio_sample_play(const RadioSample& a_Sample, int a_Object)
{
    if (a_Sample.index < 0)
        return;
    if (a_Sample.list == RadioList::k3d && a_Object >= 0) {
        handle_object_sound_source(a_Object, a_Sample.index, false);
        return;
    }
    if (SndSource* s = radio_source(a_Sample))
        s->Play(false);
}

// ---- RadioSamplePool ----

void RadioSamplePool::Prepare(int a_Capacity)
{
    m_MaxSamples = a_Capacity;
    m_SampleList.assign(static_cast<std::size_t>(a_Capacity), RadioSample{});
    // A random place to start the cycle; the test keeps a capacity of 0 from the modulo. The
    // number may lie past the filled slots, which SelectNext's own modulo corrects.
    m_Selector = a_Capacity > 0 ? plat::crt_rand() % a_Capacity : 0;
    m_Filled = 0;
}

// Fills the slots from 0 without gaps, as SelectNext needs. The -1 of a failed creation is refused
// here, so callers pass it on untested.
bool RadioSamplePool::Append(RadioSample a_Sample)
{
    if (a_Sample.index < 0 || m_Filled >= m_MaxSamples)
        return false;
    m_SampleList[static_cast<std::size_t>(m_Filled++)] = a_Sample;
    return true;
}

// Puts a sample at a fixed slot and may leave gaps, so a pool filled this way is read with PlayAt:
// with only slots 2 and 5 filled, m_Filled is 2 and SelectNext would look at slots 0 and 1 alone.
bool RadioSamplePool::StoreAt(int a_Position, RadioSample a_Sample)
{
    if (a_Sample.index < 0 || a_Position < 0 || a_Position >= m_MaxSamples || !IsEmptySlot(a_Position))
        return false;
    m_SampleList[static_cast<std::size_t>(a_Position)] = a_Sample;
    ++m_Filled;
    return true;
}

bool RadioSamplePool::SelectNext(RadioSample& a_Out)
{
    // The samples fill the pool from its first slot: the selection cycles over them, so a
    // pool that is not full never lands on an empty slot.
    if (m_SampleList.empty() || m_Filled == 0) {
        m_Selector = -1;
        return false;
    }
    const int count = m_Filled;
    // Steps before it reads: with 3 samples and a starting selector of 5 the picks are slots 0, 1,
    // 2 and 0 again. The -1 left by an empty pool leads to slot 0.
    m_Selector = (m_Selector + 1) % count;
    QUOR_ASSERT_MSG(m_Selector < count, "m_Selector < m_SampleList.Count()");
    const RadioSample& s = m_SampleList[static_cast<std::size_t>(m_Selector)];
    if (s.index < 0)
        return false;
    a_Out = s;
    return true;
}

bool RadioSamplePool::PlayNext(RadioSample& a_Out)
{
    if (!SelectNext(a_Out))
        return false;
    radio_sample_play(a_Out, -1);
    return true;
}

bool RadioSamplePool::PlayAt(int a_Position, RadioSample& a_Out)
{
    if (m_SampleList.empty()) {
        m_Selector = -1;
        return false;
    }
    // Set before the checks, so that IsPlaying then answers for this position: false for a
    // negative one or an empty slot.
    m_Selector = a_Position;
    if (a_Position < 0)
        return false;
    QUOR_ASSERT_MSG(m_Selector < static_cast<int>(m_SampleList.size()), "m_Selector < m_SampleList.Count()");
    if (m_Selector >= static_cast<int>(m_SampleList.size()))
        return false;
    const RadioSample& s = m_SampleList[static_cast<std::size_t>(m_Selector)];
    if (s.index < 0)
        return false;
    a_Out = s;
    radio_sample_play(s, -1);
    return true;
}

bool RadioSamplePool::IsPlaying() const
{
    if (m_Selector < 0 || m_Selector >= static_cast<int>(m_SampleList.size()))
        return false;
    return radio_sample_active(m_SampleList[static_cast<std::size_t>(m_Selector)]);
}

bool RadioSamplePool::IsEmptySlot(int a_Position) const
{
    QUOR_ASSERT_MSG(a_Position < static_cast<int>(m_SampleList.size()), "a_Position < m_SampleList.Count()");
    if (a_Position < 0 || a_Position >= static_cast<int>(m_SampleList.size()))
        return false;
    return m_SampleList[static_cast<std::size_t>(a_Position)].index == -1;
}

// ---- CCopRadio ----

int CCopRadio::LocationIndex(int a_Trigger)
{
    // Triggers are character codes: 51, the digit '3', is location 3, while 65 is none.
    return a_Trigger >= '0' && a_Trigger <= '9' ? a_Trigger - '0' : -1;
}

// Looks up prefix plus number among the static sources, case included, and stops at the first
// number that is missing or has no source. The numbers must therefore run from 0 without a gap:
// with BLOCK_0 and BLOCK_2 only the first is loaded.
void CCopRadio::LoadFamily(RadioSamplePool& a_Pool, const char* a_Prefix)
{
    for (int n = 0; n < a_Pool.Capacity(); ++n) {
        const std::string name = a_Prefix + std::to_string(n);
        write_debug_log("COPRADIO:Looking for sample %s\n", name.c_str());
        const StaticSndSource* found = nullptr;
        for (const StaticSndSource& s : static_sound_sources())
            if (name == s.name) {
                found = &s;
                break;
            }
        if (found == nullptr || found->m_SourceIndex < 0)
            return;
        const RadioList list = found->m_Is3d ? RadioList::k3d : found->m_IsMusic ? RadioList::kMusic : RadioList::k2d;
        if (!a_Pool.Append(RadioSample{found->m_SourceIndex, list}))
            return;
    }
}

// Needs the static sources, the road and the number of opponents to be there already. Each pool is
// prepared before it is loaded, because Prepare empties it. The car pool is left alone;
// SetupRacers fills that one.
void CCopRadio::Init()
{
    write_debug_log("COPRADIO: Init\n");
    m_PursuitPool.Prepare(8);
    m_StayPool.Prepare(6);
    m_LocationPool.Prepare(kLocations);
    m_BlockPool.Prepare(3);
    m_SecondBlockPool.Prepare(6);
    m_MegaphonePool.Prepare(8);
    LoadFamily(m_PursuitPool, "START_PURSUIT_");
    LoadFamily(m_StayPool, "CSTAY_");
    LoadFamily(m_BlockPool, "BLOCK_");
    LoadFamily(m_SecondBlockPool, "CBLOK_");
    LoadFamily(m_MegaphonePool, "MEGA_");
    for (int c = 0; c < g_road.chunk_count(); ++c) {
        // Only a chunk's first trigger counts. A digit found on many chunks loads one sample,
        // since LoadLocation skips a filled slot.
        const int trigger = g_road.chunk(c).m_triggers[0];
        const int location = LocationIndex(trigger);
        write_debug_log("COPRADIO:found trigger %d which is location %d\n", trigger, location);
        if (location != -1) {
            write_debug_log("COPRADIO:Creating sound\n");
            LoadLocation(location);
        }
    }
    SetupRacerPools();
    m_CurrentLocation = 0;
    CSndEngine::Instance()->GetSndGroups().SetVolume("COPS", get_police_volume());
}

// Makes a sound type at run time as a copy of the default type under a new name and file, so its
// other settings come from the default. Returns the index of a new 2D source, or -1 when the type
// list refuses the type.
int CCopRadio::AddGeneratedType(const char* a_Default, const char* a_Name, const char* a_File)
{
    CSndEngine& e = *CSndEngine::Instance();
    SndType type = e.GetSndTypes().Find(a_Default);
    type.SetName(a_Name);
    type.SetFileName(a_File);
    if (!e.GetSndTypes().Add(type))
        return -1;
    return e.Create2dSource(a_Name);
}

void CCopRadio::LoadLocation(int n)
{
    if (n < 0 || n >= kLocations)
        fatal_error("%s:[%d]: Location (%d) out of range (%d)\n", __FILE__, __LINE__, n, kLocations);
    if (!m_LocationPool.IsEmptySlot(n)) {
        write_debug_log("COPRADIO: location allready loaded\n");
        return;
    }
    // Etappe 3 and location 5 give the type CE3L5 and the file CE3L5.wav.
    const std::string name = FormatString("CE%dL%d", g_RaceInfo.etappe, n);
    const std::string file = name + ".wav";
    write_debug_log("COPRADIO:Loading location type %s and wav %s\n", name.c_str(), file.c_str());
    write_debug_log("COPRADIO:Got default type\n");
    write_debug_log("COPRADIO:Adding new type\n");
    write_debug_log("COPRADIO:Creating soundsource\n");
    const int index = AddGeneratedType("COPRADIO", name.c_str(), file.c_str());
    if (!m_LocationPool.StoreAt(n, RadioSample{index, RadioList::k2d}))
        write_debug_log("COPRADIO:Too many location samples, not adding location%d\n", n);
    write_debug_log("COPRADIO:done with location %d\n", n);
}

// Fills the car pool from the sound type that bears the racer's name; its file name up to the
// first 1 is the stem of eight numbered files. For car 3 and TRUCK1.wav, types R30 to R37 take
// TRUCK1.wav to TRUCK8.wav. An early return can leave the pool empty, and a pursuit call then ends
// after its first sample.
void CCopRadio::SetupRacers(int a_Car)
{
    m_CarPool.Prepare(kCarSamples);
    if (racerNames.empty())
        get_racer_names(racerNames);
    const int count = static_cast<int>(racerNames.size());
    QUOR_ASSERT_MSG((0 <= a_Car) && (a_Car < count), "( 0 <= a_CarIndex ) && ( a_CarIndex < racerNames.Count() )");
    if (a_Car < 0 || a_Car >= count)
        return;
    CSndEngine& e = *CSndEngine::Instance();
    if (e.GetSndTypes().IndexOf(racerNames[static_cast<std::size_t>(a_Car)]) < 0)
        return;
    const SndType type = e.GetSndTypes().Find(racerNames[static_cast<std::size_t>(a_Car)]);
    const std::string& wav = type.GetFileName();
    write_debug_log("COPRADIO:original wav = %s\n", wav.c_str());
    const std::size_t digit = wav.find('1');
    // A file name without the digit 1 names no numbered samples: the car goes undescribed.
    if (digit == std::string::npos)
        return;
    if (digit >= 64)
        fatal_error("%s (%d) illegal wav name for car (%s)\n", __FILE__, __LINE__, wav.c_str());
    write_debug_log("COPRADIO:index= %d\n", static_cast<int>(digit));
    const std::string prefix = wav.substr(0, digit);
    write_debug_log("COPRADIO:carname= %s\n", prefix.c_str());
    for (int n = 0; n < kCarSamples; ++n) {
        const std::string name = FormatString("R%d%d", a_Car, n);
        const std::string file = FormatString("%s%d.wav", prefix.c_str(), n + 1);
        write_debug_log("COPRADIO: new typename= %s\n", name.c_str());
        write_debug_log("COPRADIO:new wavname= %s\n", file.c_str());
        write_debug_log("COPRADIO:Adding new cartype\n");
        SndType t = type;
        t.SetName(name);
        t.SetFileName(file);
        if (!e.GetSndTypes().Add(t))
            return;
        write_debug_log("COPRADIO:Creating soundsource\n");
        if (!m_CarPool.Append(RadioSample{e.Create2dSource(name), RadioList::k2d}))
            return;
    }
}

// Builds a pool per racer for each of the three kinds, and one more at the end: with 5 opponents,
// pools 0 to 4 are the racers' and passing pool 5 serves event kind 9. The current-pool pointers
// point into these vectors, so they must be cleared whenever the vectors are rebuilt.
void CCopRadio::SetupRacerPools()
{
    m_RacerCollisionStates.clear();
    m_PositionPassingStates.clear();
    m_PositionPassedStates.clear();
    m_CurrentCollisionPool = m_CurrentPassingPool = m_CurrentPassedPool = nullptr;
    const int racers = get_nr_opponents();
    for (int r = 0; r <= racers; ++r) {
        RadioSamplePool pool;
        pool.Prepare(kRacerSamples);
        m_RacerCollisionStates.push_back(pool);
        // Prepared anew so that each copy gets its own random start.
        pool.Prepare(kRacerSamples);
        m_PositionPassingStates.push_back(pool);
        pool.Prepare(kRacerSamples);
        m_PositionPassedStates.push_back(pool);
        // The loop conditions do the loading. The first number without a file ends a loop, so
        // files must be numbered from 00 without a gap.
        for (int n = 0; n < kRacerSamples && LoadCollisionSample(r, n) == 0; ++n) {
        }
        for (int n = 0; n < kRacerSamples && LoadPositionSample(r, n, 1) == 0; ++n) {
        }
        for (int n = 0; n < kRacerSamples && LoadPositionSample(r, n, 2) == 0; ++n) {
        }
    }
}

// Racer 2 and number 5 look for CCO02_05.WAV. The file is tested before the type is added, so the
// search past the last file leaves no type behind.
int CCopRadio::LoadCollisionSample(int a_Racer, int a_N)
{
    const std::string name = FormatString("CCO%02d_%02d", a_Racer, a_N);
    const std::string file = name + ".WAV";
    if (xvga_file_exist(file.c_str()) == 0)
        return -1;
    const int index = AddGeneratedType("RACER_COLLISION", name.c_str(), file.c_str());
    QUOR_ASSERT_MSG(a_Racer < static_cast<int>(m_RacerCollisionStates.size()),
                    "a_Racer < m_RacerCollisionStates.Count()");
    return m_RacerCollisionStates[static_cast<std::size_t>(a_Racer)].Append(RadioSample{index, RadioList::k2d}) ? 0
                                                                                                                : -1;
}

int CCopRadio::LoadPositionSample(int a_Racer, int a_N, int a_Mode)
{
    const bool passing = a_Mode == 1;
    const std::string name = FormatString(passing ? "CPA%02d_%02d" : "CBP%02d_%02d", a_Racer, a_N);
    const std::string file = name + ".WAV";
    if (xvga_file_exist(file.c_str()) == 0)
        return -1;
    const int index = AddGeneratedType("POSITION_SWITCH", name.c_str(), file.c_str());
    std::vector<RadioSamplePool>& pools = passing ? m_PositionPassingStates : m_PositionPassedStates;
    QUOR_ASSERT_MSG(a_Racer < static_cast<int>(pools.size()),
                    passing ? "a_Racer < m_PositionPassingStates.Count()" : "a_Racer < m_PositionPassedStates.Count()");
    return pools[static_cast<std::size_t>(a_Racer)].Append(RadioSample{index, RadioList::k2d}) ? 0 : -1;
}

// A trigger that is no digit keeps the last location, which the pursuit call then names.
void CCopRadio::SetLocation(int a_Type)
{
    const int location = LocationIndex(a_Type);
    if (location != -1)
        m_CurrentLocation = location;
}

// Chooses the state where Handle begins. The first kind reported stays in m_PendingEvent until
// EndSequence clears it, and the switch goes by that kind, not by a_Kind, so another kind cannot
// replace a running sequence. Kinds 1, 2, 4 and 5 start at states 1, 8, 10 and 13, kinds 6 to 8 at
// 14, 16 and 18, kind 9 at 20 and kind 10 at 22.
void CCopRadio::QueueEvent(int a_Kind, int a_Value, int a_Source)
{
    if (m_PendingEvent == 0) {
        m_PendingEvent = a_Kind;
        m_EventValue = a_Value;
    }
    switch (m_PendingEvent) {
    case 1:
    case 2:
    case 4:
    case 5:
        if (m_State == 0) {
            m_State = m_PendingEvent == 1 ? 1 : m_PendingEvent == 2 ? 8 : m_PendingEvent == 4 ? 10 : 13;
            // A filler: the first step overwrites it or ends the sequence before its playing is
            // ever tested.
            m_CurrentSample = RadioSample{0, RadioList::k2d};
        }
        break;
    case 6:
    case 7:
    case 8: {
        const int racer = seam_ai_fsm_index(a_Value);
        if (racer != -1 && racer < get_nr_opponents() && m_State == 0) {
            const int kind = m_PendingEvent;
            std::vector<RadioSamplePool>& pools = kind == 6   ? m_RacerCollisionStates
                                                  : kind == 7 ? m_PositionPassingStates
                                                              : m_PositionPassedStates;
            QUOR_ASSERT_MSG(racer < static_cast<int>(pools.size()), "racerIndex < m_RacerCollisionStates.Count()");
            if (racer < 0 || racer >= static_cast<int>(pools.size()))
                break;
            m_State = kind == 6 ? 14 : kind == 7 ? 16 : 18;
            m_CurrentSample = RadioSample{0, RadioList::k2d};
            RadioSamplePool* pool = &pools[static_cast<std::size_t>(racer)];
            (kind == 6 ? m_CurrentCollisionPool : kind == 7 ? m_CurrentPassingPool : m_CurrentPassedPool) = pool;
        }
        break;
    }
    case 9:
        if (m_State == 0) {
            const int last = get_nr_opponents();
            QUOR_ASSERT_MSG(last < static_cast<int>(m_PositionPassingStates.size()),
                            "GetNrOpponents() < m_PositionPassingStates.Count()");
            if (last < 0 || last >= static_cast<int>(m_PositionPassingStates.size()))
                break;
            m_State = 20;
            m_CurrentSample = RadioSample{0, RadioList::k2d};
            m_CurrentPassingPool = &m_PositionPassingStates[static_cast<std::size_t>(last)];
        }
        break;
    case 10:
        // State 0 is not required here: while kind 10 is pending, a further call with a source
        // goes back to state 22 with the new sample.
        if (a_Source != -1) {
            m_State = 22;
            m_CurrentSample = RadioSample{a_Source, RadioList::k2d};
        }
        break;
    default:
        break;
    }
}

// Runs at each ducked step of a sequence. The levels come from the options, not from the current
// volumes, so repeated calls do not sink lower: an effects volume of 80 gives 50, and 20 gives 0.
void CCopRadio::DuckSounds()
{
    CSndEngine& e = *CSndEngine::Instance();
    // Remember the volumes once per sequence: a later duck must not remember lowered ones.
    if (m_Ducked.empty()) {
        for (const char* groups : {kDuckedEffects, kDuckedMusic}) {
            std::string names = groups;
            std::size_t start = 0;
            while (start <= names.size()) {
                const std::size_t bar = names.find('|', start);
                const std::string name =
                    names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                // The pointers are kept until EndSequence, so the sources must live as long as the
                // sequence.
                if (SndGroup* g = e.GetSndGroups().Find(name))
                    for (int i = 0; i < g->Count(); ++i)
                        m_Ducked.emplace_back(g->Get(i), g->Get(i)->GetVolume());
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
        }
    }
    e.GetSndGroups().SetVolume(kDuckedEffects, std::max(0, get_sfx_volume() - 30));
    e.GetSndGroups().SetVolume(kDuckedMusic, std::max(0, get_music_volume() - 30));
}

// Clearing m_PendingEvent lets QueueEvent take a new kind. m_Ducked must be emptied as well, or
// the next DuckSounds would keep these old volumes as the ones to restore. After a sequence that
// ducked nothing the loop has no work.
void CCopRadio::EndSequence()
{
    // Back to front, so a source in two ducked groups ends at the volume it had first.
    for (auto it = m_Ducked.rbegin(); it != m_Ducked.rend(); ++it)
        it->first->SetVolume(it->second);
    m_Ducked.clear();
    apply_sfx_volume();
    apply_music_volume();
    m_State = 0;
    m_PendingEvent = 0;
}

// Runs one state per call, so the next sample starts in the call after the one that finds the last
// ended. A pursuit call goes through 1 to 7 and then 9, a block call through 10, 11, 12 and 9. A
// step whose pool yields no sample ends the whole sequence.
void CCopRadio::Handle()
{
    if (m_State <= 0 || m_State > 23)
        return;
    // One step that plays from a pool: on success duck (when asked) and go on.
    auto step = [this](bool a_Ok, int a_Next, bool a_Duck) {
        if (!a_Ok) {
            EndSequence();
            return;
        }
        if (a_Duck)
            DuckSounds();
        m_State = a_Next;
    };
    auto wait = [this](bool a_Playing, int a_Next) {
        if (!a_Playing)
            m_State = a_Next;
    };
    switch (m_State) {
    case 1:
        step(m_PursuitPool.PlayNext(m_CurrentSample), 2, true);
        break;
    case 2:
        wait(m_PursuitPool.IsPlaying(), 3);
        break;
    case 3:
        step(m_CarPool.PlayNext(m_CurrentSample), 4, true);
        break;
    case 4:
        wait(m_CarPool.IsPlaying(), 5);
        break;
    case 5:
        // A location without a sample ends the call here, before the stay sample.
        step(m_LocationPool.PlayAt(m_CurrentLocation, m_CurrentSample), 6, true);
        break;
    case 6:
        wait(m_LocationPool.IsPlaying(), 7);
        break;
    case 7:
        step(m_StayPool.PlayNext(m_CurrentSample), 9, true);
        break;
    // Kind 2 plays nothing and ends at once; the pursuit call steps over this state from 7 to 9.
    case 8:
        m_CurrentSample = RadioSample{};
        EndSequence();
        break;
    // The common tail. It waits on m_CurrentSample, whichever list that came from; a sequence that
    // has already waited for its sample passes straight through.
    case 9:
        if (!radio_sample_active(m_CurrentSample))
            EndSequence();
        break;
    case 10:
        step(m_BlockPool.PlayNext(m_CurrentSample), 11, true);
        break;
    case 11:
        wait(m_BlockPool.IsPlaying(), 12);
        break;
    case 12:
        step(m_SecondBlockPool.PlayNext(m_CurrentSample), 9, true);
        break;
    case 13: {
        // With a cop object the sample is selected first and then played at that object; without
        // one this is an ordinary pool step.
        const int cop = ask(g_RadioQueries.find_local_cop_object);
        if (cop == -1) {
            step(m_MegaphonePool.PlayNext(m_CurrentSample), 9, true);
        } else if (!m_MegaphonePool.SelectNext(m_CurrentSample)) {
            EndSequence();
        } else {
            DuckSounds();
            radio_sample_play(m_CurrentSample, cop);
            m_State = 9;
        }
        break;
    }
    case 14:
        step(m_CurrentCollisionPool != nullptr && m_CurrentCollisionPool->PlayNext(m_CurrentSample), 15, false);
        break;
    case 15:
        // No null test is needed: only state 14 leads here, after playing from this pool.
        wait(m_CurrentCollisionPool->IsPlaying(), 9);
        break;
    case 16:
        step(m_CurrentPassingPool != nullptr && m_CurrentPassingPool->PlayNext(m_CurrentSample), 17, false);
        break;
    case 17:
        wait(m_CurrentPassingPool->IsPlaying(), 9);
        break;
    case 18: {
        // Selects before asking for the racer. While the query gives -1 the state stays 18, and
        // each further call moves the pool on by one sample and asks again.
        if (m_CurrentPassedPool == nullptr || !m_CurrentPassedPool->SelectNext(m_CurrentSample)) {
            EndSequence();
            break;
        }
        const int racer = ask(g_RadioQueries.racer_behind_player);
        if (racer == -1)
            break;
        m_State = 19;
        radio_sample_play(m_CurrentSample, racer);
        break;
    }
    case 19:
        wait(m_CurrentPassedPool->IsPlaying(), 9);
        break;
    case 20:
        step(m_CurrentPassingPool != nullptr && m_CurrentPassingPool->PlayNext(m_CurrentSample), 21, false);
        break;
    case 21:
        wait(m_CurrentPassingPool->IsPlaying(), 9);
        break;
    case 22:
        // The sample came straight from QueueEvent, so no pool is involved; if it does not start,
        // state 23 finds it inactive and the sequence runs out.
        radio_sample_play(m_CurrentSample, -1);
        m_State = 23;
        break;
    case 23:
        wait(radio_sample_active(m_CurrentSample), 9);
        break;
    default:
        break;
    }
}
