#pragma once
// The texts of the loading screen: the event types, speakers, their portraits, clubs and
// tracks of "ovl_events.ini" and the texts of "events.ini", read once, and the filter that
// says whether an event fits the coming race.
#include <string>
#include <vector>

#include "shared/singleton.hpp"

inline constexpr int ES_None = -1;
inline constexpr int ES_Count = 11; // speakers
inline constexpr int EC_None = -1;
inline constexpr int EC_Count = 8; // clubs
inline constexpr int nrTokens = 5; // names of an event line
// The most entries a list of ovl_events.ini (types, speakers, pictures, clubs, tracks,
// events) may count: each is read, a missing one as a marked line, and a type reads eight
// keys more. A larger Count ends the game with a message naming the file, the section and
// the key.
inline constexpr int kMaxOverlayListEntries = 5000;

struct OvlEventType {
    std::string m_Name;
    bool m_AllowAdventure = true;
    bool m_AllowChampionship = true;
    bool m_AllowSingleRace = true;
    bool m_AllowTimeTrial = true;
    bool m_AllowDuel = true;
    bool m_AllowSuddenDeath = true;
    bool m_OnlyInChaseTrack = false;
    bool m_SpeakerIsYourself = false;
};

// Indexes into the lists; -1 when the name is in none (for the track and club: any).
struct OvlEvent {
    int m_TypeIndex = 0;
    int m_SpeakerIndex = -1;
    int m_TrackIndex = -1;
    int m_ClubIndex = -1;
    int m_SubjectIndex = -1;
    std::string m_Text;
};

// The facts of the coming race.
struct MatchInfo {
    int m_DriverBits = 0; // bit (speaker & 31) of every opponent's speaker
    int m_Player = ES_None;
    int m_Club = EC_None;
    int m_Mode = 0; // 0 adventure, 1 championship, 2 single race, 3 time trial, 4 duel, 5 sudden death
    int m_Track = 0;
    bool m_ChaseTrack = false;
};

class COvlEvents : public Singleton<COvlEvents, true> {
public:
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    const OvlEvent& GetEvent(int a_Index) const;
    int GetTypeCount() const { return static_cast<int>(m_Types.size()); }
    const OvlEventType& GetType(int a_Index) const;
    const std::string& GetPictureOf(int a_Speaker) const;
    bool IsAllowed(const OvlEvent& event, const MatchInfo& match);
    int FindTypeIndex(const std::string& name) const;

    const std::vector<std::string>& GetSpeakerNames() const { return m_SpeakerNames; }
    const std::vector<std::string>& GetTrackNames() const { return m_TrackNames; }

private:
    friend class Singleton<COvlEvents, true>;
    COvlEvents();

    std::vector<OvlEvent> m_Events;
    std::vector<OvlEventType> m_Types;
    std::vector<std::string> m_TypeNames;
    std::vector<std::string> m_SpeakerNames;
    std::vector<std::string> m_PictureNames;
    std::vector<std::string> m_ClubNames;
    std::vector<std::string> m_TrackNames;
    int m_DebugEvent = -1; // the event number of the debug lines
};
