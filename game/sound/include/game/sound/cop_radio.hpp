#pragma once
// The police radio: sequences of short radio samples (pursuit start, the player's car, the
// location on the track, blocking orders, the megaphone, remarks on racers) put together
// from sample families of SOUND.INI and from files named by racer, car, stage and location.
// One event is queued at a time; Handle, once per pass of the main loop, plays its samples
// one after the other. While a sequence sounds the other groups are turned down; its end
// gives every ducked source its volume back.
#include <utility>
#include <vector>

class SndSource;

// Which list of the sound engine a radio sample's index belongs to.
enum class RadioList { k2d, k3d, kMusic };

struct RadioSample {
    int index = -1;
    RadioList list = RadioList::k2d;
};

class RadioSamplePool {
public:
    // Empties the pool into `capacity` empty slots and picks a random start.
    void Prepare(int a_Capacity);
    // Stores the sample in the next empty slot; false when the pool is full or the index
    // is -1.
    bool Append(RadioSample a_Sample);
    // Stores the sample in slot a_Position (a free one); false otherwise.
    bool StoreAt(int a_Position, RadioSample a_Sample);

    bool SelectNext(RadioSample& a_Out);
    bool PlayNext(RadioSample& a_Out);
    bool PlayAt(int a_Position, RadioSample& a_Out);
    bool IsPlaying() const;
    bool IsEmptySlot(int a_Position) const;

    int Capacity() const { return m_MaxSamples; }
    int Selector() const { return m_Selector; }
    const RadioSample& Slot(int a_Position) const { return m_SampleList[static_cast<std::size_t>(a_Position)]; }
    int Filled() const { return m_Filled; }

private:
    int m_MaxSamples = 0;
    int m_Selector = -1;
    int m_Filled = 0;
    std::vector<RadioSample> m_SampleList;
};

// The AI's answers the radio needs; -1 until the AI installs them.
struct CopRadioQueries {
    int (*find_local_cop_object)() = nullptr;
    int (*racer_behind_player)() = nullptr;
};
void set_cop_radio_queries(const CopRadioQueries& q);

// Whether a radio sample's source is playing, and playing it once (also at an object).
bool radio_sample_active(const RadioSample& a_Sample);
void radio_sample_play(const RadioSample& a_Sample, int a_Object);

class CCopRadio {
public:
    static constexpr int kLocations = 50;

    void Init();
    void SetupRacers(int a_Car);
    void SetLocation(int a_Type);
    void QueueEvent(int a_Kind, int a_Value, int a_Source = -1);
    void Handle();

    static int LocationIndex(int a_Trigger);
    // Location n's sample "CE<stage>L<n>" from the type "COPRADIO" (n 0-49, else fatal).
    void LoadLocation(int a_Location);

    int GetState() const { return m_State; }
    int GetPendingEvent() const { return m_PendingEvent; }
    int GetLocation() const { return m_CurrentLocation; }
    const RadioSamplePool& CarPool() const { return m_CarPool; }
    const RadioSamplePool& PursuitPool() const { return m_PursuitPool; }
    const RadioSamplePool& StayPool() const { return m_StayPool; }
    const RadioSamplePool& LocationPool() const { return m_LocationPool; }
    const RadioSamplePool& MegaphonePool() const { return m_MegaphonePool; }
    const std::vector<RadioSamplePool>& PassingPools() const { return m_PositionPassingStates; }
    const std::vector<RadioSamplePool>& PassedPools() const { return m_PositionPassedStates; }
    const RadioSample& CurrentSample() const { return m_CurrentSample; }

private:
    void SetupRacerPools();
    int LoadCollisionSample(int a_Racer, int a_N);
    int LoadPositionSample(int a_Racer, int a_N, int a_Mode);
    int AddGeneratedType(const char* a_Default, const char* a_Name, const char* a_File);
    // The static samples <prefix>0, <prefix>1, ... until a name is missing or the pool is full.
    void LoadFamily(RadioSamplePool& a_Pool, const char* a_Prefix);
    void DuckSounds();
    void EndSequence();

    RadioSamplePool m_CarPool;
    RadioSamplePool m_PursuitPool;
    RadioSamplePool m_StayPool;
    RadioSamplePool m_LocationPool;
    RadioSamplePool m_BlockPool;
    RadioSamplePool m_SecondBlockPool;
    RadioSamplePool m_MegaphonePool;
    RadioSamplePool* m_CurrentCollisionPool = nullptr;
    RadioSamplePool* m_CurrentPassingPool = nullptr;
    RadioSamplePool* m_CurrentPassedPool = nullptr;
    std::vector<RadioSamplePool> m_RacerCollisionStates;
    std::vector<RadioSamplePool> m_PositionPassingStates;
    std::vector<RadioSamplePool> m_PositionPassedStates;
    RadioSample m_CurrentSample;
    int m_CurrentLocation = 0;
    int m_EventValue = 0;
    int m_State = 0;
    int m_PendingEvent = 0;
    // The volumes of the ducked sources, given back at the end of the sequence.
    std::vector<std::pair<SndSource*, int>> m_Ducked;
};

extern CCopRadio g_VocalSystem;
