#pragma once
// Speech: short voice samples of the racers, the cops and Dizu on game events, configured
// by Voices.ini. An event is reported many times; every Frequency-th report may speak when
// at least Time has passed since the event last spoke and no other speech sample plays.
#include <string>
#include <vector>

#include "game/sound/voices_ini.hpp"
#include "shared/singleton.hpp"

class CSndVoices : public Singleton<CSndVoices> {
public:
    struct Sample {
        std::string name;
        int source = -1; // 2D source
    };
    struct Event {
        bool m_Enabled = false;
        int m_Frequency = 5;
        int m_Time = 0; // ms
        int m_Counter = 0;
        unsigned m_LastTime = 0;
        bool m_Spoken = false; // the time gap counts only after a first utterance
        int m_NrSamples = 0;
        std::vector<Sample> m_Samples;
    };

    // One occurrence of an event of a person (both 0-10, asserted).
    void Say(int a_Person, int a_Event);
    // Once a frame: frees the speech channel when the sample in play has ended.
    void Update();

    // True while the speech object exists.
    static bool Exists() { return m_Exists; }

    bool IsSpeaking() const { return m_IsSpeaking; }
    const Event& GetEvent(int a_Person, int a_Event) const { return m_Persons[a_Person][a_Event]; }

    ~CSndVoices() override;

private:
    friend class Singleton<CSndVoices>;
    CSndVoices();

    bool m_IsSpeaking = false;
    float m_CheckTimer = 0.0f;
    bool m_Initialised = false;
    int m_Person = 0;
    int m_Event = 0;
    int m_Sample = 0;
    Event m_Persons[kVoicePersons][kVoiceEvents];
    static inline bool m_Exists = false;
};
