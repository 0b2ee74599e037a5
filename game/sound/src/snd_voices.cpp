/*
 * Plays spoken reactions on a single speech channel, so one sample at most sounds at a time. The
 * constructor reads the settings of each person and event and prepares a 2D source per sample; Say
 * then decides whether a request is spoken, and Update frees the channel once the sample has
 * ended. Without regular calls to Update the channel stays busy after the first utterance. The
 * sources belong to the sound engine, which must exist before the voices are made.
 */
#include "game/sound/snd_voices.hpp"

#include "engine/timer.hpp"
#include "game/sound/game_sound.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "sound/sndengine.hpp"

namespace {

// How often the speech channel looks whether its sample has ended.
constexpr float kVoiceCheckSeconds = 0.1f;

SndSource2d* voice_source(int index)
{
    return CSndEngine::Instance()->Get2dSources().Get(index);
}

} // namespace

CSndVoices::CSndVoices()
{
    const VoiceSettings settings = read_voice_settings();
    for (int p = 0; p < kVoicePersons; ++p) {
        for (int e = 0; e < kVoiceEvents; ++e) {
            const VoiceEventSettings& read = settings[static_cast<std::size_t>(p)][static_cast<std::size_t>(e)];
            Event& ev = m_Persons[p][e];
            ev.m_Enabled = read.enabled;
            // A disabled event gets no samples and no sources; Say and the destructor test the
            // same flag.
            if (!ev.m_Enabled)
                continue;
            ev.m_Frequency = read.frequency;
            ev.m_Time = read.time_ms;
            ev.m_NrSamples = static_cast<int>(read.samples.size());
            ev.m_Counter = 0;
            ev.m_LastTime = 0;
            for (const std::string& name : read.samples) {
                Sample s;
                s.name = name;
                s.source = CSndEngine::Instance()->Create2dSource(s.name);
                voice_source(s.source)->Prepare();
                ev.m_Samples.push_back(std::move(s));
            }
        }
    }
    m_Initialised = true;
    m_Exists = true;
}

CSndVoices::~CSndVoices()
{
    m_Initialised = false;
    m_Exists = false;
    // Once the engine is gone the stored indices lead nowhere, so there is nothing to release.
    if (!CSndEngine::HasInstance())
        return;
    for (auto& person : m_Persons)
        for (Event& ev : person) {
            if (!ev.m_Enabled)
                continue;
            for (const Sample& s : ev.m_Samples) {
                SndSource2d* src = voice_source(s.source);
                if (src == nullptr)
                    continue;
                // A source still sounding is stopped before its voice is freed.
                if (src->IsActive())
                    src->Stop();
                src->FreeVoice();
            }
        }
}

void CSndVoices::Say(int a_Person, int a_Event)
{
    // A person or event outside the table would index past it.
    QUOR_ASSERT_MSG(a_Person >= 0 && a_Person < kVoicePersons && a_Event >= 0 && a_Event < kVoiceEvents,
                    FormatString("Speech for person %d, event %d", a_Person, a_Event));
    if (a_Person < 0 || a_Person >= kVoicePersons || a_Event < 0 || a_Event >= kVoiceEvents)
        return;
    Event& ev = m_Persons[a_Person][a_Event];
    // Requests count even when they are refused, also while another sample is sounding. With a
    // frequency of 5 the first four only count and the fifth may speak, which sets the counter
    // back to 0.
    ++ev.m_Counter;
    if (m_IsSpeaking)
        return;
    const unsigned now = plat::tick_count();
    // The gap runs from the last utterance: an event that has not spoken yet is not held
    // back by how long the clock has been running.
    const bool too_soon = ev.m_Spoken && now <= ev.m_LastTime + static_cast<unsigned>(ev.m_Time);
    // The gap must be exceeded, not just reached: with a time of 3000 ms and speech at tick 10000,
    // the next is possible from 13001. A request refused for this keeps its count, so the event
    // can speak at the first request after the gap.
    if (ev.m_Counter < ev.m_Frequency || too_soon || !ev.m_Enabled || ev.m_NrSamples <= 0)
        return;
    const int k = plat::crt_rand() % ev.m_NrSamples;
    voice_source(ev.m_Samples[static_cast<std::size_t>(k)].source)->Play(false);
    apply_sfx_volume();
    apply_room_type();
    m_IsSpeaking = true;
    m_Person = a_Person;
    m_Event = a_Event;
    m_Sample = k;
    ev.m_Counter = 0;
    ev.m_LastTime = plat::tick_count();
    ev.m_Spoken = true;
}

// Looks at the channel only after more than a tenth of a second has gathered, so speech may count
// as running slightly longer than it sounds. Person, event and sample are meaningful only while
// m_IsSpeaking is set.
void CSndVoices::Update()
{
    m_CheckTimer += g_timer.get_frame_time();
    if (!(m_CheckTimer > kVoiceCheckSeconds && m_Initialised))
        return;
    if (m_IsSpeaking) {
        const Sample& s = m_Persons[m_Person][m_Event].m_Samples[static_cast<std::size_t>(m_Sample)];
        if (!voice_source(s.source)->IsActive())
            m_IsSpeaking = false;
    }
    m_CheckTimer = 0.0f;
}
