#include "game/sound/snd_voices.hpp"

#include "engine/timer.hpp"
#include "game/sound/game_sound.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "sound/sndengine.hpp"

const char* const g_VoicePersonNames[kVoicePersons] = {
    "USRacer", "UKRacer", "NLRacer", "FRRacer", "ITRacer", "JPRacer", "RURacer", "GERacer", "Cop", "Supercop", "Dizu"};
const char* const g_VoiceEventNames[kVoiceEvents] = {"Collision", "Annoying", "Overtake",  "IsOvertaken",
                                                     "Outsmart",  "Danger",   "Anger",     "Special",
                                                     "Countdown", "Bonus",    "Superbonus"};

namespace {

constexpr const char* kVoicesFile = "Voices.ini";
// How often the speech channel looks whether its sample has ended.
constexpr float kVoiceCheckSeconds = 0.1f;

SndSource2d* voice_source(int index)
{
    return CSndEngine::Instance()->Get2dSources().Get(index);
}

} // namespace

CSndVoices::CSndVoices()
{
    for (int p = 0; p < kVoicePersons; ++p) {
        for (int e = 0; e < kVoiceEvents; ++e) {
            Event& ev = m_Persons[p][e];
            const std::string person = g_VoicePersonNames[p];
            const std::string event = g_VoiceEventNames[e];
            CQuorSettings enabled(event, person, 0, kVoicesFile);
            ev.m_Enabled = enabled.GetInt() != 0;
            if (!ev.m_Enabled)
                continue;
            const std::string section = person + event;
            CQuorSettings frequency("Frequency", section, 5, kVoicesFile);
            CQuorSettings time("Time", section, 0.0f, kVoicesFile);
            CQuorSettings count("NumberOfSamples", section, 0, kVoicesFile);
            ev.m_Frequency = frequency.GetInt();
            ev.m_Time = static_cast<int>(time.GetFloat() * 1000.0f);
            ev.m_NrSamples = count.GetInt() > 0 ? count.GetInt() : 0;
            ev.m_Counter = 0;
            ev.m_LastTime = 0;
            ev.m_Samples.resize(static_cast<std::size_t>(ev.m_NrSamples));
            for (int k = 1; k <= ev.m_NrSamples; ++k) {
                CQuorSettings name("Sample" + std::to_string(k), section, "", kVoicesFile);
                if (name.GetString().empty())
                    fatal_error("%s[%d] : Undefined Sample Name (%d)\n", __FILE__, __LINE__, k);
                Sample& s = ev.m_Samples[static_cast<std::size_t>(k - 1)];
                s.name = name.GetString();
                s.source = CSndEngine::Instance()->Create2dSource(s.name);
                voice_source(s.source)->Prepare();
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
    ++ev.m_Counter;
    if (m_IsSpeaking)
        return;
    const unsigned now = plat::tick_count();
    // The gap runs from the last utterance: an event that has not spoken yet is not held
    // back by how long the clock has been running.
    const bool too_soon = ev.m_Spoken && now <= ev.m_LastTime + static_cast<unsigned>(ev.m_Time);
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
